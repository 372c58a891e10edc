#!/usr/bin/env bash
# quillon.clap in a Qtractor session, on an Xvfb and a JACK dummy server of the test's own.
#
#   qtractor_session.sh FOLDER STAND_IN QUILLON WORK
#
# FOLDER holds quillon.clap (CLAP_PATH), STAND_IN is the sequencer stand-in library, QUILLON the
# command-line host, WORK the test's folder (logs, sessions and the screenshots, left for a look).
#
# 1. A session written here, with a stereo audio track and the plug-in on it (by its file name
#    alone, which Qtractor looks for on CLAP_PATH), holding a state blob of the plug-in with six
#    parameters changed (Qtractor 0.9.31 restores a CLAP plug-in from its state alone: the
#    values of the session's parameter list are not sent to it). Qtractor loads it; the editor,
#    opened from the track's plug-in list, must be the picture `quillon snapshot` draws with
#    those values; a drag on the Filter Resonance knob changes that one; Qtractor saves the
#    session (SIGUSR1, its session manager's signal), which must hold the plug-in's state blob
#    with the values, and the same values in its parameter list.
# 2. That saved session, loaded and saved again by a new Qtractor: the same values again.
#
# Qtractor's engine needs the ALSA sequencer. Where the kernel has none (no /dev/snd/seq), the
# stand-in is preloaded into Qtractor; where neither is there, the test skips.
# Prints SKIPPED: or FAILED: with the reason; CTest reads those.
set -uo pipefail

folder=$1
standin=$2
quillon=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

for tool in qtractor Xvfb jackd jack_wait xdotool xwininfo import compare perl base64 od; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
        exit 0
    fi
done
preload=""
if [ ! -e /dev/snd/seq ]; then
    if [ ! -f "$standin" ]; then
        echo "SKIPPED: Qtractor's engine needs the ALSA sequencer (/dev/snd/seq), which this" \
            "machine lacks, and the stand-in library $standin is not built"
        exit 0
    fi
    preload=$standin
fi

source "$(dirname "${BASH_SOURCE[0]}")/../common/x11_jack_host.sh"

# until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds, or fails the test.
until_true() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what, within $seconds s"
        sleep 0.1
    done
}

host_start_xvfb 1280x1024x24
# Synchronous, with a long time-out: a cycle waits for Qtractor however busy the machine is.
host_start_jackd quillon-qtractor-test -S -t 10000

# Qtractor's settings, caches and runtime files of the test's own: nobody's settings are used or
# changed. Its messages go to standard error, not only to its window; no autosave.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<'CONF'
[Options]
Display\StdoutCapture=false

[AutoSave]
Enabled=false
CONF
export CLAP_PATH="$folder"
export VARNEL_PLATFORM=x11

# The values the session changes, by the module's parameter index (Qtractor's index is the same;
# it lists Bypass last, as 12).
declare -A changed=([0]=40 [1]=100 [3]=1 [4]=2 [6]=60000 [7]=1)
names=(Gain Dry/Wet Steps "Filter On/Off" "Filter type" "Filter Resonance" "Filter Cutoff"
    "Filter Position" Relation Impact Preserve Amount)
resonance=5

# What the session's values are as the module's state, made by quillon itself.
settings=()
for index in "${!changed[@]}"; do
    settings+=(--set "$index=${changed[$index]}")
done
"$quillon" -q state save "$work/expected.state" "${settings[@]}" || fail "quillon state save failed"
mapfile -t expected < <(od -An -v -t d4 "$work/expected.state" | xargs -n 1)

# The state as the plug-in saves it, as Qtractor keeps it: behind the plug-in's header ("VQST",
# version 1, the state's size: little-endian 32-bit words), compressed as Qt does (a big-endian
# length, then zlib), in base 64.
blob=$(perl -MMIME::Base64 -MCompress::Zlib -0777 -ne '
    my $blob = "VQST" . pack("V V", 1, length) . $_;
    print encode_base64(pack("N", length $blob) . compress($blob), "");' "$work/expected.state") ||
    fail "the state blob could not be made"

session_dir="$work/session"
session="$session_dir/quillon.qtr"
mkdir -p "$session_dir"
{
    cat <<XML
<!DOCTYPE qtractorSession>
<session name="quillon" version="Qtractor 0.9.31">
 <properties>
  <directory>$session_dir</directory>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <devices>
  <audio-engine>
   <audio-bus mode="duplex" name="Master">
    <channels>2</channels>
    <auto-connect>0</auto-connect>
   </audio-bus>
  </audio-engine>
 </devices>
 <tracks>
  <track type="audio" name="Quillon">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <plugins>
    <plugin type="CLAP">
     <filename>quillon.clap</filename>
     <index>0</index>
     <label>Varnel_Quillon</label>
     <activated>1</activated>
     <configs>
      <config key="state">$blob</config>
     </configs>
     <params>
XML
    for index in "${!names[@]}"; do
        echo "      <param index=\"$index\" name=\"${names[index]}\">${expected[index + 1]}</param>"
    done
    cat <<XML
      <param index="12" name="Bypass">0</param>
     </params>
     <editor-pos>600,400</editor-pos>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
XML
} >"$session"
cp "$session" "$work/written.qtr"

qtractor_pid=""
main=""
main_window() {
    kill -0 "$qtractor_pid" 2>/dev/null || fail "Qtractor ended"
    main=$(xdotool search --all --onlyvisible --pid "$qtractor_pid" --name 'quillon\.qtr' \
        2>/dev/null | head -n 1)
    [ -n "$main" ]
}
# Starts Qtractor on the session and waits for its main window to show the session's file.
start_qtractor() {
    LD_PRELOAD="$preload" qtractor "$session" </dev/null >"$work/$1.log" 2>&1 &
    qtractor_pid=$!
    host_pids+=("$qtractor_pid")
    until_true 40 "Qtractor showed no window with the session" main_window
    if grep -q "engine could not be started" "$work/$1.log"; then
        fail "Qtractor's audio/MIDI engine did not start"
    fi
}
stopped() {
    ! kill -0 "$qtractor_pid" 2>/dev/null
}
# Ends Qtractor as a session manager does (SIGTERM; the session is saved, so it asks nothing).
stop_qtractor() {
    kill -TERM "$qtractor_pid"
    until_true 20 "Qtractor did not end on SIGTERM" stopped
    wait "$qtractor_pid" 2>/dev/null
}
saved() {
    [ "$(stat -c %Y "$session")" != "$old_time" ] && grep -q '</session>' "$session"
}
# Qtractor's title says "[modified]" until the session is saved.
unmodified() {
    local title
    title=$(xdotool getwindowname "$main" 2>/dev/null) && [[ $title != *"[modified]"* ]]
}
# Saves the session with SIGUSR1 (Qtractor's session-manager signal) and waits until the file is
# written anew; again while Qtractor still has changes the file lacks (the end of an editor
# gesture may reach it a moment after a save). Keeps a copy as NAME.qtr.
save_session() {
    for _ in 1 2 3 4 5; do
        touch -d '2000-01-01' "$session"
        old_time=$(stat -c %Y "$session")
        kill -USR1 "$qtractor_pid"
        until_true 20 "Qtractor did not save the session on SIGUSR1" saved
        deadline=$((SECONDS + 2))
        until unmodified || [ "$SECONDS" -ge "$deadline" ]; do
            sleep 0.1
        done
        unmodified && break
    done
    unmodified || fail "Qtractor still had unsaved changes after five saves"
    cp "$session" "$work/$1.qtr"
}

# The plug-in's state blob in a saved session, as its words: "VQST", the header's version and
# size, then the module's state as signed 32-bit words. Qtractor keeps the blob as Qt's
# compressed bytes (a big-endian length, then zlib) in base 64.
state_words() {
    perl -MMIME::Base64 -MCompress::Zlib -0777 -ne '
        m{<config key="state">\s*([A-Za-z0-9+/=\s]+?)\s*</config>} or exit 2;
        my $packed = decode_base64($1);
        my $blob = uncompress(substr($packed, 4));
        defined $blob && length($blob) == unpack("N", $packed) or exit 3;
        my ($magic, $version, $size) = unpack("a4 V V", $blob);
        print join(" ", $magic, $version, $size, unpack("l<*", substr($blob, 12))), "\n";
    ' "$1"
}
# A parameter's value in a saved session's list, by Qtractor's index (Qt writes the attributes
# in either order).
param_value() {
    grep -E "<param [^>]*index=\"$2\"" "$1" | sed -n 's|.*>\([^<]*\)</param>.*|\1|p'
}

# check_saved FILE RESONANCE: the state blob and the parameter list in FILE hold the values, and
# Filter Resonance is RESONANCE ("above" the default after the drag).
check_saved() {
    local file=$1 name words
    name=$(basename "$1")
    # The session names the file alone; Qtractor looks for it on CLAP_PATH and saves where it
    # found it.
    grep -q "<filename>$folder/quillon.clap</filename>" "$file" ||
        fail "$name does not name $folder/quillon.clap, found on CLAP_PATH"
    words=$(state_words "$file") || fail "$name holds no state blob of the plug-in"
    echo "$name state: $words"
    read -r -a got <<<"$words"
    [ "${got[0]}" = VQST ] || fail "the state blob in $name is not the plug-in's"
    [ "${got[2]}" = 52 ] || fail "the state in $name has ${got[2]} bytes, not 52"
    local index want
    for index in "${!names[@]}"; do
        want=${expected[index + 1]}
        if [ "$index" = "$resonance" ] && [ "$2" = above ]; then
            [ "${got[index + 4]}" -gt "$want" ] ||
                fail "${names[index]} is ${got[index + 4]} in $name's state, not above $want" \
                    "after the drag"
            want=${got[index + 4]}
        fi
        [ "${got[index + 4]}" = "$want" ] ||
            fail "${names[index]} is ${got[index + 4]} in $name's state, not $want"
        [ "$(param_value "$file" "$index")" = "$want" ] ||
            fail "${names[index]} is '$(param_value "$file" "$index")' in $name's parameter list," \
                "not $want"
    done
    [ "$(param_value "$file" 12)" = 0 ] || fail "Bypass is not 0 in $name"
}

# Qtractor's complaints about the plug-in (it names its CLAP host class in them).
check_log() {
    local complaints='clap.*(could not|failed|error)|thread.check|quillon.*(error|fail)'
    if grep -i -E "$complaints" "$work/$1.log"; then
        fail "Qtractor complained about the plug-in (in $1.log)"
    fi
}

# 1. The written session.
start_qtractor first

# The editor: a double click on the plug-in in the track's list (the track's first row), again
# every few seconds while no editor shows (the list may fill a moment after the window shows).
editor=""
clicked_at=-10
editor_window() {
    editor=$(xdotool search --all --onlyvisible --pid "$qtractor_pid" \
        --name '^Varnel Quillon - Quillon' 2>/dev/null | head -n 1)
    [ -n "$editor" ] && return 0
    if [ $((SECONDS - clicked_at)) -ge 3 ]; then
        xdotool mousemove $((mx + 183)) $((my + 180)) click --repeat 2 --delay 80 1
        clicked_at=$SECONDS
    fi
    return 1
}
# A window's place on the screen and size: x y width height.
window_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
read -r mx my _ < <(window_geometry "$main")
until_true 15 "no editor window appeared after double clicks on the plug-in" editor_window
read -r ex ey ew eh < <(window_geometry "$editor")
echo "editor: ${ew}x${eh} at $ex,$ey"
"$quillon" -q snapshot -o "$work/expected.png" "${settings[@]}" || fail "quillon snapshot failed"
"$quillon" -q snapshot -o "$work/default.png" || fail "quillon snapshot failed"
# differing A B: the number of pixels that differ.
differing() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print $1 }'
}
[ "$(differing "$work/expected.png" "$work/default.png")" != 0 ] ||
    fail "the session's values do not show in the editor's picture"
# The editor may take a few timer ticks to draw what the host set.
deadline=$((SECONDS + 10))
until import -window "$editor" "$work/editor.png" 2>/dev/null &&
    [ "$(differing "$work/editor.png" "$work/expected.png")" = 0 ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
        fail "the editor in Qtractor differs from quillon snapshot with the session's values in" \
            "$(differing "$work/editor.png" "$work/expected.png") pixels (editor.png, expected.png)"
    sleep 0.2
done
echo "the editor's picture equals quillon snapshot with the session's values"

# A drag up on Filter Resonance's knob (its centre, in the editor's coordinates: 180, 100).
host_drag_up $((ex + 180)) $((ey + 100))
xdotool mousemove $((mx + 600)) $((my + 300))

save_session first-saved
check_saved "$work/first-saved.qtr" above
import -window "$editor" "$work/editor-dragged.png" 2>/dev/null
check_log first
stop_qtractor

# 2. The saved session, loaded and saved again.
expected[resonance + 1]=$(state_words "$work/first-saved.qtr" |
    awk -v word=$((resonance + 4)) '{ print $(word + 1) }')
start_qtractor second
save_session second-saved
check_saved "$work/second-saved.qtr" exact
check_log second
stop_qtractor
echo "passed"
