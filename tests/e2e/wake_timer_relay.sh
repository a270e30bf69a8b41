#!/usr/bin/env bash
# The wake timer and the hold after a wake, seen from outside the real program: Wine's
# relay trace, limited to the wake-timer and keep-awake functions, records every call the
# program makes to them, and the driver reads it after each of its steps (arming each
# action, a resume broadcast in the tray and in the set-up view, cancel, closing the
# window). The trace settings live in a Wine prefix of the test's own, with an X server of
# its own, so the suite's prefix keeps its settings and the broadcast reaches nothing else.
#
# Usage: wake_timer_relay.sh <wake_timer_driver.exe> <tishannik.exe>
set -euo pipefail

driver=${1:?usage: $0 <wake_timer_driver.exe> <tishannik.exe>}
program=${2:?usage: $0 <wake_timer_driver.exe> <tishannik.exe>}

program_pid=""
log=""
trace=""

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
need_file driver "$driver"
need_file program "$program"

cleanup() {
  own_prefix_end
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -f "$trace"
}
trap cleanup EXIT

start_xvfb
own_prefix_begin "$(dirname "$driver")" waketimer
log="$OWN_PREFIX.log"
trace="$OWN_PREFIX.trace"
own_prefix_shell_desktop
timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /f /d \
  'CreateWaitableTimerW;SetWaitableTimer;SetWaitableTimerEx;CancelWaitableTimer;PowerCreateRequest;SetThreadExecutionState' \
  >/dev/null 2>&1

# The driver first, so that the desktop and Wine's own services start without the trace;
# it waits for the program's window.
LC_ALL=C.UTF-8 timeout -k 10 240 "$WINE" "$driver" "Z:$trace" >"$log" 2>/dev/null &
driver_pid=$!
sleep 2
: >"$trace"
LC_ALL=ru_RU.UTF-8 WINEDEBUG=+relay "$WINE" "$program" >/dev/null 2>"$trace" &
program_pid=$!

set +e
wait "$driver_pid"
rc=$?
set -e
cat "$log"
echo "--- the program's traced calls ---"
grep -E ':(Call|Ret) +KERNEL32\.' "$trace" || true
[ "$rc" -eq 0 ] || { echo "FAIL: the driver ended with exit code $rc" >&2; exit 1; }
grep -qx PASS "$log" || { echo "FAIL: the driver did not finish" >&2; exit 1; }
echo "PASS: wake timer set for power off and hibernation 150 s before the moment, none for restart, cancelled at each end; a resume while armed holds again and sets the timer again"
