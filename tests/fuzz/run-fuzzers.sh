#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz (or $TAVORI_FUZZ_BUILD)
# and runs each for SECONDS (default 20) on a copy of its seed corpus in
# tests/fuzz/corpus/<name>. New inputs the fuzzer finds stay in
# <build>/corpus/<name>; a crash is written to <build>/crashes/ and fails the
# script. FUZZERS="Sample MidiFile" runs only those targets.
# TAVORI_FUZZ_SEED fixes the fuzzers' random seed (default 0: a new one each
# run). With a fixed seed a shorter or slower run explores the start of what a
# longer one explores, so a seed and time checked clean here stay clean in CI.
# Usage: tests/fuzz/run-fuzzers.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-20}
build=${TAVORI_FUZZ_BUILD:-build-fuzz}
jobs=${TAVORI_FUZZ_JOBS:-$(nproc)}
seed=${TAVORI_FUZZ_SEED:-0}
all=(StateChunk Preset SettingsFiles Sequence Sample ZipExtract ZipInstall MidiFile)
read -r -a fuzzers <<< "${FUZZERS:-${all[*]}}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVORI_FUZZ=ON \
    -DTAVORI_BUILD_TESTS=OFF -DTAVORI_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target tavori_fuzzers

mkdir -p "$build/crashes"
# Each target's settings root and scratch files (extracted archives among
# them) go to a folder of its own, removed when the target ends.
home=""
trap 'if [ -n "$home" ]; then rm -rf "$home"; fi' EXIT
failed=()
for name in "${fuzzers[@]}"; do
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    home=$(mktemp -d)
    echo "== fuzz_$name for ${seconds}s"
    # The first folder takes what the run finds; the seeds are only read.
    if ! TAVORI_FUZZ_HOME="$home" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -seed="$seed" -timeout=25 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" \
        "$corpus" "tests/fuzz/corpus/$name" 2>"$build/fuzz_$name.log"; then
        tail -n 60 "$build/fuzz_$name.log"
        failed+=("$name")
    else
        grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz_$name.log" || true
    fi
    rm -rf "$home"
    home=""
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]} (inputs in $build/crashes/)" >&2
    exit 1
fi
