#!/usr/bin/env bash
# The VST3 bundle in an Ardour session: Ardour's VST3 scanner indexes the build's bundle (found on
# VST3_PATH), then Ardour's headless Lua session tool on its dummy audio backend (no JACK) makes a
# session with a stereo track, inserts the plug-in, sets Filter Cutoff to a value other than its
# default and saves (../common/ardour_session.lua, with the VST3 type). The saved .ardour file
# must name the plug-in by its class id and hold the value, for the parameter and in the
# component state the plug-in gave (the module's state behind our header). Then the tool reopens
# the session in a new process, reads the value back and saves a second snapshot, whose state
# must still hold it.
#
# ardour_session_test.sh BUNDLE_PARENT_DIR WORK_DIR
set -uo pipefail

source "$(dirname "$0")/../common/ardour_session.sh"
ardour_require_tools grep
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "SKIPPED: no $scanner (the Debian package ardour has it)"
    exit 0
fi

bundles=$(cd "$1" && pwd) || exit 1
work=$2
rm -rf "$work"
mkdir -p "$work"

label="Filter Cutoff"
parameter=6
value=12345

ardour_environment
# Only the build's bundle, never an installed copy, and no LV2 plug-ins at all.
export VST3_PATH="$bundles"
export LV2_PATH="$work/no-lv2"

# Ardour's session tool reads the plug-in cache only; its scanner writes it, as Ardour runs it
# when it finds a new bundle.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 40 "$scanner" -f -v "$bundles/Quillon.vst3" \
    </dev/null >"$work/scan.log" 2>&1 || fail "the VST3 scanner failed on Quillon.vst3"
cache=$(ls "$XDG_CACHE_HOME"/ardour7/vst/*.v3i 2>/dev/null | head -n 1)
[ -n "$cache" ] || fail "the scanner wrote no cache file"
uid=$(sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)".*/\1/p' "$cache" | head -n 1)
[ -n "$uid" ] || fail "the scanner's cache names no plug-in class"
grep -q 'category="Fx|Filter"' "$cache" || fail "the scanner did not see the Fx|Filter category"
grep -q 'n_inputs="2" n_outputs="2"' "$cache" || fail "the scanner did not see stereo in and out"
echo "scanned: class $uid, Fx|Filter, stereo"

session="$work/session"

processor() {
    ardour_processor vst3 "$uid" "$1"
}

# The parameter's value in the module state inside the component state Ardour saved: after our
# header ("VQST", a version and a size), a format word and then each parameter as a
# little-endian 32-bit integer in index order.
stored_parameter() {
    local chunk blob at
    chunk=$(processor "$1" | sed -n 's|.*<chunk>\([A-Za-z0-9+/=]*\)</chunk>.*|\1|p')
    [ -n "$chunk" ] || fail "$(basename "$1") holds no state chunk for the plug-in"
    blob="$work/$(basename "$1").state"
    printf '%s' "$chunk" | base64 -d >"$blob" || fail "the state chunk is not base64"
    at=$(grep -abo VQST "$blob" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || fail "the component state in $(basename "$1") holds no module state of ours"
    od -An -v -t d4 --endian=little -j $((at + 12 + 4 * (parameter + 1))) -N 4 "$blob" | xargs
}

check_saved() {
    local file=$1 element stored
    [ -f "$file" ] || fail "Ardour saved no $(basename "$file")"
    element=$(processor "$file")
    [ -n "$element" ] || fail "$(basename "$file") has no VST3 processor $uid"
    grep -q "<Port id=\"$parameter\" value=\"$value\"/>" <<<"$element" ||
        fail "$(basename "$file") does not save parameter $parameter as $value:" \
             "$(grep "<Port id=\"$parameter\"" <<<"$element")"
    grep -q "<Controllable name=\"$label\" .*value=\"$value\"" <<<"$element" ||
        fail "$(basename "$file")'s $label control is not $value"
    stored=$(stored_parameter "$file")
    [ "$stored" = "$value" ] ||
        fail "the plug-in state saved with $(basename "$file") has $label $stored, not $value"
    echo "$(basename "$file"): $uid with $label = $value, and $stored in the plug-in's state"
}

ardour_round_trip "$session" "$uid" VST3 check_saved
echo "PASSED"
