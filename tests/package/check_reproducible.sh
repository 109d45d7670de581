#!/usr/bin/env bash
# Makes the package a second time from a copy of the source at another path, in another
# build tree, with the first package's time, and compares the two byte for byte.
#   check_reproducible.sh SOURCE_DIR DEB CMAKE_ARGS...
# CMAKE_ARGS are the first tree's settings, so that both trees build the same program.
set -uo pipefail
export LC_ALL=C
source_dir=$1 deb=$2; shift 2
work=$(mktemp -d /tmp/quorvel-reproduce-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
(cd "$source_dir" && tar --exclude=./build --exclude=./dist --exclude=./.git -cf - .) |
  (cd "$work/src" && tar -xf -)

# Outside git the copy has no commit to take its time from: the first package's time.
stamp=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc ./usr/bin/quorvel |
  awk '{print $4, $5}')
SOURCE_DATE_EPOCH=$(date -u -d "$stamp" +%s) || { echo "FAIL: no time in $deb"; exit 1; }
export SOURCE_DATE_EPOCH

tree=$work/src/build/linux
cmake --preset linux -S "$work/src" "$@" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  >"$work/configure.log" 2>&1 || { tail -n 20 "$work/configure.log"; exit 1; }
# The program and the package's own files; the test builds are not packaged.
cmake --build "$tree" -j"$(nproc)" --target quorvel package_files >"$work/build.log" 2>&1 ||
  { tail -n 20 "$work/build.log"; exit 1; }
(cd "$tree" && cpack) >"$work/cpack.log" 2>&1 || { tail -n 20 "$work/cpack.log"; exit 1; }
second=$tree/package/$(basename "$deb")
if cmp "$deb" "$second"; then
  echo "ok: the second package is bit-identical ($(stat -c %s "$deb") bytes, sha256 $(sha256sum <"$deb" | cut -c1-16)…)"
else
  echo "FAIL: the second package differs"
  diff <(dpkg-deb -I "$deb"; dpkg-deb -c "$deb") <(dpkg-deb -I "$second"; dpkg-deb -c "$second")
  exit 1
fi
