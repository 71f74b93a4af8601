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

install_missing
configure_and_build

case "$mode" in
  run)
    cd "$build/viewer"
    exec ./Quenwick
    ;;
  test)
    cd "$build"
    bash "$root/tools/gpu-env.sh" ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
