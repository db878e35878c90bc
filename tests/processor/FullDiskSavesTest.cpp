// Every kind of save on a full disk: the old file stays whole and the save says it failed.
#include "SkinPositions.h"
#include "pages/library/LibraryLocationFile.h"
#include "platform/SafeFileReplacement.h"
#include "state/PluginState.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using tavori::test::FileSizeLimit;
using tavori::test::TempFolder;

namespace
{
// Saves each kind of file once normally and once under a size limit too small for it, then
// compares the bytes on disk. The fixture gives a test processor's state its own folders inside a
// temporary one. The second test plants a leftover temporary file and watches the preset list and
// the next save.
class FullDiskSavesTest : public ::testing::Test
{
protected:
    FullDiskSavesTest()
    {
        state.addAudioParameter (
            new tessan::ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
        state.settingsRoot = temp.getChildFile ("root");
        state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
        state.presetsFolder = state.dataFolder.getChildFile ("Presets");
        state.presetsFolder.getChildFile ("Pads").createDirectory();
        // Asked for only after the roots above are set, since the path is worked out from the
        // state.
        LibraryLocationFile::get (state).getParentDirectory().createDirectory();
    }

    // Declared before the processor, so the folder is still there when the processor is destroyed.
    TempFolder temp;
    tavori::test::TestProcessor processor;
    tessan::PluginState& state = processor.state;
};

TEST_F (FullDiskSavesTest, EachSaveKeepsTheOldFileWholeAndFails)
{
    const auto preset = state.presetsFolder.getChildFile ("Pads/Warm.tessan");
    const auto sequence = temp.getChildFile ("Steps.seq");
    const auto positions = temp.getChildFile ("Positions.txt");
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("SkinName", "Light");
    settings.setAttribute ("ContentServer", "http://127.0.0.1:8080/");
    juce::XmlElement layout ("Positions");
    layout.setAttribute ("WindowSize", "0,0,1800,1300");
    layout.setAttribute ("Keyboard", "0,1100,1800,200");

    // Each case pairs a file with the call that writes it. The call runs twice: first to create
    // the old file, then to fail over it.
    const struct
    {
        const char* name;
        juce::File file;
        std::function<bool()> save;
    } cases[] = {
        { "preset", preset, [&] { return state.savePreset (preset); } },
        { "settings", state.dataFolder.getChildFile ("Settings.txt"),
          [&] { return state.saveSettingsFile (&settings); } },
        { "sequence", sequence, [&] { return state.sequencerSteps.saveSequence (sequence); } },
        { "positions", positions, [&] { return SkinPositions::write (layout, positions); } },
        { "library location", LibraryLocationFile::get (state),
          [&] { return LibraryLocationFile::record (state, temp.getFolder(), true); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.save());
        juce::MemoryBlock before;
        ASSERT_TRUE (c.file.loadFileAsData (before));
        // More than 80 bytes on disk means that the 64 bytes allowed below cannot hold the file,
        // so the second save has to run out of room.
        ASSERT_GT (before.getSize(), 80u);

        state.presetName = "Old";
        state.bankName = "Bank";
        bool saved = true;
        {
            // Less room than any of these files takes.
            const FileSizeLimit full (64);
            saved = c.save();
        }
        EXPECT_FALSE (saved);
        juce::MemoryBlock after;
        ASSERT_TRUE (c.file.loadFileAsData (after));
        EXPECT_EQ (after, before) << "the old file is whole";
        // The limit has ended by now. A failed save must also clear away its own temporary.
        EXPECT_TRUE (
            c.file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.saving").isEmpty());
    }
    EXPECT_EQ (state.presetName, "Old") << "a failed preset save keeps the names";
    EXPECT_EQ (state.bankName, "Bank");
}

// The leftover belongs to Warm.tessan, yet saving Cold.tessan in the same folder has to remove it.
TEST_F (FullDiskSavesTest, AStaleTemporaryIsNeverAPresetAndGoesOnTheNextSave)
{
    const auto bank = state.presetsFolder.getChildFile ("Pads");
    // What a crash in the middle of a save leaves behind.
    const auto left = bank.getChildFile (".Warm.tessan." + juce::String ((int) getpid()) + "-9f.saving");
    ASSERT_TRUE (left.replaceWithText ("<PluginState"));
    state.updatePresetList();
    EXPECT_TRUE (state.presetList.isEmpty());

    ASSERT_TRUE (state.savePreset (bank.getChildFile ("Cold.tessan")));
    EXPECT_FALSE (left.exists());
    // There is no updatePresetList() call after the save, so the save itself must have refreshed
    // the list.
    EXPECT_EQ (state.presetList, juce::Array<juce::File>{ bank.getChildFile ("Cold.tessan") });
}
} // namespace
