#!/usr/bin/env bash
# Sets up the machine, builds the Linux program (the linux tree) and makes its Debian
# package with CPack: dist/linux/quorvel_<version>_amd64.deb. The same source gives the same
# bytes; every file in it carries one time, SOURCE_DATE_EPOCH, which is the last commit's
# unless given. `ctest --preset linux` checks the package (tests/package).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/scripts/setup.sh"
cmake --preset linux >build/configure-linux.log 2>&1 ||
  { cat build/configure-linux.log; echo "configuring the linux tree failed"; exit 1; }
cmake --build --preset linux -j"$(nproc)" >build/build-linux.log 2>&1 ||
  { grep -E -B2 -A12 'error|Error' build/build-linux.log | head -n 80
    echo "building the linux tree failed"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/linux/CMakeCache.txt)
name="quorvel_${version}_amd64.deb"
rm -f "build/linux/package/$name"
(cd build/linux && cpack) >build/package-linux.log 2>&1 ||
  { cat build/package-linux.log; echo "making the package failed"; exit 1; }
cp "build/linux/package/$name" "dist/linux/$name"
echo "made dist/linux/$name"
sha256sum "dist/linux/$name"
