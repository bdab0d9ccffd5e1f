# The project's own warning set, applied PRIVATE to its own targets only, so
# that a consumer's build never inherits it. CMAKE_COMPILE_WARNING_AS_ERROR
# (set by the presets) makes them errors.
function(house_enable_warnings target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_compile_options(
    ${target}
    PRIVATE -Wall
            -Wextra
            -Wpedantic
            -Wconversion
            -Wsign-conversion
            -Wshadow
            -Wnon-virtual-dtor
            -Wold-style-cast
            -Woverloaded-virtual
            $<$<CXX_COMPILER_ID:GNU>:-Wsuggest-override>
            $<$<CXX_COMPILER_ID:Clang>:-Winconsistent-missing-destructor-override>)
endfunction()
