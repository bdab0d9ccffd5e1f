# {fmt} for a program that includes model/Format.h: the system's package, or,
# for a build that cannot link its prebuilt library (another word size,
# another standard library), {fmt} compiled from its headers alone. Shared by
# the test suite and the consumer project.
option(HOUSE_FMT_HEADER_ONLY "Use {fmt} from its headers alone, not the prebuilt library" OFF)
if(NOT HOUSE_FMT_HEADER_ONLY)
  find_package(fmt 9 CONFIG REQUIRED)
endif()

function(house_use_fmt target)
  if(HOUSE_FMT_HEADER_ONLY)
    target_compile_definitions(${target} PRIVATE FMT_HEADER_ONLY)
  else()
    target_link_libraries(${target} PRIVATE fmt::fmt)
  endif()
endfunction()
