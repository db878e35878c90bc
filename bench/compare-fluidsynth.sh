#!/usr/bin/env bash
# Times FluidSynth (Debian's fluidsynth with fluid-soundfont-gm, installed when
# missing) as a peer and prints, in the same run, its cost per voice-sample at
# 128 held voices and 48 kHz beside this engine's, and the ratio.
#   bench/compare-fluidsynth.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# FluidSynth renders a MIDI file of held notes of a sustained, looping patch
# with -F (as fast as it can): 64 notes of the drawbar organ, each a stereo
# pair of mono voices, so 128 voices (its own count is checked first). Its
# user time with no note held is taken off, as the engine benchmark takes off
# its own fixed cost. One of our voices plays a stereo sample, so the per-note
# figure (two of its voices) is printed too.
# On a shared machine the load drifts: each round runs FluidSynth (held and
# silent) and one engine run in a shuffled order, each round gives its own
# ratios, and the medians of those are printed. The summary also holds 128
# heavy voices at 48 kHz in 64-sample blocks against their deadline.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
runs=${3:-5}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

"$(dirname "$0")/ensure-fluidsynth.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$soundfont" "$seconds" "$runs" "$build" <<'PY'
import os, resource, statistics, struct, subprocess, sys

work, soundfont, seconds, runs, build = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
rate = 48000
# Program 16 (drawbar organ, 0-based): a looping stereo pair per note that
# sounds for as long as the key is held.
program = 16
notes = 64

def midi_file(path, notes):
    ticks = 480  # at 120 BPM: 960 ticks a second
    events = bytearray()
    events += b"\x00\xC0" + bytes([program])
    for n in range(notes):
        events += b"\x00\x90" + bytes([(36 + 7 * n) % 128, 100])
    length = int(seconds * 960)
    delta = bytearray()
    v = length
    delta.insert(0, v & 0x7F)
    v >>= 7
    while v:
        delta.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    events += bytes(delta) + b"\xB0\x7B\x00"  # all notes off at the end
    events += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)

def user_time(notes):
    mid = os.path.join(work, f"{notes}.mid")
    midi_file(mid, notes)
    out = os.path.join(work, "out.wav")
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(rate),
                    "-o", "synth.polyphony=256", "-o", "synth.cpu-cores=1",
                    "-F", out, soundfont, mid], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before

def voice_count():
    commands = [f"prog 0 {program}"] + [f"noteon 0 {(36 + 7 * n) % 128} 100" for n in range(notes)]
    shell = subprocess.Popen(["fluidsynth", "-a", "file", "-o", f"audio.file.name={work}/shell.wav",
                              "-o", "synth.polyphony=256", "-n", soundfont],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True)
    import time
    shell.stdin.write("\n".join(commands) + "\n")
    shell.stdin.flush()
    time.sleep(1.5)
    out, _ = shell.communicate("voice_count\nquit\n", timeout=30)
    counts = [line.split(":")[-1].strip() for line in out.replace(">", "\n").splitlines()
              if "voice_count:" in line]
    return int(counts[-1]) if counts else -1

voices = voice_count()
print(f"fluidsynth: {notes} held notes of program {program} sound as {voices} voices")
if voices <= 0:
    sys.exit("fluidsynth did not report its voices")

import random, re

def engine_run():
    out = subprocess.run([os.path.join(build, "bench", "EngineBenchmark"), "--notes", "48,128", "--rates", "48000",
                          "--blocks", "64,512", "--runs", "1", "--no-processor"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    figures = {}
    for line in out.splitlines():
        f = line.split()
        # sound notes rate block voices xrealtime %core ns/voice-sample worst/dead cpu-worst active
        if len(f) >= 11 and f[0] in ("heavy", "plain") and f[1].isdigit():
            figures[(f[0], int(f[1]), int(f[3]))] = (float(f[7]), float(f[6]), float(f[8]), float(f[9]))
    if not figures:
        sys.exit("the engine benchmark printed no figures")
    return figures

random.seed()
fluid_costs, engine_rounds = [], []
for r in range(runs):
    steps = ["held", "silent", "engine"]
    random.shuffle(steps)
    times = {}
    for step in steps:
        times[step] = engine_run() if step == "engine" else user_time(notes if step == "held" else 0)
    cost = (times["held"] - times["silent"]) / (voices * seconds * rate) * 1e9
    fluid_costs.append(cost)
    engine_rounds.append(times["engine"])
    print(f"round {r + 1} of {runs} ({', '.join(steps)}): fluidsynth {cost:.2f} ns/voice-sample, "
          f"{times['held']:.3f} s user held, {times['silent']:.3f} s silent; engine heavy 48 voices "
          f"{times['engine'].get(('heavy', 48, 512), (float('nan'),))[0]:.1f} ns", flush=True)

median = statistics.median
print()
print(f"fluidsynth: {voices} voices at {rate} Hz, {seconds:.0f} s, median of {runs} rounds: "
      f"{median(fluid_costs):.2f} ns/voice-sample (ns per held stereo note: {2 * median(fluid_costs):.2f})")
print()
print("ratio to FluidSynth at 48 kHz, 512-sample blocks (median of the per-round ratios of engine "
      "ns/voice-sample to FluidSynth's):")
for sound in ("heavy", "plain"):
    for n in (48, 128):
        key = (sound, n, 512)
        if not all(key in e for e in engine_rounds):
            continue
        ns = [e[key][0] for e in engine_rounds]
        ratios = [e[key][0] / c for e, c in zip(engine_rounds, fluid_costs)]
        print(f"  {sound:5s} {n:3d} voices: {median(ns):7.1f} ns against {median(fluid_costs):.2f} ns: "
              f"{median(ratios):.2f}x (rounds {min(ratios):.2f}x..{max(ratios):.2f}x)")
key = ("heavy", 128, 64)
if all(key in e for e in engine_rounds):
    worst = [e[key][2] for e in engine_rounds]
    worst_cpu = [e[key][3] for e in engine_rounds]
    core = [e[key][1] for e in engine_rounds]
    print(f"heavy 128 voices at 48 kHz, 64-sample blocks: {median(core):.1f} % of a core, worst block "
          f"{median(worst):.3f} of its deadline by the wall clock, {median(worst_cpu):.3f} by its processor "
          f"time (medians of {runs} rounds; inside the deadline below 1)")
PY
