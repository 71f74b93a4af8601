#!/usr/bin/env bash
# Installs what the project needs (only what is missing), configures and
# builds, then runs the viewer or the tests.
#
#   bash tools/setup.sh run    build and start the viewer
#   bash tools/setup.sh test   build and run every test (GPU tests under Xvfb with lavapipe)
#
# BUILD_DIR (default: build) and JOBS (default: all cores) may be set.
set -euo pipefail

mode="${1:-run}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"

install_missing() {
  mapfile -t wanted < <(grep -v '^\s*#' "$root/tools/packages.txt" | sed 's/\s.*//' | grep -v '^$')
  local missing=()
  local installed
  installed="$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)"
  for p in "${wanted[@]}"; do
    grep -qx "$p installed" <<<"$installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq </dev/null
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
  fi
}

configure_and_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs"
}

# The Vulkan loader picks lavapipe only, and nothing probes Wayland.
use_lavapipe() {
  local icd
  icd="$(ls /usr/share/vulkan/icd.d/lvp_icd.*.json 2>/dev/null | head -n1 || true)"
  [ -n "$icd" ] && export VK_ICD_FILENAMES="$icd"
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
  unset WAYLAND_DISPLAY
}

xvfb_pid=""
start_xvfb() {
  local fifo display
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  # -displayfd writes the display number once the server is ready.
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
}
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

install_missing
configure_and_build

case "$mode" in
  run)
    cd "$build/viewer"
    exec ./Quenwick
    ;;
  test)
    use_lavapipe
    export ZEL_HEADLESS_DIALOGS=1
    trap stop_xvfb EXIT
    start_xvfb
    cd "$build"
    ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
