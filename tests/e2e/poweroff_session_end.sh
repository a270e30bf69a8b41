#!/usr/bin/env bash
# The real power-off request (action code 1) ends the Wine session: the watcher's hidden
# window is told WM_QUERYENDSESSION and then WM_ENDSESSION, and the session end ends the
# watcher. It runs in a Wine prefix of its own, so that the end reaches nothing else
# (above all not the test run's own Wine processes).
#
# Usage: poweroff_session_end.sh <poweroff_watcher.exe>
# Copies the prepared prefix in $WINEPREFIX when there is one (fast); otherwise boots a
# new one. Uses $DISPLAY, or an X server of its own when none is set.
set -euo pipefail

watcher=${1:?usage: $0 <poweroff_watcher.exe>}

# Normally about 2 s; generous so that a slow machine never fails by chance.
WAIT_SECONDS=120

source "$(dirname "$0")/own_prefix.sh"
need_file watcher "$watcher"
own_prefix_trap
OWN_LOG_OF=watcher

if [ -z "${DISPLAY:-}" ]; then
  source "$(dirname "$0")/../../scripts/common.sh"
  start_xvfb
  OWN_PIDS+=("$XVFB_PID")
fi
own_prefix_begin "$(dirname "$watcher")" poweroff
log="$OWN_PREFIX.log"
OWN_LOG=$log
# No virtual desktop window on the shared display: the watcher's window stays hidden.
timeout 60 "$WINE" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true

started=$SECONDS
set +e
timeout -k 10 "$WAIT_SECONDS" "$WINE" "$watcher" >"$log" 2>/dev/null
rc=$?
set -e
elapsed=$((SECONDS - started))

[ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] ||
  fail "the watcher was still running after ${WAIT_SECONDS} s: the session did not end it"
grep -qx ready "$log" || fail "the watcher did not start (exit code $rc)"
grep -q '^box ' "$log" && fail "the power-off request showed a failure box"
grep -qx requested "$log" || fail "PerformPowerAction(1) did not return"
expect_session_end
# The watcher's own ways out (2, 3, 4) would mean the session end did not end it.
case "$rc" in
  2 | 3 | 4) fail "the watcher ended by itself (exit code $rc), not by the session end" ;;
esac

echo "PASS: the power-off request ended the Wine session in ${elapsed} s (exit code $rc)"
