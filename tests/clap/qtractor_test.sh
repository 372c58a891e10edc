#!/usr/bin/env bash
# Qtractor (Debian's, built with CLAP) and quillon.clap.
#
#   qtractor_test.sh scan FOLDER      Qtractor's own plug-in scanner, which Qtractor runs on every
#                                     .clap file it finds on CLAP_PATH, loads the plug-in and
#                                     describes it: name, audio channels, parameters, a GUI.
#   qtractor_test.sh session FOLDER STAND_IN QUILLON WORK
#                                     A session with the plug-in in Qtractor itself, loaded,
#                                     saved and loaded again, and the editor opened from it
#                                     (qtractor_session.sh beside this file).
#
# Prints SKIPPED: or FAILED: with the reason; CTest reads those.
set -uo pipefail
what=$1
folder=$2
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan

if ! command -v qtractor >/dev/null || [ ! -x "$scanner" ]; then
    echo "SKIPPED: Qtractor is not installed (scripts/setup.sh installs it)"
    exit 0
fi

case $what in
scan)
    # The scanner reads "TYPE:path" lines and answers one line per plug-in:
    # type|name|audio ins:outs|MIDI ins:outs|parameters in:out|flags|path|index|id.
    line=$(echo "CLAP:$folder/quillon.clap" |
        QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>/dev/null | grep '^CLAP|' | head -1)
    echo "scanner: $line"
    IFS='|' read -r type name audio midi params flags path _ <<<"$line"
    [ "$type" = CLAP ] || { echo "FAILED: the scanner found no CLAP plug-in"; exit 1; }
    [ "$name" = "Varnel Quillon" ] || { echo "FAILED: named '$name'"; exit 1; }
    [ "$audio" = 2:2 ] || { echo "FAILED: audio channels $audio, not 2:2"; exit 1; }
    [ "$midi" = 0:0 ] || { echo "FAILED: MIDI ports $midi, not 0:0"; exit 1; }
    [ "$params" = 13:0 ] || { echo "FAILED: parameters $params, not twelve and the bypass"; exit 1; }
    case ",$flags," in
    *,GUI,*) ;;
    *) echo "FAILED: no GUI in the flags '$flags'"; exit 1 ;;
    esac
    [ "$path" = "$folder/quillon.clap" ] || { echo "FAILED: path $path"; exit 1; }
    echo "passed"
    ;;
session)
    exec bash "$(dirname "${BASH_SOURCE[0]}")/qtractor_session.sh" "${@:2}"
    ;;
*)
    echo "FAILED: unknown step $what"
    exit 1
    ;;
esac
