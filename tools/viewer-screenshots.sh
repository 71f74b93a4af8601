#!/bin/bash
# Screenshots of the viewer's end-to-end set on the real Rain World data, to
# compare a build's pixels with another's byte for byte:
#   bash tools/viewer-screenshots.sh <build folder> <output folder>
#   bash tools/viewer-screenshots.sh --compare <folder a> <folder b>
# The set: room NTRU_C09 still, with each F-key view (F1, F2, F3, F11 and
# back), its second screen, the neuron light at three pointer places, a
# palette, effect-colour and fade-palette step, a fade slider drag, the
# filter; then five water rooms still, with ripples stirred by the pointer and
# with the neuron light. The driver (tests/viewer/driver) advances the
# engine's clock by 1/60 s a frame, so two runs of one build give the same
# bytes. Needs the data in ../shared/rwdata (ZEL_RWDATA overrides it) and the
# targets viewer_driver and resources/resources.brelk built.
set -euo pipefail

if [ "${1:-}" = "--compare" ]; then
  a=$2; b=$3; differ=0
  for file in "$a"/*.png; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$b/$name"; then echo "differs: $name"; differ=1; fi
  done
  [ $differ = 0 ] && echo "all $(ls "$a"/*.png | wc -l) screenshots identical"
  exit $differ
fi

build=$(realpath "$1"); shots=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
data=${ZEL_RWDATA:-$here/../../shared/rwdata}
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkdir -p "$shots"
cp "$build/tests/viewer/viewer_driver" "$build/resources/resources.brelk" "$run/"
printf 'windowRes_X=1400\nwindowRes_Y=800\nsplashScreen=0\nvulkanValidationLayers=0\nrainworldPath=%s\n' \
  "$(realpath "$data")" > "$run/config.ini"

click() { printf 'pointer-on %s\nwait 1\nbutton 0 down\nwait 2\nbutton 0 up\nwait 2\n' "$1"; }
key() { printf 'key %s down\nwait 1\nkey %s up\nwait 3\n' "$1" "$1"; }
shot() { printf 'screenshot %s/%s.png\n' "$shots" "$1"; }
{
  printf 'wait 2\ncommand room ntru_c09\npointer 5 5\nwait 6\n'; shot still
  key 290; shot f1; key 290
  key 291; shot f2; key 291
  key 292; shot f3; key 292
  printf 'screen 1\nwait 4\n'; shot screen1; printf 'screen 0\nwait 4\n'
  click element:toggleNeuron
  printf 'pointer 700 400\nwait 3\n'; shot neuron1
  printf 'pointer 250 650\nwait 3\n'; shot neuron2
  printf 'pointer 1390 20\nwait 3\n'; shot neuron3
  click element:toggleNeuron
  printf 'pointer 5 5\nwait 3\n'; shot neuron_off
  click element:panel2; printf 'pointer 5 5\nwait 3\n'; shot palette_step
  click element:effectA_right; printf 'pointer 5 5\nwait 3\n'; shot effect_step
  click element:fadePalette_right; printf 'pointer 5 5\nwait 3\n'; shot fadepalette_step
  printf 'pointer-on slider:0\nwait 1\nbutton 0 down\nwait 2\npointer-on slider:0 -0.3 0\nwait 2\n'; shot fade_drag1
  printf 'pointer-on slider:0 0.2 0\nwait 2\n'; shot fade_drag2
  printf 'button 0 up\nwait 2\n'
  click element:toggleFilter; printf 'pointer 5 5\nwait 3\n'; shot filter
  click element:toggleFilter; printf 'pointer 5 5\nwait 3\n'; shot after_toggles
  for room in ds_h02 uy_ugs01 ntru_a12 ds_guidehome o7_greenhouse; do
    printf 'command room %s\npointer 5 5\nwait 5\n' "$room"; shot "${room}_still"
    for x in 200 500 800 1100; do
      for y in 100 200 300 400 500 600 700 780 700 600 500 400 300; do printf 'pointer %s %s\nwait 1\n' "$x" "$y"; done
    done
    printf 'wait 4\n'; shot "${room}_ripples"
    click element:toggleNeuron
    printf 'pointer 640 560\nwait 3\n'; shot "${room}_neuron"
    click element:toggleNeuron
  done
  key 300; printf 'wait 4\n'; shot f11; key 300; printf 'wait 4\n'; shot f11_back
  printf 'quit\n'
} > "$run/script.txt"
cd "$run"
bash "$here/gpu-env.sh" ./viewer_driver script.txt > "$shots/log.txt" 2>&1
echo "$(ls "$shots"/*.png | wc -l) screenshots in $shots"
