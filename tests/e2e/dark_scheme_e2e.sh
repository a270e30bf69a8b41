#!/usr/bin/env bash
# The real program started under a dark high-contrast colour scheme, once with visual
# styles off (as Windows' high-contrast schemes have them) and once with them on: the
# probe reads the screen and finds the spin arrows, the calendar's weekday names and the
# group box caption standing out from what lies under them. The scheme stays in the
# prefix, so everything runs in a Wine prefix and an X server of its own; a screenshot of
# each start goes to the shots folder.
#
# Usage: dark_scheme_e2e.sh <dark_scheme_probe.exe> <tishannik.exe> [shots folder]
# Copies the prepared prefix in $WINEPREFIX when there is one (fast); otherwise boots a
# new one.
set -euo pipefail

probe=${1:?usage: $0 <dark_scheme_probe.exe> <tishannik.exe> [shots folder]}
program=${2:?usage: $0 <dark_scheme_probe.exe> <tishannik.exe> [shots folder]}
shots=${3:-$(dirname "$program")/dark-scheme}
mkdir -p "$shots"
probe=$(realpath "$probe")
program=$(realpath "$program")
shots=$(realpath "$shots")

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
need_file probe "$probe"
need_file program "$program"

cleanup() {
  own_prefix_end
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

start_xvfb
own_prefix_begin "$shots" dark-scheme
own_prefix_shell_desktop
timeout 120 "$WINE" "$probe" set-scheme || { echo "FAIL: the scheme could not be set"; exit 1; }

failed=0
# Visual styles are read when a program starts: the same prefix serves both starts.
for look in classic themed; do
  active=1
  [ "$look" = classic ] && active=0
  timeout 60 "$WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
    /v ThemeActive /d "$active" /f >/dev/null 2>&1
  out="$shots/$look.txt"
  LC_ALL=ru_RU.UTF-8 timeout 120 "$WINE" "$probe" check "Z:$program" "$look" 3000 >"$out" 2>/dev/null &
  probe_pid=$!
  # The screenshot once the probe has read the screen, while the program is still open.
  for _ in $(seq 1 240); do
    grep -q '^PASS\|^FAIL' "$out" 2>/dev/null && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.5
  done
  import -window root "$shots/$look.png" 2>/dev/null || true
  rc=0
  wait "$probe_pid" || rc=$?
  echo "--- $look (exit code $rc), screenshot $shots/$look.png"
  cat "$out"
  [ "$rc" -eq 0 ] || failed=1
done

if [ "$failed" -ne 0 ]; then
  echo "FAIL: a part of the window does not stand out under the dark scheme (above)"
  exit 1
fi
echo "PASS: arrows, weekday names and the group box caption stand out with visual styles off and on"
