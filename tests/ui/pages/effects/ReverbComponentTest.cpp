/*
 * Drives the reverb page through its own controls and checks what reaches the processor. Set-up
 * replaces each algorithm in the rack's reverb with a recording probe, then builds the panel and
 * binds it to the state, so an impulse load leaves a list of files instead of changing a sound.
 * The tests change the algorithm box, answer a scripted menu or drop files, then compare three
 * places that must agree: the probe's list, the impulse name in the state and the text on the
 * button. Impulse files are real ones, written under the fixture's folders.
 */
#include "pages/effects/ReverbComponent.h"
#include "Identifiers.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "ui/EffectPageFixture.h"
#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// Stands in for a reverb algorithm and records the files it was given.
struct RecordingAlgorithm : tessan::ReverbBase
{
    explicit RecordingAlgorithm (const juce::String& n)
        : tessan::ReverbBase (n)
    {
    }
    // The flag and the size are ignored and nothing is read from disk, so a test can tell that a
    // load was asked for, and with which file, but not whether it would succeed.
    void loadImpulseResponse (const juce::File& file, bool, size_t) override { files.add (file); }
    // Kept in call order with repeats, so the size counts the loads and the last entry is the
    // newest.
    juce::Array<juce::File> files;
};

class ReverbComponentTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        EffectPageFixture::SetUp();
        auto* reverb = processor->effectRack.reverb;
        for (int i = 0; i < reverb->algorithms.size(); ++i)
        {
            auto* probe = new RecordingAlgorithm (reverb->algorithms[i]->name);
            // The old algorithm is deleted here and the array takes ownership of the probe. The
            // name has to be read before this call, while the old object still exists.
            reverb->algorithms.set (i, probe, true);
            probes.add (probe);
        }
        panel = std::make_unique<ReverbComponent>();
        panel->bindToState (state(), EFFECT_RACK);
    }
    void TearDown() override
    {
        // Bound parameters point at the panel's slider and combo box, so they are detached before
        // the panel is destroyed.
        unbindAll();
        panel.reset();
    }

    // Builds the path without creating the folder; writeImpulse creates it when the first file is
    // written.
    juce::File folder() const { return dataFolder().getChildFile ("Impulse Responses"); }
    juce::File writeImpulse (const juce::File& file) const
    {
        file.getParentDirectory().createDirectory();
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a file.
        EXPECT_TRUE (writeSampleFile (file, SampleFormat::wav, 2, 44100.0, 64, Signal::noise));
        return file;
    }
    // Where dropped files come from: outside the data folder.
    juce::File elsewhere (const juce::String& name) const
    {
        return writeImpulse (settingsRoot().getChildFile ("Downloads").getChildFile (name));
    }
    juce::String irName() const { return state().getStringParameter (REVERB_IR_NAME)->value; }
    void selectConvolver()
    {
        // The synchronous notification makes the choice reach the processor before the next line
        // reads it back.
        panel->algorithmBox.setSelectedId (ReverbComponent::convolverId, juce::sendNotificationSync);
        ASSERT_EQ (processor->effectRack.reverb->getSelectedAlgorithm(), tessan::MultiReverb::convolver);
    }
    // Reads the probe at index 0 alone; a load sent to another algorithm would not show up here.
    juce::Array<juce::File> loaded() const { return probes[0]->files; }

    // Not owned: each pointer has the same index as its algorithm in the rack, which deletes it.
    juce::Array<RecordingAlgorithm*> probes;
    std::unique_ptr<ReverbComponent> panel;
};
} // namespace

TEST_F (ReverbComponentTest, ConvolverSwapsSizeAndDampingForTheImpulseButton)
{
    // No size is set in this fixture, so the panel has to give itself these bounds.
    EXPECT_EQ (panel->getLocalBounds(), juce::Rectangle<int> (0, 0, 600, 600));
    EXPECT_EQ (panel->irButton.getBounds(), juce::Rectangle<int> (180, 195, 210, 30));
    EXPECT_EQ (panel->highCutLabel.getText(), "Lowpass");
    // The order enters the convolver, leaves it, enters it again and leaves it once more, so both
    // showing and hiding are tested after a change in each direction.
    for (int id : { 4, 1, 4, 2, 3 })
    {
        SCOPED_TRACE (id);
        panel->algorithmBox.setSelectedId (id, juce::sendNotificationSync);
        const bool convolver = id == 4;
        EXPECT_EQ (panel->irButton.isVisible(), convolver);
        EXPECT_EQ (panel->irLabel.isVisible(), convolver);
        for (auto* c : std::initializer_list<juce::Component*>{ &panel->sizeKnob, &panel->sizeLabel,
                                                                &panel->dampingKnob, &panel->dampingLabel })
            EXPECT_EQ (c->isVisible(), !convolver);
        for (auto* c : std::initializer_list<juce::Component*>{
                 &panel->preDelayKnob, &panel->widthKnob, &panel->mixKnob, &panel->highCutKnob,
                 &panel->modulationKnob, &panel->modulationLabel })
            EXPECT_TRUE (c->isVisible());
    }
}

TEST_F (ReverbComponentTest, KnobsRingOnTheirDestinationsOnlyForTheRack)
{
    struct Ring
    {
        tessan::Knob* knob;
        int destination;
        juce::String id;
    };
    for (const auto& r :
         { Ring{ &panel->preDelayKnob, 23, REVERB_PRE_DELAY }, Ring{ &panel->sizeKnob, 24, REVERB_SIZE },
           Ring{ &panel->widthKnob, 25, REVERB_WIDTH }, Ring{ &panel->mixKnob, 26, REVERB_MIX },
           Ring{ &panel->highCutKnob, 27, REVERB_HIGHCUT }, Ring{ &panel->dampingKnob, 28, REVERB_DAMPING },
           Ring{ &panel->modulationKnob, 29, REVERB_MODULATION } })
    {
        // Compares addresses: the knob must watch the very value the modulation destination
        // writes, not one that happens to be equal.
        EXPECT_EQ (r.knob->modulationValue, destination (r.destination)) << r.id;
        EXPECT_EQ (r.knob->getComponentID(), r.id);
        EXPECT_EQ (parameter (r.id).slider, r.knob);
    }
    EXPECT_EQ (parameter (REVERB_ALGORITHM).comboBox, &panel->algorithmBox);

    // The first panel is released before a second one is bound to the same parameters.
    unbindAll();
    ReverbComponent other;
    other.bindToState (state(), "otherRack");
    for (auto* child : other.getChildren())
        if (auto* knob = dynamic_cast<tessan::Knob*> (child))
        {
            EXPECT_EQ (knob->modulationValue, nullptr);
        }
    unbindAll();
}

TEST_F (ReverbComponentTest, PresetSwitchingToTheConvolverShowsItsImpulseName)
{
    panel->algorithmBox.setSelectedId (2, juce::sendNotificationSync);
    setRanged (REVERB_ALGORITHM, 4.0f);
    state().setStringParameter (REVERB_IR_NAME, "Stairwell");
    const auto preset = savePresetAs ("Convolved");
    // The algorithm and the name both move away from what was saved, so the checks after the load
    // cannot pass on leftover values.
    setRanged (REVERB_ALGORITHM, 2.0f);
    state().setStringParameter (REVERB_IR_NAME, "Other");
    pumpMessages (30);
    ASSERT_FALSE (panel->irButton.isVisible());

    ASSERT_TRUE (state().loadPreset (preset));
    // No messages are pumped after the load, so the panel has to be up to date by the time
    // loadPreset returns.
    EXPECT_TRUE (panel->irButton.isVisible());
    EXPECT_FALSE (panel->sizeKnob.isVisible());
    EXPECT_EQ (panel->irButton.getButtonText(), "Stairwell");
}

TEST_F (ReverbComponentTest, MenuListsImpulsesInNaturalOrderAndLoadsTheChoice)
{
    selectConvolver();
    for (auto name : { "Hall 10.wav", "Hall 2.wav", "Room.wav" })
        writeImpulse (folder().getChildFile (name));
    // A file of another type and an impulse in a subfolder: neither may appear in the menu.
    folder().getChildFile ("notes.txt").replaceWithText ("x");
    writeImpulse (folder().getChildFile ("Sub").getChildFile ("Deep.wav"));
    state().setStringParameter (REVERB_IR_NAME, "Hall 2");
    EXPECT_EQ (panel->irButton.getButtonText(), "Hall 2");

    ScriptedMenuPresenter presenter;
    presenter.answer = [] (const juce::PopupMenu& m) { return ScriptedMenuPresenter::idOf (m, "Room"); };
    // triggerClick posts a message instead of calling the handler, hence the pumping that follows.
    panel->irButton.triggerClick();
    pumpMessages (20);
    ASSERT_EQ (presenter.shown, 1);
    EXPECT_EQ (presenter.lastTarget, &panel->irButton);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (presenter.lastMenu); it.next();)
    {
        texts.add (it.getItem().text);
        EXPECT_EQ (it.getItem().isTicked, it.getItem().text == "Hall 2");
    }
    // Plain character order would put "Hall 10" before "Hall 2", because '1' sorts before '2'.
    EXPECT_EQ (texts, juce::StringArray ({ "Hall 2", "Hall 10", "Room" }));

    // One load in total: setting the name parameter to "Hall 2" earlier changed the button's text
    // but loaded nothing.
    ASSERT_EQ (loaded().size(), 1);
    EXPECT_EQ (loaded()[0], folder().getChildFile ("Room.wav"));
    EXPECT_EQ (irName(), "Room");
    EXPECT_EQ (panel->irButton.getButtonText(), "Room");
}

TEST_F (ReverbComponentTest, EmptyFolderGivesAnEmptyMenuAndLoadsNothing)
{
    selectConvolver();
    ScriptedMenuPresenter presenter (1);
    panel->openIRMenu();
    EXPECT_EQ (presenter.shown, 1);
    EXPECT_EQ (presenter.lastMenu.getNumItems(), 0);
    EXPECT_TRUE (loaded().isEmpty());
}

TEST_F (ReverbComponentTest, DroppedImpulseIsCopiedIntoTheFolderAndLoadedFromThere)
{
    selectConvolver();
    const auto source = elsewhere ("Plate Hall.wav");
    const juce::StringArray drop{ source.getFullPathName() };
    ASSERT_TRUE (panel->irButton.isInterestedInFileDrag (drop));
    panel->irButton.filesDropped (drop, 10, 10);

    const auto copy = folder().getChildFile ("Plate Hall.wav");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (copy.getSize(), source.getSize());
    ASSERT_EQ (loaded().size(), 1);
    EXPECT_EQ (loaded()[0], copy);
    EXPECT_EQ (irName(), copy.getFileNameWithoutExtension());
    EXPECT_EQ (panel->irButton.getButtonText(), copy.getFileNameWithoutExtension());

    // A file already in the folder is loaded as it is, not copied again.
    const auto inFolder = writeImpulse (folder().getChildFile ("Cave.wav"));
    // An old date (months count from 0, so this is January) makes any rewrite of the file visible.
    inFolder.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const auto before = folder().findChildFiles (juce::File::findFiles, false).size();
    panel->irButton.filesDropped ({ inFolder.getFullPathName() }, 1, 1);
    // Two files are expected, the plate and the cave. A second copy would make three, while a copy
    // over the same file would keep the count and is caught by the date check below.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), before);
    EXPECT_EQ (inFolder.getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));
    EXPECT_EQ (loaded().getLast(), inFolder);
    EXPECT_EQ (irName(), "Cave");
}

TEST_F (ReverbComponentTest, CapitalExtensionIsRefused)
{
    selectConvolver();
    const juce::StringArray drop{ elsewhere ("Loud.WAV").getFullPathName() };
    EXPECT_FALSE (panel->irButton.isInterestedInFileDrag (drop));
    // The drop is sent although the drag was refused, so the drop handler has to test the
    // extension itself.
    panel->irButton.filesDropped (drop, 1, 1);
    EXPECT_FALSE (folder().getChildFile ("Loud.WAV").exists());
    EXPECT_TRUE (loaded().isEmpty());
}

TEST_F (ReverbComponentTest, FailedCopyLoadsNothingAndKeepsTheCurrentResponse)
{
    selectConvolver();
    state().setStringParameter (REVERB_IR_NAME, "Current");
    const auto blocked = elsewhere ("Blocked.wav");

    // The name is taken by a folder in the way: the copy cannot land.
    ASSERT_TRUE (folder().getChildFile ("Blocked.wav").createDirectory().wasOk());
    // The file inside lets the test see that the folder in the way was not deleted or replaced.
    ASSERT_TRUE (folder().getChildFile ("Blocked.wav").getChildFile ("keep").replaceWithText ("x"));
    panel->irButton.filesDropped ({ blocked.getFullPathName() }, 1, 1);
    EXPECT_TRUE (loaded().isEmpty());
    EXPECT_EQ (irName(), "Current");
    EXPECT_EQ (panel->irButton.getButtonText(), "Current");
    EXPECT_TRUE (folder().getChildFile ("Blocked.wav").getChildFile ("keep").existsAsFile());

    // A copy that cannot be written into the folder, for any user, root too:
    // the name fits, but its temporary file beside it is longer than a file
    // system allows.
    const auto longName = juce::String::repeatedString ("n", 246) + ".wav";
    // The name has 246 + 4 = 250 characters, within the usual limit of 255, so the source can be
    // written; a temporary name that adds more than five cannot.
    const auto other = elsewhere (longName);
    ASSERT_TRUE (other.existsAsFile());
    panel->irButton.filesDropped ({ other.getFullPathName() }, 1, 1);
    EXPECT_TRUE (loaded().isEmpty());
    EXPECT_FALSE (folder().getChildFile (longName).exists());
    // Zero although "Blocked.wav" is still there, because that is a folder and this counts files.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left";
    EXPECT_EQ (irName(), "Current");
}
