#!/usr/bin/env bash
# Runs a command with the environment of the GPU tests: a private Xvfb server
# (DISPLAY), the Vulkan loader pointed at lavapipe, and dialogs that never
# wait for a click. The server is stopped when the command ends, also on failure.
#
#   bash tools/gpu-env.sh ctest -L gpu
set -euo pipefail

icd="$(ls /usr/share/vulkan/icd.d/lvp_icd.*.json 2>/dev/null | head -n1 || true)"
[ -n "$icd" ] && export VK_ICD_FILENAMES="$icd"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
unset WAYLAND_DISPLAY
export ZEL_HEADLESS_DIALOGS=1

fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$fifo"
}
trap stop_xvfb EXIT
# -displayfd writes the display number once the server is ready.
if ! read -r -t 20 display <"$fifo"; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
