/*
 * Installs the starter library under one settings root: it renders sounds, presets and icons, then
 * writes two XML files that record the library's state and location. write() runs the steps in a
 * fixed order and stops at the first failure. Each step adds to a shared report what it wrote,
 * kept or could not do. Without force, existing files are kept, so a later run picks up where a
 * failed one stopped. The bass instrument must be written last, because its folder is what marks
 * the library as installed.
 */
#include "starter_library/StarterLibraryWriter.h"

#include "platform/SafeFileReplacement.h"
#include "platform/SettingsRoot.h"
#include "starter_library/AtmosphereSynth.h"
#include "starter_library/Bass808Synth.h"
#include "starter_library/ExpansionIconArt.h"
#include "starter_library/ImpulseResponseSynth.h"
#include "starter_library/LfoShapes.h"
#include "starter_library/ReleaseThumpSynth.h"
#include "starter_library/SampleShaping.h"
#include "starter_library/StarterPresets.h"
#include "starter_library/TinePianoSynth.h"
#include "starter_library/WarmPadSynth.h"

namespace tavori::starter
{
namespace
{
constexpr int flacHighestCompression = 8; // the WAV writer has no quality options and ignores it

// The instrument folder as the processor reads it from the location file.
juce::File resolveNamedFolder (const juce::String& text)
{
    // Either slash style is accepted. Empty text gives an empty File, which callers must expect,
    // and a relative path is taken from the current working directory.
    const auto path = text.replaceCharacter ('\\', '/');
    if (path.isEmpty())
        return {};
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Null covers both a missing file and one that does not parse. Where the difference matters, as in
// writeLocationFile(), the caller checks for the file itself.
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
{
    return file.existsAsFile() ? juce::parseXML (file) : nullptr;
}
} // namespace

StarterLibraryWriter::StarterLibraryWriter (juce::File root)
    : settingsRoot (std::move (root))
{
}

juce::File StarterLibraryWriter::getDefaultSettingsRoot()
{
    return tessan::SettingsRoot::get();
}

// The order matters: write() treats the last entry as the probe instrument, so Bass808Synth has to
// stay at the end, as isLibraryPresent() looks for its folder.
std::vector<std::unique_ptr<StarterInstrument>> StarterLibraryWriter::makeInstruments()
{
    std::vector<std::unique_ptr<StarterInstrument>> instruments;
    instruments.push_back (std::make_unique<TinePianoSynth>());
    instruments.push_back (std::make_unique<WarmPadSynth>());
    instruments.push_back (std::make_unique<Bass808Synth>());
    return instruments;
}

juce::File StarterLibraryWriter::getDataFolder() const
{
    return settingsRoot.getChildFile ("Tavori3");
}

// Instruments and Settings.xml live under "Tavori2", while the samples, presets, icons and
// completion file live under "Tavori3".
juce::File StarterLibraryWriter::getInstrumentFolder() const
{
    return settingsRoot.getChildFile ("Tavori2").getChildFile ("instruments");
}

juce::File StarterLibraryWriter::getLocationFile() const
{
    return settingsRoot.getChildFile ("Tavori2").getChildFile ("Settings.xml");
}

juce::File StarterLibraryWriter::getCompletionFile() const
{
    return getDataFolder().getChildFile ("LibraryDownloadCompleted.xml");
}

// Looks in the default instrument folder first, then in the one named by the location file. Only
// the probe entry's existence is tested, not its contents.
bool StarterLibraryWriter::isLibraryPresent() const
{
    if (getInstrumentFolder().getChildFile (Bass808Synth::folder).exists())
        return true;

    const auto location = readXml (getLocationFile());
    // InstrumentDir counts only when UserInstrDir is set; otherwise it is ignored.
    if (location == nullptr || !location->getBoolAttribute ("UserInstrDir"))
        return false;
    const auto named = resolveNamedFolder (location->getStringAttribute ("InstrumentDir"));
    return named != juce::File() && named.isDirectory() && named.getChildFile (Bass808Synth::folder).exists();
}

StarterLibraryWriter::Report StarterLibraryWriter::write (bool force) const
{
    Report report;
    // With force the check is skipped, and the steps below overwrite their own files.
    if (!force && isLibraryPresent())
    {
        report.outcome = Outcome::alreadyPresent;
        report.messages.add ("A library is already installed under " + settingsRoot.getFullPathName() +
                             "; nothing was changed.");
        return report;
    }

    juce::WavAudioFormat wav;
    const auto data = getDataFolder();
    // The && chain stops at the first step that fails. Files written before that stay on disk and
    // are kept by the next run without force.
    auto ok = writeLfoShapes (force, report) &&
              writeAudioFile (
                  data.getChildFile ("Samples").getChildFile (AtmosphereSynth::fileName), wav, 16,
                  [] { return AtmosphereSynth::render(); }, force, report) &&
              writeAudioFile (
                  data.getChildFile ("Release Samples").getChildFile (ReleaseThumpSynth::fileName), wav, 16,
                  [] { return ReleaseThumpSynth::render(); }, force, report) &&
              writeImpulseResponses (force, report) && writePresets (force, report) &&
              writeExpansionIcons (force, report);

    // The probe instrument comes last, after the library-state files: until it
    // is there the library does not count as installed, so the next run
    // completes an interrupted one.
    const auto instruments = makeInstruments();
    // Writing i + 1 on the left avoids an unsigned wrap if the list were empty. Once ok is false,
    // the remaining instruments are not rendered.
    for (size_t i = 0; i + 1 < instruments.size(); ++i)
        ok = ok && writeInstrument (*instruments[i], force, report);
    ok = ok && writeCompletionFile (report) && writeLocationFile (report) &&
         writeInstrument (*instruments.back(), force, report);

    report.outcome = ok ? Outcome::installed : Outcome::failed;
    return report;
}

bool StarterLibraryWriter::writeInstrument (const StarterInstrument& instrument, bool force,
                                            Report& report) const
{
    // A new instrument folder is filled under a hidden name and renamed when
    // complete, so it never shows up half-written.
    const auto folder = getInstrumentFolder().getChildFile (instrument.getFolderName());
    // Staging applies only to a folder that does not exist yet. An existing one is filled in
    // place, where writeAudioFile() still replaces each file as a whole.
    const auto staged = !folder.exists();
    const auto target =
        staged ? folder.getSiblingFile ("." + instrument.getFolderName() + ".partial") : folder;

    juce::FlacAudioFormat flac;
    // If a run stops midway, the hidden folder remains. The next run without force keeps the files
    // already in it and renders only the missing ones.
    for (int n = 1; n <= instrument.getNumFiles(); ++n)
    {
        const auto note = instrument.getNoteForFile (n);
        if (!writeAudioFile (
                target.getChildFile (StarterInstrument::getFileName (n)), flac, 16,
                [&instrument, note] { return instrument.render (note); }, force, report))
            return false;
    }

    if (!staged)
        return true;
    // Reached only after every file succeeded, so the visible folder appears complete in one
    // rename.
    if (!target.moveFileTo (folder))
    {
        report.messages.add ("Could not create " + folder.getFullPathName() + ".");
        return false;
    }
    // The report holds paths inside the hidden folder, which is gone after the rename, so they are
    // rewritten: ".bass blakk rims 808.partial/1.tessanx" becomes "bass blakk rims 808/1.tessanx".
    // The kept list needs this too, since a resumed run keeps staged files.
    const auto stagedPrefix = target.getFullPathName() + juce::File::getSeparatorString();
    for (auto* list : { &report.written, &report.kept })
        for (auto& path : *list)
            if (path.startsWith (stagedPrefix))
                path = folder.getChildFile (path.substring (stagedPrefix.length())).getFullPathName();
    return true;
}

bool StarterLibraryWriter::writeLfoShapes (bool force, Report& report) const
{
    // 32-bit float, so the shapes reach exactly +-1.
    juce::WavAudioFormat wav;
    const auto folder = getDataFolder().getChildFile ("LFOs");
    for (const auto& name : LfoShapes::getFileNames())
    {
        // Captures name by reference, which holds because writeAudioFile() calls the function
        // before it returns.
        const auto render = [&name]
        {
            const auto table = LfoShapes::make (name);
            juce::AudioBuffer<float> buffer (1, (int) table.size());
            std::copy (table.begin(), table.end(), buffer.getWritePointer (0));
            return buffer;
        };
        if (!writeAudioFile (folder.getChildFile (name), wav, 32, render, force, report))
            return false;
    }
    return true;
}

bool StarterLibraryWriter::writeImpulseResponses (bool force, Report& report) const
{
    juce::WavAudioFormat wav;
    const auto folder = getDataFolder().getChildFile ("Impulse Responses");
    for (const auto& space : ImpulseResponseSynth::getSpaces())
        if (!writeAudioFile (
                folder.getChildFile (space.name + ".wav"), wav, ImpulseResponseSynth::bitsPerSample,
                [&space] { return ImpulseResponseSynth::render (space); }, force, report))
            return false;
    return true;
}

bool StarterLibraryWriter::writePresets (bool force, Report& report) const
{
    // The processor writes its start-up defaults into whatever root it is
    // built on; a scratch root keeps them away from the user's files.
    const auto scratchRoot = juce::File::createTempFile ("tavori-starter-presets");
    // The destructor removes the scratch folder on every return below, including the early
    // failures.
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup{ scratchRoot };

    // A second writer on the scratch root gives the same folder layout there, so one relative path
    // serves as both source and target in the copy loop below.
    const StarterLibraryWriter scratch (scratchRoot);
    // A separate report keeps scratch paths out of the caller's written list; only its messages
    // are passed on, and only on failure.
    Report scratchReport;
    // The presets store their LFO tables by path, and a finished download
    // keeps the scratch processor from starting one.
    if (!scratchRoot.createDirectory() || !scratch.writeLfoShapes (false, scratchReport) ||
        !scratch.writeCompletionFile (scratchReport))
    {
        report.messages.add ("Could not prepare the presets in " + scratchRoot.getFullPathName() + ".");
        report.messages.addArray (scratchReport.messages);
        return false;
    }
    // An empty string means success; otherwise the text is the reason shown to the user.
    if (const auto error = StarterPresets::saveAll (scratchRoot); error.isNotEmpty())
    {
        report.messages.add ("Could not make the presets: " + error);
        return false;
    }

    // Copies only the listed presets, so anything else in the scratch root is deleted with it.
    for (const auto& preset : StarterPresets::getPresets())
        if (!installFile (scratch.getDataFolder().getChildFile (preset.relativePath),
                          getDataFolder().getChildFile (preset.relativePath), force, report))
            return false;
    return true;
}

bool StarterLibraryWriter::writeExpansionIcons (bool force, Report& report) const
{
    const auto folder = getDataFolder().getChildFile ("Expansion Icons");
    for (const auto& icon : ExpansionIconArt::getIcons())
    {
        // The content is PNG data although the extension is ".tessan".
        const auto target = folder.getChildFile (icon.name + ".tessan");
        // A kept icon is not a failure, so the loop moves on; only a folder in the way ends it.
        if (const auto check = checkTarget (target, force, report); check != TargetCheck::write)
        {
            if (check == TargetCheck::blocked)
                return false;
            continue;
        }
        // Encoded in memory first, so a failed encoding touches no file. The conditions below run
        // left to right: encode, create the folder, write the hidden file, rename it over the
        // target.
        juce::MemoryOutputStream png;
        const auto partial = target.getSiblingFile ("." + target.getFileName() + ".partial");
        if (!juce::PNGImageFormat().writeImageToStream (ExpansionIconArt::draw (icon), png) ||
            !folder.createDirectory() || !partial.replaceWithData (png.getData(), png.getDataSize()) ||
            !partial.moveFileTo (target))
        {
            partial.deleteFile();
            report.messages.add ("Could not write " + target.getFullPathName() + ".");
            return false;
        }
        report.written.add (target.getFullPathName());
    }
    return true;
}

// Decides what happens to one target and records a kept or blocked one in the report, so callers
// add only the written ones. The folder test comes first because even force must not replace a
// folder.
StarterLibraryWriter::TargetCheck StarterLibraryWriter::checkTarget (const juce::File& target, bool force,
                                                                     Report& report)
{
    if (target.isDirectory())
    {
        report.messages.add (target.getFullPathName() + " is a folder; it was not replaced.");
        return TargetCheck::blocked;
    }
    if (target.exists() && !force)
    {
        report.kept.add (target.getFullPathName());
        return TargetCheck::keep;
    }
    return TargetCheck::write;
}

bool StarterLibraryWriter::installFile (const juce::File& source, const juce::File& target, bool force,
                                        Report& report) const
{
    // A kept file counts as success and a blocked one as failure, so a partly installed library
    // can still be completed.
    if (const auto check = checkTarget (target, force, report); check != TargetCheck::write)
        return check == TargetCheck::keep;
    // Copied under a name nothing lists, then renamed over the target.
    if (!target.getParentDirectory().createDirectory() ||
        tessan::SafeFileReplacement::copyFile (source, target).failed())
    {
        report.messages.add ("Could not write " + target.getFullPathName() + ".");
        return false;
    }
    report.written.add (target.getFullPathName());
    return true;
}

bool StarterLibraryWriter::writeAudioFile (const juce::File& target, juce::AudioFormat& format,
                                           int bitsPerSample, const Render& render, bool force,
                                           Report& report) const
{
    if (const auto check = checkTarget (target, force, report); check != TargetCheck::write)
        return check == TargetCheck::keep;
    if (!target.getParentDirectory().createDirectory())
    {
        report.messages.add ("Could not create " + target.getParentDirectory().getFullPathName() + ".");
        return false;
    }

    // Written beside the target under a name no loader picks up, then renamed
    // over it, so that a half-written file never looks like a sample.
    tessan::SafeFileReplacement replacement (target);
    // Rendering waits until the target is known to need writing, so kept files cost no synthesis.
    const auto audio = render();
    // The block below closes before commit() so that the writer is destroyed first: JUCE's WAV and
    // FLAC writers finish their headers in the destructor, and committing earlier could put an
    // incomplete file in place.
    auto written = false;
    {
        auto stream = replacement.createStreamAlias();
        if (stream != nullptr)
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                stream.get(), SampleShaping::sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample,
                {}, flacHighestCompression));
            // On a null writer the stream still belongs to this scope and is freed here. Ownership
            // passes only on success, or it would be deleted twice.
            if (writer != nullptr)
            {
                stream.release(); // the writer owns it now
                written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }
        }
    }

    // commit() is not reached after a failed write, so an existing target is not replaced by bad
    // data.
    if (!written || replacement.commit().failed())
    {
        report.messages.add ("Could not write " + target.getFullPathName() + ".");
        return false;
    }
    report.written.add (target.getFullPathName());
    return true;
}

bool StarterLibraryWriter::writeCompletionFile (Report& report) const
{
    // Takes no force flag: a file already marked as done is kept even in a forced run.
    const auto file = getCompletionFile();
    auto xml = readXml (file);
    if (xml != nullptr && xml->getBoolAttribute ("Done"))
    {
        report.kept.add (file.getFullPathName());
        return true;
    }
    // A missing or unparsable file gets a new root element. One that parses keeps its other
    // attributes and only has Done set.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("DownloadProgress");
    xml->setAttribute ("Done", "1");

    // A folder at this path looks like a missing file to readXml(), so it is refused here.
    if (file.isDirectory() || !file.getParentDirectory().createDirectory() ||
        tessan::SafeFileReplacement::writeXml (file, *xml).failed())
    {
        report.messages.add ("Could not write " + file.getFullPathName() + ".");
        return false;
    }
    report.written.add (file.getFullPathName());
    return true;
}

// Points the instrument at the starter library without overriding a choice already made. An
// unparsable file or one with UserInstrDir set is kept and still counts as success, so write()
// goes on to the probe instrument. Otherwise the two attributes are set and the file is saved.
bool StarterLibraryWriter::writeLocationFile (Report& report) const
{
    const auto file = getLocationFile();
    const auto folder = getInstrumentFolder();
    std::unique_ptr<juce::XmlElement> xml;

    if (file.existsAsFile())
    {
        // The file is known to exist here, so null can only mean that it could not be read or
        // parsed. It is not overwritten, since it may hold the user's settings.
        xml = juce::parseXML (file);
        if (xml == nullptr)
        {
            report.kept.add (file.getFullPathName());
            report.messages.add (file.getFullPathName() +
                                 " could not be read and was left as it is; the instrument will not find the "
                                 "library until it names " +
                                 folder.getFullPathName() + ".");
            return true;
        }
        // A folder the user chose stays chosen.
        if (xml->getBoolAttribute ("UserInstrDir"))
        {
            report.kept.add (file.getFullPathName());
            // Resolved the same way as in isLibraryPresent(), so a different spelling of the
            // slashes does not cause a message. Nothing is said when it already names the starter
            // folder.
            const auto named = resolveNamedFolder (xml->getStringAttribute ("InstrumentDir"));
            if (named != folder)
                report.messages.add (file.getFullPathName() + " names the instrument folder " +
                                     named.getFullPathName() + "; it was left as it is.");
            return true;
        }
    }
    else
    {
        xml = std::make_unique<juce::XmlElement> ("Settings");
    }

    // The defaults the instrument writes on its first start only say that no
    // folder was chosen yet: point them at the starter library.
    xml->setAttribute ("UserInstrDir", "1");
    // Both attributes are needed, because isLibraryPresent() ignores the folder unless
    // UserInstrDir is set. Other attributes of an existing file stay as they were.
    xml->setAttribute ("InstrumentDir", folder.getFullPathName());
    if (file.isDirectory() || !file.getParentDirectory().createDirectory() ||
        tessan::SafeFileReplacement::writeXml (file, *xml).failed())
    {
        report.messages.add ("Could not write " + file.getFullPathName() + ".");
        return false;
    }
    report.written.add (file.getFullPathName());
    return true;
}
} // namespace tavori::starter
