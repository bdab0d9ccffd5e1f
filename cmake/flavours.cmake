# The build's flavours, each a cache variable of its own, so that a preset
# made of several pieces builds with all their flags:
#   HOUSE_SANITIZERS        sanitizers as -fsanitize= takes them
#                           ("address,undefined", "thread"), stopping at the
#                           first report
#   HOUSE_32_BIT            a 32-bit x86 build (-m32, g++-multilib)
#   HOUSE_STANDARD_LIBRARY  the C++ standard library, as -stdlib= takes it
#                           ("libc++", libc++-14-dev)
# Included before project(), as a toolchain file would be: the flags are the
# compilers' initial flags, so that the checks of the compilers, the word
# size and every package found see them. Flags given on the command line or
# in the environment (CXXFLAGS) come on top.
set(HOUSE_SANITIZERS "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")
option(HOUSE_32_BIT "Build for 32-bit x86 (-m32)" OFF)
set(HOUSE_STANDARD_LIBRARY "" CACHE STRING "The C++ standard library, as -stdlib= takes it")

set(house_c_flags "")
set(house_cxx_flags "")
set(house_link_flags "")
if(HOUSE_SANITIZERS)
  string(APPEND house_cxx_flags
         " -fsanitize=${HOUSE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer")
  string(APPEND house_link_flags " -fsanitize=${HOUSE_SANITIZERS}")
endif()
if(HOUSE_32_BIT)
  string(APPEND house_c_flags " -m32")
  string(APPEND house_cxx_flags " -m32")
  string(APPEND house_link_flags " -m32")
endif()
if(HOUSE_STANDARD_LIBRARY)
  string(APPEND house_cxx_flags " -stdlib=${HOUSE_STANDARD_LIBRARY}")
  string(APPEND house_link_flags " -stdlib=${HOUSE_STANDARD_LIBRARY}")
endif()
string(APPEND CMAKE_C_FLAGS_INIT "${house_c_flags}")
string(APPEND CMAKE_CXX_FLAGS_INIT "${house_cxx_flags}")
foreach(kind IN ITEMS EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT "${house_link_flags}")
endforeach()
