#!/usr/bin/env bash
# Builds and runs every test: a plain build, and one under AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

run_config() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DVARNEL_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== plain build"
run_config build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
run_config build/asan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=address,undefined -DVARNEL_BUILD_BENCH=OFF
