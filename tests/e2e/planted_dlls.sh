#!/usr/bin/env bash
# No code from the program's own folder: a copy of the program in a download folder, beside
# a DLL of the test's own (planted_dll) under the name of every DLL the program imports or
# loads that is no KnownDLL, with Wine told to prefer those copies, as Windows' search
# order does for the program's folder. The driver works the program throughout (screen
# reader, tray, arming); then no copy may have been loaded, by the copies' own word (each
# writes "<copy>.loaded" when a process loads it) and by Wine's load trace of the program,
# and the driver must have finished.
#
# The names come from the program file itself: its import table, and the DLL names it
# carries as text (the DLLs its look-ups of system functions name). KnownDLLs, which
# Windows always takes from the system folder, are left out. Wine's own built-in DLLs load
# their imports through the program's folder too, which Windows' do not, so no other
# names are planted.
#
# It runs on the program and on a test build of it whose loader refuses the search flags
# and lacks SetDefaultDllDirectories, as Windows Vista, and 7 without update KB2533623, do.
#
# Usage: planted_dlls.sh <planted_dlls_driver.exe> <tishannik.exe> <planted_dll.dll> i686|x86_64
set -euo pipefail

usage="usage: $0 <planted_dlls_driver.exe> <tishannik.exe> <planted_dll.dll> i686|x86_64"
driver=${1:?$usage}
program=${2:?$usage}
planted=${3:?$usage}
arch=${4:?$usage}

# KnownDLLs on every Windows the program runs on (Vista to 11).
KNOWN_DLLS="advapi32 comdlg32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32"

source "$(dirname "$0")/../../scripts/common.sh"
source "$(dirname "$0")/own_prefix.sh"
need_file driver "$driver"
need_file program "$program"
need_file "planted DLL" "$planted"
own_prefix_trap
OWN_LOG_OF=driver

start_xvfb
OWN_PIDS+=("$XVFB_PID")
own_prefix_begin "$(dirname "$driver")" planted
log="$OWN_PREFIX.log"
OWN_LOG=$log
own_prefix_shell_desktop

# The DLLs of the prefix's system folder, by lower-case name: a text of the program file
# ends in one of them (the bytes before a name may read as letters too).
system_dlls=$(ls "$OWN_PREFIX/drive_c/windows/system32" | grep -i '\.dll$' | tr '[:upper:]' '[:lower:]' | sort -u)
named_dll() {
  local text=$1 lower i
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$text")
  for ((i = 0; i < ${#lower}; i++)); do
    grep -qxF "${lower:i}" <<<"$system_dlls" && { echo "${text:i}"; return 0; }
  done
  return 0
}
names=()
add_name() {
  local name=$1 base have
  base=$(tr '[:upper:]' '[:lower:]' <<<"${name%.*}")
  grep -qw "$base" <<<"$KNOWN_DLLS" && return 0
  for have in "${names[@]}"; do
    [ "$(tr '[:upper:]' '[:lower:]' <<<"$have")" = "$base.dll" ] && return 0
  done
  names+=("$name")
}
while read -r dll; do add_name "$dll"; done < <("$arch-w64-mingw32-objdump" -p "$program" |
  sed -n 's/^[[:space:]]*DLL Name: //p')
while read -r text; do
  dll=$(named_dll "$text")
  [ -n "$dll" ] && add_name "$dll"
done < <("$arch-w64-mingw32-strings" -el "$program" | grep -i '\.dll$')
[ ${#names[@]} -gt 0 ] || fail "found no DLL name in $program"

# The program where people start it: a download folder, the current folder too.
app="$OWN_PREFIX/drive_c/Downloads"
mkdir -p "$app"
cp "$program" "$app/tishannik.exe"
overrides=""
for name in "${names[@]}"; do
  cp "$planted" "$app/$name"
  overrides="$overrides${overrides:+,}${name%.*}"
done
echo "planted beside the program: ${names[*]}"
trace="$OWN_PREFIX/planted.trace"

# The driver first; it waits for the program's window.
LC_ALL=C.UTF-8 timeout -k 10 200 "$WINE" "$driver" >"$log" 2>/dev/null &
driver_pid=$!
OWN_PIDS+=("$driver_pid")
(cd "$app" && exec env LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="$overrides=n,b;mscoree,mshtml=" \
  WINEDEBUG=+loaddll "$WINE" tishannik.exe >/dev/null 2>"$trace") &
OWN_PIDS+=("$!")

set +e
wait "$driver_pid"
rc=$?
set -e
cat "$log"

# Each copy that a process loaded, with the program files of the processes.
loaded=()
while read -r mark; do
  loaded+=("$(basename "${mark%.*}") (by $(sort -u "$mark" | paste -sd' '))")
done < <(find "$app" -maxdepth 1 -iname '*.loaded' | sort)
# And what Wine's trace says the program loaded from its folder, in case a copy could not
# say so itself.
traced=$(sed -n 's/.*Loaded L"C:\\\\Downloads\\\\\([^"]*\)".*/\1/p' "$trace" | grep -vix tishannik.exe |
  sort -uf | paste -sd' ' || true)
if [ ${#loaded[@]} -gt 0 ] || [ -n "$traced" ]; then
  fail "DLLs were loaded from the program's folder instead of the system folder:" \
    "${loaded[*]:-(none said so)}; in the load trace: ${traced:-(none)}"
fi
grep -q 'trace:loaddll' "$trace" || fail "Wine's load trace of the program is empty"
[ "$rc" -eq 0 ] || fail "the driver ended with exit code $rc"
grep -qx PASS "$log" || fail "the driver did not finish"
echo "PASS: no copy loaded (${names[*]}); the program worked throughout"
