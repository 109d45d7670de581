#!/usr/bin/env bash
# Folders the end-to-end tests need that only root can make: a read-only folder and a
# nearly full one, each holding a copy of the exe.
#   mounts.sh setup <dir> <exe>     mounts.sh cleanup <dir>
# Without the right to mount, setup says so and the tests that need the folders skip.
set -u
action=$1 dir=$2
cleanup() {
  for m in "$dir/readonly" "$dir/full"; do
    mountpoint -q "$m" 2>/dev/null && umount -l "$m"
  done
  rm -rf "$dir"
}
case $action in
  setup)
    exe=$3
    cleanup
    mkdir -p "$dir/readonly" "$dir/full"
    cp "$exe" "$dir/readonly/quorvel.exe"
    if ! mount --bind "$dir/readonly" "$dir/readonly" 2>/dev/null ||
       ! mount -o remount,ro,bind "$dir/readonly" 2>/dev/null; then
      echo "cannot mount here: the read-only and full-disk cases will skip"
      exit 0
    fi
    # Room for the exe and 32 KiB more: the skin library's 88,576 bytes cannot fit.
    size=$(( ($(stat -c %s "$exe") + 32768 + 4095) / 4096 * 4096 ))
    mount -t tmpfs -o size=$size tmpfs "$dir/full" || { echo "cannot mount a tmpfs"; exit 0; }
    cp "$exe" "$dir/full/quorvel.exe"
    touch "$dir/ready"
    echo "mounted $dir/readonly (read-only) and $dir/full ($size bytes)"
    ;;
  cleanup) cleanup ;;
esac
