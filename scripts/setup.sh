#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 and cross-builds the two
# C libraries that Debian ships only for Linux. Run as root; a no-op when all is present.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cache="$top/build/cache"

packages=(
  cmake make g++ googletest libgtest-dev libbenchmark-dev libjpeg-dev liblzma-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
  wine wine32:i386 wine64 fonts-wine libxrender1:i386 libxcursor1:i386 libxi6:i386 libxrandr2:i386
  xvfb xdotool imagemagick x11-utils
  locales fonts-wqy-microhei dpkg-dev attr
  clang libclang-rt-14-dev
  qt6-base-dev libx11-dev xauth dbus libglib2.0-bin at-spi2-core python3-pyatspi xdg-utils
  libxcb-shape0-dev  # the skinned window's shape in the screen's own pixels
  lintian appstream desktop-file-utils file
  libxdamage-dev  # the Linux benchmarks' driver watches drawing through the DAMAGE extension
  openbox xclip   # the Linux end-to-end tests: a window manager for its cases, the clipboard
  # The Linux program on Wayland: its toolkit plugin, and for its tests a headless compositor,
  # its screenshots and what the tests' input client is built from.
  qt6-wayland sway grim wl-clipboard libwayland-dev wayland-protocols libxkbcommon-dev util-linux
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

src_list=/etc/apt/sources.list.d/quorvel-src.sources
updated=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
if [ ! -f "$src_list" ]; then
  # Source packages of the same archive, for the two libraries cross-built below.
  as_root tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  as_root apt-get update -q >/dev/null
  updated=yes
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  [ "$updated" = yes ] || as_root apt-get update -q >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

# The virtual keyboard and pointer protocols, which no binary package ships, from the
# source package of the compositor library that implements them.
protocols="$cache/wayland-protocols"
if [ ! -f "$protocols/wlr-virtual-pointer-unstable-v1.xml" ] ||
   [ ! -f "$protocols/virtual-keyboard-unstable-v1.xml" ]; then
  rm -rf "$cache/src/wlroots" && mkdir -p "$cache/src/wlroots" "$protocols"
  (cd "$cache/src/wlroots" && apt-get source -q --download-only wlroots >/dev/null 2>&1) ||
    { echo "fetching the wlroots source package failed"; exit 1; }
  tar -xJf "$cache"/src/wlroots/wlroots_*.orig.tar.xz -C "$protocols" --strip-components=2 \
    --wildcards '*/protocol/wlr-virtual-pointer-unstable-v1.xml' \
    '*/protocol/virtual-keyboard-unstable-v1.xml'
fi

# libjpeg-turbo and liblzma for MinGW, from Debian's own source packages.
prefix="$cache/mingw"
toolchain="$top/cmake/mingw-i686.cmake"
cross_build() { # name source-package lib-file cmake-args...
  local name=$1 pkg=$2 lib=$3; shift 3
  local stamp="$prefix/lib/$lib.args"
  # Built before with the same arguments: nothing to do. Other arguments build it again.
  [ -f "$prefix/lib/$lib" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$*" ] && return 0
  local work="$cache/src/$name" log="$cache/src/$name.log"
  rm -rf "$work" && mkdir -p "$work"
  echo "cross-building $name for MinGW (log: $log)"
  {
    (cd "$work" && apt-get source -q "$pkg") &&
    tree=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n 1) &&
    cmake -S "$tree" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
    cmake --build "$work/build" -j"$(nproc)" &&
    cmake --install "$work/build"
  } >"$log" 2>&1 || { tail -n 30 "$log"; echo "cross-building $name failed"; exit 1; }
  echo "$*" >"$stamp"
}
# Small rather than fast (it decodes one banner), with the C library's own printf and
# scanf for its messages instead of MinGW's, no unwind tables (no C++ passes through it),
# and no look at the environment: the program reads none, so JPEGMEM must not limit it.
# The two build side by side: the configure step of each keeps a single core busy.
cross_build libjpeg libjpeg-turbo libjpeg.a \
  -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_BUILD_TYPE=MinSizeRel \
  "-DCMAKE_C_FLAGS=-D__USE_MINGW_ANSI_STDIO=0 -DNO_GETENV -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections" &
jpeg=$!
cross_build liblzma xz-utils liblzma.a -DBUILD_SHARED_LIBS=OFF -DENABLE_NLS=OFF &
lzma=$!
wait "$jpeg" && wait "$lzma"
