#pragma once

#include "starter_library/StarterInstrument.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace tavori::starter
{
// Writes the starter library into a settings root:
//   Tavori3/LFOs/*.wav, Tavori3/Samples, Tavori3/Release Samples,
//   Tavori3/Impulse Responses/*.wav,
//   Tavori3/Presets/Init.tessan, Tavori3/Presets/ALL/<bank>/*.tavoriPreset,
//   Tavori3/Expansion Icons/{ALL,CUSTOM}.tessan,
//   Tavori3/LibraryDownloadCompleted.xml,
//   Tavori2/instruments/<instrument>/<n>.tessanx and Tavori2/Settings.xml
// naming that instrument folder. Every path comes from this class's own table.
//
// The user's files are never replaced: when a library is already installed
// nothing changes at all, and otherwise only missing files are written. With
// force, the files of the table are rewritten; files not in the table, and a
// library location the user chose, are left alone either way.
class StarterLibraryWriter
{
public:
    enum class Outcome
    {
        installed,
        alreadyPresent,
        failed
    };

    struct Report
    {
        Outcome outcome = Outcome::installed;
        juce::StringArray written; // full paths
        juce::StringArray kept;    // full paths of existing files left as they were
        juce::StringArray messages;
    };

    explicit StarterLibraryWriter (juce::File settingsRoot);

    // $XDG_DATA_HOME/TessanVST, or ~/.local/share/TessanVST.
    static juce::File getDefaultSettingsRoot();

    // The library's instruments, the probe instrument last: it is written last,
    // so an interrupted run never leaves a library that looks complete.
    static std::vector<std::unique_ptr<StarterInstrument>> makeInstruments();

    const juce::File& getSettingsRoot() const { return settingsRoot; }
    juce::File getDataFolder() const;
    juce::File getInstrumentFolder() const;
    juce::File getLocationFile() const;
    juce::File getCompletionFile() const;

    // True when the instrument folder here, or the one the location file
    // names, holds the probe instrument.
    bool isLibraryPresent() const;

    Report write (bool force) const;

    // Writes one instrument's files into its folder under the instrument folder.
    bool writeInstrument (const StarterInstrument& instrument, bool force, Report& report) const;

private:
    using Render = std::function<juce::AudioBuffer<float>()>;

    bool writeLfoShapes (bool force, Report& report) const;
    // The convolution reverb's responses, listed by the impulse-response menu.
    bool writeImpulseResponses (bool force, Report& report) const;
    // Saves the presets through a processor built on a scratch root, then
    // installs them here.
    bool writePresets (bool force, Report& report) const;
    // The expansions page's icons, PNG images under the extension it lists.
    bool writeExpansionIcons (bool force, Report& report) const;
    enum class TargetCheck
    {
        write,
        keep,
        blocked
    };
    // Whether target is to be written: an existing file is kept unless force
    // is on; a folder in its place is never replaced.
    static TargetCheck checkTarget (const juce::File& target, bool force, Report& report);
    // Copies source over target, unless target exists and force is off.
    bool installFile (const juce::File& source, const juce::File& target, bool force, Report& report) const;
    bool writeAudioFile (const juce::File& target, juce::AudioFormat& format, int bitsPerSample,
                         const Render& render, bool force, Report& report) const;
    bool writeCompletionFile (Report& report) const;
    bool writeLocationFile (Report& report) const;

    juce::File settingsRoot;
};
} // namespace tavori::starter
