#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get as a user would, checks
# that quillon, the LV2 bundle and the man page work from where the package puts them, and
# removes it again: afterwards none of its files is left. Needs root; a quillon package that is
# already installed (a user's) is left alone and the test is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "package test: SKIPPED: installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' quillon 2>/dev/null | grep -q 'install ok installed'; then
    echo "package test: SKIPPED: a quillon package is installed already; it is left alone"
    exit 0
fi

deb=$(bash scripts/package.sh | tail -n 1)
work=$(mktemp -d)
installed=false
cleanup() {
    if [ "$installed" = true ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillon >/dev/null 2>&1 || true
    fi
    # Nor a record in dpkg's database.
    dpkg --purge quillon >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: FAILED: $*" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null \
    || fail "apt-get install ./$deb"
installed=true
dpkg-query -L quillon > "$work/files"

# The programs as a user finds them: on PATH, and LV2 hosts' default folders.
export VARNEL_PLATFORM=headless
[ "$(command -v quillon)" = /usr/bin/quillon ] || fail "quillon is not /usr/bin/quillon"
quillon info > "$work/info" || fail "quillon info"
grep -q 'Filter Cutoff' "$work/info" || fail "quillon info lists no parameters"
grep -q '/usr/lib/quillon/VarnelPlug_x64.so' <(quillon --help) \
    || fail "quillon does not load the installed module"
env -u LV2_PATH lv2ls | grep -qx 'urn:varnel:quillon' || fail "lv2ls does not find urn:varnel:quillon"
quillon render -o "$work/in.wav" --set "Dry/Wet=0" -q || fail "quillon render of the demo"
env -u LV2_PATH lv2file -i "$work/in.wav" -o "$work/out.wav" -p filter_on_off:1 urn:varnel:quillon \
    > "$work/lv2file.log" 2>&1 || { cat "$work/lv2file.log" >&2; fail "lv2file through the installed bundle"; }
[ -s "$work/out.wav" ] || fail "lv2file wrote nothing"
cmp -s "$work/in.wav" "$work/out.wav" && fail "the filter changed nothing"
man -w quillon >/dev/null 2>&1 || [ -f /usr/share/man/man1/quillon.1.gz ] \
    || fail "no man page for quillon"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillon >/dev/null || fail "apt-get remove quillon"
installed=false
left=()
while IFS= read -r path; do
    # Folders the package shares with others (/usr/lib, /usr/share/man/man1) stay, as they should.
    [ -d "$path" ] && continue
    [ -e "$path" ] && left+=("$path")
done < "$work/files"
for folder in /usr/lib/quillon /usr/lib/lv2/quillon.lv2 /usr/share/doc/quillon; do
    [ -e "$folder" ] && left+=("$folder")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
echo "package test: $deb installed, used and removed cleanly"
