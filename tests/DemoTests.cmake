# Runs the real demo executable as a child process: the demo that the README's
# run line builds, for its transcript and its exit status, and a dynamically
# linked twin built from the same sources, for the tests that preload a library
# into it (which a static executable never loads): a fixed clock, a clock
# that cannot be read, and a malloc that fails.

# The twin and what is preloaded into it are never sanitized: a sanitizer's
# runtime replaces malloc itself and must come first among the libraries.
# Where the build sanitizes, the twin is built from the library's own sources
# without.
set(house_sanitizes FALSE)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(house_sanitizes TRUE)
endif()
function(house_without_sanitizers target)
  if(house_sanitizes)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()
if(house_sanitizes)
  get_target_property(library_sources house_model SOURCES)
  list(TRANSFORM library_sources PREPEND "${PROJECT_SOURCE_DIR}/")
  add_executable(house-demo-dynamic "${PROJECT_SOURCE_DIR}/app/main.cpp" ${library_sources})
  target_include_directories(house-demo-dynamic PRIVATE "${PROJECT_SOURCE_DIR}")
  house_without_sanitizers(house-demo-dynamic)
else()
  add_executable(house-demo-dynamic "${PROJECT_SOURCE_DIR}/app/main.cpp")
  target_link_libraries(house-demo-dynamic PRIVATE house::model)
endif()
house_enable_warnings(house-demo-dynamic)

# Preloaded into the twin, it makes a chosen malloc call fail.
add_library(house_failing_malloc MODULE helpers/FailingMalloc.cpp)
house_enable_warnings(house_failing_malloc)
house_without_sanitizers(house_failing_malloc)

# Preloaded into the twin, they fix the clock at an instant, or make it
# unreadable. A 32-bit library reads the clock through the 64-bit time() (see
# the top-level CMakeLists.txt), which the same definitions make these replace.
foreach(clock IN ITEMS Fixed Failing)
  string(TOLOWER ${clock} name)
  add_library(house_${name}_clock MODULE helpers/${clock}Clock.cpp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_definitions(house_${name}_clock PRIVATE _TIME_BITS=64 _FILE_OFFSET_BITS=64)
  endif()
  house_enable_warnings(house_${name}_clock)
  house_without_sanitizers(house_${name}_clock)
endforeach()

add_executable(house_demo_tests suites/DemoTest.cpp)
target_link_libraries(house_demo_tests PRIVATE GTest::gmock GTest::gtest_main)
target_compile_definitions(
  house_demo_tests
  PRIVATE HOUSE_DEMO_PATH="$<TARGET_FILE:house-demo>"
          HOUSE_DYNAMIC_DEMO_PATH="$<TARGET_FILE:house-demo-dynamic>"
          HOUSE_FIXED_CLOCK="$<TARGET_FILE:house_fixed_clock>"
          HOUSE_FAILING_CLOCK="$<TARGET_FILE:house_failing_clock>"
          HOUSE_FAILING_MALLOC="$<TARGET_FILE:house_failing_malloc>")
add_dependencies(house_demo_tests house-demo house-demo-dynamic house_fixed_clock
                 house_failing_clock house_failing_malloc)
house_enable_warnings(house_demo_tests)
gtest_discover_tests(house_demo_tests)

# The demo under valgrind's memcheck: no invalid access, no leak of any kind.
# memcheck sees the allocations of a dynamically linked program only, and no
# sanitizer may run beside it: the twin. Debian's valgrind 3.19 cannot read the
# DWARF 5 that clang 14 writes, and needs the debug symbols of a 32-bit glibc
# for a 32-bit program, so GCC's 64-bit builds run it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(HOUSE_VALGRIND valgrind REQUIRED)
  add_test(NAME DemoUnderMemcheck
           COMMAND "${HOUSE_VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
                   --show-leak-kinds=all --errors-for-leak-kinds=all
                   $<TARGET_FILE:house-demo-dynamic>)
endif()
