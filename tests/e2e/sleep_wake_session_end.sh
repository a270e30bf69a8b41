#!/usr/bin/env bash
# A sleep through the warnings, as far as Wine can show one: the real program is armed for
# power off and waits in the tray; every process of the test's Wine prefix (the server,
# the desktop, the program and the driver) is stopped with SIGSTOP, the stand-in for a
# sleep, and let go with SIGCONT later; the driver then sends the resume broadcast, as
# Windows does after a wake. Two runs, each in a prefix and an X server of its own:
#   after the moment  frozen with under 60 s on the count, let go 20 s after the moment:
#                     both balloons come again and the power off comes no sooner than
#                     120 s after the wake
#   at the timer      frozen with more than 150 s on the count, let go when the wake timer
#                     would be due (the moment less 150 s): both balloons, and the power
#                     off within 5 s after the moment
# Wine never sleeps: this shows the program's answer to a gap in time and to the
# broadcast, not that Windows wakes the computer (the relay test reads the timer).
#
# Usage: sleep_wake_session_end.sh <sleep_wake_driver.exe> <tishannik.exe>
set -euo pipefail

driver=${1:?usage: $0 <sleep_wake_driver.exe> <tishannik.exe>}
program=${2:?usage: $0 <sleep_wake_driver.exe> <tishannik.exe>}

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
runs_for_minutes "8 minutes" "two counts of several minutes each, the Wine session frozen and let go in each"
need_file driver "$driver"
need_file program "$program"
own_prefix_trap
OWN_LOG_OF=driver
BASE_PREFIX=${WINEPREFIX:-}

now_ms() { date +%s%3N; }

# Every process of the prefix: those started with it in their environment (the server
# included), never this script.
prefix_pids() {
  local p
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    [ "$p" = $$ ] && continue
    if tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$OWN_PREFIX"; then
      echo "$p"
    fi
  done 2>/dev/null
  return 0
}

# line_value PREFIX: the rest of the log's first line that starts with PREFIX.
line_value() { sed -n "s/^$1//p" "$OWN_LOG" | head -1; }

# run NAME LEAD FREEZE_AT WAKE_OFFSET_MS: arms at least LEAD s ahead, freezes once the
# count is at FREEZE_AT or below, lets go WAKE_OFFSET_MS after the moment.
run() {
  local name=$1 lead=$2 freeze_at=$3 offset=$4
  # The pickers cannot reach the next day, and the moment is checked against the local
  # time: keep clear of midnight and of a clock change for the run's few minutes.
  keep_clear_of_clock_changes 2350 15
  export WINEPREFIX=$BASE_PREFIX
  [ -n "$WINEPREFIX" ] || unset WINEPREFIX
  own_prefix_begin "$(dirname "$driver")" "sleep-$name"
  OWN_LOG="$OWN_PREFIX.log"
  own_prefix_shell_desktop
  LC_ALL=ru_RU.UTF-8 "$WINE" "$program" >/dev/null 2>&1 &
  OWN_PIDS+=($!)
  LC_ALL=C.UTF-8 timeout -k 10 600 "$WINE" "$driver" "$lead" "$freeze_at" >"$OWN_LOG" 2>/dev/null &
  local driver_pid=$!

  local waited=0
  until grep -q '^freeze at ' "$OWN_LOG"; do
    grep -q '^FAIL ' "$OWN_LOG" && fail "$(grep '^FAIL ' "$OWN_LOG" | head -1)"
    [ "$waited" -lt 3000 ] || fail "$name: the count never came to $freeze_at"
    sleep 0.1
    waited=$((waited + 1))
  done
  local target pids wake
  target=$(line_value 'target ')
  pids=$(prefix_pids)
  [ -n "$pids" ] || fail "$name: no process of the prefix found"
  kill -STOP $pids
  local frozen_at=$(now_ms)
  wake=$((target + offset))
  while [ "$(now_ms)" -lt "$wake" ]; do sleep 0.05; done
  kill -CONT $pids
  echo "$name: froze $(echo $pids | wc -w) processes at count $(line_value 'freeze at ')," \
    "$((frozen_at - target)) ms after the moment; let go $(( $(now_ms) - target )) ms after it"

  set +e
  wait "$driver_pid"
  set -e
  own_prefix_end_keep_log
  cat "$OWN_LOG"
  grep -q '^woke ' "$OWN_LOG" || fail "$name: the driver did not see the gap"
  expect_session_end
  local after_moment after_wake balloons
  after_moment=$(sed -n 's/^WM_QUERYENDSESSION at \(-\{0,1\}[0-9]*\) .*/\1/p' "$OWN_LOG" | head -1)
  after_wake=$(sed -n 's/^WM_QUERYENDSESSION at -\{0,1\}[0-9]* \(-\{0,1\}[0-9]*\)$/\1/p' "$OWN_LOG" | head -1)
  # The balloons after the wake, by the count shown when each appeared.
  balloons=$(sed -n '/^woke /,$p' "$OWN_LOG" | sed -n 's/^balloon at count //p' | tr '\n' ' ')
  echo "$name: balloons after the wake at counts: ${balloons:-none}; power off" \
    "${after_moment} ms after the moment, ${after_wake} ms after the wake"
  RESULT_MOMENT=$after_moment
  RESULT_WAKE=$after_wake
  RESULT_BALLOONS=$(echo "$balloons" | wc -w)
  [ "$RESULT_BALLOONS" -ge 2 ] || fail "$name: not both warnings after the wake (${balloons:-none})"
}

# The prefix goes, its log stays for the checks.
own_prefix_end_keep_log() {
  local log=$OWN_LOG kept="$OWN_LOG.kept"
  cp "$log" "$kept"
  own_prefix_end
  mv "$kept" "$log"
  OWN_PREFIX=""
}

start_xvfb
OWN_PIDS+=("$XVFB_PID")

run after-moment 75 50 20000
# Both warnings from the wake on, then the power off: never within 120 s of the wake (the
# driver and the program notice the wake apart by up to the driver's poll).
[ "$RESULT_WAKE" -ge 119800 ] || fail "after-moment: power off ${RESULT_WAKE} ms after the wake"
[ "$RESULT_WAKE" -le 135000 ] || fail "after-moment: power off ${RESULT_WAKE} ms after the wake"
first=$RESULT_WAKE
rm -f "$OWN_LOG"

run at-timer 200 100000 -150000
[ "$RESULT_MOMENT" -ge -1000 ] && [ "$RESULT_MOMENT" -le 5000 ] ||
  fail "at-timer: power off ${RESULT_MOMENT} ms after the moment"
second=$RESULT_MOMENT
rm -f "$OWN_LOG"

echo "PASS: woken after the moment, both warnings again and the power off ${first} ms after" \
  "the wake; woken at the timer's due time, both warnings and the power off ${second} ms" \
  "after the moment"
