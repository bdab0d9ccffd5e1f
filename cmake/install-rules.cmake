# Installs the headers under include/house/model/, the library, the demo, a CMake package and a pkg-config file,
# so that a consumer writes
#   find_package(house CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE house::model)
# or `c++ app.cpp $(pkg-config --cflags --libs house)`, and includes
# "model/House.h".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HOUSE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/house"
    CACHE STRING "Where the CMake package of the library is installed")

install(
  DIRECTORY "${PROJECT_SOURCE_DIR}/model/"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model"
  COMPONENT house_Development
  FILES_MATCHING
  PATTERN "*.h"
  # Included by the library's sources only.
  PATTERN "HashMixing.h" EXCLUDE
  PATTERN "TextReader.h" EXCLUDE
  # Installed with its component, below.
  PATTERN "Json.h" EXCLUDE)

install(
  TARGETS house_model
  EXPORT houseTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Development
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Runtime
          NAMELINK_COMPONENT house_Development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT house_Runtime
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house")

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

install(
  EXPORT houseTargets
  NAMESPACE house::
  DESTINATION "${HOUSE_INSTALL_CMAKEDIR}"
  COMPONENT house_Development)

# The JSON component, where it was built: its header, its target in a file of
# its own, which the package config includes when the component is asked for,
# and house-json.pc.
if(TARGET house_json)
  install(FILES "${PROJECT_SOURCE_DIR}/model/Json.h"
          DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/house/model" COMPONENT house_Development)
  install(TARGETS house_json EXPORT houseJsonTargets)
  install(
    EXPORT houseJsonTargets
    NAMESPACE house::
    FILE house-json-targets.cmake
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

# The pkg-config file finds the prefix from its own place, so the installed
# tree can move.
file(RELATIVE_PATH HOUSE_PC_PREFIX_FROM_PCDIR "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" HOUSE_PC_PREFIX_FROM_PCDIR "${HOUSE_PC_PREFIX_FROM_PCDIR}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/house.pc.in" "${PROJECT_BINARY_DIR}/house.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/house.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
        COMPONENT house_Development)
if(TARGET house_json)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/house-json.pc.in" "${PROJECT_BINARY_DIR}/house-json.pc"
                 @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/house-json.pc"
          DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT house_Development)
endif()
