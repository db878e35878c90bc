#!/usr/bin/env bash
# Compares the window of two builds pixel for pixel: each build's test program
# paints the main window with each skin ("Black", "Light" and "Skin 1", drawn
# by the skin generator that the tavori_skins tool runs) at scales 1 and 0.5,
# the window without a skin at both scales, and the pages' own snapshots; then
# each pair of images is compared. Prints "identical" or how many pixels differ
# per image; exits 1 when any image differs or is missing on one side.
#
# A few snapshots catch a timer before or after it fired (the expression
# editors' 100 ms marker), so each build paints RUNS times (default 3): an
# image that varies from run to run counts as identical when a run of one
# build matches a run of the other, and is marked so.
# With SNAPSHOT_KEEP=DIR the images stay in DIR/<reference|build>-<run>/.
#   bench/compare-snapshots.sh REFERENCE_BUILD_DIR BUILD_DIR [RUNS]
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: $0 REFERENCE_BUILD_DIR BUILD_DIR [RUNS]" >&2
    exit 2
fi
reference=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tests that write snapshots: the skinned window into "screenshots" beside
# the program's folder, the others into TAVORI_SNAPSHOT_DIR. Not the preset
# box's: it paints an instrument still loading, different in every run.
filter='Skins/SkinScreenshotTest.*:Scales/MainWindowRenderTest.*:*SnapshotTest*'
filter+=':SequencerDisplayPaintTest.*:FilterDisplayTest.*:ExpansionListTest.IconsFollowTheFilesInReadingOrder'

# A copy of each build's program, so that its screenshots land here and not in the build.
for side in reference build; do
    mkdir -p "$work/$side-program/tests"
done
cp "$reference/tests/tavori_tests" "$work/reference-program/tests/"
cp "$build/tests/tavori_tests" "$work/build-program/tests/"

snapshots() {
    local side=$1 out=$2
    mkdir -p "$out/png"
    if ! TAVORI_SNAPSHOT_DIR="$out/png" "$work/$side-program/tests/tavori_tests" --gtest_filter="$filter" \
        > "$out.log" 2>&1; then
        echo "the snapshot tests of the $side build failed; see its log:" >&2
        tail -n 30 "$out.log" >&2
        exit 2
    fi
    mv "$work/$side-program/screenshots/"*.png "$out/png/"
}
for ((run = 1; run <= runs; ++run)); do
    snapshots reference "$work/reference-$run"
    snapshots build "$work/build-$run"
    if [[ -n "${SNAPSHOT_KEEP:-}" ]]; then
        mkdir -p "$SNAPSHOT_KEEP"
        cp -r "$work/reference-$run/png" "$SNAPSHOT_KEEP/reference-$run"
        cp -r "$work/build-$run/png" "$SNAPSHOT_KEEP/build-$run"
    fi
done

python3 - "$work" "$runs" <<'PY'
import os, struct, sys, zlib

def pixels(path):
    """Width, height and the unfiltered rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows

work, runs = sys.argv[1], int(sys.argv[2])

def variants(side, name):
    """The distinct contents of an image over the runs of one build."""
    found = []
    for run in range(1, runs + 1):
        path = os.path.join(work, f"{side}-{run}", "png", name)
        if os.path.exists(path):
            data = open(path, "rb").read()
            if all(data != d for d, _ in found):
                found.append((data, path))
    return found

def changed_pixels(a, b):
    wa, ha, ba, ra = pixels(a)
    wb, hb, bb, rb = pixels(b)
    if (wa, ha, ba) != (wb, hb, bb):
        return None, wa * ha
    return sum(1 for y in range(ha) if ra[y] != rb[y] for x in range(wa)
               if ra[y][x * ba:(x + 1) * ba] != rb[y][x * ba:(x + 1) * ba]), wa * ha

names = set()
for run in range(1, runs + 1):
    for side in ("reference", "build"):
        names |= set(os.listdir(os.path.join(work, f"{side}-{run}", "png")))
different = 0
for name in sorted(names):
    ref, new = variants("reference", name), variants("build", name)
    if not ref or not new:
        print(f"{name:44s} missing on one side")
        different += 1
        continue
    varies = len(ref) > 1 or len(new) > 1
    note = f" (varies from run to run: {len(ref)} and {len(new)} versions; a run of each matches)" if varies else ""
    if any(a == b for a, _ in ref for b, _ in new):
        print(f"{name:44s} identical{note}")
        continue
    different += 1
    results = [changed_pixels(pa, pb) for _, pa in ref for _, pb in new]
    sized = [r for r in results if r[0] is not None]
    if not sized:
        print(f"{name:44s} sizes differ")
    else:
        fewest, total = min(sized)
        print(f"{name:44s} differs: {fewest} of {total} pixels")
if not names:
    print("no snapshots were written")
    sys.exit(1)
print(f"all {len(names)} snapshots identical" if different == 0 else f"{different} of {len(names)} snapshots differ")
sys.exit(1 if different else 0)
PY
