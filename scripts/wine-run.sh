#!/usr/bin/env bash
# Runs a Windows program under wine for CTest and the build, without wine's own chatter. The
# prefix and the display come from the environment (scripts/win64-test.sh sets them up).
#
# Address-space randomisation off: about one wine start in a thousand finds the kernel has put
# something where Windows' shared user data must go (0x7ffe0000) and exits at once with
# "failed to map the shared user data", which made a test fail at random.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec setarch "$(uname -m)" -R wine "$@"
