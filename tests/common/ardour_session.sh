# What the Ardour session tests of the plug-in standards share, sourced by each: the tools they
# need, a failure that shows the logs, an Ardour configuration of the test's own, and one run of
# Ardour's headless Lua session tool (ardour_session.lua beside this file) on its dummy backend.
#
# The test sets `work` (its folder) before calling any of these.

ardour_session_lua="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ardour_session.lua"

# Exits with SKIPPED when a tool is missing: ardour7-lua and the others named.
ardour_require_tools() {
    local tool
    for tool in ardour7-lua timeout base64 od awk "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed (the Debian package ardour has ardour7-lua;" \
                 "scripts/setup.sh installs it)"
            exit 0
        fi
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/fail.sh"

# Ardour hides its dummy backend unless its configuration says otherwise; the test's own
# configuration, cache and data folders keep a user's settings and plug-in cache out and this
# one in.
ardour_environment() {
    export XDG_CONFIG_HOME="$work/config"
    export XDG_CACHE_HOME="$work/cache"
    export XDG_DATA_HOME="$work/data"
    mkdir -p "$XDG_CONFIG_HOME/ardour7"
    cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
}

# ardour_run_tool MODE SESSION_DIR NAME PLUGIN_ID LABEL VALUE TYPE: one run of the session tool,
# its output in $work/MODE.log; fails the test when it fails or hangs.
ardour_run_tool() {
    local mode=$1
    timeout -k 5 40 ardour7-lua "$ardour_session_lua" "$@" </dev/null >"$work/$mode.log" 2>&1
    local status=$?
    grep -h '^FAILED:' "$work/$mode.log" | head -n 1 | sed "s/^FAILED:/FAILED: ardour7-lua $mode:/"
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "ardour7-lua $mode did not finish in 40 s"
    [ "$status" -eq 0 ] || fail "ardour7-lua $mode ended with status $status"
}

# ardour_processor TYPE ID FILE: the plug-in's Processor element (type lv2 or vst3, unique id ID)
# in a saved session file.
ardour_processor() {
    awk -v type="$1" -v id="$2" '
        /<Processor / && index($0, "type=\"" type "\"") && index($0, "unique-id=\"" id "\"") {
            inside = 1
        }
        inside { print }
        inside && /<\/Processor>/ { exit }' "$3"
}

# ardour_round_trip SESSION_DIR ID TYPE CHECK: the tool makes the session SESSION_DIR/quillon.ardour
# with the plug-in ID of TYPE and $label set to $value, and CHECK FILE judges the file it saved;
# then the tool reopens the session in a new process and saves reopened.ardour, which CHECK
# judges too.
ardour_round_trip() {
    local session=$1 id=$2 type=$3 check=$4
    ardour_run_tool create "$session" quillon "$id" "$label" "$value" "$type"
    "$check" "$session/quillon.ardour"
    ardour_run_tool reopen "$session" quillon "$id" "$label" "$value" "$type"
    grep -h '^reopened:' "$work/reopen.log"
    "$check" "$session/reopened.ardour"
}
