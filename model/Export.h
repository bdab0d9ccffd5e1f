#pragma once

// HOUSE_MODEL_EXPORT marks the classes and functions of the library's API. A
// shared build compiles the library with hidden visibility and defines
// HOUSE_MODEL_SHARED, which makes these, and nothing else, visible. A static
// build, the sources compiled into a program of their own, and every program
// that uses the library, static or shared, define nothing and need nothing.
#if defined(HOUSE_MODEL_SHARED) && (defined(__GNUC__) || defined(__clang__))
#define HOUSE_MODEL_EXPORT __attribute__((visibility("default")))
#else
#define HOUSE_MODEL_EXPORT
#endif
