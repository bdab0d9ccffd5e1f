# Installs the headers under include/house/model/, the library and a CMake
# package, so that a consumer writes
#   find_package(house CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE house::model)
# and includes "model/House.h".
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
  PATTERN "HashMixing.h" EXCLUDE)

install(
  TARGETS house_model
  EXPORT houseTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Development
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT house_Runtime
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT house_Runtime)

install(TARGETS house-demo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT house_Runtime)

install(
  EXPORT houseTargets
  NAMESPACE house::
  DESTINATION "${HOUSE_INSTALL_CMAKEDIR}"
  COMPONENT house_Development)

configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/houseConfig.cmake.in" "${PROJECT_BINARY_DIR}/houseConfig.cmake"
  INSTALL_DESTINATION "${HOUSE_INSTALL_CMAKEDIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/houseConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/houseConfig.cmake"
              "${PROJECT_BINARY_DIR}/houseConfigVersion.cmake"
        DESTINATION "${HOUSE_INSTALL_CMAKEDIR}" COMPONENT house_Development)
