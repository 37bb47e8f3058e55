#!/bin/sh
# The build without tests (the one scripts/run makes) has the update's trust fixed: its context
# and updater objects do not name the variables that replace the key, addresses and roots in
# a build with tests, while they still name the access keys that stay settings.
#   release_trust_test.sh <source dir> <work dir> <cmake generator> <c++ compiler>
set -eu
src=$1
dir=$2
generator=$3
cxx=$4

cmake -S "$src" -B "$dir" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
    -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
context=src/context/CMakeFiles/kestrune_context.dir/app_context.cpp.o
updater=src/updater/CMakeFiles/kestrune_updater.dir/updater.cpp.o
cmake --build "$dir" --target "$context" "$updater" >"$dir.build.log" 2>&1 || { cat "$dir.build.log"; exit 1; }

status=0
names() { strings -a "$dir/$1" | grep -o 'KESTRUNE_UPDATE_[A-Z_]*' | sort -u | tr '\n' ' '; }
expect() {  # expect <object> <names it holds>
    found=$(names "$1")
    if [ "$found" != "$2" ]; then
        echo "$1 names: $found; expected: $2"
        status=1
    fi
}
expect "$context" "KESTRUNE_UPDATE_KEY "
expect "$updater" "KESTRUNE_UPDATE_HEADER_KEY "
[ $status -eq 0 ] && echo "the build without tests reads only KESTRUNE_UPDATE_KEY and KESTRUNE_UPDATE_HEADER_KEY"
exit $status
