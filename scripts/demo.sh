#!/usr/bin/env bash
# Builds everything and runs the main job on its built-in default: the demo signal (drums and a
# chord) rendered through the effect, with the filter resonating and the puncher gating.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release
./build/release/bin/quillon render -o demo.wav --set "Filter On/Off=1" \
    --set "Filter Resonance=52000" --set Relation=1 --set Preserve=35525 --set Dry/Wet=112
