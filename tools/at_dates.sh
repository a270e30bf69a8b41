#!/usr/bin/env bash
# Runs tests of the x86_64 build with the clock of Wine (and of the test scripts) set to
# each of a list of moments, and prints what each test gave at each: a verdict that
# depends on the date or the time of day shows up as a failure on some of them.
#
#   tools/at_dates.sh [-R REGEX] [MOMENT...]
#
# REGEX picks the CTest tests (default: the form and end-to-end tests). A MOMENT is what
# `date -d` reads, in the zone of the run ("2027-02-01 10:00", "2027-03-28 00:50 UTC"),
# or "now" for the real clock; without any, the list below. The zone is TZ as given to
# this script (Wine takes the Windows zone from it), e.g.
#   TZ=Europe/Berlin tools/at_dates.sh -R '^e2e\.' '2027-03-28 00:50 UTC'
#
# The clock comes from Debian's faketime, which shifts the wall clock of 64-bit Wine
# only (it does not wrap the time calls of 32-bit Wine), so only the x86_64 build runs
# here; build it first (scripts/test --arch x86_64). Each moment gets a new
# Wine server started under the shifted clock, as every Windows process then sees it;
# the clock runs on from the moment. Logs: build/x86_64/at-dates/<when run>/<n>.log.
# It rewrites the build's Wine launcher as scripts/test does: start no other run on the
# same build at the same moment. TISH_WINEPREFIX gives it a prefix apart from the suite's.
source "$(dirname "$0")/../scripts/common.sh"

regex='^(form|e2e)\.'
if [ "${1:-}" = -R ]; then
  regex=${2:?-R needs a regular expression}
  shift 2
fi
moments=("$@")
if [ ${#moments[@]} -eq 0 ]; then
  # The 1st of months that begin on each weekday, Monday to Sunday; 29 February; the last
  # minutes of a year; the evening of the last day of a 30-day month.
  moments=("2027-02-01 10:00" "2027-06-01 10:00" "2027-09-01 10:00" "2027-04-01 10:00"
           "2027-01-01 10:00" "2027-05-01 10:00" "2027-08-01 10:00" "2028-02-29 10:00"
           "2027-12-31 23:50" "2027-11-30 23:45")
fi

detect_machine
set_arch x86_64
[ -f "$BUILD_DIR/CTestTestfile.cmake" ] ||
  { echo "error: no x86_64 build in $BUILD_DIR: run scripts/test --arch x86_64 first" >&2; exit 2; }
command -v faketime >/dev/null || { echo "error: faketime is not installed (apt-get install faketime)" >&2; exit 2; }
for m in "${moments[@]}"; do
  [ "$m" = now ] || date -d "$m" >/dev/null 2>&1 || { echo "error: date cannot read \"$m\"" >&2; exit 2; }
done

cleanup() { stop_wine; [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; true; }
trap cleanup EXIT
start_xvfb
prepare_wineprefix
logs="$BUILD_DIR/at-dates/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$logs"

# Under the shifted clock: a new Wine server and desktop, what Windows says the time is,
# then the tests one at a time.
run_at() {
  "$WINE" wineboot.exe >/dev/null 2>&1 || true
  echo "Windows clock: $("$WINE" cmd.exe /c 'echo %DATE% %TIME%' 2>/dev/null | tr -d '\r')"
  cd "$BUILD_DIR" && ctest -j 1 --output-on-failure --timeout 600 -R "$regex"
}

declare -A result
tests=()
rc=0
n=0
for m in "${moments[@]}"; do
  n=$((n + 1))
  log="$logs/$n.log"
  stop_wine
  wineserver -w >/dev/null 2>&1 || true
  say "at $m (TZ=${TZ:-unset, the machine zone}): $log"
  if [ "$m" = now ]; then
    (run_at) >"$log" 2>&1 || true
  else
    (export -f run_at say; export regex BUILD_DIR WINE
     faketime --exclude-monotonic "$m" bash -c run_at) >"$log" 2>&1 || true
  fi
  grep -m1 '^Windows clock:' "$log" >&2 || true
  while read -r name verdict; do
    [[ " ${tests[*]} " == *" $name "* ]] || tests+=("$name")
    result[$name,$n]=$verdict
    # A test may skip where its time cannot be had (the repeated hour of a clock change).
    [ "$verdict" = Passed ] || [ "$verdict" = Skipped ] || rc=1
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+).*/\1 \3/p' "$log")
  grep -qE '^ *[0-9]+/[0-9]+ Test ' "$log" || { echo "no test ran at $m: see $log" >&2; rc=1; }
done

echo
echo "TZ=${TZ:-unset, the machine zone}; moments:"
n=0
for m in "${moments[@]}"; do n=$((n + 1)); echo "  $n: $m"; done
printf '%-40s' test
for ((i = 1; i <= n; i++)); do printf ' %-6s' "$i"; done
echo
for t in "${tests[@]}"; do
  printf '%-40s' "$t"
  for ((i = 1; i <= n; i++)); do
    v=${result[$t,$i]:--}
    [ "$v" = Passed ] && v=ok
    [ "$v" = Skipped ] && v=skip
    printf ' %-6s' "$v"
  done
  echo
done
exit "$rc"
