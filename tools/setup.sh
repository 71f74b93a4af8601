#!/usr/bin/env bash
# Installs what the project needs (only what is missing), configures and
# builds, then runs the viewer or the tests.
#
#   bash tools/setup.sh run    install what running needs, build the viewer alone and start it
#   bash tools/setup.sh test   install everything, build everything and run every test
#                              (GPU tests under Xvfb with lavapipe)
#   bash tools/setup.sh sanitize
#                              the same with the address and undefined-behaviour
#                              sanitizers, in build-asan/ (leak checking on; the
#                              options come from that folder's ctest files)
#
# BUILD_DIR (default: build, build-asan for sanitize) and JOBS (default: all
# cores) may be set.
set -euo pipefail

mode="${1:-run}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
default_build="$root/build"
[ "$mode" = sanitize ] && default_build="$root/build-asan"
build="${BUILD_DIR:-$default_build}"
jobs="${JOBS:-$(nproc)}"

case "$mode" in
  run | test | sanitize) ;;
  *)
    echo "usage: $0 run|test|sanitize" >&2
    exit 2
    ;;
esac

# The viewer opens a window: without a display there is nothing to show it on.
if [ "$mode" = run ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the viewer needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi

install_missing() {
  # Lines tagged "run" in run mode, every line in the test and sanitize modes.
  local filter='.'
  [ "$mode" = run ] && filter='\srun\b'
  mapfile -t wanted < <(grep -v '^\s*#' "$root/tools/packages.txt" | grep -E "$filter" | sed 's/\s.*//' | grep -v '^$')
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
  # Optimised, without debug information: it is about a third of the compile
  # time, and nothing the system does reads it (a debugger session wants a
  # build folder of its own, configured with RelWithDebInfo).
  # The run and test modes share these flags, so switching between them in one
  # build folder rebuilds nothing that is already built.
  local flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")
  if [ "$mode" = run ]; then
    cmake -S "$root" -B "$build" "${flags[@]}" -DZEL_BUILD_TESTS=OFF -DZEL_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target Quenwick zel_resource_pack
  elif [ "$mode" = sanitize ]; then
    # Debug information lets the sanitizers' reports name files and lines;
    # the benchmarks mean nothing in this build.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON \
      -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$jobs"
  else
    cmake -S "$root" -B "$build" "${flags[@]}" -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" -j "$jobs"
  fi
}

install_missing
configure_and_build

if [ "$mode" = run ]; then
  cd "$build/viewer"
  exec ./Quenwick
fi
cd "$build"
bash "$root/tools/gpu-env.sh" ctest --output-on-failure -j "$jobs" --timeout 600
