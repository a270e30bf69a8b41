# Shared set-up for scripts/build, scripts/run, scripts/test and bench/run. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARCH=i686
ARCH_GIVEN=0

say() { echo "==> $*" >&2; }

# ---------------------------------------------------------------- machine kind

# Some kernels refuse every 32-bit Linux program, and with it the 32-bit Wine that runs
# the i686 build. A 32-bit program of 95 bytes that only exits with code 42 tells: it
# needs no package, and an "Exec format error" means this kind of machine.
# TISH_64BIT_ONLY=1 takes the 64-bit-only path anyway, to test it on any machine.
RUNS_32BIT=""
WHY_NO_32BIT=""
detect_machine() {
  [ -n "$RUNS_32BIT" ] && return 0
  if [ "${TISH_64BIT_ONLY:-0}" = 1 ]; then
    RUNS_32BIT=no
    WHY_NO_32BIT="TISH_64BIT_ONLY=1 forces the path of machines that cannot run 32-bit programs"
    say "machine: 64-bit-only path forced by TISH_64BIT_ONLY=1: Wine runs through its 64-bit loader"
    return 0
  fi
  local probe="$ROOT/build/.probe32" rc=0
  mkdir -p "$ROOT/build"
  echo 'f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhfAAAAXwAAAAUAAAAAEAAAMduzKrgBAAAAzYA=' |
    base64 -d >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || rc=$?
  rm -f "$probe"
  if [ "$rc" = 42 ]; then
    RUNS_32BIT=yes
    say "machine: runs 32-bit programs: Wine runs the i686 build"
  else
    RUNS_32BIT=no
    WHY_NO_32BIT="this machine cannot run 32-bit programs (its kernel refuses them)"
    say "machine: cannot run 32-bit programs (the kernel refuses them): Wine runs only through its 64-bit loader"
  fi
}

# ---------------------------------------------------------------- arguments

parse_arch() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --arch) ARCH=${2:?--arch needs i686 or x86_64}; ARCH_GIVEN=1; shift 2 ;;
      --arch=*) ARCH=${1#--arch=}; ARCH_GIVEN=1; shift ;;
      *) echo "unknown argument: $1 (only --arch i686|x86_64)" >&2; exit 2 ;;
    esac
  done
  case "$ARCH" in i686|x86_64) ;; *) echo "--arch takes i686 or x86_64" >&2; exit 2 ;; esac
  detect_machine
  set_arch "$ARCH"
}

# Where the i686 build cannot run: an explicit --arch i686 is an error; without --arch the
# caller decides (see the scripts). Returns 1 when ARCH cannot run here.
arch_runs_here() { [ "$ARCH" = x86_64 ] || [ "$RUNS_32BIT" = yes ]; }
refuse_i686_if_given() {
  if [ "$ARCH_GIVEN" = 1 ] && ! arch_runs_here; then
    echo "error: --arch i686 cannot run here ($WHY_NO_32BIT): the 32-bit Wine cannot start." \
      "Use --arch x86_64, or leave --arch out." >&2
    exit 2
  fi
}

# Build folder, Wine prefix and Wine launcher of one architecture. Each architecture has
# a prefix of its own: win32 for i686, win64 for x86_64.
set_arch() {
  ARCH=$1
  BUILD_DIR=${TISH_BUILD_DIR:-$ROOT/build/$ARCH}
  export WINEPREFIX=${TISH_WINEPREFIX:-$BUILD_DIR/wineprefix}
  if [ "$ARCH" = i686 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
  export WINEDEBUG=-all
  # Keep Wine from asking to install Mono or Gecko in a new prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINE_BIN="$BUILD_DIR/winebin"
  WINE="$WINE_BIN/wine"
}

# ---------------------------------------------------------------- packages

# The fonts: Liberation stands in for Times New Roman and the sans faces; VL Gothic is a
# Japanese face with Latin digits (Debian's only other one, Droid Sans Fallback, has none,
# so Japanese settings drew the calendar's numbers as boxes); DejaVu Sans lends Arabic
# letters and the direction marks to the Liberation faces (see prepare_wineprefix). Python
# runs the suite's check of the spin glyphs (tools/make_glyphs.py --check).
PACKAGES=(cmake g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine64
          xvfb xauth imagemagick xdotool x11-utils fonts-liberation fonts-vlgothic
          fonts-dejavu-core python3 faketime)

ensure_packages() {
  detect_machine
  local wanted=("${PACKAGES[@]}") missing=() p
  # wine32 only where it can run: elsewhere its install scripts fail.
  [ "$RUNS_32BIT" = yes ] && wanted+=(wine32:i386)
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing missing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ "$RUNS_32BIT" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    say "adding the i386 architecture (wine32 runs 32-bit programs)"
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# ---------------------------------------------------------------- Wine launcher

# Debian's `wine` picks the 32-bit loader whenever wine32 is installed, and its wineboot
# calls that wrapper, so nothing here runs `wine` from PATH. Each build folder gets
# winebin/wine, which starts the loader of its architecture (the 64-bit one directly,
# with WINELOADER, so that Wine's own helpers take it too) in the build's prefix, and
# winebin/wineboot beside it. CTest, the test scripts and the benchmark use these.
write_wine_launcher() {
  local loader=/usr/lib/wine/wine
  [ "$ARCH" = x86_64 ] && loader=/usr/lib/wine/wine64
  mkdir -p "$WINE_BIN"
  cat >"$WINE_BIN/wine.tmp" <<EOF
#!/bin/sh
# Made by scripts/common.sh: Wine for the $ARCH build, through $loader.
: "\${WINEPREFIX:=$WINEPREFIX}"
: "\${WINEARCH:=$WINEARCH}"
: "\${WINEDEBUG:=-all}"
: "\${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
export WINELOADER=$loader
exec $loader "\$@"
EOF
  cat >"$WINE_BIN/wineboot.tmp" <<'EOF'
#!/bin/sh
exec "$(dirname "$0")/wine" wineboot.exe "$@"
EOF
  chmod +x "$WINE_BIN/wine.tmp" "$WINE_BIN/wineboot.tmp"
  mv "$WINE_BIN/wine.tmp" "$WINE_BIN/wine"
  mv "$WINE_BIN/wineboot.tmp" "$WINE_BIN/wineboot"
  # Scripts that say `wine` or `wineboot` get these; wineserver picks its own server.
  case ":$PATH:" in *":$WINE_BIN:"*) ;; *) export PATH="$WINE_BIN:$PATH" ;; esac
}

# ---------------------------------------------------------------- building

configure_and_build() {
  local target=${1:-all}
  write_wine_launcher
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    say "configuring $ARCH build in $BUILD_DIR"
  fi
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WINE" >/dev/null
  say "building $ARCH ($target)"
  cmake --build "$BUILD_DIR" --target "$target" -j "$(nproc)"
}

# ---------------------------------------------------------------- X server and prefix

# Start a private X server, of the size given (WIDTHxHEIGHT) or 1024x768; sets DISPLAY
# and XVFB_PID.
XVFB_PID=""
start_xvfb() {
  local n size=${1:-1024x768}
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

# Wine draws the title-bar buttons as characters of its own Marlett font ("0", "1", "r"
# are minimise, maximise, close). Debian's Wine 8 keeps its own fonts in
# /usr/share/wine/fonts but looks for them elsewhere, and fontconfig does not list that
# folder: a new prefix has no Marlett, the font mapper stands Liberation Mono in for it,
# and the buttons show the letters "0 1 r". The prefix's own font folder, which Wine
# reads first, gets the file (only this one: other fonts would change the metrics the
# tests measure). Done on every call, so older prefixes get it too.
WINE_MARLETT=/usr/share/wine/fonts/marlett.ttf
install_marlett() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] && return 0
  if [ ! -f "$WINE_MARLETT" ]; then
    say "warning: no $WINE_MARLETT (Debian package fonts-wine): title-bar buttons show as letters"
    return 0
  fi
  mkdir -p "$fonts"
  cp "$WINE_MARLETT" "$fonts/marlett.ttf"
}

# A booted prefix with Windows-like font metrics, Wine's title-bar glyphs and a desktop
# that has a taskbar and a notification area (the tray icon needs one). The stamp holds
# the version of the settings below: a prefix made by an older version gets the settings
# it lacks, without a new boot. Raise the version when the settings change.
PREFIX_SETTINGS_VERSION=2
prepare_wineprefix() {
  local stamp="$WINEPREFIX/.tish-ready"
  write_wine_launcher
  if [ ! -f "$stamp" ]; then
    say "creating Wine prefix $WINEPREFIX ($WINEARCH)"
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot.exe -i >/dev/null 2>&1 || true
    # The registry reaches the disk when the server has written it.
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "error: Wine could not create $WINEPREFIX" >&2; exit 1; }
  fi
  if [ "$(cat "$stamp" 2>/dev/null)" != "$PREFIX_SETTINGS_VERSION" ]; then
    say "Wine prefix settings, version $PREFIX_SETTINGS_VERSION"
    apply_prefix_settings
    wineserver -w
    echo "$PREFIX_SETTINGS_VERSION" >"$stamp"
  fi
  install_marlett
}

apply_prefix_settings() {
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
  # Windows' Times New Roman and sans faces carry Arabic letters and the right-to-left mark
  # (U+200F) of Arabic date formats; Liberation has neither and drew boxes. Font linking
  # takes what a face lacks from DejaVu Sans and leaves the Liberation metrics alone. Wine
  # names a bold face by its full name, so each style is linked on its own.
  link_face 'Liberation Serif' DejaVuSans.ttf
  link_face 'Liberation Serif Bold' DejaVuSans-Bold.ttf
  link_face 'Liberation Sans' DejaVuSans.ttf
  link_face 'Liberation Sans Bold' DejaVuSans-Bold.ttf
}

# link_face FACE FILE: glyphs missing from FACE are taken from DejaVu Sans in FILE.
link_face() {
  "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$1" /t REG_MULTI_SZ /d "$2,DejaVu Sans" /f >/dev/null 2>&1
}

stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
