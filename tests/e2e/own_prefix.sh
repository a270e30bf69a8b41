# A Wine prefix of a test's own, for tests that end the Wine session: the end then
# reaches nothing else (above all not the test run's own Wine processes). Sourced.
# Wine is started through $TISH_WINE (the build's launcher, which CTest passes), else
# through `wine` from PATH.
#
#   own_prefix_begin <folder> <name>   sets OWN_PREFIX, exports WINEPREFIX to it; copies
#                                      the prepared prefix in $WINEPREFIX (fast) or boots
#                                      a new one
#   own_prefix_end                     stops that prefix's server and removes it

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

own_prefix_end() {
  [ -n "${OWN_PREFIX:-}" ] || return 0
  # Only this prefix's server and processes; the shared one is left alone.
  WINEPREFIX="$OWN_PREFIX" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$OWN_PREFIX" timeout 30 wineserver -w >/dev/null 2>&1 || true
  rm -rf "$OWN_PREFIX" "$OWN_PREFIX.log"
}
