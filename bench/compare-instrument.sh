#!/usr/bin/env bash
# The whole instrument beside FluidSynth in the same run: 48 held notes of the
# starter pad "Warm Haze" rendered by tavori_render (the real processor, its
# effects included) at 48 kHz, and FluidSynth rendering 128 held voices at
# 48 kHz as bench/compare-fluidsynth.sh does.
#   bench/compare-instrument.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# Each side's user time with no note held (the same length, the same preset)
# is taken off before dividing by its voices and samples. One of our voices
# plays a stereo sample, FluidSynth's are mono. On a shared machine the load
# drifts: each round runs the four renders in a shuffled order, each round
# gives its own ratio, and the medians are printed.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
runs=${3:-5}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

"$(dirname "$0")/ensure-fluidsynth.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/starter_library/tavori_starter_library" --root "$work/root" --force > /dev/null

python3 - "$work" "$soundfont" "$seconds" "$runs" "$build" <<'PY'
import glob, os, random, resource, statistics, struct, subprocess, sys

work, soundfont, seconds, runs, build = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
rate = 48000
pad_notes = [36 + n for n in range(48)]
# FluidSynth: 64 notes of the drawbar organ (program 16, 0-based), a looping
# stereo pair of mono voices each.
program = 16
organ_notes = [(36 + 7 * n) % 128 for n in range(64)]
organ_voices = 128

presets = glob.glob(os.path.join(work, "root", "**", "Warm Haze.tavoriPreset"), recursive=True)
if not presets:
    sys.exit("the starter library holds no \"Warm Haze\" preset")
preset = presets[0]

def midi_file(path, notes, with_program):
    # At 120 BPM with 480 ticks a beat: 960 ticks a second. The notes are held
    # to the end; a controller at the end gives a render without notes the
    # same length.
    events = bytearray()
    if with_program:
        events += b"\x00\xC0" + bytes([program])
    for n in notes:
        events += b"\x00\x90" + bytes([n, 100])
    v = int(seconds * 960)
    delta = bytearray([v & 0x7F])
    v >>= 7
    while v:
        delta.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    events += bytes(delta) + b"\xB0\x7B\x00"  # all notes off
    events += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)

def user_time(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before

def midi(name, notes, with_program):
    path = os.path.join(work, name + ".mid")
    midi_file(path, notes, with_program)
    return path

render = os.path.join(build, "tools", "offline_renderer", "tavori_render")
pad_held, pad_silent = midi("pad", pad_notes, False), midi("pad-silent", [], False)
organ_held, organ_silent = midi("organ", organ_notes, True), midi("organ-silent", [], True)
out = os.path.join(work, "out.wav")
commands = {
    "pad": [render, "--preset", preset, "--rate", str(rate), "--tail", "0", "--root",
            os.path.join(work, "root"), pad_held, out],
    "pad silent": [render, "--preset", preset, "--rate", str(rate), "--tail", "0", "--root",
                   os.path.join(work, "root"), pad_silent, out],
    "fluidsynth": ["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(rate), "-o",
                   "synth.polyphony=256", "-o", "synth.cpu-cores=1", "-F", out, soundfont, organ_held],
    "fluidsynth silent": ["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(rate), "-o",
                          "synth.polyphony=256", "-o", "synth.cpu-cores=1", "-F", out, soundfont,
                          organ_silent],
}

random.seed()
pad_costs, fluid_costs, ratios = [], [], []
for r in range(runs):
    steps = list(commands)
    random.shuffle(steps)
    t = {step: user_time(commands[step]) for step in steps}
    pad = (t["pad"] - t["pad silent"]) / (len(pad_notes) * seconds * rate) * 1e9
    fluid = (t["fluidsynth"] - t["fluidsynth silent"]) / (organ_voices * seconds * rate) * 1e9
    pad_costs.append(pad)
    fluid_costs.append(fluid)
    ratios.append(pad / fluid)
    print(f"round {r + 1} of {runs}: Warm Haze {pad:.1f} ns/voice-sample ({t['pad']:.3f} s user held, "
          f"{t['pad silent']:.3f} s without notes); fluidsynth {fluid:.2f} ns ({t['fluidsynth']:.3f} s, "
          f"{t['fluidsynth silent']:.3f} s); {pad / fluid:.2f}x", flush=True)

median = statistics.median
print()
print(f"whole instrument, {len(pad_notes)} held notes of \"Warm Haze\" at {rate} Hz through tavori_render, "
      f"{seconds:.0f} s, median of {runs} rounds: {median(pad_costs):.1f} ns/voice-sample against "
      f"FluidSynth's {median(fluid_costs):.2f} ns ({organ_voices} voices): {median(ratios):.2f}x "
      f"(rounds {min(ratios):.2f}x..{max(ratios):.2f}x)")
PY
