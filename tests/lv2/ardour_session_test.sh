#!/usr/bin/env bash
# The plug-in in an Ardour session, through Ardour's headless Lua session tool on its dummy audio
# backend (no JACK). ../common/ardour_session.lua makes a session with a stereo track, inserts the
# plug-in from the build's bundle, sets Filter Cutoff to a value other than its default and saves; the
# saved .ardour file must name the plug-in and hold that value, for the port and in the module
# state the plug-in stored. Then the tool reopens the session in a new process, reads the value
# back and saves a second snapshot, whose plug-in state must still hold it.
#
# ardour_session_test.sh BUNDLE_PARENT_DIR WORK_DIR
set -uo pipefail

source "$(dirname "$0")/../common/ardour_session.sh"
ardour_require_tools

bundles=$(cd "$1" && pwd) || exit 1 # LV2_PATH takes absolute folders only
work=$2
rm -rf "$work"
mkdir -p "$work"

uri=urn:varnel:quillon
ttl="$bundles/quillon.lv2/quillon.ttl"
label="Filter Cutoff"
symbol=filter_cutoff
value=12345
[ -f "$ttl" ] || fail "no $ttl"

# The port's index and default, and the first control port's index, from the bundle's own
# description: parameter i of the module is the i-th control port.
read -r port default first < <(awk -v symbol="$symbol" '
    /^ *\[/ { control = 0; index_ = ""; sym = ""; dflt = "" }
    /lv2:ControlPort/ { control = 1 }
    /lv2:index/ { index_ = $2 + 0 }
    /lv2:symbol/ { sym = $2; gsub(/"/, "", sym) }
    /lv2:default/ { dflt = $2 + 0 }
    /^ *\]/ {
        if (control && (first == "" || index_ < first)) first = index_
        if (sym == symbol) { port = index_; def = dflt }
    }
    END { print port, def, first }' "$ttl")
[ -n "${first:-}" ] && [ -n "${default:-}" ] || fail "$ttl describes no control port $symbol"
[ "$value" != "$default" ] || fail "$value is $label's default; the test needs another value"
parameter=$((port - first))

ardour_environment
# Only the build's bundle, never an installed copy.
export LV2_PATH="$bundles"

session="$work/session"

processor() {
    ardour_processor lv2 "$uri" "$1"
}

# The parameter's value in the module state that the plug-in stored for a saved session file.
stored_parameter() {
    local file=$1 id dir state blob
    id=$(processor "$file" | sed -n '1s/.* id="\([0-9]*\)".*/\1/p')
    dir=$(processor "$file" | sed -n 's/.*<lv2 .*state-dir="\([^"]*\)".*/\1/p')
    [ -n "$id" ] && [ -n "$dir" ] || fail "$(basename "$file") names no plug-in state folder"
    state="$session/plugins/$id/$dir/state.ttl"
    [ -f "$state" ] || fail "no plug-in state $state"
    blob=$(sed -n "s|.*<$uri#state> *\"\([A-Za-z0-9+/=]*\)\".*|\1|p" "$state")
    [ -n "$blob" ] || fail "$state holds no module state"
    # A format word, then every parameter as a little-endian 32-bit integer in index order.
    printf '%s' "$blob" | base64 -d | od -An -v -t d4 --endian=little | xargs -n 1 |
        sed -n "$((parameter + 2))p"
}

check_saved() {
    local file=$1 element
    [ -f "$file" ] || fail "Ardour saved no $(basename "$file")"
    element=$(processor "$file")
    [ -n "$element" ] || fail "$(basename "$file") has no LV2 processor $uri"
    grep -q "<Port symbol=\"$symbol\" value=\"$value\"/>" <<<"$element" ||
        fail "$(basename "$file") does not save $symbol as $value:" \
             "$(grep "<Port symbol=\"$symbol\"" <<<"$element")"
    grep -q "<Controllable name=\"$label\" .*value=\"$value\"" <<<"$element" ||
        fail "$(basename "$file")'s $label control is not $value"
    local stored
    stored=$(stored_parameter "$file")
    [ "$stored" = "$value" ] ||
        fail "the plug-in state saved with $(basename "$file") has $label $stored, not $value"
    echo "$(basename "$file"): $uri with $symbol = $value, and $stored in the plug-in's state"
}

ardour_round_trip "$session" "$uri" LV2 check_saved
echo "PASSED"
