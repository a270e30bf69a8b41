#!/usr/bin/env bash
# The whole schedule with the real program: the driver arms the next whole minute by
# clicks, minimises the window into the tray and waits; when the count reaches 0 the
# program asks for the power-off, which ends the Wine session: the driver's hidden window
# is told WM_QUERYENDSESSION and WM_ENDSESSION, not before the chosen moment, and the
# program ends with exit code 0. Everything runs in a Wine prefix and an X server of its
# own, so the session end reaches nothing else.
#
# Usage: countdown_session_end.sh <countdown_session_driver.exe> <tishannik.exe>
# Copies the prepared prefix in $WINEPREFIX when there is one (fast); otherwise boots a
# new one.
set -euo pipefail

driver=${1:?usage: $0 <countdown_session_driver.exe> <tishannik.exe>}
program=${2:?usage: $0 <countdown_session_driver.exe> <tishannik.exe>}

# The count is at most about 70 s; the rest is start-up. Generous for a slow machine.
WAIT_SECONDS=200

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
runs_for_minutes "a minute" "a count to the next whole minute, then the power request ends the Wine session"
need_file driver "$driver"
need_file program "$program"
own_prefix_trap
OWN_LOG_OF=driver

# The pickers cannot reach the next day, and the count is checked against the local
# time: keep clear of midnight and of a clock change.
keep_clear_of_clock_changes 2357 5

# An X server of its own: the prefix's desktop with its tray shows there and nowhere else.
start_xvfb
OWN_PIDS+=("$XVFB_PID")
own_prefix_begin "$(dirname "$driver")" countdown
log="$OWN_PREFIX.log"
OWN_LOG=$log
own_prefix_shell_desktop

started=$SECONDS
# The program under Russian regional settings; `wine` returns its exit code.
LC_ALL=ru_RU.UTF-8 "$WINE" "$program" >/dev/null 2>&1 &
program_pid=$!
OWN_PIDS+=("$program_pid")

set +e
LC_ALL=C.UTF-8 timeout -k 10 "$WAIT_SECONDS" "$WINE" "$driver" >"$log" 2>/dev/null
rc=$?
# The program ends on its own right after its request, or with the session.
program_rc=""
for _ in $(seq 1 60); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    program_rc=$?
    break
  fi
  sleep 0.5
done
set -e
elapsed=$((SECONDS - started))

[ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] ||
  fail "the driver was still running after ${WAIT_SECONDS} s: the session did not end it"
grep -qx ready "$log" || fail "the driver did not start (exit code $rc)"
grep -q '^FAIL ' "$log" && fail "$(grep '^FAIL ' "$log" | head -1)"
grep -q '^armed ' "$log" || fail "the countdown was not armed"
grep -qx minimised "$log" || fail "the window did not go into the tray"
expect_session_end
query=$(grep '^WM_QUERYENDSESSION' "$log" | head -1)
# Not before the chosen moment (a second of slack for the clock readings), nor long after.
after_ms=$(echo "$query" | sed -n 's/^WM_QUERYENDSESSION at \(-\{0,1\}[0-9]*\) ms.*/\1/p')
[ -n "$after_ms" ] || fail "cannot read the moment of the session end: $query"
[ "$after_ms" -ge -1000 ] || fail "the power request came ${after_ms} ms after the target: too early"
[ "$after_ms" -le 30000 ] || fail "the power request came ${after_ms} ms after the target: too late"
case "$rc" in
  2 | 3 | 4 | 5) fail "the driver ended by itself (exit code $rc), not by the session end" ;;
esac
grep -qx 'program ended by itself with exit code 0' "$log" ||
  fail "the program did not end by itself with exit code 0 before the session end"
[ -n "$program_rc" ] || fail "the program did not end"
[ "$program_rc" -eq 0 ] || fail "the program ended with exit code $program_rc"

echo "PASS: armed $(grep '^armed ' "$log" | cut -d' ' -f2) s ahead; the power request ended" \
  "the Wine session ${after_ms} ms after the chosen moment; program exit code 0 (${elapsed} s in all)"
