# Finds cctz, abseil's time-zone library, as Debian packages it
# (libcctz-dev): a header and a library, with neither a CMake package nor a
# pkg-config file. Defines the imported target cctz::cctz, named as cctz's own
# CMake package names it, unless that target is there already.
#
# It also checks that this build can link the library found, since a prebuilt
# one serves one word size and one standard library: for another (-m32, or
# libc++ with Debian's libstdc++ build), cctz_FOUND is false, and the reason
# says why.
if(TARGET cctz::cctz)
  set(cctz_FOUND TRUE)
  return()
endif()

find_path(cctz_INCLUDE_DIR cctz/time_zone.h DOC "The folder that holds cctz/time_zone.h")
find_library(cctz_LIBRARY cctz DOC "The cctz library")

set(cctz_failure "")
if(cctz_INCLUDE_DIR AND NOT cctz_LIBRARY)
  # CMake looks only where libraries of this build's word size live.
  math(EXPR cctz_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  string(CONCAT cctz_failure "${cctz_INCLUDE_DIR}/cctz/time_zone.h is there, but no ${cctz_bits}-bit "
                "cctz library for it")
  unset(cctz_bits)
elseif(cctz_INCLUDE_DIR AND cctz_LIBRARY)
  include(CheckCXXSourceCompiles)
  include(CMakePushCheckState)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_INCLUDES "${cctz_INCLUDE_DIR}")
  set(CMAKE_REQUIRED_LIBRARIES "${cctz_LIBRARY}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles(
    "#include <cctz/time_zone.h>
     int main() { cctz::time_zone zone; return cctz::load_time_zone(\"UTC\", &zone) ? 0 : 1; }"
    cctz_LINKS)
  cmake_pop_check_state()
  if(NOT cctz_LINKS)
    string(CONCAT cctz_failure "${cctz_LIBRARY} does not link with this build's compiler and "
                  "flags (it was built for another word size or standard library)")
  endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(cctz REQUIRED_VARS cctz_LIBRARY cctz_INCLUDE_DIR cctz_LINKS
                                  REASON_FAILURE_MESSAGE "${cctz_failure}")
mark_as_advanced(cctz_INCLUDE_DIR cctz_LIBRARY)

if(cctz_FOUND)
  add_library(cctz::cctz UNKNOWN IMPORTED)
  set_target_properties(cctz::cctz PROPERTIES IMPORTED_LOCATION "${cctz_LIBRARY}"
                                              INTERFACE_INCLUDE_DIRECTORIES "${cctz_INCLUDE_DIR}")
endif()
