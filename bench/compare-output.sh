#!/usr/bin/env bash
# Compares the sound of two builds sample for sample: both render the engine
# benchmark's fixed phrases (heavy and plain sound, two rates and block sizes)
# and every starter preset through the offline renderer, then each pair of
# renders is compared. Prints "identical" or the difference over the signal in
# dB per render; exits 1 when any render differs.
#   bench/compare-output.sh REFERENCE_BUILD_DIR BUILD_DIR [SECONDS]
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 REFERENCE_BUILD_DIR BUILD_DIR [SECONDS]" >&2
    exit 2
fi
reference=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
seconds=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {
    local dir=$1 out=$2
    mkdir -p "$out"
    "$dir/bench/EngineBenchmark" --dump "$out" > "$out.log"
    "$dir/bench/RenderBenchmark" --seconds "$seconds" --dump "$out" >> "$out.log"
}
render "$reference" "$work/reference"
render "$build" "$work/build"

python3 - "$work/reference" "$work/build" <<'PY'
import array, math, os, sys

ref_dir, new_dir = sys.argv[1], sys.argv[2]
names = sorted(set(os.listdir(ref_dir)) | set(os.listdir(new_dir)))
different = 0
for name in names:
    a, b = os.path.join(ref_dir, name), os.path.join(new_dir, name)
    if not (os.path.exists(a) and os.path.exists(b)):
        print(f"{name:32s} missing on one side")
        different += 1
        continue
    x, y = array.array("f"), array.array("f")
    x.frombytes(open(a, "rb").read())
    y.frombytes(open(b, "rb").read())
    if x.tobytes() == y.tobytes():
        print(f"{name:32s} identical ({len(x) // 2} frames)")
        continue
    different += 1
    if len(x) != len(y):
        print(f"{name:32s} lengths differ: {len(x)} and {len(y)}")
        continue
    signal = sum(v * v for v in x)
    noise = sum((p - q) ** 2 for p, q in zip(x, y))
    worst = max(abs(p - q) for p, q in zip(x, y))
    ratio = 10 * math.log10(noise / signal) if noise > 0 and signal > 0 else float("inf")
    print(f"{name:32s} differs: difference over signal {ratio:.1f} dB, largest difference {worst:.3g}")
print("all renders identical" if different == 0 else f"{different} renders differ")
sys.exit(1 if different else 0)
PY
