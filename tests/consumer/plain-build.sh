#!/usr/bin/env bash
# Builds the source tree as a packager or a vendoring project does, with a
# compiler and CMake alone: configured with neither a build type nor
# developer mode, and without nlohmann/json, then built, installed, and the
# installed demo run; and then compiled by hand, with no build system at all.
#
# Usage: plain-build.sh SOURCE_DIR SCRATCH_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1
scratch=$2
compiler=$3
build=$scratch/build
prefix=$scratch/prefix

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
cmake -S "$source_dir" -B "$build" -G Ninja "-DCMAKE_CXX_COMPILER=$compiler" \
    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON >"$scratch/configure.log" ||
    fail "the plain configure"
grep 'house::json: left out' "$scratch/configure.log" >/dev/null ||
    fail "the plain configure did not report the JSON component left out"
grep '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" >/dev/null ||
    fail "the plain build without a build type is not Release"
cmake --build "$build" >"$scratch/build.log" &&
    cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    fail "the plain build and install"
[[ ! -e $build/CTestTestfile.cmake ]] || fail "the plain build has tests"
# The transcript's last line, the comparison of the house with its copy.
[[ $("$prefix/bin/house-demo" | sed -n 20p) == 1 ]] || fail "the installed plain demo"

"$compiler" -std=c++17 -I "$source_dir" "$source_dir"/model/*.cpp "$source_dir/app/main.cpp" \
    -o "$scratch/compiled-demo" || fail "the compile by hand"
[[ $("$scratch/compiled-demo" | sed -n 20p) == 1 ]] || fail "the demo compiled by hand"
echo "plain build as expected"
