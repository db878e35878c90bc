// The library from a first start to sound: a loopback content server holding
// three instruments our own code synthesised, the location page's default
// button, the download into the documents folder, a new processor finding the
// library, and a preset of a downloaded instrument playing at its pitch.
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "support/LoopbackServer.h"
#include "support/PowerSpectrum.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace tavori::test;

namespace
{
const char* const instrumentNames[] = { "keys soft tines", "pad warm haze", "bass blakk rims 808" };

class LibraryDownloadEndToEndTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (const char* h = std::getenv ("HOME"))
            previousHome = h;
        ::setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (server.start());
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
        if (previousHome.has_value())
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    TempFolder home;
    TempFolder scratch;
    LoopbackServer server;
    std::optional<std::string> previousHome;
};
} // namespace

TEST_F (LibraryDownloadEndToEndTest, AFirstStartDownloadsTheLibraryAndAPresetPlaysFromIt)
{
    // Each instrument: one sample, a 440 Hz sine, numbered 16 so that it
    // sounds at note 24 + 15 x 3 = 69 with the default note layout.
    juce::StringArray archives;
    for (const auto* name : instrumentNames)
    {
        const auto folder = scratch.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (
            writeSampleFile (folder.getChildFile ("16.tessan"), SampleFormat::wav, 2, 44100.0, 88200));
        const auto archive = juce::String (name).replaceCharacter (' ', '_') + ".zip";
        server.setArchive ("/Datastream/Tavori/" + archive, LoopbackServer::zipFolder (folder));
        archives.add (archive);
    }
    LoopbackServer::Answer alive;
    alive.body.append ("ok", 2);
    server.setAnswer ("/alive", alive);

    dataFolder().createDirectory();
    {
        juce::FileOutputStream list (dataFolder().getChildFile ("aInstruments.info"));
        list.writeString ("Tavori library");
        list.writeString (archives.joinIntoString (";"));
    }
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("ContentServer", server.getAddress());
    settings.setAttribute ("ConnectionTest", server.getAddress() + "alive");
    ASSERT_TRUE (settings.writeTo (dataFolder().getChildFile ("Settings.txt")));

    // First start: the location page, its default button, the download.
    build();
    openEditor();
    ASSERT_NE (mainUI().findLibraryPage, nullptr);
    mainUI().findLibraryPage->defaultButton->triggerClick();
    const auto library = home.getFolder().getChildFile ("Documents/Ostrel Audio/Tavori Instruments");
    const auto completion = dataFolder().getChildFile ("LibraryDownloadCompleted.xml");
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return completion.loadFileAsString().contains ("Done=\"1\""); }, 60000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !mainUI().downloadProgressBar->isVisible(); }))
        << "the bar hides after the pass";
    EXPECT_EQ (processor->downloadProgress.load(), 1.0);
    EXPECT_EQ (server.getTotalRequests(), 3);

    for (const auto* name : instrumentNames)
    {
        const auto served = scratch.getChildFile (name).getChildFile ("16.tessan");
        const auto downloaded = library.getChildFile (name).getChildFile ("16.tessan");
        juce::MemoryBlock a, b;
        ASSERT_TRUE (served.loadFileAsData (a));
        ASSERT_TRUE (downloaded.loadFileAsData (b)) << downloaded.getFullPathName();
        EXPECT_EQ (a, b) << name;
    }
    EXPECT_EQ (library.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 3)
        << "the instruments and nothing else";

    // The next start finds the library and downloads nothing.
    closeEditor();
    processor.reset();
    auto& p = build();
    EXPECT_TRUE (p.state.libraryFound.load());
    EXPECT_EQ (p.instrumentFolder, library);
    EXPECT_EQ (p.libraryDownloader, nullptr);

    // A preset of a downloaded instrument, saved and loaded by the processor.
    p.state.getStringParameter (INSTRUMENT_NAME)
        ->setValue (InstrumentNameScramble::scramble ("pad warm haze"));
    const auto preset = dataFolder().getChildFile ("Presets/ALL/Pads/Haze.tavoriPreset");
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (p.state.savePreset (preset));
    ASSERT_TRUE (p.state.loadPreset (preset));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 30000));
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (p.instrumentWave.getFile(), library.getChildFile ("pad warm haze"));
    EXPECT_FALSE (p.state.instrumentMissing.load());

    // Note 57 plays the 440 Hz sample an octave down.
    p.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);
    std::vector<float> mono;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            mono.push_back (buffer.getSample (0, i) + buffer.getSample (1, i));
    }
    const int skip = 8820; // past the attack
    const PowerSpectrum spectrum (mono.data() + skip, (int) mono.size() - skip, 44100.0);
    EXPECT_GT (spectrum.totalEnergy(), 1.0e-3);
    EXPECT_NEAR (spectrum.findPeakHz (100.0, 1000.0), 220.0, 220.0 * 0.03);
}
