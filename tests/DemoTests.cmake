# Runs the real demo executable as a child process: the demo that the README's
# run line builds, for its transcript and its exit status, and a dynamically
# linked twin built from the same sources, for the tests that preload a library
# into it (which a static executable never loads): libfaketime to fake its
# clock, a clock that cannot be read, and a malloc that fails.
add_executable(house-demo-dynamic "${PROJECT_SOURCE_DIR}/app/main.cpp")
target_link_libraries(house-demo-dynamic PRIVATE house::model)
house_enable_warnings(house-demo-dynamic)

# Preloaded into the twin, it makes a chosen malloc call fail. A sanitizer's
# runtime replaces malloc itself, so there the tests that use it skip.
add_library(house_failing_malloc MODULE FailingMalloc.cpp)
house_enable_warnings(house_failing_malloc)
set(failing_malloc_unavailable "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(failing_malloc_unavailable "the sanitizer runtime replaces malloc itself")
endif()

# Preloaded into the twin, it makes the clock unreadable. A 32-bit library
# reads the clock through the 64-bit time() (see the top-level CMakeLists.txt),
# which the same definitions make this one replace.
add_library(house_failing_clock MODULE FailingClock.cpp)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_compile_definitions(house_failing_clock PRIVATE _TIME_BITS=64 _FILE_OFFSET_BITS=64)
endif()
house_enable_warnings(house_failing_clock)

add_executable(house_demo_tests DemoTest.cpp)
target_link_libraries(house_demo_tests PRIVATE GTest::gmock GTest::gtest_main)
# The clock tests skip, giving this reason, where they cannot run.
find_library(HOUSE_LIBFAKETIME NAMES libfaketime.so.1 PATH_SUFFIXES faketime
             DOC "libfaketime, to run the demo under a fixed clock")
set(fake_clock_unavailable "")
if(NOT HOUSE_LIBFAKETIME)
  set(fake_clock_unavailable "libfaketime (Debian package faketime) was not found")
  message(STATUS "The faked-clock tests will skip: ${fake_clock_unavailable}")
endif()
target_compile_definitions(
  house_demo_tests
  PRIVATE HOUSE_DEMO_PATH="$<TARGET_FILE:house-demo>"
          HOUSE_DYNAMIC_DEMO_PATH="$<TARGET_FILE:house-demo-dynamic>"
          HOUSE_LIBFAKETIME="$<$<BOOL:${HOUSE_LIBFAKETIME}>:${HOUSE_LIBFAKETIME}>"
          HOUSE_FAKE_CLOCK_UNAVAILABLE="${fake_clock_unavailable}"
          HOUSE_FAILING_CLOCK="$<TARGET_FILE:house_failing_clock>"
          HOUSE_FAILING_MALLOC="$<TARGET_FILE:house_failing_malloc>"
          HOUSE_FAILING_MALLOC_UNAVAILABLE="${failing_malloc_unavailable}")
add_dependencies(house_demo_tests house-demo house-demo-dynamic house_failing_clock
                 house_failing_malloc)
house_enable_warnings(house_demo_tests)
gtest_discover_tests(house_demo_tests)
