#!/usr/bin/env bash
# Runs a Windows program under wine for CTest and the build, without wine's own chatter. The
# prefix and the display come from the environment (scripts/win64-test.sh sets them up).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
