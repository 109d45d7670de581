#!/usr/bin/env bash
# Copies libjpeg's archive with its calls of malloc and free renamed to the program's own
# pair (shell/win32/allocator_win32.cpp), and fails when the copy still asks the C library
# for memory in any other way.
set -euo pipefail
objcopy=$1 nm=$2 archive=$3 copy=$4
mkdir -p "$(dirname "$copy")"
"$objcopy" -D --redefine-sym _malloc=_quorvel_jpeg_malloc --redefine-sym _free=_quorvel_jpeg_free \
  "$archive" "$copy.part"
left=$("$nm" -A "$copy.part" 2>/dev/null |
       grep -E ' U _(malloc|calloc|realloc|free|_aligned_malloc|_aligned_free)$' || true)
if [ -n "$left" ]; then
  echo "libjpeg still calls the C library's allocator:"$'\n'"$left" >&2
  rm -f "$copy.part"
  exit 1
fi
mv "$copy.part" "$copy"
