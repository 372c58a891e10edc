#!/usr/bin/env bash
# The editor inside a real LV2 host: jalv.gtk3 on an Xvfb of its own with a JACK dummy server.
# The screenshot shows the panel embedded; a drag with xdotool on the Filter Resonance knob
# changes the value that jalv saves; a preset chosen in jalv's menu moves the knob and a slider.
#
# jalv_x11_test.sh BUNDLE_PARENT_DIR WORK_DIR
set -uo pipefail

bundles=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

for tool in Xvfb jackd jack_wait jalv.gtk3 xdotool xwininfo import convert compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
        exit 0
    fi
done

source "$(dirname "${BASH_SOURCE[0]}")/../common/x11_jack_host.sh"
host_start_xvfb 1024x768x24
host_start_jackd quillon-jalv-test

# A user's settings must not change the editor's scale.
export XDG_CONFIG_HOME="$work/config"
export LV2_PATH="$bundles"
export VARNEL_PLATFORM=x11
jalv.gtk3 urn:varnel:quillon </dev/null >"$work/jalv.log" 2>&1 &
host_pids+=($!)
jalv=$!

# The editor is the viewable 279 x 220 window (the rendering instance has a hidden one too).
viewable_editor() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/ 279x220[+]/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
        return
    done
}
origin=""
for _ in $(seq 300); do
    origin=$(viewable_editor)
    [ -n "$origin" ] && break
    kill -0 "$jalv" 2>/dev/null || fail "jalv.gtk3 ended (Xvfb on $DISPLAY $(kill -0 "$host_xvfb_pid" 2>/dev/null && echo runs || echo ended))"
    sleep 0.1
done
[ -n "$origin" ] || fail "no editor window appeared in jalv's"
read -r ox oy <<<"$origin"

shot() {
    import -window root "$work/$1.png" || fail "no screenshot"
}
# One pixel of the last screenshot, in the editor's coordinates, as "r g b".
pixel() {
    convert "$work/$1.png" -crop "1x1+$((ox + $2))+$((oy + $3))" +repage -depth 8 rgb:- |
        od -An -tu1 | xargs
}
expect_pixel() {
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$1.png at ($2, $3) of the editor is $got, not $4 ($5)"
}
expect_other_pixel() {
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" != "$4" ] || fail "$1.png at ($2, $3) of the editor is still $got ($5)"
}
# Takes screenshots as NAME until the command given holds for it, for up to 20 s (what a click
# or a drag changes is painted a little later, more so on a busy machine).
shot_until() {
    local name=$1
    shift
    for _ in $(seq 100); do
        shot "$name"
        "$@" && return
        sleep 0.2
    done
}
# The ids of the viewable top-level windows.
toplevels() {
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
    done | sort
}
# Clicks on a menu of jalv's menu bar, at (X, Y) of the editor, and waits until the menu shows.
menu=""
open_menu() {
    local before
    before=$(toplevels)
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
    for _ in $(seq 200); do
        menu=$(comm -13 <(echo "$before") <(toplevels))
        [ -n "$menu" ] && return
        sleep 0.1
    done
    fail "jalv's menu at ($1, $2) of the editor did not open"
}
# Clicks on the item at (X, Y) of the editor in the open menu and waits until the menu is gone,
# so that no screenshot shows it over the editor.
choose() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
    for _ in $(seq 200); do
        [ -z "$(comm -12 <(echo "$menu") <(toplevels))" ] && return
        sleep 0.1
    done
    fail "jalv's menu stayed open after a click on its item at ($1, $2) of the editor"
}
# Saves jalv's state through its File menu into $work/NAME.
save_state() {
    local dir="$work/$1"
    # File, then Save, in jalv's menu bar above the editor.
    open_menu 19 -13
    choose 46 12
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save State$' | head -n 1)
    [ -n "$dialog" ] || fail "jalv opened no Save State dialog"
    # A click in the editor gave it the keyboard focus; the dialog's name field should have it.
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 10 "$dir"
    # The chooser's completion may take the first Return: one a second until the state is there.
    local tries
    for tries in $(seq 20); do
        xdotool key Return
        for _ in $(seq 10); do
            [ -f "$dir/state.ttl" ] && break 2
            sleep 0.1
        done
    done
    [ -f "$dir/state.ttl" ] || fail "jalv saved no state into $dir"
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name '^Save State$' >/dev/null || return
        sleep 0.1
    done
    fail "jalv's Save State dialog stayed open"
}
# A port's value in the state saved as NAME.
saved_value() {
    grep -A1 "lv2:symbol \"$2\"" "$work/$1/state.ttl" | sed -n 's/.*pset:value \([-0-9.]*\).*/\1/p'
}

panel="89 90 90"    # the panel's colour, 5921369
white="255 255 255" # a knob's pointer
# The panel painted, with both knobs' pointers straight up.
painted() {
    [ "$(pixel embedded 2 2)" = "$panel" ] && [ "$(pixel embedded 133 88)" = "$white" ]
}
shot_until embedded painted
expect_pixel embedded 2 2 "$panel" "the panel's frame"
expect_pixel embedded 50 50 "118 119 120" "a bevel's plate"
# Filter Cutoff and Filter Resonance start in the middle: pointers straight up.
expect_pixel embedded 133 88 "$white" "Filter Cutoff's pointer at the top"
expect_pixel embedded 180 88 "$white" "Filter Resonance's pointer at the top"

save_state before
[ "$(saved_value before filter_resonance)" = "32768.0" ] || fail "Filter Resonance is not 32768 at the start"
host_drag_up $((ox + 180)) $((oy + 100))
turned() { [ "$(pixel dragged 180 88)" != "$white" ]; }
shot_until dragged turned
expect_other_pixel dragged 180 88 "$white" "Filter Resonance's pointer did not turn"
save_state dragged
resonance=$(saved_value dragged filter_resonance)
echo "Filter Resonance after the drag: $resonance"
awk -v v="$resonance" 'BEGIN { exit !(v > 32768) }' || fail "the drag up left Filter Resonance at $resonance"

# A preset from jalv's menu (their order is jalv's). Every preset sets Dry/Wet to 128 and gives
# Filter Resonance a value of its own, never the dragged one, so both controls must move.
open_menu 70 -13
choose 128 88
handle_before=$(pixel dragged 226 80)
# The pixels of the Filter Resonance knob that differ from the dragged shot's.
knob_changes() {
    compare -metric AE \
        <(convert "$work/dragged.png" -crop "36x36+$((ox + 162))+$((oy + 82))" +repage png:-) \
        <(convert "$work/preset.png" -crop "36x36+$((ox + 162))+$((oy + 82))" +repage png:-) \
        null: 2>&1
}
both_moved() {
    local changes
    changes=$(knob_changes)
    [ "$(pixel preset 226 80)" != "$handle_before" ] && [ "${changes%% *}" != "0" ]
}
shot_until preset both_moved
expect_other_pixel preset 226 80 "$handle_before" "the preset did not move the Dry/Wet slider's handle"
knob_changes=$(knob_changes)
[ "${knob_changes%% *}" != "0" ] || fail "the preset did not turn the Filter Resonance knob"
save_state preset
[ "$(saved_value preset dry_wet)" = "128.0" ] || fail "the preset did not reach jalv"
echo "PASSED"
