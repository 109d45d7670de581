#!/usr/bin/env bash
# Places the end-to-end tests need outside the usual temp folders, each holding a copy of
# the exe: a drive root (drive R: of the Wine prefix), and, where root may mount, read-only
# folders (a plain one, one named as an installer names it, one with the skin library
# beside the exe) and a nearly full one.
#   mounts.sh setup <dir> <exe> <wineprefix> <skin library>
#   mounts.sh cleanup <dir> <wineprefix>
# Without the right to mount, setup says so and the tests that need those folders skip.
set -u
action=$1 dir=$2
programs="$dir/Program Files (x86)/Quorvel"
read_only=("$dir/readonly" "$programs" "$dir/readonly-library")
cleanup() {
  rm -f "$prefix/dosdevices/r:"
  for m in "${read_only[@]}" "$dir/full"; do
    mountpoint -q "$m" 2>/dev/null && umount -l "$m"
  done
  rm -rf "$dir"
}
case $action in
  setup)
    exe=$3 prefix=$4 library=$5
    cleanup
    mkdir -p "${read_only[@]}" "$dir/full" "$dir/root" "$prefix/dosdevices"
    cp "$exe" "$dir/root/quorvel.exe"
    ln -sfn "$dir/root" "$prefix/dosdevices/r:"
    for m in "${read_only[@]}"; do cp "$exe" "$m/quorvel.exe"; done
    cp "$library" "$dir/readonly-library/SkinH_EL.dll"
    for m in "${read_only[@]}"; do
      if ! mount --bind "$m" "$m" 2>/dev/null || ! mount -o remount,ro,bind "$m" 2>/dev/null; then
        echo "cannot mount here: the read-only and full-disk cases will skip"
        exit 0
      fi
    done
    # Room for the exe and 32 KiB more: the skin library's 88,576 bytes cannot fit.
    size=$(( ($(stat -c %s "$exe") + 32768 + 4095) / 4096 * 4096 ))
    mount -t tmpfs -o size=$size tmpfs "$dir/full" || { echo "cannot mount a tmpfs"; exit 0; }
    cp "$exe" "$dir/full/quorvel.exe"
    touch "$dir/ready"
    echo "mounted ${read_only[*]} (read-only) and $dir/full ($size bytes)"
    ;;
  cleanup) prefix=$3; cleanup ;;
esac
