/*
 * Checks the sample menus of the atmosphere page, from their static helpers up to the whole bound
 * page. The first tests run menu building, drop filtering and file copying on temporary folders
 * without a processor. The fixture tests then build a processor, place sample files in its data
 * folder and follow a choice, drop or arrow click through to the stored name and location, the on
 * switch and the loaded wave. The page reads its folders when it is constructed, so files meant
 * for its first menu have to be written beforehand. Loads finish later on the message loop, so a
 * wave is checked after waiting for it.
 */
#include "pages/sound/AtmosphereComponent.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// Writes plain text, so these files serve tests that look at names and contents but never decode
// audio. The assertion is fatal to this helper alone: it returns here, and the calling test
// carries on with a recorded failure.
void touch (const juce::File& file, const juce::String& content = "x")
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (content));
}

// A flat copy of one menu item, so that a nested menu can be compared as a single list. Depth 0 is
// the top menu.
struct MenuEntry
{
    juce::String text;
    int id;
    bool ticked;
    int depth;
};

// Items and sub-menus in menu order, sub-menu items one level deeper.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu, int depth = 0)
{
    std::vector<MenuEntry> result;
    // The iterator stays on one level by default. Sub-menus are walked by the recursion below,
    // which is what yields the depth.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        result.push_back ({ item.text, item.itemID, item.isTicked, depth });
        // Applies to headings as well as files, so the heading of an empty sub-folder has to be
        // enabled too.
        EXPECT_TRUE (item.isEnabled) << item.text;
        if (item.subMenu != nullptr)
            for (const auto& inner : entriesOf (*item.subMenu, depth + 1))
                result.push_back (inner);
    }
    return result;
}

// Turns the list into one comparable line: a ticked "Deep" with id 4 one level down becomes
// ">Deep:4*", and a sub-menu heading appears with id 0.
juce::String describe (const std::vector<MenuEntry>& entries)
{
    juce::StringArray parts;
    for (const auto& e : entries)
        parts.add (juce::String::repeatedString (">", e.depth) + e.text + ":" + juce::String (e.id) +
                   (e.ticked ? "*" : ""));
    return parts.joinIntoString (" ");
}
} // namespace

// Id 1 belongs to "---", and the files take 2 onwards without restarting in each sub-menu.
// Headings keep id 0 and use up no number, so the file with id n is entry n - 2 of the list:
// "Deep" has id 4 and is files[2].
TEST (SampleMenuBuilding, SubFoldersThenLooseFilesIgnoringCaseWithIdsAcrossSubMenus)
{
    TempFolder temp;
    const auto folder = temp.getChildFile ("Samples");
    touch (folder.getChildFile ("Bass/Deep.wav"));
    // Text files, here and at the top level, must not appear in the menu or take an id.
    touch (folder.getChildFile ("Bass/Notes.txt"));
    touch (folder.getChildFile ("Bass/Inner/Hidden.wav")); // sub-sub-folders are not searched
    touch (folder.getChildFile ("air/wind.WAV"));
    touch (folder.getChildFile ("air/Breath.wav"));
    // A folder without samples still gets its heading, "Empty:0" in the expected text, but adds
    // nothing to the file list.
    folder.getChildFile ("Empty").createDirectory();
    touch (folder.getChildFile ("zeta.wav"));
    // Mixed case in the extension is accepted here, as with "wind.WAV" above.
    touch (folder.getChildFile ("Alpha.TessanX"));
    touch (folder.getChildFile ("beta.wav"));
    touch (folder.getChildFile ("readme.txt"));

    juce::PopupMenu menu;
    juce::Array<juce::File> files;
    // The last argument is the current sample's name without extension; the matching item gets the
    // tick.
    AtmosphereComponent::buildLayerMenu (menu, files, folder, "Deep");

    EXPECT_EQ (describe (entriesOf (menu)), "---:1 air:0 >Breath:2 >wind:3 Bass:0 >Deep:4* Empty:0 Alpha:5 "
                                            "beta:6 zeta:7");
    // The list follows menu order, not creation order: Breath, wind, Deep, Alpha, beta, zeta. The
    // "---" item and the headings have no entry in it.
    ASSERT_EQ (files.size(), 6);
    EXPECT_EQ (files[0], folder.getChildFile ("air/Breath.wav"));
    EXPECT_EQ (files[2], folder.getChildFile ("Bass/Deep.wav"));
    EXPECT_EQ (files[5], folder.getChildFile ("zeta.wav"));

    // The combo box counts sub-menu items in menu order: position p plays entry p - 1.
    juce::ComboBox box;
    // Fills the box's own menu in place, the way a page's combo is filled, to check that ids and
    // positions agree inside a real combo box.
    AtmosphereComponent::buildLayerMenu (*box.getRootMenu(), files, folder, {});
    box.setSelectedId (4, juce::dontSendNotification);
    // Headings are skipped in the count: "---" is 0, Breath 1, wind 2 and Deep 3. Taking one off
    // for "---" gives files[2].
    EXPECT_EQ (box.getSelectedItemIndex(), 3);
    EXPECT_EQ (files[box.getSelectedItemIndex() - 1].getFileName(), "Deep.wav");
}

TEST (SampleMenuBuilding, MissingFolderGivesOnlyTheEmptyItem)
{
    TempFolder temp;
    // Covers both a path that does not exist and a File with no path at all.
    for (const auto& folder : { temp.getChildFile ("Nothing"), juce::File() })
    {
        juce::PopupMenu menu;
        juce::Array<juce::File> files;
        // The current name equals the caption of the empty item, yet the expected text has no "*":
        // that item is not ticked by name.
        AtmosphereComponent::buildLayerMenu (menu, files, folder, "---");
        EXPECT_EQ (describe (entriesOf (menu)), "---:1");
        EXPECT_TRUE (files.isEmpty());
    }
}

// A drop is judged by its first path alone, which must be absolute and end in lower-case ".wav".
// This is stricter than the menu, which lists "wind.WAV" as well.
TEST (SampleDropTarget, OnlyAFirstPathEndingExactlyInWavCounts)
{
    juce::Array<juce::File> received;
    // The combo works without a page; an accepted drop comes out through this callback.
    SampleCombo combo ([&] (juce::File f) { received.add (f); });
    const struct
    {
        // The rejected cases each break one condition: wrong case, a wav in second place, no dot
        // before "wav", no path, an empty path, and a path that is not absolute.
        juce::StringArray paths;
        bool accepted;
    } cases[] = {
        { { "/tmp/a.wav" }, true },
        { { "/tmp/a.wav", "/tmp/b.txt" }, true },
        { { "/tmp/a.WAV" }, false },
        { { "/tmp/a.Wav" }, false },
        { { "/tmp/a.aif", "/tmp/b.wav" }, false },
        { { "/tmp/wav" }, false },
        { {}, false },
        { { "" }, false },
        { { "relative.wav" }, false },
    };
    for (const auto& c : cases)
    {
        received.clear();
        EXPECT_EQ (combo.isInterestedInFileDrag (c.paths), c.accepted) << c.paths.joinIntoString (",");
        // Called for the rejected paths too, since the drop handler has to apply the test itself
        // and not rely on the drag query having been asked first.
        combo.filesDropped (c.paths, 0, 0);
        // Fatal, so that received[0] below is read when there is exactly one file to compare.
        ASSERT_EQ (received.size(), c.accepted ? 1 : 0) << c.paths.joinIntoString (",");
        if (c.accepted)
            EXPECT_EQ (received[0], juce::File (c.paths[0]));
    }
}

// The copy returns the file in the target folder on success and an empty File on failure, so
// callers can tell the two apart without looking at the disk. The steps share one folder and build
// on the contents left by those before.
TEST (SampleCopy, CopiesReplacesAndNeverLeavesTheFolder)
{
    TempFolder temp;
    const auto folder = temp.getChildFile ("Data/Samples");
    const auto source = temp.getChildFile ("In/Air.wav");
    touch (source, "new");

    // The folder is made when missing.
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (source, folder), folder.getChildFile ("Air.wav"));
    EXPECT_EQ (folder.getChildFile ("Air.wav").loadFileAsString(), "new");

    // A file of the same name is replaced; no temporary copy is left behind.
    touch (folder.getChildFile ("Air.wav"), "old");
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (source, folder), folder.getChildFile ("Air.wav"));
    EXPECT_EQ (folder.getChildFile ("Air.wav").loadFileAsString(), "new");
    // Directories are counted along with files, so a leftover of either kind would raise this
    // above 1.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A file already in the folder is its own target.
    const auto inside = folder.getChildFile ("Air.wav");
    // Source and target are the same file here. Clearing the target before copying would destroy
    // the contents being copied, hence the check of the text afterwards.
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (inside, folder), inside);
    EXPECT_EQ (inside.loadFileAsString(), "new");

    // A failed copy keeps the file that was there.
    touch (folder.getChildFile ("Gone.wav"), "kept");
    // "In/Gone.wav" was never written, so the copy has no source. The older file must survive,
    // which rules out deleting it before the new copy is complete.
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (temp.getChildFile ("In/Gone.wav"), folder), juce::File());
    EXPECT_EQ (folder.getChildFile ("Gone.wav").loadFileAsString(), "kept");

    // A folder that cannot be made (a file is in the way) copies nothing.
    touch (temp.getChildFile ("Blocked"));
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (source, temp.getChildFile ("Blocked/Samples")),
               juce::File());

    // Names that would reach outside the folder are refused.
    for (const auto& path : { temp.getChildFile ("In").getFullPathName() + "/..", juce::String ("/") })
        EXPECT_EQ (AtmosphereComponent::copyIntoFolder (juce::File (path), folder), juce::File()) << path;
    // An empty File means no folder, and must be refused like the names above.
    EXPECT_EQ (AtmosphereComponent::copyIntoFolder (source, juce::File()), juce::File());
}

namespace
{
// Supplies a processor whose two sample layers start empty, so that a file or length found in a
// wave later comes from the test's own action. It also holds the helpers that write samples, play
// notes and wait for loads.
class AtmosphereComponentTest : public ProcessorFixture
{
protected:
    AtmosphereComponentTest()
    {
        build();
        // Needs build() to have run, as the waves belong to the processor.
        for (auto* wave : { &processor->sampleLayerWave, &processor->releaseSampleWave })
            wave->clear();
    }

    // Writes a real sample file below the data folder, since these files get decoded by a wave.
    // The path is given in the same relative form in which the state stores locations.
    juce::File sampleFile (const juce::String& relativePath) const
    {
        const auto file = dataFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // An EXPECT because the fatal ASSERT form cannot be used in a function that returns a
        // value.
        EXPECT_TRUE (writeSampleFile (file, SampleFormat::wav, 1, 44100.0, 4410));
        return file;
    }

    juce::String stringValue (const juce::String& name) const
    {
        return processor->state.getStringParameter (name)->value;
    }

    float onValue (const juce::String& id) const { return parameter (id).getValue(); }

    // Both conditions are needed. The file alone may match while its load is still running, and an
    // idle wave alone may still be holding what was loaded before.
    static bool waitForLoad (Wave& wave, const juce::File& file)
    {
        return runMessageLoopUntil ([&] { return wave.getFile() == file && !wave.isBusy(); });
    }

    // Sends the note-ons at the start of a single block and no note-offs, so the voices are still
    // held when the call returns. The processor has to be prepared first; the tests do so with the
    // same block size of 512.
    void playNotes (std::initializer_list<int> notes)
    {
        juce::MidiBuffer midi;
        for (int note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < processor->synth.getNumVoices(); ++i)
            n += processor->synth.getVoice (i)->isActive() ? 1 : 0;
        return n;
    }

    // Lists headings along with items, so positions here are not combo positions. In
    // "---,Pads,Air,Bell" the third text is Air, which the combo counts as item 1.
    static juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (const auto& e : entriesOf (*const_cast<juce::ComboBox&> (box).getRootMenu()))
            texts.add (e.text);
        return texts;
    }
};
} // namespace

// One page goes through a choice, a release choice, clearing, a deleted file and a foreign name.
// Each step starts from the state the previous one left, so the order matters.
TEST_F (AtmosphereComponentTest, ChoosingASampleLoadsItStoresItAndSwitchesTheLayerOn)
{
    const auto air = sampleFile ("Samples/Pads/Air.wav");
    sampleFile ("Samples/Pads/Bell.wav");
    const auto click = sampleFile ("Release Samples/Click.wav");
    // Set before the page exists, to show that construction picks up the stored name.
    processor->state.setStringParameter (SAMPLE_NAME, "Bell");
    AtmosphereComponent menus (&processor->state);

    // The current name shows with nothing selected.
    EXPECT_EQ (menus.sampleCombo.getText(), "Bell");
    // "Bell" is in the menu, yet it is shown as text and not selected. Choosing it later therefore
    // still counts as a change.
    EXPECT_EQ (menus.sampleCombo.getSelectedItemIndex(), -1);
    EXPECT_EQ (itemTexts (menus.sampleCombo).joinIntoString (","), "---,Pads,Air,Bell");

    // A choice stops every sounding voice at once.
    processor->prepareToPlay (48000.0, 512);
    playNotes ({ 60, 64, 67 });
    // Without a sounding voice the zero expected after the choice would prove nothing.
    ASSERT_GT (activeVoices(), 0);
    // Item 1 is Air, because the "Pads" heading is not counted. The synchronous notification runs
    // the handler inside this call, so the voices can be checked on the next line without pumping
    // messages.
    menus.sampleCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_TRUE (waitForLoad (processor->sampleLayerWave, air));
    EXPECT_EQ (stringValue (SAMPLE_LOCATION), "Samples/Pads/Air.wav");
    EXPECT_EQ (stringValue (SAMPLE_NAME), "Air");
    EXPECT_EQ (onValue (SAMPLE_ON), 1.0f);
    EXPECT_EQ (menus.sampleCombo.getText(), "Air");

    // The release menu holds "---" and Click, so item 1 is the file. Its choice must write the
    // release parameters and load the other wave.
    menus.releaseSampleCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_TRUE (waitForLoad (processor->releaseSampleWave, click));
    EXPECT_EQ (stringValue (RELEASE_SAMPLE_LOCATION), "Release Samples/Click.wav");
    EXPECT_EQ (stringValue (RELEASE_SAMPLE_NAME), "Click");
    EXPECT_EQ (onValue (RELEASE_SAMPLE_ON), 1.0f);

    // "---" clears the layer and keeps its location.
    menus.sampleCombo.setSelectedItemIndex (0, juce::sendNotificationSync);
    // Clearing takes effect at once, so there is nothing to wait for, unlike a load.
    EXPECT_EQ (processor->sampleLayerWave.numSamples, 0);
    EXPECT_EQ (stringValue (SAMPLE_NAME), "---");
    EXPECT_EQ (stringValue (SAMPLE_LOCATION), "Samples/Pads/Air.wav");
    EXPECT_EQ (onValue (SAMPLE_ON), 0.0f);
    EXPECT_EQ (menus.sampleCombo.getText(), "---");

    // A file deleted since the menu was built loads nothing but switches on.
    ASSERT_TRUE (dataFolder().getChildFile ("Samples/Pads/Bell.wav").deleteFile());
    // Item 2 is Bell, still listed because the menu was not rebuilt. The stored name and location
    // stay as the last step left them, while the combo shows the text of the item picked.
    menus.sampleCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (stringValue (SAMPLE_NAME), "---");
    EXPECT_EQ (stringValue (SAMPLE_LOCATION), "Samples/Pads/Air.wav");
    EXPECT_EQ (onValue (SAMPLE_ON), 1.0f);
    EXPECT_EQ (menus.sampleCombo.getText(), "Bell");

    // A preset's name that is not in the menu shows as text alone.
    processor->state.setStringParameter (SAMPLE_NAME, "Elsewhere");
    // The text follows the parameter within the call that sets it; no messages are pumped in
    // between.
    EXPECT_EQ (menus.sampleCombo.getText(), "Elsewhere");
    EXPECT_EQ (menus.sampleCombo.getSelectedItemIndex(), -1);
}

// A drop goes through copying, storing, loading and rebuilding the menu. Unlike a choice from the
// menu, it leaves sounding voices alone.
TEST_F (AtmosphereComponentTest, ADropCopiesLoadsAndRebuildsTheMenusWithOneItemPerName)
{
    TempFolder outside;
    const auto dropped = outside.getChildFile ("Air.wav");
    ASSERT_TRUE (writeSampleFile (dropped, SampleFormat::wav, 1, 44100.0, 4410));
    AtmosphereComponent menus (&processor->state);
    // The menu starts without files, so the "Air" found later can only come from the rebuild after
    // the drop.
    EXPECT_EQ (itemTexts (menus.sampleCombo).joinIntoString (","), "---");

    processor->prepareToPlay (48000.0, 512);
    playNotes ({ 60 });
    ASSERT_GT (activeVoices(), 0);
    // The second round drops the same file onto its existing copy. The copy is replaced, and the
    // menu and file list must still hold one "Air", not two.
    for (int round = 0; round < 2; ++round)
    {
        menus.sampleCombo.filesDropped ({ dropped.getFullPathName() }, 0, 0);
        EXPECT_GT (activeVoices(), 0) << "a drop turns no voice off";
        const auto target = dataFolder().getChildFile ("Samples/Air.wav");
        // The copy is complete when the drop returns; the load that follows is what needs waiting
        // for.
        ASSERT_TRUE (target.existsAsFile());
        EXPECT_TRUE (waitForLoad (processor->sampleLayerWave, target));
        EXPECT_EQ (stringValue (SAMPLE_LOCATION), "Samples/Air.wav");
        EXPECT_EQ (stringValue (SAMPLE_NAME), "Air");
        EXPECT_EQ (onValue (SAMPLE_ON), 1.0f);
        EXPECT_EQ (itemTexts (menus.sampleCombo).joinIntoString (","), "---,Air");
        EXPECT_EQ (menus.sampleFiles.size(), 1);
        EXPECT_EQ (menus.sampleCombo.getText(), "Air");
    }

    // Dropping the file that already is there copies nothing and loads it.
    const auto inside = dataFolder().getChildFile ("Release Samples/Tick.wav");
    // Written after the page was built, so its menu does not know this file until the drop
    // rebuilds it.
    sampleFile ("Release Samples/Tick.wav");
    const auto before = inside.getLastModificationTime();
    menus.releaseSampleCombo.filesDropped ({ inside.getFullPathName() }, 0, 0);
    EXPECT_TRUE (waitForLoad (processor->releaseSampleWave, inside));
    // An unchanged time shows that the file was not written again.
    EXPECT_EQ (inside.getLastModificationTime(), before);
    EXPECT_EQ (stringValue (RELEASE_SAMPLE_LOCATION), "Release Samples/Tick.wav");
    EXPECT_EQ (itemTexts (menus.releaseSampleCombo).joinIntoString (","), "---,Tick");
}

// When the copy fails, the drop has to stop before it touches the name, the switch or the wave.
TEST_F (AtmosphereComponentTest, AFailedDropChangesNothing)
{
    AtmosphereComponent menus (&processor->state);
    touch (dataFolder().getChildFile ("Samples")); // a file where the folder should be
    TempFolder outside;
    const auto dropped = outside.getChildFile ("Air.wav");
    ASSERT_TRUE (writeSampleFile (dropped, SampleFormat::wav, 1, 44100.0, 4410));
    // Taken before the drop, so the test does not depend on what the defaults are.
    const auto name = stringValue (SAMPLE_NAME);
    const auto on = onValue (SAMPLE_ON);

    menus.sampleCombo.filesDropped ({ dropped.getFullPathName() }, 0, 0);
    EXPECT_EQ (stringValue (SAMPLE_NAME), name);
    EXPECT_EQ (onValue (SAMPLE_ON), on);
    // No load may have been started for the file that could not be copied.
    EXPECT_FALSE (processor->sampleLayerWave.isBusy());
}

// The flag picks the layer: false stores for the sample, true for the release sample. The location
// is kept relative to the data folder and the name loses its extension. A refused file returns
// false and leaves both strings as they were.
TEST_F (AtmosphereComponentTest, LocationsAreStoredOnlyInsideTheDataFolder)
{
    auto& state = processor->state;
    state.setStringParameter (SAMPLE_LOCATION, "Samples/Old.wav");
    state.setStringParameter (SAMPLE_NAME, "Old");
    // A sibling whose name merely starts like the data folder's.
    const auto sibling = juce::File (state.dataFolder.getFullPathName() + "x").getChildFile ("Samples/A.wav");
    EXPECT_FALSE (processor->saveRelativepathForSample (sibling, false));
    EXPECT_EQ (stringValue (SAMPLE_LOCATION), "Samples/Old.wav");
    EXPECT_EQ (stringValue (SAMPLE_NAME), "Old");

    // This file is never created here: storing works from the path alone. Sub-folders at any depth
    // are kept in the location.
    EXPECT_TRUE (processor->saveRelativepathForSample (
        state.dataFolder.getChildFile ("Release Samples/Deep/B.tessanx"), true));
    EXPECT_EQ (stringValue (RELEASE_SAMPLE_LOCATION), "Release Samples/Deep/B.tessanx");
    EXPECT_EQ (stringValue (RELEASE_SAMPLE_NAME), "B");
}

TEST_F (AtmosphereComponentTest, BindsItsThirteenControlsAndLaysThemOut)
{
    // These three are set before the page is built, so the captions and the pitch value checked
    // below show that it reads the state on construction.
    setNormalised (SAMPLE_ON, 1.0f);
    setNormalised (RELEASE_SAMPLE_ON, 0.0f);
    setRanged (SAMPLE_PITCH, 7.0f);
    AtmosphereComponent page (&processor->state);
    page.setBounds (0, 0, 1000, 400);

    // Pairs each control with the parameter it must be attached to; swapping two ids would leave a
    // page that looks right but moves the wrong value.
    const std::pair<juce::Component*, juce::String> bindings[] = {
        { &page.sampleOnButton, SAMPLE_ON },
        { &page.loopButton, SAMPLE_LOOP },
        { &page.pitchSlider, SAMPLE_PITCH },
        { &page.followPitchButton, SAMPLE_KEYTRACK },
        { &page.levelKnob, SAMPLE_LEVEL },
        { &page.attackSlider, SAMPLE_ATTACK },
        { &page.decaySlider, SAMPLE_DECAY },
        { &page.sustainSlider, SAMPLE_SUSTAIN },
        { &page.releaseSlider, SAMPLE_RELEASE },
        { &page.bypassFilterButton, SAMPLE_BYPASS_FILTER },
        { &page.releaseOnButton, RELEASE_SAMPLE_ON },
        { &page.releaseLevelKnob, RELEASE_SAMPLE_LEVEL },
        { &page.alwaysButton, RELEASE_SAMPLE_ALWAYS },
    };
    for (const auto& [control, id] : bindings)
    {
        auto& p = parameter (id);
        // The parameter itself points to its control, as a slider or as a button, which proves the
        // binding without moving anything.
        EXPECT_TRUE (p.slider == control || p.button == control) << id;
        EXPECT_TRUE (control->isVisible()) << id;
        // The cast gives null for the buttons, so the range is compared for sliders alone.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            EXPECT_EQ (slider->getMaximum(), (double) p.getRange().end) << id;
    }
    EXPECT_EQ (page.pitchSlider.getValue(), 7.0);
    EXPECT_TRUE (page.pitchSlider.drawOutline);
    // The two switches show their state as text, whereas the loop button keeps a fixed caption.
    EXPECT_EQ (page.sampleOnButton.getButtonText(), "On");
    EXPECT_EQ (page.releaseOnButton.getButtonText(), "Off");
    EXPECT_EQ (page.loopButton.getButtonText(), "Loop");
    setNormalised (RELEASE_SAMPLE_ON, 1.0f);
    // A parameter change reaches the caption through the message loop, hence the wait in place of
    // a direct check.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.releaseOnButton.getButtonText() == "On"; }));

    // The level's ring shows slot 5 of the destination values; the release level has none.
    EXPECT_EQ (page.levelKnob.modulationValue, &processor->state.matrixState->destinationValues[5]);
    EXPECT_TRUE (page.levelKnob.modulationIsProportion);
    EXPECT_EQ (page.releaseLevelKnob.modulationValue, nullptr);

    // These bounds hold for the 1000 by 400 page set above. The sustain label, for example, starts
    // at 300, where its slider ends: 100 + 200.
    EXPECT_EQ (page.sampleCombo.getBounds(), juce::Rectangle<int> (65, 100, 155, 60));
    EXPECT_EQ (page.releaseSampleCombo.getBounds(), juce::Rectangle<int> (650, 100, 150, 60));
    EXPECT_EQ (page.sustainSlider.getBounds(), juce::Rectangle<int> (450, 100, 20, 200));
    EXPECT_EQ (page.sustainLabel.getBounds(), juce::Rectangle<int> (450, 300, 20, 48));
    EXPECT_EQ (page.levelKnob.getBounds(), juce::Rectangle<int> (240, 168, 100, 100));
    EXPECT_EQ (page.releaseTitleLabel.getText(), "On Release Sample");
    EXPECT_EQ (page.sampleTitleLabel.getFont().getHeight(), 28.0f);
    EXPECT_EQ (page.attackSlider.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (page.attackSlider.getTextBoxPosition(), juce::Slider::NoTextBox);

    EXPECT_TRUE (page.sampleCombo.getTooltip().startsWith ("Load a sample. Click the center"));
    EXPECT_EQ (page.levelKnob.getTooltip(), "Set the sample level in decibels");
    EXPECT_EQ (page.sampleOnButton.getTooltip(), "Turn On or Off the current sample.");
    EXPECT_TRUE (page.alwaysButton.getTooltip().endsWith ("not play for every released note."));
    // These controls have no tooltip, and the test pins that down.
    for (auto* silent : std::initializer_list<juce::SettableTooltipClient*>{
             &page.releaseSampleCombo, &page.releaseOnButton, &page.releaseLevelKnob, &page.followPitchButton,
             &page.attackSlider })
        EXPECT_TRUE (silent->getTooltip().isEmpty());

    for (auto* combo : { &page.sampleCombo, &page.releaseSampleCombo })
    {
        EXPECT_TRUE (combo->isTimerRunning());
        EXPECT_EQ (combo->getTextWhenNoChoicesAvailable(), "No Samples!");
        EXPECT_FALSE (combo->isTextEditable());
    }
    // Each combo has to watch the progress of its own layer's wave; the running timer checked
    // above is what keeps it polling.
    EXPECT_EQ (page.sampleCombo.progressValue, &processor->sampleLayerWave.loadProgress);
    EXPECT_EQ (page.releaseSampleCombo.progressValue, &processor->releaseSampleWave.loadProgress);
}

// The combo remembers the position last chosen apart from the text it shows. The menu is "---", A,
// B, C, D at positions 0 to 4.
TEST_F (AtmosphereComponentTest, TheArrowsStepFromTheLastChosenPosition)
{
    sampleFile ("Samples/A.wav");
    sampleFile ("Samples/B.wav");
    sampleFile ("Samples/C.wav");
    const auto d = sampleFile ("Samples/D.wav");
    AtmosphereComponent page (&processor->state);
    page.setBounds (0, 0, 1000, 400);
    auto& combo = page.sampleCombo;

    // Position 0 after building: ">" selects position 1, the first file.
    combo.buttonClicked (combo.nextButton.get());
    // The step is delivered through the message loop, so the stored name is awaited.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return stringValue (SAMPLE_NAME) == "A"; }));

    combo.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (stringValue (SAMPLE_NAME), "C");
    // A preset's name shows as text and leaves the remembered position.
    processor->state.setStringParameter (SAMPLE_NAME, "Elsewhere");
    EXPECT_EQ (combo.getText(), "Elsewhere");
    // The text is "Elsewhere", but the remembered position is still 3, so the step goes to 4,
    // which is D, and not back to the first file.
    combo.buttonClicked (combo.nextButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return stringValue (SAMPLE_NAME) == "D"; }));
    EXPECT_TRUE (waitForLoad (processor->sampleLayerWave, d));
    combo.buttonClicked (combo.nextButton.get()); // the last item: nothing
    // Gives an unwanted step time to arrive; without it the check below would pass too early.
    pumpMessages (20);
    EXPECT_EQ (combo.getSelectedItemIndex(), 4);
}

TEST_F (AtmosphereComponentTest, TheMenuDrawsTheLoadProgressWhileTheWaveLoads)
{
    AtmosphereComponent page (&processor->state);
    page.setBounds (0, 0, 1000, 400);
    auto& combo = page.sampleCombo;
    const auto accent = combo.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    // Paints the combo into a clear image and counts accent-coloured pixels along the row at y =
    // 1, which measures the length of the progress bar.
    const auto barPixels = [&]
    {
        juce::Image image (juce::Image::ARGB, combo.getWidth(), combo.getHeight(), true);
        juce::Graphics g (image);
        combo.paintEntireComponent (g, true);
        int n = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, 1) == accent ? 1 : 0;
        return n;
    };
    EXPECT_EQ (barPixels(), 0);
    // The progress is written by hand and no load is running, so the bar depends on this value
    // alone.
    tessan::PolledFloat::write (&processor->sampleLayerWave.loadProgress, 0.5f);
    // On this page the combo is 155 wide, so half is 77 and 75 to 79 pixels pass.
    EXPECT_NEAR (barPixels(), combo.getWidth() / 2, 2);
    tessan::PolledFloat::write (&processor->sampleLayerWave.loadProgress, 1.0f);
    // A finished load hides the bar instead of leaving it at full width.
    EXPECT_EQ (barPixels(), 0);
}
