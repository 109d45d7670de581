#!/usr/bin/env bash
# Checks the built exe's PE image: 32-bit GUI program for Windows 7 and later, no time
# stamp, only system DLLs, and no imported function outside the reviewed list of
# functions that Windows 7 SP1 has.
set -u
exe=$1 allowed=$2
objdump=i686-w64-mingw32-objdump
fail=0
report() { echo "FAIL: $*"; fail=1; }

headers=$($objdump -p "$exe") || { echo "FAIL: cannot read $exe"; exit 1; }
grep -q 'file format pei-i386' <<<"$headers" || report "not a PE32 i386 image"
grep -qE '^Subsystem\s+00000002' <<<"$headers" || report "not the GUI subsystem"
grep -qE '^MajorSubsystemVersion\s+6$' <<<"$headers" || report "subsystem major version is not 6"
grep -qE '^MinorSubsystemVersion\s+1$' <<<"$headers" || report "subsystem minor version is not 1"
grep -qE '^Time/Date\s+Thu Jan  1 00:00:00 1970' <<<"$headers" || report "the image carries a time stamp"

imports=$(awk '/DLL Name:/{dll=toupper($3); next}
               dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print dll " " $3}' <<<"$headers" | sort -u)
system_dlls='^(KERNEL32|USER32|GDI32|OLE32|OLEAUT32|MSVCRT|ADVAPI32|SHELL32|COMCTL32|UXTHEME)\.DLL$'
for dll in $(cut -d' ' -f1 <<<"$imports" | sort -u); do
  [[ $dll =~ $system_dlls ]] || report "imports from $dll, which is not a system DLL"
done
unknown=$(comm -23 <(cat <<<"$imports") <(grep -v '^#' "$allowed" | sort -u))
[ -z "$unknown" ] || report "imports not in the reviewed Windows 7 list:"$'\n'"$unknown"
[ $fail -eq 0 ] && echo "ok: $(wc -l <<<"$imports") imports, all reviewed"
exit $fail
