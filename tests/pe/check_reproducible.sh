#!/usr/bin/env bash
# Builds the exe a second time from a copy of the source at another path, in another
# build tree, and compares it with the first build byte for byte.
set -u
source_dir=$1 exe=$2
work=$(mktemp -d /tmp/quorvel-reproduce-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/build"
(cd "$source_dir" && tar --exclude=./build --exclude=./dist --exclude=./.git -cf - .) |
  (cd "$work/src" && tar -xf -)
cp -r "$source_dir/build/cache" "$work/src/build/cache"
cmake -S "$work/src" -B "$work/src/build/windows" \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  >"$work/configure.log" 2>&1 || { tail -n 20 "$work/configure.log"; exit 1; }
cmake --build "$work/src/build/windows" -j"$(nproc)" --target quorvel >"$work/build.log" 2>&1 ||
  { tail -n 20 "$work/build.log"; exit 1; }
if cmp "$exe" "$work/src/dist/quorvel.exe"; then
  echo "ok: the second build is bit-identical ($(stat -c %s "$exe") bytes)"
else
  echo "FAIL: the second build differs"
  exit 1
fi
