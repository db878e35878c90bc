#!/usr/bin/env bash
# Times FluidSynth (Debian's fluidsynth with fluid-soundfont-gm, installed when
# missing) as a peer and prints, in the same run, its cost per voice-sample at
# 128 held voices and 48 kHz beside this engine's, and the ratio.
#   bench/compare-fluidsynth.sh [BUILD_DIR] [SECONDS] [RUNS]
# FluidSynth renders a MIDI file of held notes of a sustained, looping patch
# with -F (as fast as it can): 64 notes of the drawbar organ, each a stereo
# pair of mono voices, so 128 voices (its own count is checked first). Its
# user time with no note held is taken off, as the engine benchmark takes off
# its own fixed cost. One of our voices plays a stereo sample, so the per-note
# figure (two of its voices) is printed too.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
runs=${3:-5}
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

if ! command -v fluidsynth > /dev/null || [[ ! -f $soundfont ]]; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends fluidsynth \
        fluid-soundfont-gm > /dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$soundfont" "$seconds" "$runs" <<'PY'
import os, resource, statistics, struct, subprocess, sys

work, soundfont, seconds, runs = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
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

held, silent = [], []
for _ in range(runs):
    held.append(user_time(notes))
    silent.append(user_time(0))
net = statistics.median(held) - statistics.median(silent)
cost = net / (voices * seconds * rate) * 1e9
print(f"fluidsynth: {voices} voices at {rate} Hz, {seconds:.0f} s, {runs} runs: "
      f"{statistics.median(held):.3f} s user, {statistics.median(silent):.3f} s with no note")
print(f"fluidsynth ns/voice-sample: {cost:.2f} (ns per held stereo note: {net / (notes * seconds * rate) * 1e9:.2f})")
with open(os.path.join(work, "fluid.txt"), "w") as f:
    f.write(f"{cost}\n")
PY

fluid=$(cat "$work/fluid.txt")
"$build/bench/EngineBenchmark" --notes 48,128 --rates 48000 --blocks 512 --runs "$runs" --no-processor \
    | tee "$work/engine.txt"

echo
echo "ratio to FluidSynth at 48 kHz, 512-sample blocks (engine ns/voice-sample / FluidSynth's):"
awk -v fluid="$fluid" '$1 ~ /^(heavy|plain)$/ && $2 ~ /^[0-9]+$/ {
    printf "  %-5s %3d voices: %7.1f ns against %.2f ns: %.2fx\n", $1, $2, $8, fluid, $8 / fluid }' \
    "$work/engine.txt"
