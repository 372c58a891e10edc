#!/usr/bin/env bash
# The Windows stage: cross-builds VarnelPlug_x64.dll and the test programs with mingw-w64
# (libraries from scripts/win64-libs.sh) into build/win64, checks the DLL's surface, runs the
# test suite under wine on an Xvfb display of its own, and compares renders of the DLL with
# those of the Linux module (build/test), and quillon.exe's renders and editor pictures (also with
# the context menu open) with those of the Linux quillon.
#
# WIN64_DISPLAY: the first X display number to try (default 90).
#
# Wine needs, in this order: the display before its first process (it binds its display
# driver then), a virtual desktop (under a bare X server without a window manager, top-level
# windows are closed after about two seconds), and a persistent wineserver (each program
# otherwise starts a server of its own, 2.6 s a test) with its services already running.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/win64

bash scripts/win64-libs.sh

export WINEPREFIX=$PWD/build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
display=${WIN64_DISPLAY:-90} # the first free one from here
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
stop() {
    wineserver -k 2>/dev/null || true # this prefix's server only
    kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=":$display"
# A server of this prefix left by an earlier run would serve this run's programs with its own
# display, long gone: stop it first.
wineserver -k 2>/dev/null || true
wineserver -w

if [ ! -f "$WINEPREFIX/.varnel-ready" ]; then
    echo "== wine prefix in $WINEPREFIX" >&2
    setarch "$(uname -m)" -R wineboot -i >/dev/null 2>&1
    scripts/wine-run.sh reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        >/dev/null 2>&1
    scripts/wine-run.sh reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f \
        >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.varnel-ready"
fi
wineserver -p
# Wine's services start with the first programs that need them and inherit their output; so
# that no service holds a test's output open (CTest would wait for it), start them now.
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1
scripts/wine-run.sh reg query 'HKCU\Software' >/dev/null 2>&1

echo "== Windows x64 build (mingw-w64), tests under wine"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVARNEL_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
# One at a time: the settings live in the wine prefix's registry, which every test program of the
# run shares, so a settings test writing its key would change what a test beside it reads.
ctest --test-dir "$build" --output-on-failure -j 1 --timeout 300

echo "== quillon.exe validate on the DLL"
scripts/wine-run.sh "$build/bin/quillon.exe" validate --module "$build/lib/VarnelPlug_x64.dll" \
    --seed 1
# Hosts load and unload a DLL many times over (scans, projects): the full figures for that.
scripts/wine-run.sh "$build/bin/quillon.exe" validate --module "$build/lib/VarnelPlug_x64.dll" \
    --check load-cycles --level 3 --seed 1

# The same settings, sample rates and block sizes through the Linux module and the DLL: the
# engine's float semantics are the same on both, so the samples must be equal to the bit.
echo "== renders of the Linux module and the DLL, compared"
linux=build/test
if [ ! -f "$linux/build.ninja" ]; then
    cmake -S . -B "$linux" -G Ninja -DVARNEL_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux" -j "$jobs" --target render_probe quillon picture_compare
"$linux/bin/render_probe" "$linux/lib/VarnelPlug_x64.so" "$build/render-linux.raw"
scripts/wine-run.sh "$build/bin/render_probe.exe" "$build/lib/VarnelPlug_x64.dll" \
    "$build/render-windows.raw"
cmp "$build/render-linux.raw" "$build/render-windows.raw"
echo "renders equal: $(stat -c %s "$build/render-linux.raw") bytes"


# quillon.exe against the Linux quillon: the same input file through the same settings, to a
# file (libsndfile's, 24 bits, a name outside ASCII) and to standard output (float WAV written
# by the host, in binary mode); then the editor's picture with settings that move every knob,
# slider and lamp, compared at known pixels away from text.
echo "== quillon.exe and the Linux quillon, compared"
out=$build/quillon-compare
rm -rf "$out" && mkdir -p "$out"
exe=$build/bin/quillon.exe
settings=(--set Steps=40 --set "Filter On/Off=1" --set "Filter type=band pass" --set Relation=2
    --set Preserve=300 --set Amount=30000 --set Dry/Wet=100)
"$linux/bin/quillon" render -q -o "$out/input.wav" --bits 24
"$linux/bin/quillon" render -q "$out/input.wav" -o "$out/linux-äö音.wav" "${settings[@]}" \
    --block 100
scripts/wine-run.sh "$exe" render -q "$out/input.wav" -o "$out/windows-äö音.wav" \
    "${settings[@]}" --block 100
cmp "$out/linux-äö音.wav" "$out/windows-äö音.wav"
"$linux/bin/quillon" render -q "$out/input.wav" -o - "${settings[@]}" >"$out/linux-stdout.wav"
scripts/wine-run.sh "$exe" render -q "$out/input.wav" -o - "${settings[@]}" \
    >"$out/windows-stdout.wav"
cmp "$out/linux-stdout.wav" "$out/windows-stdout.wav"
echo "quillon renders equal: $(stat -c %s "$out/linux-äö音.wav") and" \
    "$(stat -c %s "$out/linux-stdout.wav") bytes"
# The codecs, built from Debian's sources of the libraries that the Linux program uses: FLAC
# written and read, Ogg Vorbis and Ogg Opus read (decoded to float on standard output, which no
# time stamp of libsndfile's reaches), all to the same bytes as on Linux. Ogg Vorbis written is
# not: its encoder's psychoacoustics call sin, cos, exp, log and pow, which mingw-w64's C runtime
# computes otherwise than glibc in the last bits; the Linux program must read it, to its length.
# Three seconds of two tones at 48 kHz (Opus takes no 44.1 kHz), made into Ogg Opus.
perl -e '
    binmode STDOUT;
    my $d = "";
    for my $i (0 .. 3 * 48000 - 1) {
        $d .= pack("s<s<", 12000 * sin(6.2831853 * 220 * $i / 48000),
                   9000 * sin(6.2831853 * 331 * $i / 48000) + 500 * sin($i * 0.37));
    }
    print "RIFF", pack("V", 36 + length $d), "WAVEfmt ",
          pack("VvvVVvv", 16, 1, 2, 48000, 4 * 48000, 4, 16), "data", pack("V", length $d), $d;
' >"$out/input48.wav"
sndfile-convert -opus "$out/input48.wav" "$out/input.opus"
for format in flac ogg; do
    "$linux/bin/quillon" render -q "$out/input.wav" -o "$out/linux.$format" "${settings[@]}"
    scripts/wine-run.sh "$exe" render -q "$out/input.wav" -o "$out/windows.$format" \
        "${settings[@]}"
done
cmp "$out/linux.flac" "$out/windows.flac"
# Decoded to WAV (standard output into a file takes the input's format otherwise).
for input in linux.flac linux.ogg input.opus; do
    "$linux/bin/quillon" render -q "$out/$input" -o - --format wav >"$out/linux-$input.wav"
    scripts/wine-run.sh "$exe" render -q "$out/$input" -o - --format wav \
        >"$out/windows-$input.wav"
    cmp "$out/linux-$input.wav" "$out/windows-$input.wav"
done
"$linux/bin/quillon" render -q "$out/windows.ogg" -o - --format wav \
    >"$out/windows-ogg-on-linux.wav"
[ "$(stat -c %s "$out/windows-ogg-on-linux.wav")" = "$(stat -c %s "$out/linux-linux.ogg.wav")" ]
echo "codecs: FLAC written and FLAC, Ogg Vorbis and Opus read as on Linux;" \
    "Ogg Vorbis written $(stat -c %s "$out/windows.ogg") bytes (Linux $(stat -c %s "$out/linux.ogg"))"
"$linux/bin/quillon" state save -q "$out/linux.state" "${settings[@]}"
scripts/wine-run.sh "$exe" state save -q "$out/windows.state" "${settings[@]}"
cmp "$out/linux.state" "$out/windows.state"
"$linux/bin/quillon" state save -q "$out/linux-default.state"

picture=(--set Gain=40 --set Dry/Wet=100 --set Amount=50000 --set Impact=20000
    --set "Filter On/Off=1" --set "Filter type=peak" --set "Filter Position=post"
    --set "Filter Cutoff=10000" --set "Filter Resonance=60000")
"$linux/bin/quillon" snapshot -q -o "$build/snapshot-linux.png" "${picture[@]}"
scripts/wine-run.sh "$exe" snapshot -q -o "$build/snapshot-windows.png" "${picture[@]}"
"$linux/bin/picture_compare" "$build/snapshot-linux.png" "$build/snapshot-windows.png"
# The cutoff knob's context menu over the editor, opened by a right click at the knob's centre
# (133, 101): on Windows the menu's own window is read where it shows on the wine desktop.
"$linux/bin/quillon" snapshot -q -o "$build/snapshot-menu-linux.png" --menu 6
scripts/wine-run.sh "$exe" snapshot -q -o "$build/snapshot-menu-windows.png" --menu 6
"$linux/bin/picture_compare" --menu 133,101 "$build/snapshot-menu-linux.png" \
    "$build/snapshot-menu-windows.png"

# The fonts: the folders beside the DLL and the programs hold exactly the bundled files. Without
# them and without a system fonts folder, the editor still opens, with no text, and the missing
# fonts are reported once.
echo "== the bundled fonts, and none at all"
fonts=$(grep -v '^#' src/graphics/BundledFonts.txt)
for folder in "$build/lib/fonts" "$build/bin/fonts"; do
    for font in $fonts; do
        cmp "/usr/share/fonts/truetype/$font" "$folder/$(basename "$font")"
    done
    [ "$(ls "$folder" | wc -l)" -eq "$(echo "$fonts" | wc -l)" ] ||
        { echo "$folder holds more than the bundled fonts: $(ls "$folder")" >&2; exit 1; }
done
bare=$build/no-fonts
rm -rf "$bare" && mkdir -p "$bare/windows"
cp "$exe" "$build/lib/VarnelPlug_x64.dll" "$bare/"
WINDIR="$(winepath -w "$bare/windows")" scripts/wine-run.sh "$bare/quillon.exe" snapshot -q \
    -o "$bare/editor.png" 2>"$bare/stderr.txt"
said=$(grep -c "^Failed to load Lumivane: Lumivane DLL not found!" "$bare/stderr.txt" || true)
if [ ! -s "$bare/editor.png" ] || [ "$said" -ne 1 ]; then
    echo "without fonts: the message $said times, the picture: $(ls -l "$bare")" >&2
    cat "$bare/stderr.txt" >&2
    exit 1
fi
echo "fonts: $(echo "$fonts" | wc -l) files bundled; without any, the editor opens and says so once"
rm -rf "$bare"

# Ctrl-C: wine turns SIGINT into the console's Ctrl-C event. The render reads a pipe that stays
# open, so it is stopped in the middle, and must leave neither its output nor its temporary.
mkfifo "$out/feed"
scripts/wine-run.sh "$exe" render -q - -o "$out/interrupted.wav" <"$out/feed" &
render=$!
exec 7>"$out/feed"
# Only the start of a stream: the writer ends on the broken pipe.
"$linux/bin/quillon" render -q -o - | head -c 300000 >&7 || true
for _ in $(seq 300); do
    compgen -G "$out/.interrupted.wav.*" >/dev/null && break
    sleep 0.1
done
compgen -G "$out/.interrupted.wav.*" >/dev/null || { echo "no temporary file seen" >&2; exit 1; }
kill -INT "$render"
status=0
wait "$render" || status=$?
exec 7>&-
if [ "$status" -ne 58 ] || compgen -G "$out/*interrupted.wav*" >/dev/null; then
    echo "the interrupted render ended with $status and left: $(ls -A "$out")" >&2
    exit 1
fi
echo "interrupted render: exit 58 (STATUS_CONTROL_C_EXIT), nothing left behind"

# The editor in a window of quillon.exe's own: shown once the DLL's panel sits in it at the
# editor's size, and closed by Ctrl-C as by its close box, the state saved on the way out.
scripts/wine-run.sh "$exe" editor --state "$out/editor.state" >"$out/editor.txt" 2>&1 &
editor=$!
for _ in $(seq 300); do
    grep -q "editor shown in window" "$out/editor.txt" && break
    sleep 0.1
done
kill -INT "$editor"
status=0
wait "$editor" || status=$?
if [ "$status" -ne 0 ] || ! grep -q "saved the state" "$out/editor.txt" ||
    ! cmp -s "$out/editor.state" "$out/linux-default.state"; then
    echo "the editor ended with $status:" >&2
    cat "$out/editor.txt" >&2
    exit 1
fi
echo "editor: shown, closed by Ctrl-C, the state saved"

# --- The editor in a real window (scripts/win64-embed-test.sh): embedded into a Windows host's
# window, painted as on Linux, a drag and the context menu through real X input. ---
cmake --build "$linux" -j "$jobs" --target quillon
bash scripts/win64-embed-test.sh "$build" "$linux"
# --- end of the editor in a real window ---
