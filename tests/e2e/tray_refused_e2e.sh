#!/usr/bin/env bash
# The real program where the notification area refuses its icon: started with Wine's
# shell32 switched off for it alone, Shell_NotifyIcon is not to be had, as while Windows'
# taskbar is not running or restarts. The driver arms it, minimises it and finds it on the
# taskbar, brings it back from its button there and cancels (tray_refused_driver.cpp).
# It runs in the suite's prefix and X server: it changes nothing that stays.
#
# Usage: tray_refused_e2e.sh <tray_refused_driver.exe> <tishannik.exe>
set -euo pipefail

driver=${1:?usage: $0 <tray_refused_driver.exe> <tishannik.exe>}
program=${2:?usage: $0 <tray_refused_driver.exe> <tishannik.exe>}

source "$(dirname "$0")/own_prefix.sh"
need_file driver "$driver"
need_file program "$program"

OWN_LOG=$(mktemp)
OWN_LOG_OF=driver
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -f "$OWN_LOG"
}
trap cleanup EXIT

# The driver first: the desktop and its taskbar start from it, with their shell32.
LC_ALL=ru_RU.UTF-8 timeout -k 10 240 "$WINE" "$driver" >"$OWN_LOG" 2>/dev/null &
driver_pid=$!
for _ in $(seq 1 600); do
  grep -q '^READY' "$OWN_LOG" && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^READY' "$OWN_LOG"; then
  LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}shell32=d" \
    "$WINE" "$program" >/dev/null 2>&1 &
  program_pid=$!
fi

set +e
wait "$driver_pid"
rc=$?
set -e
[ "$rc" -ne 77 ] || { cat "$OWN_LOG"; exit 77; }
[ "$rc" -eq 0 ] || fail "the driver ended with exit code $rc"
grep -qx PASS "$OWN_LOG" || fail "the driver did not finish"
cat "$OWN_LOG"
echo "PASS: minimised with no notification area, the program waited on the taskbar, counting, came back from its button and cancelled"
