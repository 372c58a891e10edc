# What the tests of a real host under X11 with JACK share, sourced by each: the processes they
# start (ended on every exit), a failure that shows the logs, an Xvfb and a JACK dummy server of
# the test's own.
#
# The test sets `work` (its folder) before calling any of these.

host_pids=()
host_xvfb_pid=""
host_jackd_pid=""
host_jack_server=""

# Ends only what the test started, newest first, by its process id: SIGTERM, a moment to leave
# (a JACK client its server, jackd its entries in /dev/shm), then SIGKILL.
host_cleanup() {
    local i pid
    for ((i = ${#host_pids[@]} - 1; i >= 0; i--)); do
        pid=${host_pids[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -KILL "$pid" 2>/dev/null && [ "$pid" = "$host_jackd_pid" ]; then
            # A killed server leaves its entries behind, which would count against JACK's
            # limit of servers; they are of this test's server alone.
            rm -f /dev/shm/jack_"$host_jack_server"_* /dev/shm/jack_sem.*_"$host_jack_server"_*
        fi
        wait "$pid" 2>/dev/null
    done
}
trap host_cleanup EXIT
trap 'exit 1' INT TERM

source "$(dirname "${BASH_SOURCE[0]}")/fail.sh"

# host_start_xvfb SCREEN: an Xvfb on a display it picks itself (it writes the number once it
# accepts clients); sets DISPLAY once a client gets in.
host_start_xvfb() {
    local ready number
    exec {ready}<> <(:)
    Xvfb -displayfd "$ready" -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    host_xvfb_pid=$!
    host_pids+=($!)
    read -r -t 20 number <&"$ready" || fail "Xvfb did not start"
    [ -n "$number" ] || fail "Xvfb wrote no display number"
    export DISPLAY=":$number"
    for _ in $(seq 100); do
        xwininfo -root >/dev/null 2>&1 && return
        sleep 0.2
    done
    fail "Xvfb on $DISPLAY takes no clients"
}

# host_start_jackd NAME [JACKD OPTION]...: a JACK dummy server at 48 kHz, 256 frames, as the
# default server of what the test starts. One name for every run of a test, as JACK reclaims a
# dead server's slot in its machine-wide registry only for a server of the same name. The test
# holds CTest's "jack" lock against the tests of its own run, and a lock file on the name against
# other runs on the machine (another configuration, another checkout): a second server of the
# name would not start, and the test would talk to the other run's server, which goes away under
# it. The programs the test starts inherit the lock, so it lasts as long as any of them.
host_start_jackd() {
    host_jack_server=$1
    shift
    export JACK_DEFAULT_SERVER="$host_jack_server"
    export JACK_NO_START_SERVER=1
    local lock
    exec {lock}>"/tmp/$host_jack_server.lock"
    flock -w 300 "$lock" || fail "another run held /tmp/$host_jack_server.lock for 300 s"
    if jack_wait -c 2>/dev/null | grep -qx running; then
        fail "a JACK server named $host_jack_server runs already, not this test's"
    fi
    jackd -n "$host_jack_server" --no-realtime "$@" -d dummy -r 48000 -p 256 \
        >"$work/jackd.log" 2>&1 &
    host_jackd_pid=$!
    host_pids+=($!)
    jack_wait -w -t 30 >/dev/null 2>&1 || fail "the JACK dummy server did not start"
    kill -0 "$host_jackd_pid" 2>/dev/null || fail "jackd ended at its start"
}

# host_drag_up X Y: a real drag with the first button from screen pixel (X, Y), 40 pixels up in
# paced steps, as a hand turns a knob.
host_drag_up() {
    xdotool mousemove "$1" "$2" mousedown 1
    for _ in $(seq 10); do
        xdotool mousemove_relative -- 0 -4
        sleep 0.05
    done
    xdotool mouseup 1
}
