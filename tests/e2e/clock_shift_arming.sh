#!/usr/bin/env bash
# Arming the real program with the clock shifted by Debian's faketime to a daylight-saving
# change of Europe/Berlin: the driver steps the pickers to the hour and minute given,
# presses the main button and checks the count against the moment the choice stands for,
# and the countdown view's text of it. A Wine prefix of its own, so that its Wine server
# starts under the shifted clock; faketime shifts 64-bit Wine only.
#
# Usage: clock_shift_arming.sh <clock_shift_driver.exe> <tishannik.exe> <start, as date -d
#        reads it> <hour> <minute> <the moment meant, as date -d reads it> <text in Label1>
set -euo pipefail

driver=${1:?usage: $0 <driver> <program> <start> <hour> <minute> <moment> <shown>}
program=${2:?}
start=${3:?}
hour=${4:?}
minute=${5:?}
moment=${6:?}
shown=${7:?}

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
need_file driver "$driver"
need_file program "$program"
command -v faketime >/dev/null || { echo "FAIL: faketime is not installed" >&2; exit 1; }
own_prefix_trap
OWN_LOG_OF=driver

start_xvfb
OWN_PIDS+=("$XVFB_PID")
own_prefix_begin "$(dirname "$driver")" clock-shift
log="$OWN_PREFIX.log"
OWN_LOG=$log
moment_ms=$(($(date -d "$moment" +%s) * 1000))

# Wine takes the Windows zone from TZ; the clock runs on from the start.
export TZ=Europe/Berlin WINE
set +e
faketime --exclude-monotonic "$start" bash -c '
  LC_ALL=ru_RU.UTF-8 timeout -k 5 120 "$WINE" "$1" >/dev/null 2>&1 &
  LC_ALL=C.UTF-8 timeout -k 10 90 "$WINE" "$2" "$3" "$4" "$5" "$6"
  rc=$?
  wait
  exit $rc
' _ "$program" "$driver" "$hour" "$minute" "$moment_ms" "$shown" >"$log" 2>/dev/null
rc=$?
set -e

grep -qx ready "$log" || fail "the driver did not start (exit code $rc)"
grep -q '^FAIL ' "$log" && fail "$(grep '^FAIL ' "$log" | head -1)"
[ "$rc" -eq 0 ] || fail "the driver ended with exit code $rc"
grep -qx PASS "$log" || fail "the driver did not finish"
echo "PASS: $(grep '^now ' "$log"); $hour:$minute armed with $(grep '^armed ' "$log" | cut -d' ' -f2) s;" \
  "$(grep '^shown ' "$log")"
