#!/usr/bin/env bash
# Reads the package and checks what it holds: the files and their modes, one time for all,
# the control fields, the stripped program, the icons against the program icon, the
# compressed pages against their sources, the hardening, one id for the desktop entry, the icon, the
# AppStream component and the program, and one version everywhere.
#   check_contents.sh DEB VERSION SOURCE_DIR
set -uo pipefail
export LC_ALL=C
deb=$1 version=$2 top=$3
id=org.tarnwick.Quorvel
work=$(mktemp -d /tmp/quorvel-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb cannot read $deb"; exit 1; }
root=$work/root

# Files (directories aside), each with its mode and owner.
expected="./usr/bin/quorvel -rwxr-xr-x root/root
./usr/share/applications/$id.desktop -rw-r--r-- root/root
./usr/share/doc/quorvel/changelog.gz -rw-r--r-- root/root
./usr/share/doc/quorvel/copyright -rw-r--r-- root/root
./usr/share/icons/hicolor/128x128/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/16x16/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/256x256/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/32x32/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/48x48/apps/$id.png -rw-r--r-- root/root
./usr/share/icons/hicolor/64x64/apps/$id.png -rw-r--r-- root/root
./usr/share/man/man1/quorvel.1.gz -rw-r--r-- root/root
./usr/share/metainfo/$id.metainfo.xml -rw-r--r-- root/root"
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc)
actual=$(awk '$1 !~ /^d/ {print $6, $1, $2}' <<<"$listing" | sort)
[ "$actual" = "$expected" ] || fail "the files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual"))"
bad_dirs=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing")
[ -z "$bad_dirs" ] || fail "directories not 755 root/root: $bad_dirs"
times=$(awk '{print $4, $5}' <<<"$listing" | sort -u)
[ "$(wc -l <<<"$times")" -eq 1 ] || fail "the files carry more than one time: $times"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" == "Tarnwick <"*">" ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
# Found by dpkg-shlibdeps, and xdg-utils which it cannot see.
for needed in xdg-utils libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 \
    libjpeg62-turbo libstdc++6; do
  grep -qxF "$needed" <<<"$depended" || fail "Depends lacks $needed: $depends"
done
[ "$(field Recommends)" = "fonts-wqy-microhei | fonts-noto-cjk, qt6-wayland" ] ||
  fail "Recommends: $(field Recommends)"

# The program: stripped of symbols and the compiler's notes, its build id kept.
program=$root/usr/bin/quorvel
sections=$(readelf -SW "$program")
grep -q ' \.symtab ' <<<"$sections" && fail "the program keeps its symbol table"
grep -q ' \.comment ' <<<"$sections" && fail "the program keeps its .comment section"
grep -q ' \.note\.gnu\.build-id ' <<<"$sections" || fail "the program lost its build id"
# Debian's hardening: full RELRO with bind-now, the stack protector and fortified calls.
readelf -lW "$program" | grep -q ' GNU_RELRO ' || fail "the program has no RELRO segment"
readelf -dW "$program" | grep -qE '\(FLAGS\) +BIND_NOW' ||
  fail "the program is not bound at start (no BIND_NOW): partial RELRO only"
imported=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" {print $8}')
grep -q '^__stack_chk_fail@' <<<"$imported" || fail "the program has no stack protector"
grep -qE '^__[a-z0-9_]+_chk@' <<<"$imported" || fail "the program calls no fortified function"
# Its desktop file name (a string literal in UTF-16) is the entry's id.
utf16=$(printf '%s\0' "$id" | sed 's/./&\x00/g' | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
LC_ALL=C grep -qaP "\\x00\\x00$utf16\\x00" "$program" ||
  fail "the program does not name $id as its desktop file name"

# Icons: PNGs of their directory's size, the 64-pixel one the program icon's very pixels,
# the smaller ones within 1% of ImageMagick's box scaling of it; the 256-pixel one the very
# pixels of the picture drawn at that size, the 128-pixel one its box scaling.
for side in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${side}x${side}/apps/$id.png
  [[ "$(file -b "$png")" == "PNG image data, $side x $side, 8-bit/color RGBA"* ]] ||
    fail "$png: $(file -b "$png")"
  source_icon=$top/resources/quorvel.ico full=64
  [ "$side" -gt 64 ] && source_icon=$top/resources/quorvel-256.ico full=256
  convert "$source_icon" -scale "${side}x${side}" "$work/reference-$side.png"
  fuzz=1%; [ "$side" -eq "$full" ] && fuzz=0
  differing=$(compare -metric AE -fuzz "$fuzz" "$png" "$work/reference-$side.png" null: 2>&1)
  [ "$differing" = 0 ] || fail "the ${side}-pixel icon differs from the program icon in $differing pixels"
done

# Pages compressed without a name or a time, holding the sources' texts (the man page's
# from its second line: the build writes its header).
for pair in "usr/share/man/man1/quorvel.1.gz packaging/quorvel.1.in 2" \
    "usr/share/doc/quorvel/changelog.gz packaging/changelog 1"; do
  read -r packed source from <<<"$pair"
  header=$(od -An -tx1 -N8 "$root/$packed" | tr -d ' ')
  [ "$header" = 1f8b080000000000 ] || fail "$packed carries a name or a time (header $header)"
  cmp -s <(gzip -dc "$root/$packed" | tail -n +"$from") <(tail -n +"$from" "$top/$source") ||
    fail "$packed is not $source"
done

# One id, one version.
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "the entry's Icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
# Who makes it and where problems go, for a software centre's page.
grep -qF '<developer id="org.tarnwick">' "$metainfo" &&
  grep -qF '<name>Tarnwick</name>' "$metainfo" ||
  fail "the metainfo names no developer with an id and a name"
grep -qE '<url type="bugtracker">https?://[^<]+</url>' "$metainfo" ||
  fail "the metainfo gives no bug-tracker address"
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is $release, not $version"
logged=$(gzip -dc "$root/usr/share/doc/quorvel/changelog.gz" | head -n 1 | sed -E 's/^quorvel \(([^)]*)\).*/\1/')
[ "$logged" = "$version" ] || fail "the changelog's newest entry is $logged, not $version"
released=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f4)
page_header=$(gzip -dc "$root/usr/share/man/man1/quorvel.1.gz" | head -n 1)
[ "$page_header" = ".TH QUORVEL 1 \"$released\" \"Quorvel $version\" \"User Commands\"" ] ||
  fail "the man page's header is $page_header, not of version $version of $released"

[ "$failures" -eq 0 ] || exit 1
echo "ok: $(wc -l <<<"$actual") files, $(stat -c %s "$deb") bytes, Depends: $depends"
