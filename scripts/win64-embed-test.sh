#!/usr/bin/env bash
# The DLL's editor in a real window under wine: tests/win32/EmbedHost.cpp (embed_host.exe) makes
# a top-level window, loads VarnelPlug_x64.dll and opens the editor into it; this script looks at
# the X screen and acts on it as a user, with xdotool:
#   1. the editor is a child of the host's window, and its pixels (panel, bevel plates, knob
#      pointers) are those of the Linux module's editor picture;
#   2. a drag on the cutoff knob reaches the editor: the host hears the edits and the pointer turns;
#   3. a right click on the knob opens the context menu as a top-level window at the pointer, in
#      the colours of the Linux menu; choosing Reset sends the default to the host and closes it.
# Screenshots go to BUILD/embed for a person to look at.
#
# Usage: scripts/win64-embed-test.sh BUILD LINUX_BUILD. DISPLAY, WINEPREFIX and a running
# wineserver come from scripts/win64-test.sh; LINUX_BUILD has quillon for the reference pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
linux=$2
out=$build/embed
rm -rf "$out"
mkdir -p "$out"
log=$out/host.log

host_pid=
finish() {
    if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
        kill "$host_pid" 2>/dev/null || true
    fi
}
trap finish EXIT

fail() {
    echo "embed test: $*" >&2
    echo "-- host's output:" >&2
    cat "$log" "$out/host.err" >&2 || true
    exit 1
}

# Polls the host's output for a line matching an extended regular expression.
wait_line() {
    local pattern=$1
    for _ in $(seq 200); do
        grep -Eq "$pattern" "$log" && return 0
        # A host that wrote the line and ended between the two looks: the log has the last word.
        if ! kill -0 "$host_pid" 2>/dev/null; then
            grep -Eq "$pattern" "$log" && return 0
            fail "the host ended while waiting for '$pattern'"
        fi
        sleep 0.05
    done
    fail "no line '$pattern' from the host within 10 s"
}

# R,G,B of pixel X,Y of a picture.
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# Screenshot of a part of the X screen: NAME LEFT TOP WIDTH HEIGHT.
shot() {
    import -window root -crop "$4x$5+$2+$3" +repage "$out/$1.png"
}

# Takes screenshots of a part until pixel X,Y in it (relative to the part) is, or with "!" is
# not, the colour: NAME LEFT TOP WIDTH HEIGHT X Y [!]RGB. Painting is asynchronous.
shot_when() {
    local want=$8 got
    for _ in $(seq 100); do
        shot "$1" "$2" "$3" "$4" "$5"
        got=$(pixel "$out/$1.png" "$6" "$7")
        if [ "${want#!}" != "$want" ]; then
            [ "$got" != "${want#!}" ] && return 0
        else
            [ "$got" = "$want" ] && return 0
        fi
        sleep 0.05
    done
    fail "$1: pixel $6,$7 stayed $got (wanted $want)"
}

# Compares pixels of two pictures: A DX DY B, then points X,Y of A; in B each is at X-DX,Y-DY.
same_pixels() {
    local a=$1 dx=$2 dy=$3 b=$4 x y pa pb
    shift 4
    for point in "$@"; do
        x=${point%,*}
        y=${point#*,}
        pa=$(pixel "$a" "$x" "$y")
        pb=$(pixel "$b" $((x - dx)) $((y - dy)))
        [ "$pa" = "$pb" ] || fail "$(basename "$b") at $((x - dx)),$((y - dy)) is $pb, the Linux picture has $pa"
    done
}

echo "== the editor in a real window under wine"
"$linux/bin/quillon" snapshot -o "$out/linux-editor.png" >/dev/null
"$linux/bin/quillon" snapshot --menu 6 -o "$out/linux-menu.png" >/dev/null

# The DLL on the system's windows, as under any Windows host.
VARNEL_PLATFORM=win32 scripts/wine-run.sh "$build/bin/embed_host.exe" "$build/lib/VarnelPlug_x64.dll" \
    "$PWD/$out/stop" >"$log" 2>"$out/host.err" &
host_pid=$!
wait_line '^child '
read -r _ _ hx hy hw hh < <(grep '^host ' "$log")
read -r _ _ cx cy cw ch class < <(grep '^child ' "$log")
[ "$cx $cy $cw $ch $class" = "0 0 279 220 VarnelWindow" ] ||
    fail "the host's window has the child $cx $cy $cw $ch $class, not the editor at 0, 0, 279 x 220"
echo "host window's client area at $hx, $hy ($hw x $hh); the editor's window is its child"
read -r _ editor_handle < <(grep '^editor-handle ' "$log")
# A Windows host knows the editor by its HWND.
child_hwnd=$(grep '^child ' "$log" | cut -d' ' -f2)
[ "$((16#$editor_handle))" = "$((16#$child_hwnd))" ] ||
    fail "EditorHandle is $editor_handle, not the editor's HWND $child_hwnd"
echo "EditorHandle is the editor's HWND"

# 1. Painted as on Linux: panel, bevel plates, the cutoff and resonance knobs' pointers (white,
# pointing up at their defaults), the gain slider's rail, a knob's body beside its pointer.
shot_when editor "$hx" "$hy" 279 220 106 100 89,90,90
same_pixels "$out/linux-editor.png" 0 0 "$out/editor.png" \
    1,1 106,100 50,57 160,60 240,160 133,86 133,90 133,95 179,86 179,92 256,79 126,95 140,200
echo "editor pixels equal to the Linux picture's;" \
    "$(compare -metric AE "$out/linux-editor.png" "$out/editor.png" null: 2>&1 || true)" \
    "of 61380 pixels differ in all"
shot host "$((hx - 8))" "$((hy - 30))" "$((hw + 16))" "$((hh + 38))"
# The host's own colour beside the editor: the panel is no larger than its design.
[ "$(pixel "$out/host.png" $((8 + 300)) $((30 + 100)))" = "30,40,120" ] ||
    fail "the host's window is not its own colour beside the editor"

# 2. A drag up on the cutoff knob (design 113, 81, 40 x 40): edits of parameter 6 upwards.
kx=$((hx + 133))
ky=$((hy + 101))
xdotool mousemove "$kx" "$ky"
xdotool mousedown 1
for dy in 4 8 12 16 20; do
    xdotool mousemove "$kx" "$((ky - dy))"
    sleep 0.02
done
xdotool mouseup 1
wait_line '^edit 6 '
last=$(grep '^edit 6 ' "$log" | tail -1 | cut -d' ' -f3)
[ "$last" -gt 32768 ] || fail "the drag up left the cutoff at $last"
echo "drag: the host heard $(grep -c '^edit 6 ' "$log") edits of the cutoff, the last $last"
shot_when after-drag "$hx" "$hy" 279 220 133 86 '!255,255,255'

# 3. The context menu: a new top-level window of the host's process, at the pointer.
xdotool mousemove "$kx" "$ky" click 3
wait_line '^popup '
read -r _ _ mx my mw mh topmost < <(grep '^popup ' "$log" | tail -1)
[ "$topmost" = 1 ] || fail "the menu is not a top-most window"
mouse=$(xdotool getmouselocation --shell | tr '\n' ' ')
eval "$mouse"
[ "$mx $my" = "$X $Y" ] || fail "the menu opened at $mx, $my, not at the pointer $X, $Y"
if [ "$mw" -le 50 ] || [ "$mh" -le 30 ]; then
    fail "the menu is $mw x $mh"
fi
# Its border and background as in the Linux menu, which opens at the knob's centre as well.
shot_when menu "$mx" "$my" "$mw" "$mh" $((mw / 2)) $((mh - 3)) \
    "$(pixel "$out/linux-menu.png" 135 103)"
same_pixels "$out/linux-menu.png" 133 101 "$out/menu.png" 133,101 134,102 135,103 136,104 \
    "$((133 + mw / 2)),102" "133,$((101 + mh / 2))"
right=$((mx + mw > hx + hw ? mx + mw : hx + hw))
bottom=$((my + mh > hy + hh ? my + mh : hy + hh))
shot editor-and-menu "$((hx - 8))" "$((hy - 30))" "$((right - hx + 16))" "$((bottom - hy + 38))"
echo "menu: a top-most top-level window at the pointer, $mw x $mh, in the Linux menu's colours"

# Reset, the first item: the default goes to the host, and the menu closes.
xdotool mousemove "$((mx + mw / 2))" "$((my + 12))"
sleep 0.05
xdotool click 1
wait_line '^edit 6 32768$'
wait_line '^popup-gone '
echo "Reset: the host heard the default 32768, the menu closed"
shot_when after-reset "$hx" "$hy" 279 220 133 86 255,255,255

touch "$out/stop"
wait_line '^closed$'
status=0
wait "$host_pid" || status=$?
host_pid=
[ "$status" -eq 0 ] || fail "the host ended with $status"
echo "the host closed the editor and the instance and ended"
