# fail MESSAGE...: the shell test fails, with the tail of each log in its folder and, when it
# started an X server of its own (host_xvfb_pid, from x11_jack_host.sh), the screen as failed.png.
#
# The test sets `work` (its folder) before calling it.
fail() {
    echo "FAILED: $*"
    if [ -n "${host_xvfb_pid:-}" ] && import -window root "$work/failed.png" 2>/dev/null; then
        echo "screen: $work/failed.png"
    fi
    for log in "$work"/*.log; do
        [ -f "$log" ] || continue
        echo "--- $log"
        tail -n 20 "$log"
    done
    exit 1
}
