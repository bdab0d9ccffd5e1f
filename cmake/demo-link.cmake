# How the demo links. A static link spares the demo the dynamic loader's
# start-up (see bench/README.md), but it works only for a top-level build of
# the static library, with a toolchain that links static executables (a
# sanitizer runtime, for one, does not). Everywhere else the demo links
# dynamically. HOUSE_STATIC_DEMO=ON or OFF, when given, decides instead. The
# choice is kept in the target's property HOUSE_LINKS_STATICALLY.
function(house_choose_demo_link target)
  if(DEFINED HOUSE_STATIC_DEMO)
    set(static ${HOUSE_STATIC_DEMO})
    set(reason "HOUSE_STATIC_DEMO is ${HOUSE_STATIC_DEMO}")
  elseif(BUILD_SHARED_LIBS)
    set(static OFF)
    set(reason "the library is shared")
  elseif(NOT PROJECT_IS_TOP_LEVEL)
    set(static OFF)
    set(reason "the project is embedded in another")
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("#include <iostream>\nint main() { std::cout << 1; }"
                              HOUSE_TOOLCHAIN_LINKS_STATIC)
    set(static ${HOUSE_TOOLCHAIN_LINKS_STATIC})
    if(static)
      set(reason "the toolchain links static executables")
    else()
      set(reason "the toolchain cannot link a static executable")
    endif()
  endif()

  set_property(TARGET ${target} PROPERTY HOUSE_LINKS_STATICALLY ${static})
  if(static)
    # --gc-sections drops the parts of the static C and C++ libraries that the
    # demo never calls.
    target_link_options(${target} PRIVATE -static LINKER:--gc-sections)
    message(STATUS "${target}: linked statically (${reason})")
  else()
    message(STATUS "${target}: linked dynamically (${reason})")
  endif()
endfunction()
