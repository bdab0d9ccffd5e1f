#!/bin/sh
# Builds and runs the consumer program as a project without CMake would: with
# the compiler and the flags pkg-config gives for the installed house.pc.
#
# Usage: build-with-pkg-config.sh PKG_CONFIG_DIR BUILD_DIR static|shared
#                                 fmt|fmt-header-only COMPONENTS CXX [COMPILER FLAG...]
#   COMPONENTS: the optional components to use, separated by commas
#               ("json,zones"), or "" for none
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pkg_config_dir=$1
build=$2
linkage=$3
fmt=$4
components=$5
cxx=$6
shift 6

static=
if [ "$linkage" = static ]; then
    static=--static
fi
# The dependency goes into the program that includes model/Format.h; a build
# for another word size or standard library compiles {fmt} from its headers.
if [ "$fmt" = fmt-header-only ]; then
    fmt_flags=-DFMT_HEADER_ONLY
else
    fmt_flags=$(pkg-config --cflags --libs fmt)
fi
# Each component's package, house-<component>, requires the library's.
packages=house
component_flags=
for component in $(echo "$components" | tr ',' ' '); do
    packages="$packages house-$component"
    component_flags="$component_flags -DHOUSE_CONSUMER_$(echo "$component" | tr '[:lower:]' '[:upper:]')"
done
# shellcheck disable=SC2086 # the packages are a list of words
house_cflags=$(PKG_CONFIG_PATH=$pkg_config_dir pkg-config --cflags $packages)
# shellcheck disable=SC2086
house_libs=$(PKG_CONFIG_PATH=$pkg_config_dir pkg-config $static --libs $packages)
libdir=$(PKG_CONFIG_PATH=$pkg_config_dir pkg-config --variable=libdir house)
echo "house: $house_cflags $house_libs"
# The compiler searches its own folders by itself; naming them would put them
# before a program's own. pkg-config leaves them out of what it gives, but
# other tools that read the package's files do not.
for flag in $(sed -n 's/^\(Cflags\|Libs\)://p' "$pkg_config_dir"/house*.pc); do
    case $flag in
    -I/usr/include | -L/usr/lib | -L/usr/lib/*-linux-gnu | -L/lib/*)
        echo "the package's pkg-config files name the compiler's own folder $flag" >&2
        exit 1
        ;;
    esac
done

mkdir -p "$build"
# shellcheck disable=SC2086 # the flags are lists of words
"$cxx" "$@" $house_cflags $component_flags "$here/main.cpp" -o "$build/house-consumer" $house_libs $fmt_flags \
    "-Wl,-rpath,$libdir"
"$build/house-consumer"
