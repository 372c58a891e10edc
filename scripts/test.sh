#!/usr/bin/env bash
# Builds and runs every test in three configurations: plain, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under ThreadSanitizer; runs `quillon validate` on the module of
# each; cross-builds the Windows DLL and runs the tests under wine (scripts/win64-test.sh); and
# fuzzes the restore path with libFuzzer in a clang build. Warnings are errors here.
#
# VALIDATE_LEVEL (default 1) and FUZZ_RUNS (default 1000000) scale the validator and the
# fuzzer; a full manual run is VALIDATE_LEVEL=3 FUZZ_RUNS=10000000 bash scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
validate_level=${VALIDATE_LEVEL:-1}
fuzz_runs=${FUZZ_RUNS:-1000000}

failures=()

echo "== formatting"
# Debian's clang-format of the same major version as the one the tree was formatted with.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror \
    || failures+=("formatting (run clang-format -i on the files above)")

# A failed validation does not stop the other configurations; the script fails at the end.
run_config() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DVARNEL_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
    "$dir/bin/quillon" validate --level "$validate_level" || failures+=("validate in $dir")
}

echo "== plain build"
run_config build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== Debian package: built, installed with apt-get, used and removed"
bash scripts/package-test.sh || failures+=("Debian package")
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
run_config build/asan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=address,undefined -DVARNEL_BUILD_BENCH=OFF
echo "== ThreadSanitizer"
run_config build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_SANITIZE=thread -DVARNEL_BUILD_BENCH=OFF

echo "== Windows x64: VarnelPlug_x64.dll cross-built, the tests under wine"
bash scripts/win64-test.sh || failures+=("Windows build under wine")

echo "== libFuzzer on the restore path ($fuzz_runs runs)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNEL_SANITIZE=address,fuzzer-no-link -DVARNEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target restore_fuzzer
# The seeds in the source tree stay untouched: new inputs go to the build's own corpus, and a
# crashing input is written inside the build folder, never into the checkout.
mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/bin/restore_fuzzer -runs="$fuzz_runs" -max_len=256 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus tests/validate/restore-seeds \
    || failures+=("restore fuzzer (inputs in build/fuzz/artifacts)")

if [ ${#failures[@]} -gt 0 ]; then
    echo "test: failed: ${failures[*]}" >&2
    exit 1
fi
