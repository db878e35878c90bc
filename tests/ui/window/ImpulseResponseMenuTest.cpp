/*
 * Picks each starter impulse response from the reverb's menu and follows it into the convolution.
 * The fixture installs the starter library, starts the processor and selects the convolver; a
 * scripted presenter then answers the menu by caption. A choice arrives in stages: the parameter
 * and button text through the message loop, the response once waitUntilLoaded() returns, and its
 * use in the convolution with the next processed block.
 */
#include "ui/EditorFixture.h"
#include "ui/ScriptedMenuPresenter.h"

#include "ConvolutionReverb.h"
#include "Identifiers.h"
#include "starter_library/StarterLibraryWriter.h"

using namespace tavori::test;

namespace
{
// The impulse-response button on a fresh install: the starter library is all
// there is in the settings root.
class ImpulseResponseMenuTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The library is written before build(), so the processor starts with it already on disk.
        const tavori::starter::StarterLibraryWriter writer (settingsRoot());
        const auto report = writer.write (false);
        ASSERT_EQ (report.outcome, tavori::starter::StarterLibraryWriter::Outcome::installed)
            << report.messages.joinIntoString ("\n");
        build();
        // Sets the 44100 Hz that the expected lengths are computed for below.
        processor->prepareToPlay (44100.0, 512);
        openEditor();
        mainUI().reverbAlgorithmBox->setSelectedId (MainUI::convolverItemId, juce::sendNotificationSync);
        pumpMessages (20);
    }

    ConvolutionReverb& convolver() const
    {
        return *dynamic_cast<ConvolutionReverb*> (
            processor->effectRack.reverb->getAlgorithm (tessan::MultiReverb::convolver));
    }

    juce::String irName() const
    {
        auto* s = processor->state.getStringParameter (REVERB_IR_NAME);
        return s != nullptr ? s->value : juce::String();
    }
};

TEST_F (ImpulseResponseMenuTest, AFreshInstallListsTheStarterResponsesAndAChoiceLoadsIntoTheConvolution)
{
    auto& w = mainUI();
    ASSERT_TRUE (w.impulseResponseButton->isVisible());
    ScriptedMenuPresenter presenter;
    const auto folder = dataFolder().getChildFile ("Impulse Responses");
    juce::Array<int> lengths;
    for (const juce::String name : { "Wood Room", "Concert Hall", "Steel Plate" })
    {
        SCOPED_TRACE (name);
        // Taken before the click, so that exactly one build per choice can be shown.
        const auto built = convolver().responsesBuilt;
        presenter.answer = [name] (const juce::PopupMenu& menu)
        { return ScriptedMenuPresenter::idOf (menu, name); };
        w.buttonClicked (w.impulseResponseButton.get());

        juce::StringArray captions;
        for (juce::PopupMenu::MenuItemIterator it (presenter.lastMenu); it.next();)
            captions.add (it.getItem().text);
        // The menu is sorted by name, unlike the loop's order.
        EXPECT_EQ (captions, juce::StringArray ({ "Concert Hall", "Steel Plate", "Wood Room" }));

        ASSERT_TRUE (runMessageLoopUntil ([this, &name] { return irName() == name; }));
        EXPECT_EQ (w.impulseResponseButton->getButtonText(), name);
        EXPECT_EQ (convolver().impulseResponse, folder.getChildFile (name + ".wav"));
        ASSERT_TRUE (convolver().waitUntilLoaded (60000));
        EXPECT_EQ (convolver().responsesBuilt, built + 1) << "built from the file, once";

        // The next block takes the file's own response, not the built-in one.
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        // Silence is enough: process() is called for the switch to the new response, not for its
        // output.
        convolver().process (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());
        ImpulseResponseLoader::Source source;
        source.file = folder.getChildFile (name + ".wav");
        const auto expected = ImpulseResponseLoader::readResponse (source, 44100.0).getNumSamples();
        EXPECT_GT (expected, 0);
        EXPECT_EQ (convolver().convolution.getCurrentIRSize(), expected);
        lengths.add (expected);
    }
    // Filled in the loop's order: 0 is the room, 1 the hall, 2 the plate.
    EXPECT_LT (lengths[0], lengths[2]) << "the room dies out before the plate";
    EXPECT_LT (lengths[2], lengths[1]) << "and the plate before the hall";
}
} // namespace
