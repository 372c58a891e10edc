#!/usr/bin/env bash
# The Windows module (or an adapter) as a host sees it: a PE32+ x86-64 DLL whose only export is
# the entry, by its plain name, that imports from nothing but the system's own DLLs.
#
#   check-pe-surface.sh OBJDUMP DLL [ENTRY [MORE_SYSTEM_DLLS]]
# ENTRY defaults to the module's; MORE_SYSTEM_DLLS (as KERNEL32|USER32) widens the allowed set.
set -euo pipefail
objdump=$1
dll=$2
entry=${3:-CreatePlugInstance}
more=${4:-}
dump=$("$objdump" -p "$dll")
fail() { echo "FAIL: $*" >&2; echo "$dump" | grep -E "DLL Name|^\s+\[ *[0-9]+\]" >&2; exit 1; }

grep -q 'file format pei-x86-64' <<<"$dump" || fail "not a PE x86-64 file"
grep -Eq 'Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)' <<<"$dump" || fail "not PE32+"
# The DLL bit of the file header's characteristics.
characteristics=$(awk '/^Characteristics/ {print $2; exit}' <<<"$dump")
(( characteristics & 0x2000 )) || fail "not a DLL (characteristics $characteristics)"

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | grep -E '^\s+\[' \
    | awk '{print $NF}')
[ "$exports" = "$entry" ] || fail "exports are '$(echo $exports)'"

allowed="^(KERNEL32|USER32|GDI32|ADVAPI32|msvcrt${more:+|$more})\\.dll\$"
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump")
[ -n "$imports" ] || fail "no import table"
while read -r name; do
    [[ $name =~ $allowed ]] || fail "imports from $name"
done <<<"$imports"
echo "PE32+ DLL; exports: $exports; imports: $(echo $imports)"
