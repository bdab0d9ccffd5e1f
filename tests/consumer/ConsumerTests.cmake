# The library consumed for real, in the three ways a program takes it in. Each
# builds and runs the consumer program (main.cpp here) as a separate project:
#   PackageConsumer.*     find_package against a fresh install;
#   PkgConfigConsumer     the compiler and pkg-config alone, against that install,
#                         with --static for a static library;
#   EmbeddedConsumer      add_subdirectory of the source tree, which must build
#                         the library alone and leave the parent's cache as it
#                         was.
#   PackageConsumer.UnknownComponent
#                         find_package of a component the package has not,
#                         which must name it and say why.
# InstalledDemo runs the demo from the fresh install.
set(consumer_prefix "${CMAKE_CURRENT_BINARY_DIR}/consumer-prefix")
set(consumer_build "${CMAKE_CURRENT_BINARY_DIR}/consumer-build")
# What every route passes on to the consumer's build: this build's compiler,
# flags and way of using {fmt}. The installed package is also built with this
# build's standard; the embedding parent asks for none, as the library needs
# none of its parent.
set(consumer_options
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}" "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DHOUSE_FMT_HEADER_ONLY=${HOUSE_FMT_HEADER_ONLY}")
# The consumer uses each optional component that this build has.
set(consumer_components "")
foreach(component IN ITEMS json zones)
  string(TOUPPER ${component} option)
  if(TARGET house::${component})
    list(APPEND consumer_components ${component})
    list(APPEND consumer_options "-DHOUSE_CONSUMER_${option}=ON")
  else()
    list(APPEND consumer_options "-DHOUSE_CONSUMER_${option}=OFF")
  endif()
endforeach()
list(JOIN consumer_components "," consumer_components)

add_test(NAME PackageConsumer.Clean COMMAND "${CMAKE_COMMAND}" -E rm -rf "${consumer_prefix}"
                                            "${consumer_build}")
add_test(NAME PackageConsumer.Install COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}"
                                              --prefix "${consumer_prefix}")
add_test(
  NAME PackageConsumer.BuildAndRun
  COMMAND
    "${CMAKE_CTEST_COMMAND}" --build-and-test "${CMAKE_CURRENT_LIST_DIR}"
    "${consumer_build}/package" --build-generator "${CMAKE_GENERATOR}" --build-options
    "-DCMAKE_PREFIX_PATH=${consumer_prefix}" "-DCMAKE_CXX_STANDARD=${CMAKE_CXX_STANDARD}"
    ${consumer_options} --test-command house-consumer)

add_test(
  NAME PackageConsumer.UnknownComponent
  COMMAND
    "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/asks-for-a-component" -B
    "${consumer_build}/unknown-component" -G "${CMAKE_GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${consumer_prefix}" ${consumer_options} -DHOUSE_COMPONENT=jsn)
set_tests_properties(
  PackageConsumer.UnknownComponent
  PROPERTIES FIXTURES_REQUIRED house_installed
             PASS_REGULAR_EXPRESSION "component \"jsn\" cannot be had: there is no such[ \n]+component")

separate_arguments(compiler_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
add_test(
  NAME PkgConfigConsumer
  COMMAND
    sh "${CMAKE_CURRENT_LIST_DIR}/build-with-pkg-config.sh"
    "${consumer_prefix}/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "${consumer_build}/pkg-config"
    $<IF:$<BOOL:${BUILD_SHARED_LIBS}>,shared,static>
    $<IF:$<BOOL:${HOUSE_FMT_HEADER_ONLY}>,fmt-header-only,fmt> "${consumer_components}"
    "${CMAKE_CXX_COMPILER}"
    -std=c++${CMAKE_CXX_STANDARD} ${compiler_flags})

add_test(
  NAME EmbeddedConsumer
  COMMAND
    "${CMAKE_CTEST_COMMAND}" --build-and-test "${CMAKE_CURRENT_LIST_DIR}/embedding"
    "${consumer_build}/embedding" --build-generator "${CMAKE_GENERATOR}" --build-options
    "-DHOUSE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${consumer_options} --test-command
    consumer/house-consumer)

# The installed demo runs from the installed tree alone, a shared library's
# included.
if(HOUSE_BUILD_DEMO)
  add_test(NAME InstalledDemo COMMAND "${consumer_prefix}/${CMAKE_INSTALL_BINDIR}/house-demo")
  set_tests_properties(
    InstalledDemo PROPERTIES FIXTURES_REQUIRED house_installed PASS_REGULAR_EXPRESSION
                             "^The house was founded on 27.12.1978 - 00:00:00 and consists of 2")
endif()

set_tests_properties(PackageConsumer.Clean PROPERTIES FIXTURES_SETUP house_consumer_clean)
set_tests_properties(PackageConsumer.Install PROPERTIES FIXTURES_REQUIRED house_consumer_clean
                                                        FIXTURES_SETUP house_installed)
set_tests_properties(PackageConsumer.BuildAndRun PkgConfigConsumer
                     PROPERTIES FIXTURES_REQUIRED house_installed)
set_tests_properties(EmbeddedConsumer PROPERTIES FIXTURES_REQUIRED house_consumer_clean)
set_tests_properties(PackageConsumer.BuildAndRun PkgConfigConsumer EmbeddedConsumer
                     PROPERTIES PASS_REGULAR_EXPRESSION "consumer output as expected"
                                ENVIRONMENT TZ=UTC)

# Builds from scratch, which only the dev preset runs (HOUSE_TEST_FRESH_BUILDS):
#   ReadmeInstall  the README's install lines, as they stand, each in a fresh
#                  clone, then the consumer against what they installed; they
#                  build the library three times over.
#   PlainBuild     the build of a compiler and CMake alone, as a packager's,
#                  installed and run, and the library and the demo compiled by
#                  hand.
option(HOUSE_TEST_FRESH_BUILDS "Test the README's install lines and the plain build" OFF)
if(HOUSE_TEST_FRESH_BUILDS)
  add_test(NAME ReadmeInstall
           COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/readme-install.sh" "${PROJECT_SOURCE_DIR}"
                   "${CMAKE_CURRENT_BINARY_DIR}/readme-install" ${consumer_options})
  set_tests_properties(ReadmeInstall PROPERTIES PASS_REGULAR_EXPRESSION
                                                "README install lines as expected" ENVIRONMENT TZ=UTC)
  add_test(NAME PlainBuild
           COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/plain-build.sh" "${PROJECT_SOURCE_DIR}"
                   "${CMAKE_CURRENT_BINARY_DIR}/plain-build" "${CMAKE_CXX_COMPILER}")
  set_tests_properties(PlainBuild PROPERTIES PASS_REGULAR_EXPRESSION "plain build as expected")
endif()
