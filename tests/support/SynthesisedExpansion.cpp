/*
 * Builds an expansion zip from generated content. writePackage has savePreset run a real processor
 * in a scratch folder, draws the icon, renders one FLAC tone per file number and queues everything
 * as zip entries, which are written to disk together at the end. Error texts travel up as return
 * values, and an empty one means success. The path helpers name the entries here and also tell
 * callers what the package installs.
 */
#include "support/SynthesisedExpansion.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "PluginProcessor.h"
#include "pages/library/Expansions.h"
#include "platform/SettingsRoot.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tavori::test
{
namespace
{
// The stream keeps its own copy of the bytes, because the builder reads its entries only in
// writeToStream, when the sample blocks of writePackage's loop are gone. The builder owns the
// stream.
void addEntry (juce::ZipFile::Builder& builder, const juce::String& path, const juce::MemoryBlock& data,
               int compression)
{
    // Copied from the pointer: JUCE's block copy passes a null pointer to memcpy for an empty block.
    builder.addEntry (new juce::MemoryInputStream (data.getData(), data.getSize(), true), compression, path,
                      juce::Time (2026, 11, 26, 12, 0));
}

// The path has to end in a slash, which is how a zip marks an entry as a folder.
void addFolderEntry (juce::ZipFile::Builder& builder, const juce::String& path)
{
    addEntry (builder, path, {}, 0);
}
} // namespace

// Equal temperament around A4: 69 gives 440 Hz, 57 gives 220 and 48 about 130.8.
double SynthesisedExpansion::noteHz (double midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

juce::StringArray SynthesisedExpansion::instrumentFiles() const
{
    juce::StringArray files;
    for (int n = 1; n <= numFiles; ++n)
        files.add (instrument + "/" + juce::String (n) + ".tessanx");
    return files;
}

juce::String SynthesisedExpansion::presetPath() const
{
    return "Presets/" + name + "/" + bank + "/" + preset + ".tavoriPreset";
}

juce::String SynthesisedExpansion::iconPath() const
{
    return "Expansion Icons/" + name + ".tessan";
}

juce::MemoryBlock SynthesisedExpansion::renderSampleFile (int midiNote) const
{
    // A steady sine in both channels, with short fades so that neither end clicks.
    const auto frames = (int) (seconds * sampleRate);
    const auto fade = (int) (0.01 * sampleRate);
    const auto hz = noteHz (midiNote);
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        // The nearer end sets the gain. At 44100 Hz fade is 441 frames, so frame 0 gets 0, frame
        // 441 gets 1, and the same ramp leads back to 0 at the last frame.
        const auto edge = (float) juce::jmin (1.0, juce::jmin (i, frames - 1 - i) / (double) fade);
        const auto value =
            amplitude * edge * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
        audio.setSample (0, i, value);
        audio.setSample (1, i, value);
    }

    juce::MemoryBlock data;
    juce::FlacAudioFormat flac;
    auto* stream = new juce::MemoryOutputStream (data, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream, sampleRate, 2, 24, {}, 5));
    // A writer would own the stream; when none is made, it is still ours to delete.
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }
    if (!writer->writeFromAudioSampleBuffer (audio, 0, frames))
        return {};
    writer.reset(); // finishes the stream into data
    return data;
}

juce::String SynthesisedExpansion::savePreset (juce::MemoryBlock& presetData) const
{
    // A processor of its own on a scratch root, marked complete so that it
    // makes no downloader.
    const TempFolder scratch;
    const auto data = scratch.getChildFile ("Tavori3");
    data.createDirectory();
    data.getChildFile ("LibraryDownloadCompleted.xml").replaceWithText ("<DownloadProgress Done=\"1\"/>\n");
    // The override must be in place before the processor is built, so that it starts on the
    // scratch root. Reverse destruction order then takes down the processor first, the override
    // next and the folder last.
    const tessan::SettingsRoot::ScopedOverride useScratch (scratch.getFolder());
    auto processor = std::make_unique<TavoriAudioProcessor>();
    auto& state = processor->state;

    state.setStringParameter (INSTRUMENT_NAME, InstrumentNameScramble::scramble (instrument));
    auto* start = state.getParameter (INSTRUMENT_START_NOTE);
    auto* range = state.getParameter (INSTRUMENT_RANGE);
    if (start == nullptr || range == nullptr)
        return "the processor has no instrument layout parameters";
    // A load reads them back rounded from value x 60 and value x 12.
    start->setValue ((float) firstNote / 60.0f);
    // With the defaults, a first note of 48 is stored as 0.8 and a step of 12 as 1.0.
    range->setValue ((float) noteStep / 12.0f);
    for (const auto& [id, time] : { std::pair (ENV_ATTACK, 0.003f), std::pair (ENV_RELEASE, 0.2f) })
    {
        auto* p = state.getParameter (id);
        if (p == nullptr)
            return "the processor has no parameter " + id;
        // setValue expects 0..1, so the time goes through the parameter's own range first.
        p->setValue (p->getRange().convertTo0to1 (time));
    }

    const auto file = scratch.getChildFile ("preset.tavoriPreset");
    if (!state.savePreset (file) || !file.loadFileAsData (presetData))
        return "could not save the preset";
    return {};
}

juce::String SynthesisedExpansion::writePackage (const juce::File& package) const
{
    juce::MemoryBlock presetData;
    if (const auto error = savePreset (presetData); error.isNotEmpty())
        return error;

    juce::MemoryOutputStream icon;
    if (!juce::PNGImageFormat().writeImageToStream (Expansions::makeExpansionImage (name), icon))
        return "could not draw the icon";

    juce::ZipFile::Builder builder;
    addFolderEntry (builder, instrument + "/");
    for (int n = 1; n <= numFiles; ++n)
    {
        // The defaults give notes 48, 60 and 72 for files 1 to 3.
        const auto sample = renderSampleFile (firstNote + (n - 1) * noteStep);
        if (sample.isEmpty())
            return "could not write sample " + juce::String (n);
        addEntry (builder, instrumentFiles()[n - 1], sample, 6);
        // The length is passed explicitly because the bytes begin with a zero, which would end a C
        // string.
        addEntry (builder, "__MACOSX/" + instrument + "/._" + juce::String (n) + ".tessanx",
                  juce::MemoryBlock ("\0\5\26\7", 4), 0);
    }
    addFolderEntry (builder, "Tavori3/");
    addFolderEntry (builder, "Tavori3/Presets/");
    addFolderEntry (builder, "Tavori3/Presets/" + name + "/");
    addFolderEntry (builder, "Tavori3/Presets/" + name + "/" + bank + "/");
    addEntry (builder, "Tavori3/" + presetPath(), presetData, 6);
    addFolderEntry (builder, "Tavori3/Expansion Icons/");
    // PNG data is already compressed, so the icon is stored as it is.
    addEntry (builder, "Tavori3/" + iconPath(), icon.getMemoryBlock(), 0);

    package.deleteFile();
    juce::FileOutputStream out (package);
    if (out.failedToOpen() || !builder.writeToStream (out, nullptr))
        return "could not write " + package.getFullPathName();
    // Flushing pushes the buffered bytes out, so that a late write failure still shows in the
    // status.
    out.flush();
    return out.getStatus().failed() ? out.getStatus().getErrorMessage() : juce::String();
}
} // namespace tavori::test
