#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into tests/fuzz/corpus/<target>/.

Each seed is small and made here from nothing: valid inputs of each kind, and
the damaged inputs that once crashed or misled a reader (regression seeds).
Run it again after changing it; the files it writes are kept in the repository.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
STATE = open(os.path.join(HERE, "..", "processor", "fixtures", "FreshStateChunk.xml"), "rb").read()


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- ZIP, stored entries -----------------------------------------------------
def zip_archive(entries, crc_fix=None, count=None):
    """entries: (raw name bytes, data); crc_fix changes the stored checksum."""
    local, central = b"", b""
    for i, (name, data) in enumerate(entries):
        crc = zlib.crc32(data) & 0xFFFFFFFF
        if crc_fix is not None and i == 0:
            crc ^= crc_fix
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, len(data), len(data),
                             len(name), 0) + name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, len(data),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    n = len(entries) if count is None else count
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, n & 0xFFFF, n & 0xFFFF, len(central), len(local), 0)
    return local + central + end


# --- WAV and FLAC ------------------------------------------------------------
def samples(n):
    return [int(12000 * ((i * 37) % 200 - 100) / 100) for i in range(n)]


def wav(frames):
    data = b"".join(struct.pack("<h", s) for s in samples(frames))
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def crc8(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def flac(frames_per_block, blocks, claimed=None, rate=44100):
    """Mono 16-bit FLAC of verbatim subframes; `claimed` overrides the total."""
    total = frames_per_block * blocks if claimed is None else claimed
    info = struct.pack(">HH", frames_per_block, frames_per_block) + b"\0" * 6
    bits = (rate << 44) | (0 << 41) | (15 << 36) | total
    info += bits.to_bytes(8, "big") + b"\0" * 16
    out = b"fLaC" + bytes([0x80, 0, 0, len(info)]) + info
    all_samples = samples(frames_per_block * blocks)
    for b in range(blocks):
        header = bytes([0xFF, 0xF8, 0x69, 0x08, b, frames_per_block - 1])
        header += bytes([crc8(header)])
        body = bytes([0x02]) + b"".join(
            struct.pack(">h", s) for s in all_samples[b * frames_per_block:(b + 1) * frames_per_block])
        frame = header + body
        out += frame + struct.pack(">H", crc16(frame))
    return out


# --- MIDI ----------------------------------------------------------------------
def midi():
    track = bytes([0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                   0x60, 0x90, 64, 90, 0x81, 0x40, 0x80, 64, 0, 0x00, 0xFF, 0x2F, 0x00])
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)


def chunk(xml):
    return b"VC2!" + struct.pack("<I", len(xml)) + xml


deep = b"<a>" * 30000
long_exponent = STATE.replace(b'matt="0.03162277489900589"', b'matt="1e9999999999999999"', 1)

put("StateChunk", "fresh", chunk(STATE))
put("StateChunk", "deep-nesting", chunk(deep))
put("StateChunk", "long-exponent", chunk(long_exponent))
put("Preset", "fresh.xml", STATE)
put("Preset", "deep-nesting.xml", deep)
put("Preset", "long-exponent.xml", long_exponent)
put("SettingsFiles", "settings.xml", b'<Settings SkinName="Black" Rainbow="0" Voices="24" MPE="1"/>')
put("SettingsFiles", "location.xml", b'<Settings UserInstrDir="1" InstrumentDir="/tmp/instruments"/>')
put("SettingsFiles", "pointer.xml", b'<Data Location="/tmp"/>')
put("SettingsFiles", "deep-nesting.xml", deep)
put("Sequence", "pattern.xml",
    b'<SeqPreset Version="2" Seq="0,1,0.5,0,2,0,1.0,1,4,1,0.25,0" Speed="0.5" Steps="16" ArpMode="1"/>')
put("Sequence", "deep-nesting.xml", deep)
put("Sequence", "long-exponent.xml", b'<SeqPreset Seq="0,1,5e-88888888888,0" Speed="1e2147483648"/>')
# JUCE's parser reads on after a stray quote in a tag or a broken character
# number, from where the depth check did not look: both once hid this nesting.
quote_in_tag = b'<r><a x"' + b"<b>" * 30000
broken_number = b"<r>" + b"<b>&#x</b>" * 30000
put("StateChunk", "regression-quote-in-tag", chunk(quote_in_tag))
for target in ("Preset", "SettingsFiles", "Sequence"):
    put(target, "regression-quote-in-tag.xml", quote_in_tag)
    put(target, "regression-broken-character-number.xml", broken_number)
# The first byte of a byte-order mark alone once read past its file's end.
put("Sequence", "regression-lone-mark-byte.xml", b"\xef")
# A broken hexadecimal number at the end once made the parser read past the text.
put("Sequence", "regression-hex-number-at-end.xml", b"<S-183b><b>&#x")
# Text after a processing instruction inside an element once hung the parser.
put("Sequence", "regression-instruction-then-text.xml", b'<SeqPreset Version="2"><?x?>text</SeqPreset>')
put("Sample", "short.wav", wav(200))
put("Sample", "short.flac", flac(64, 3))
put("Sample", "lying-header.flac", flac(64, 2, claimed=(1 << 36) - 1, rate=655350))
put("Sample", "cut-short.flac", flac(64, 4)[:200])
good = [(b"inst/", b""), (b"inst/1.tessan", wav(40)), (b"inst/Tavori3/Presets/x.tavoriPreset", b"<PluginState/>")]
put("ZipExtract", "whole.zip", zip_archive(good))
put("ZipExtract", "latin1-name.zip", zip_archive([(b"inst/Caf\xe9.tessan", b"x")]))
put("ZipExtract", "lone-lead-byte.zip", zip_archive([(b"inst/\xc3", b"x")]))
put("ZipExtract", "dots.zip", zip_archive([(b"inst/...", b"x")]))
put("ZipExtract", "changed-byte.zip", zip_archive([(b"inst/1.tessan", wav(40))], crc_fix=1))
put("ZipExtract", "wrong-count.zip", zip_archive(good, count=1))
put("ZipInstall", "whole.tavoriExp",
    zip_archive([(b"Expansion/1.tessan", wav(40)), (b"Tavori3/Presets/Init.tessan", STATE[:400] + b"/>")]))
put("ZipInstall", "deep-init-preset.tavoriExp", zip_archive([(b"Tavori3/Presets/Init.tessan", deep)]))
put("ZipInstall", "latin1-name.tavoriExp", zip_archive([(b"Caf\xe9/1.tessan", b"x")]))
put("ZipInstall", "dots.tavoriExp", zip_archive([(b".../x", b"x")]))
put("MidiFile", "phrase.mid", midi())
put("MidiFile", "cut-short.mid", midi()[:30])
