/*
 * Tests a page of four expression slots, each with an envelope editor, a source box, a toggle and
 * four destination buttons that take the editor's place. The fixture builds a processor, binds the
 * page to its state and handles pending messages before a test starts. Tests then act on the page
 * and read the state, or change the state and read the page. Slot k uses matrix source 5 + k and
 * matrix rows 16 + 4k to 19 + 4k, so button i always stands for row 16 + i.
 */
#include "pages/sound/GestraComponent.h"
#include "Identifiers.h"

#include "processor/ProcessorFixture.h"
#include "state/EnvelopeStages.h"
#include "support/MessageLoop.h"
#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavori::test;

namespace
{
class GestraComponentTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The order is fixed: the page needs a state to bind to, and the messages posted by the
        // binding should be handled before anything is checked.
        build();
        page.bindPluginState (processor->state);
        pumpMessages (20);
    }

    juce::String sourceText (int slot)
    {
        // Pointers are kept so that the identifiers are looked up by slot without copying them.
        static const juce::String* ids[] = { &EXPRESSION1_SOURCE, &EXPRESSION2_SOURCE, &EXPRESSION3_SOURCE,
                                             &EXPRESSION4_SOURCE };
        return processor->state.getStringParameter (*ids[slot])->value;
    }

    void setMpe (bool on)
    {
        setNormalised (MPE_MODE, on ? 1.0f : 0.0f);
        // The page rebuilds its source boxes in response to the mode change, so messages are
        // handled before a test reads them.
        pumpMessages (40);
    }

    // As a member of the derived fixture, the page is destroyed before the base class and the
    // processor it holds.
    GestraComponent page;
};
} // namespace

TEST_F (GestraComponentTest, BuildsFourSlotsWithTheirRowsAndDragProperties)
{
    EXPECT_EQ (page.getWidth(), 1165);
    EXPECT_EQ (page.getHeight(), 220);
    ASSERT_EQ (page.envelopeEditors.size(), 4);
    ASSERT_EQ (page.destinationButtons.size(), 16);
    for (int k = 0; k < 4; ++k)
    {
        ASSERT_NE (page.envelopeEditors[k], nullptr);
        EXPECT_EQ (page.envelopeEditors[k]->number, k + 1);
        EXPECT_TRUE (page.envelopeEditors[k]->isVisible());
        EXPECT_TRUE (page.envelopeEditors[k]->isTimerRunning());
        EXPECT_EQ (page.destToggles[k]->getButtonText(), "Dest");
        // These properties tell a drag source apart. The toggles use 100, 104, 108 and 112, clear
        // of the real rows 16 to 31 carried by the buttons.
        EXPECT_EQ ((int) page.destToggles[k]->getProperties()["Row"], 100 + 4 * k);
        EXPECT_EQ (page.destToggles[k]->getProperties()["Source"].toString(), "e" + juce::String (k + 1));
        EXPECT_EQ (page.sourceBoxes[k]->getNumItems(), 5);
        EXPECT_EQ (page.sourceBoxes[k]->getText(), "---");
    }
    EXPECT_EQ (page.envelopeEditors[2]->stages, processor->state.getEnvelope (EXPRESSION3_SHAPE));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FALSE (page.destinationButtons[i]->isVisible());
        EXPECT_EQ ((int) page.destinationButtons[i]->getProperties()["Row"], 16 + i);
        // Four buttons share a slot, so button 5 belongs to slot index 1 and carries e2.
        EXPECT_EQ (page.destinationButtons[i]->getProperties()["Source"].toString(),
                   "e" + juce::String (i / 4 + 1));
        EXPECT_EQ (page.destinationButtons[i]->getButtonText(), "---");
    }

    // Fractions of the page: slot 2 at x 0.26.
    EXPECT_EQ (page.envelopeEditors[1]->getBounds(), juce::Rectangle<int> (303, 9, 268, 174));
    EXPECT_EQ (page.destinationButtons[5]->getBounds(), juce::Rectangle<int> (303, 48, 268, 33));
    EXPECT_EQ (page.sourceBoxes[1]->getBounds(), juce::Rectangle<int> (303, 185, 210, 29));
    EXPECT_EQ (page.destToggles[3]->getBounds(), juce::Rectangle<int> (1086, 185, 58, 29));
}

TEST_F (GestraComponentTest, MpeModeOffersTenSourcesAndKeepsEverySlotsText)
{
    // Synchronous notification makes the box's handler run before the call returns, so the
    // parameter can be read on the next line.
    page.sourceBoxes[0]->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (sourceText (0), "Velocity");

    setMpe (true);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (page.sourceBoxes[k]->getNumItems(), 10) << k;
    // Refilling a box clears its items, so the text and the selection have to be put back
    // afterwards.
    EXPECT_EQ (page.sourceBoxes[0]->getText(), "Velocity");
    EXPECT_EQ (page.sourceBoxes[0]->getSelectedItemIndex(), 1);

    // Index 5 is the first choice that exists only in the longer list.
    page.sourceBoxes[1]->setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (sourceText (1), "MPE Slide (CC 74)");
    EXPECT_EQ (processor->state.getEnvelope (EXPRESSION2_SHAPE)->source, 5);

    // Back to five: the MPE source stays as text, with nothing selected and nothing written.
    setMpe (false);
    EXPECT_EQ (page.sourceBoxes[1]->getNumItems(), 5);
    EXPECT_EQ (page.sourceBoxes[1]->getText(), "MPE Slide (CC 74)");
    // The text is not among the five items left, so there is no index to select; picking a default
    // instead would lose the user's source.
    EXPECT_EQ (page.sourceBoxes[1]->getSelectedItemIndex(), -1);
    // A change message still waiting from the refill would be delivered here, and it must not
    // overwrite the stored source.
    pumpMessages (20);
    EXPECT_EQ (sourceText (1), "MPE Slide (CC 74)");
    EXPECT_EQ (processor->state.getEnvelope (EXPRESSION2_SHAPE)->source, 5);
}

TEST_F (GestraComponentTest, AChoiceWritesTheTextAndTheShapesSourceUnderTheCallbackLock)
{
    // A listener on the string parameter checks that the audio side is held off.
    struct LockCheck : tessan::StringParameter::Listener
    {
        explicit LockCheck (const juce::CriticalSection& l)
            : lock (l)
        {
        }
        void StringChanged (juce::String, juce::String) override
        {
            // The attempt has to come from another thread, because a critical section lets its
            // owner enter again and would always succeed here.
            bool otherThreadGotIt = true;
            std::thread (
                [&]
                {
                    // Must not block: the writing thread waits for this one in join, so a plain
                    // enter would leave the two waiting for each other.
                    otherThreadGotIt = lock.tryEnter();
                    if (otherThreadGotIt)
                        lock.exit();
                })
                .join();
            // Safe to read without further locking because the thread has been joined.
            heldDuringWrite = !otherThreadGotIt;
            ++calls;
        }
        const juce::CriticalSection& lock;
        bool heldDuringWrite = false;
        int calls = 0;
    } check (processor->getCallbackLock());
    processor->state.addStringParameterListener (EXPRESSION3_SOURCE, &check);

    auto* shape = processor->state.getEnvelope (EXPRESSION3_SHAPE);
    page.sourceBoxes[2]->setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (sourceText (2), "Keyboard Tracking");
    EXPECT_EQ (shape->source, 4);
    // One choice must give one notification, which rules out a second write from the box being
    // updated in turn.
    EXPECT_EQ (check.calls, 1);
    EXPECT_TRUE (check.heldDuringWrite);

    page.sourceBoxes[2]->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (sourceText (2), "---");
    EXPECT_EQ (shape->source, 0);
    EXPECT_EQ (sourceText (0), "---") << "other slots untouched";
    // The listener lives on the test's stack and the parameter in the processor, so it must be
    // taken off before the test returns.
    processor->state.getStringParameter (EXPRESSION3_SOURCE)->removeListener (&check);
}

TEST_F (GestraComponentTest, DestSwapsOnlyItsOwnSlotAndItsButtonsRouteTheSlotsRows)
{
    page.destToggles[1]->setToggleState (true, juce::sendNotificationSync);
    for (int k = 0; k < 4; ++k)
    {
        // The editor and the buttons share the same area, so exactly one of the two is visible in
        // a slot.
        EXPECT_EQ (page.envelopeEditors[k]->isVisible(), k != 1) << k;
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (page.destinationButtons[k * 4 + b]->isVisible(), k == 1) << k << " " << b;
    }

    {
        ScriptedMenuPresenter presenter;
        // Looks the item up by its text, so the test does not depend on how menu ids are numbered.
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Filter Cutoff"); };
        page.buttonClicked (page.destinationButtons[5]);
        EXPECT_EQ (presenter.lastTarget, page.destinationButtons[5]);
    }
    // Button 5 is the second button of the second slot, hence row 16 + 5 = 21 and source 5 + 1 =
    // 6.
    auto* row = processor->state.matrixState->getRow (21);
    EXPECT_TRUE (row->enabled);
    EXPECT_EQ (row->source, 6);
    EXPECT_EQ (row->sourceName, "Expression 2");
    EXPECT_EQ (row->dest, 7);
    EXPECT_EQ (page.destinationButtons[5]->getButtonText(), "Filter Cutoff");
    // Row 20 belongs to the first button of the same slot and shows that the choice reached one
    // row only.
    EXPECT_FALSE (processor->state.matrixState->getRow (20)->enabled);

    // Closing the menu without a choice keeps the routing as it was and does not clear it.
    ScriptedMenuPresenter dismissed (0);
    page.buttonClicked (page.destinationButtons[5]);
    EXPECT_EQ (row->dest, 7);

    page.destToggles[1]->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (page.envelopeEditors[1]->isVisible());
    // Hiding the buttons again affects only the view; the row keeps its destination.
    EXPECT_FALSE (page.destinationButtons[5]->isVisible());
}

TEST_F (GestraComponentTest, ARefreshReadsEveryRowAndBoxBack)
{
    auto& matrix = *processor->state.matrixState;
    // Each row gets a different destination, 1 to 16, so a button that reads a neighbour's row
    // shows the wrong text.
    for (int i = 0; i < 16; ++i)
        matrix.setRow (16 + i, 5 + i / 4, 1 + i, matrix.sourceNames[5 + i / 4],
                       matrix.destinationNames[1 + i]);
    processor->state.setStringParameter (EXPRESSION4_SOURCE, "Modulation Wheel");
    processor->state.setStringParameter (EXPRESSION1_SOURCE, "Pressure (After Touch)");
    // The rows were written straight into the matrix, so the page is asked to read them again.
    page.updateMatrixRows();
    pumpMessages (40);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (page.destinationButtons[i]->getButtonText(), matrix.destinationNames[1 + i]) << i;
    // Index 3 and index 2 are found from the stored text alone, as no box was touched in this
    // test.
    EXPECT_EQ (page.sourceBoxes[3]->getSelectedItemIndex(), 3);
    EXPECT_EQ (page.sourceBoxes[0]->getSelectedItemIndex(), 2);
    EXPECT_EQ (page.sourceBoxes[1]->getText(), "---");
    // The refreshed box announced its change, so the shape follows.
    EXPECT_EQ (processor->state.getEnvelope (EXPRESSION4_SHAPE)->source, 3);
}
