#!/usr/bin/env bash
# Runs one of the distribution's checkers on the package as it is installed:
#   validate.sh desktop-entry|appstream|lintian DEB
# desktop-file-validate must say nothing; appstreamcli must pass the metainfo, with the
# desktop entry and icons beside it; lintian must report nothing above information level,
# and no information tag at all.
set -uo pipefail
export LC_ALL=C.UTF-8
check=$1 deb=$2
id=org.tarnwick.Quorvel

work=$(mktemp -d /tmp/quorvel-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb cannot read $deb"; exit 1; }

case "$check" in
  desktop-entry)
    output=$(desktop-file-validate "$work/root/usr/share/applications/$id.desktop" 2>&1)
    status=$?
    echo "$output"
    if [ "$status" -ne 0 ] || [ -n "$output" ]; then echo "FAIL: desktop-file-validate"; exit 1; fi
    ;;
  appstream)
    # The tree, so that the desktop entry the metainfo launches and its icon are checked too.
    appstreamcli validate-tree --no-net --pedantic --explain "$work/root" ||
      { echo "FAIL: appstreamcli validate-tree"; exit 1; }
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
      { echo "FAIL: appstreamcli validate"; exit 1; }
    ;;
  lintian)
    output=$(lintian --pedantic --display-experimental --display-level '>=pedantic' \
      --fail-on error,warning "$deb" 2>&1)
    status=$?
    echo "$output"
    [ "$status" -eq 0 ] || { echo "FAIL: lintian reports errors or warnings"; exit 1; }
    tags=$(grep -E '^[A-Z]: quorvel' <<<"$output" | awk '{print $3}' | sort -u)
    [ -z "$tags" ] || { echo "FAIL: lintian tags: $tags"; exit 1; }
    ;;
  *) echo "usage: validate.sh desktop-entry|appstream|lintian DEB" >&2; exit 2 ;;
esac
echo "ok: $check"
