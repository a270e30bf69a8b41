#!/usr/bin/env bash
# The real program's window at each display density on each screen size: for every cell
# an X server of that size, Wine's "shell" desktop (with its taskbar) of the same size and
# the prefix's density (LogPixels), then the probe starts the program, prints where its
# window lies against the work area, and a screenshot is taken. Prints one line per cell
# and a summary; exit status 1 when a window lies outside its work area in any cell.
#
# Usage: placement_cells.sh <placement_probe.exe> <tishannik.exe> [folder for the
#        screenshots] [cells, each DPI:WIDTHxHEIGHT; default: 96, 120, 144 and 192 DPI on
#        1024x768, 1366x768 and 1920x1080]
# Runs in a Wine prefix of its own (a copy of the prepared one in $WINEPREFIX when there
# is one); about 15 s per cell.
set -euo pipefail

probe=${1:?usage: $0 <placement_probe.exe> <tishannik.exe> [shots folder] [cells]}
program=${2:?usage: $0 <placement_probe.exe> <tishannik.exe> [shots folder] [cells]}
shots=${3:-$(dirname "$program")/placement}
shift $(($# < 3 ? $# : 3))
cells=("$@")
if [ ${#cells[@]} -eq 0 ]; then
  for dpi in 96 120 144 192; do
    for screen in 1024x768 1366x768 1920x1080; do cells+=("$dpi:$screen"); done
  done
fi
mkdir -p "$shots"
probe=$(realpath "$probe")
program=$(realpath "$program")
shots=$(realpath "$shots")

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
need_file probe "$probe"
need_file program "$program"

stop_cell() {
  WINEPREFIX="$OWN_PREFIX" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$OWN_PREFIX" timeout 30 wineserver -w >/dev/null 2>&1 || true
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
}
cleanup() { stop_cell; own_prefix_end; }
trap cleanup EXIT

own_prefix_begin "$shots" placement
failed=0
results=()
for cell in "${cells[@]}"; do
  dpi=${cell%%:*}
  size=${cell#*:}
  start_xvfb "$size"
  # The density and the desktop are read when the prefix's server starts.
  timeout 60 "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
  timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "$size" /f >/dev/null 2>&1
  WINEPREFIX="$OWN_PREFIX" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$OWN_PREFIX" timeout 30 wineserver -w >/dev/null 2>&1 || true
  timeout 60 "$WINE" wineboot.exe >/dev/null 2>&1 || true

  out="$shots/cell-$dpi-$size.txt"
  shot="$shots/cell-$dpi-$size.png"
  LC_ALL=ru_RU.UTF-8 timeout 90 "$WINE" "$probe" "Z:$program" 4 >"$out" 2>/dev/null &
  probe_pid=$!
  for _ in $(seq 1 120); do
    grep -q 'dpi=\|^FAIL' "$out" 2>/dev/null && break
    sleep 0.5
  done
  import -window root "$shot" 2>/dev/null || true
  rc=0
  wait "$probe_pid" || rc=$?
  line=$(grep -m1 'dpi=\|^FAIL' "$out" || echo "no answer from the probe")
  [ "$rc" -eq 0 ] || failed=1
  results+=("$dpi DPI $size: $line")
  echo "$dpi DPI $size: $line"
  stop_cell
done

echo "--- screenshots in $shots"
if [ "$failed" -ne 0 ]; then
  echo "FAIL: a window lay outside its work area, or a cell gave no answer"
  exit 1
fi
echo "PASS: ${#cells[@]} cells, the whole window inside the work area in each"
