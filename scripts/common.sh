# Shared set-up for scripts/build, scripts/run and scripts/test. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ARCH=i686

parse_arch() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --arch) ARCH=${2:?--arch needs i686 or x86_64}; shift 2 ;;
      --arch=*) ARCH=${1#--arch=}; shift ;;
      *) echo "unknown argument: $1 (only --arch i686|x86_64)" >&2; exit 2 ;;
    esac
  done
  case "$ARCH" in i686|x86_64) ;; *) echo "--arch takes i686 or x86_64" >&2; exit 2 ;; esac
  BUILD_DIR=${TISH_BUILD_DIR:-$ROOT/build/$ARCH}
  export WINEPREFIX=${TISH_WINEPREFIX:-$BUILD_DIR/wineprefix}
  if [ "$ARCH" = i686 ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
  export WINEDEBUG=-all
  # Keep Wine from asking to install Mono or Gecko in a new prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

say() { echo "==> $*" >&2; }

PACKAGES=(cmake g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine32:i386 wine64
          xvfb xauth imagemagick xdotool x11-utils fonts-liberation)

ensure_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing missing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    say "adding the i386 architecture (wine32 runs 32-bit programs)"
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

configure_and_build() {
  local target=${1:-all}
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    say "configuring $ARCH build in $BUILD_DIR"
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$ARCH.cmake" >/dev/null
  fi
  say "building ($target)"
  cmake --build "$BUILD_DIR" --target "$target" -j "$(nproc)"
}

# Start a private X server unless one is given; sets DISPLAY and XVFB_PID.
XVFB_PID=""
start_xvfb() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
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

# A booted prefix with Windows-like font metrics and a desktop that has a taskbar
# and a notification area (the tray icon needs one).
prepare_wineprefix() {
  local stamp="$WINEPREFIX/.tish-ready"
  if [ ! -f "$stamp" ]; then
    say "creating Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    touch "$stamp"
  fi
}

stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
