# A Wine prefix of a test's own, for tests that end the Wine session: the end then
# reaches nothing else (above all not the test run's own Wine processes). Sourced.
# Wine is started through $TISH_WINE (the build's launcher, which CTest passes), else
# through `wine` from PATH.
#
#   own_prefix_begin <folder> <name>   sets OWN_PREFIX, exports WINEPREFIX to it; copies
#                                      the prepared prefix in $WINEPREFIX (fast) or boots
#                                      a new one
#   own_prefix_end                     stops that prefix's server and removes it
#   own_prefix_trap                    on exit: own_prefix_end, then ends OWN_PIDS (an X
#                                      server, the program) started for the test
#   fail MESSAGE                       the test fails, with its log OWN_LOG shown as the
#                                      output of OWN_LOG_OF (the watcher, the driver)
#   expect_session_end                 OWN_LOG shows WM_QUERYENDSESSION, then a
#                                      WM_ENDSESSION that ends the session
#   need_file WHAT PATH                the test cannot run without the file: it fails,
#                                      saying which is missing
#   runs_for_minutes HOW_LONG WHY      the first line of a test that runs for minutes:
#                                      "this test runs for about HOW_LONG: WHY"
#   own_prefix_shell_desktop           the prefix's desktop gets a taskbar and a
#                                      notification area, as the tests' own prefix has
#   keep_clear_of_clock_changes HHMM MINUTES
#                                      waits while the local time is HHMM or later, or
#                                      the zone's clock changes within MINUTES: the
#                                      driver steps the pickers ahead within one day and
#                                      checks the count against the local time; then, in
#                                      the hour a clock change back repeats, skips the
#                                      test (exit 77): its times are read as its other
#                                      pass, so a target a few minutes ahead cannot be
#                                      armed, and the hour is too long to wait out

WINE=${TISH_WINE:-wine}

own_prefix_begin() {
  OWN_PREFIX=$(mktemp -d "$1/$2-prefix.XXXXXX")
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ]; then
    cp -a "$WINEPREFIX/." "$OWN_PREFIX/"
    rm -f "$OWN_PREFIX"/reg*.tmp
  fi
  export WINEPREFIX="$OWN_PREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 120 "$WINE" wineboot.exe -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
  fi
}

own_prefix_shell_desktop() {
  timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 || true
  timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1 || true
}

runs_for_minutes() {
  local line="this test runs for about $1: $2"
  echo "$line"
  # CTest shows a test's output only once it ends: the terminal that runs the suite, where
  # there is one, hears it now.
  { printf '%s\n' "$line" >/dev/tty; } 2>/dev/null || true
}

need_file() {
  [ -f "$2" ] || { echo "FAIL: no $1 at $2" >&2; exit 1; }
}

OWN_PIDS=()
OWN_LOG=""
OWN_LOG_OF=test

own_prefix_trap() {
  trap 'own_prefix_end; for pid in "${OWN_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- $OWN_LOG_OF output ---" >&2
  cat "$OWN_LOG" >&2 2>/dev/null || true
  exit 1
}

expect_session_end() {
  local query_line end_line
  query_line=$(grep -n '^WM_QUERYENDSESSION' "$OWN_LOG" | head -1 | cut -d: -f1)
  end_line=$(grep -n '^WM_ENDSESSION wParam=1 ' "$OWN_LOG" | head -1 | cut -d: -f1)
  [ -n "$query_line" ] || fail "no WM_QUERYENDSESSION reached the $OWN_LOG_OF"
  [ -n "$end_line" ] || fail "no WM_ENDSESSION that ends the session reached the $OWN_LOG_OF"
  [ "$query_line" -lt "$end_line" ] || fail "WM_ENDSESSION came before WM_QUERYENDSESSION"
}

own_prefix_end() {
  [ -n "${OWN_PREFIX:-}" ] || return 0
  # Only this prefix's server and processes; the shared one is left alone.
  WINEPREFIX="$OWN_PREFIX" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$OWN_PREFIX" timeout 30 wineserver -w >/dev/null 2>&1 || true
  rm -rf "$OWN_PREFIX" "$OWN_PREFIX.log"
}

# The zone's offset from UTC in minutes at a time `date -d` reads.
offset_minutes() {
  local z m
  z=$(date -d "$1" +%z)
  m=$((10#${z:1:2} * 60 + 10#${z:3:2}))
  [ "${z:0:1}" = - ] && m=$((-m))
  echo "$m"
}

in_repeated_hour() { [ "$(offset_minutes '-60 min')" -gt "$(offset_minutes now)" ]; }

keep_clear_of_clock_changes() {
  while [ "$(date +%H%M)" -ge "$1" ] || [ "$(date +%z)" != "$(date -d "+$2 min" +%z)" ]; do
    sleep 5
  done
  if in_repeated_hour; then
    echo "SKIP: the hour a clock change repeats, whose times are read as its other pass"
    exit 77
  fi
}
