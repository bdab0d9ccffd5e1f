#!/usr/bin/env bash
# Runs the README's install lines as they stand: each pasted alone into a
# fresh clone of the source tree (what is committed), with HOME at a scratch
# folder, since the lines install under ~. They run first in the README's order
# and then, in the same clones, in the reverse order into a second HOME, so
# that either kind of library may be installed first. Then it checks each
# prefix: every file that the package's target files name is there, and the
# consumer program builds and runs against each kind of library through the
# CMake package, and through pkg-config.
#
# Usage: readme-install.sh SOURCE_DIR SCRATCH_DIR CONSUMER_OPTION...
#   CONSUMER_OPTION: -D options for the consumer's build (compiler, {fmt}, JSON)
set -euo pipefail
source_dir=$1
scratch=$2
shift 2
consumer_options=("$@")
consumer_dir=$source_dir/tests/consumer

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The lines of the sh blocks of the README's "Installing" section.
mapfile -t lines < <(awk '/^## Installing/ {section = 1; next}
                          section && /^## / {exit}
                          section && /^```sh/ {block = 1; next}
                          section && /^```/ {block = 0}
                          section && block' "$source_dir/README.md")
((${#lines[@]} >= 3)) || fail "no install lines in README.md's Installing section"

rm -rf "$scratch"
mkdir -p "$scratch"
for index in "${!lines[@]}"; do
    git clone -q "$source_dir" "$scratch/clone-$index" || fail "cannot clone $source_dir"
done

# Runs line `index` in its clone with HOME at `home`.
run_line() {
    local home=$1 index=$2
    mkdir -p "$home"
    echo "\$ ${lines[$index]}    (HOME=$home)"
    if ! (cd "$scratch/clone-$index" && HOME=$home bash -c "${lines[$index]}") \
        >"$scratch/line-$index.log" 2>&1; then
        tail -n 40 "$scratch/line-$index.log"
        fail "README install line $((index + 1))"
    fi
    if grep -q "CMake Warning" "$scratch/line-$index.log"; then
        grep -A 8 "CMake Warning" "$scratch/line-$index.log"
        fail "README install line $((index + 1)) warns"
    fi
}
for ((index = 0; index < ${#lines[@]}; ++index)); do
    run_line "$scratch/home-forward" "$index"
done
for ((index = ${#lines[@]} - 1; index >= 0; --index)); do
    run_line "$scratch/home-reverse" "$index"
done

# Every file named by the target files under `prefix` exists.
check_files() {
    local prefix=$1 named
    named=$(sed -n 's/.*"\${_IMPORT_PREFIX}\/\([^"]*\)".*/\1/p' \
        "$prefix"/lib/cmake/house/house-*-targets-*.cmake | sort -u)
    [[ -n $named ]] || fail "no target files in $prefix"
    while read -r file; do
        [[ -e $prefix/$file ]] || fail "the package names $prefix/$file, which is not there"
    done <<<"$named"
}

# Builds and runs the consumer against `prefix`, through the CMake package,
# with the kind of library `kind` (static or shared) and further options.
check_package() {
    local prefix=$1 kind=$2 build=$scratch/consumer-$3
    shift 3
    local shared=OFF
    [[ $kind == shared ]] && shared=ON
    TZ=UTC ctest --build-and-test "$consumer_dir" "$build" --build-generator Ninja \
        --build-options "-DCMAKE_PREFIX_PATH=$prefix" "-Dhouse_SHARED_LIBS=$shared" \
        "${consumer_options[@]}" "$@" --test-command house-consumer >"$build.log" 2>&1 ||
        { tail -n 40 "$build.log"; fail "the consumer against the $kind library in $prefix"; }
    grep -q "consumer output as expected" "$build.log" || fail "the consumer's output ($build.log)"
    if readelf -d "$build/house-consumer" | grep -q 'NEEDED.*libhouse_model'; then
        [[ $kind == shared ]] || fail "the consumer of the static library links the shared one"
    else
        [[ $kind == static ]] || fail "the consumer of the shared library links the static one"
    fi
    echo "consumer: the $kind library of $prefix, through the CMake package"
}

# A consumer that asks for a component the prefix lacks is told which one and
# why: the libc++ build leaves out the zones, since Debian's cctz is built for
# libstdc++.
check_missing_component() {
    local prefix=$1 component=$2 build=$scratch/missing-$2
    shift 2
    if cmake -S "$consumer_dir/asks-for-a-component" -B "$build" -G Ninja \
        "-DCMAKE_PREFIX_PATH=$prefix" "-DHOUSE_COMPONENT=$component" >"$build.log" 2>&1; then
        fail "a consumer found the component $component in $prefix"
    fi
    for words in "$@"; do
        tr -s ' \n' ' ' <"$build.log" | grep -q -F "$words" ||
            { cat "$build.log"; fail "asking for $component in $prefix did not say '$words'"; }
    done
    echo "consumer: asking for $component in $prefix names it and says why"
}

for home in "$scratch/home-forward" "$scratch/home-reverse"; do
    name=$(basename "$home")
    for prefix in "$home/.local" "$home/.local/libcxx"; do
        check_files "$prefix"
    done
    check_package "$home/.local" static "$name-static"
    check_package "$home/.local" shared "$name-shared"
    check_package "$home/.local/libcxx" static "$name-libcxx" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
        -DHOUSE_FMT_HEADER_ONLY=ON -DHOUSE_CONSUMER_ZONES=OFF
done
check_missing_component "$scratch/home-forward/.local/libcxx" zones \
    'The component "zones" cannot be had: it is not installed in' \
    'left it out, as' 'does not link with this build'"'"'s compiler and flags'


# pkg-config, which takes the shared library where both kinds are there.
sh "$consumer_dir/build-with-pkg-config.sh" "$scratch/home-forward/.local/lib/pkgconfig" \
    "$scratch/consumer-pkg-config" shared fmt json,zones c++ -std=c++17 >"$scratch/pkg-config.log" 2>&1 ||
    { tail -n 40 "$scratch/pkg-config.log"; fail "the consumer through pkg-config"; }
echo "consumer: through pkg-config"
echo "README install lines as expected"
