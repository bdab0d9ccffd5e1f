# Installs the headers under include/house/model/, the library, the demo, the
# house command, a
# CMake package and pkg-config files, so that a consumer writes
#   find_package(house 1.2 CONFIG REQUIRED)     # COMPONENTS json zones
#   target_link_libraries(app PRIVATE house::model)
# or `c++ app.cpp $(pkg-config --cflags --libs house)`, and includes
# "model/House.h".
#
# The static and the shared library may share a prefix. Each kind installs
# its target file of its own (house-static-targets.cmake or
# house-shared-targets.cmake, with their build types' files) beside the one
# package config, which includes one of them (see houseConfig.cmake.in); the
# rest of the package, the headers and house.pc are the same for both.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HOUSE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/house"
    CACHE STRING "Where the CMake package of the library is installed")

if(house_library_type STREQUAL "SHARED_LIBRARY")
  set(house_kind shared)
else()
  set(house_kind static)
endif()

install(
  DIRECTORY "${PROJECT_SOURCE_DIR}/model/"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model"
  COMPONENT house_Development
  FILES_MATCHING
  PATTERN "*.h"
  # Included by the library's sources only: the documents' machinery is
  # compiled into the library.
  PATTERN "HashMixing.h" EXCLUDE
  PATTERN "TextReader.h" EXCLUDE
  PATTERN "document" EXCLUDE
  PATTERN "json" EXCLUDE
  PATTERN "cbor" EXCLUDE
  PATTERN "files" EXCLUDE
  # Installed with their components, below.
  PATTERN "Json.h" EXCLUDE
  PATTERN "JsonTree.h" EXCLUDE
  PATTERN "TimeZone.h" EXCLUDE)

# The JSON format's schema, for programs in other languages.
install(FILES "${PROJECT_SOURCE_DIR}/schema/house-object.schema.json"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/house" COMPONENT house_Development)

install(
  TARGETS house_model
  EXPORT house-${house_kind}-targets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Development
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Runtime
          NAMELINK_COMPONENT house_Development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT house_Runtime
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house")
install(
  EXPORT house-${house_kind}-targets
  NAMESPACE house::
  DESTINATION "${HOUSE_INSTALL_CMAKEDIR}"
  COMPONENT house_Development)

if(HOUSE_BUILD_DEMO)
  # A dynamically linked demo finds the library in the installed tree,
  # wherever that tree was installed to.
  get_target_property(demo_links_statically house-demo HOUSE_LINKS_STATICALLY)
  if(NOT demo_links_statically)
    file(RELATIVE_PATH demo_to_libraries "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(house-demo PROPERTIES INSTALL_RPATH "$ORIGIN/${demo_to_libraries}")
  endif()
  install(TARGETS house-demo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
                                     COMPONENT house_Runtime)
endif()

# The house command likewise finds a shared library in the installed tree.
if(TARGET house-command)
  file(RELATIVE_PATH command_to_libraries "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(house-command PROPERTIES INSTALL_RPATH "$ORIGIN/${command_to_libraries}")
  install(TARGETS house-command RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
                                        COMPONENT house_Runtime)
endif()

# Each optional component installs where it was built and what it needs comes
# from outside this build, as an imported target: one that an embedding
# parent builds itself has no place in this package.
function(house_installs_with component dependency)
  set(installs FALSE)
  if(TARGET house_${component})
    get_target_property(aliased ${dependency} ALIASED_TARGET)
    if(aliased)
      set(dependency ${aliased})
    endif()
    get_target_property(installs ${dependency} IMPORTED)
    if(NOT installs)
      string(TOUPPER ${component} option)
      set(HOUSE_${option}_LEFT_OUT "as the build that installed it made ${dependency} itself"
          PARENT_SCOPE)
      message(STATUS "house::${component}: not installed, as this build makes ${dependency}")
    endif()
  endif()
  set(house_install_${component} ${installs} PARENT_SCOPE)
endfunction()
house_installs_with(json nlohmann_json::nlohmann_json)
house_installs_with(zones cctz::cctz)

# The JSON component: its header, and its target in a file of its own, which
# the package config includes when the component is asked for. It links
# house::model, of whichever kind the config chose.
if(house_install_json)
  install(FILES "${PROJECT_SOURCE_DIR}/model/Json.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model" COMPONENT house_Development)
  # nlohmann's hooks are templates over its trees, and read them with the
  # document reader, which comes with them.
  install(FILES "${PROJECT_SOURCE_DIR}/model/json/JsonTree.h"
                "${PROJECT_SOURCE_DIR}/model/json/JsonRefusal.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model/json" COMPONENT house_Development)
  install(FILES "${PROJECT_SOURCE_DIR}/model/document/Descriptions.h"
                "${PROJECT_SOURCE_DIR}/model/document/DocumentReader.h"
                "${PROJECT_SOURCE_DIR}/model/document/Refusals.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model/document"
          COMPONENT house_Development)
  install(TARGETS house_json EXPORT house-json-targets)
  install(
    EXPORT house-json-targets
    NAMESPACE house::
    DESTINATION "${HOUSE_INSTALL_CMAKEDIR}"
    COMPONENT house_Development)
endif()

# The zones component likewise, with the find module that makes cctz::cctz
# of Debian's cctz, which has no package of its own.
if(house_install_zones)
  install(FILES "${PROJECT_SOURCE_DIR}/model/TimeZone.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model" COMPONENT house_Development)
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/Findcctz.cmake"
          DESTINATION "${HOUSE_INSTALL_CMAKEDIR}" COMPONENT house_Development)
  install(TARGETS house_zones EXPORT house-zones-targets)
  install(
    EXPORT house-zones-targets
    NAMESPACE house::
    DESTINATION "${HOUSE_INSTALL_CMAKEDIR}"
    COMPONENT house_Development)
endif()

configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/houseConfig.cmake.in" "${PROJECT_BINARY_DIR}/houseConfig.cmake"
  INSTALL_DESTINATION "${HOUSE_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/houseConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/houseConfig.cmake"
              "${PROJECT_BINARY_DIR}/houseConfigVersion.cmake"
        DESTINATION "${HOUSE_INSTALL_CMAKEDIR}" COMPONENT house_Development)

# The pkg-config files find the prefix from their own place, so the installed
# tree can move. They are the same for both kinds of library: where both are
# installed, the linker takes the shared one, or the static one with -static.
file(RELATIVE_PATH HOUSE_PC_PREFIX_FROM_PCDIR "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" HOUSE_PC_PREFIX_FROM_PCDIR "${HOUSE_PC_PREFIX_FROM_PCDIR}")
set(house_pc_files house.pc)
if(house_install_json)
  list(APPEND house_pc_files house-json.pc)
endif()
if(house_install_zones)
  # Where the find module made cctz::cctz, the folders it found, less those
  # the compiler searches by itself.
  set(HOUSE_PC_CCTZ_CFLAGS "")
  set(HOUSE_PC_CCTZ_LIBS "-lcctz")
  get_target_property(cctz_library cctz::cctz IMPORTED_LOCATION)
  if(cctz_library)
    get_filename_component(cctz_libdir "${cctz_library}" DIRECTORY)
    if(NOT cctz_libdir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
      set(HOUSE_PC_CCTZ_LIBS "-L${cctz_libdir} -lcctz")
    endif()
  endif()
  get_target_property(cctz_includes cctz::cctz INTERFACE_INCLUDE_DIRECTORIES)
  foreach(include_dir IN LISTS cctz_includes)
    if(NOT include_dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      string(APPEND HOUSE_PC_CCTZ_CFLAGS " -I${include_dir}")
    endif()
  endforeach()
  list(APPEND house_pc_files house-zones.pc)
endif()
foreach(pc_file IN LISTS house_pc_files)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/${pc_file}.in" "${PROJECT_BINARY_DIR}/${pc_file}"
                 @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/${pc_file}" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
          COMPONENT house_Development)
endforeach()
