/*
 * Covers the envelope page: its layout, its binding to the state, and the eight modulation rows it
 * edits. A click on a destination button opens a scripted menu, the answer changes a matrix row,
 * and the matrix tells its listeners, which refresh the page. The fixture's Refresher closes that
 * loop, so without it the page's captions and switches would not follow the matrix. Rows 0 to 3
 * belong to the first envelope and rows 4 to 7 to the second.
 */
#include "pages/sound/EnvComponent.h"
#include "Identifiers.h"

#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// What the lower tab screen will do: refresh the page on every row change.
struct Refresher : tessan::ModulationMatrixState::Listener
{
    explicit Refresher (EnvComponent& p)
        : page (p)
    {
    }
    void rowUpdated (tessan::MatrixRow*, bool) override {}
    void sourceEnabled (int, bool, bool) override {}
    void matrixStateChanged (bool) override { page.updateDestinations(); }
    void rowEnabled (tessan::MatrixRow* row) override
    {
        // The page shows rows 0 to 7; changes to later rows do not concern it.
        if (row->index < 8)
            page.updateDestinations();
    }
    EnvComponent& page;
};

class EnvComponentTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        build();
        page.bindToState (processor->state, nullptr);
        matrix().addListener (&refresher);
    }
    // The refresher is a member of the test and dies before the processor in the base class, so
    // the matrix must let go of it first.
    void TearDown() override { matrix().removeListener (&refresher); }

    tessan::ModulationMatrixState& matrix() { return *processor->state.matrixState; }

    // Clicks a row's destination button and answers the menu with a caption.
    void choose (int row, const juce::String& caption)
    {
        // Has to exist before the click, since it takes the place of the real menu and answers
        // while the click is handled.
        ScriptedMenuPresenter presenter;
        presenter.answer = [caption] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, caption); };
        page.buttonClicked (&page.destinationButton (row));
        ASSERT_EQ (presenter.shown, 1);
        EXPECT_EQ (presenter.lastTarget, &page.destinationButton (row));
    }

    EnvComponent page;
    Refresher refresher{ page };
};
} // namespace

TEST (EnvComponentLayout, PlacesEveryChildAtItsFractionOfThePage)
{
    EnvComponent page;
    EXPECT_EQ (page.getWidth(), 1456);
    EXPECT_EQ (page.getHeight(), 312);
    // Halving the page halves the slider's full-size bounds: { 56, 56, 32, 176 } becomes { 28, 28,
    // 16, 88 }.
    page.setSize (728, 156);
    EXPECT_EQ (page.envelopeSlider (0, 0).getBounds(), juce::Rectangle<int> (28, 28, 16, 88));

    page.setSize (1456, 312);
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // Samples both halves of the page. Rows are 56 apart, so button 7, the fourth in its column,
    // lies at 56 + 3 * 56 = 224.
    for (auto c : {
             Case{ &page.envelopeSlider (0, 0), { 56, 56, 32, 176 } },
             Case{ &page.envelopeSlider (1, 3), { 904, 56, 32, 176 } },
             Case{ &page.envelopeCaption (0, 1), { 96, 240, 56, 24 } },
             Case{ &page.envelopeCaption (1, 0), { 728, 240, 48, 24 } },
             Case{ &page.title (1), { 760, 16, 152, 24 } },
             Case{ &page.destinationsCaption (0), { 328, 16, 208, 24 } },
             Case{ &page.destinationButton (0), { 280, 56, 300, 40 } },
             Case{ &page.destinationButton (7), { 992, 224, 300, 40 } },
             Case{ &page.amountKnob (5), { 1304, 104, 55, 55 } },
             Case{ &page.onOffButton (3), { 656, 224, 40, 40 } },
         })
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.child->getBounds().toString();

    EXPECT_EQ (page.envelopeSlider (0, 2).getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (page.amountKnob (0).getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_TRUE ((bool) page.amountKnob (0).getProperties()["uni"]);
    EXPECT_EQ (page.envelopeCaption (0, 2).getText(), "Sus");
    EXPECT_EQ (page.onOffButton (0).getTooltip(), "Enable or disable");
    EXPECT_TRUE (page.destinationButton (0).getTooltip().startsWith ("Destination to route this modulator"));
}

TEST_F (EnvComponentTest, BindsTheEnvelopesAndRowAmountsAndMarksTheDragHandles)
{
    EXPECT_EQ (page.envelopeSlider (1, 0).getName(),
               processor->state.getParameter (ENV2_ATTACK)->getName (100));
    EXPECT_DOUBLE_EQ (page.envelopeSlider (0, 2).getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (page.amountKnob (7).getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (page.amountKnob (7).getMaximum(), 1.0);
    EXPECT_EQ (page.matrixState, processor->state.matrixState.get());
    EXPECT_EQ (page.pluginState, &processor->state);
    // The buttons carry their row and source as properties, which is what a drag from them has to
    // go by.
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ ((int) page.destinationButton (k).getProperties()["Row"], k);
        EXPECT_EQ (page.destinationButton (k).getProperties()["Source"].toString(),
                   k < 4 ? ADSR_ENV1 : ADSR_ENV2);
        EXPECT_EQ (page.destinationButton (k).getButtonText(), "---");
    }

    // A slider move reaches its parameter.
    page.envelopeSlider (0, 2).setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (processor->state.getParameter (ENV1_SUSTAIN)->getRangedValue(), 0.25f, 1e-3f);
}

TEST_F (EnvComponentTest, AChosenDestinationRoutesTheRowFromItsEnvelope)
{
    // The source follows from the row and is not chosen: row 2 gives source 1, and row 5 below
    // gives source 2.
    choose (2, "Filter Cutoff");
    auto* row = matrix().getRow (2);
    EXPECT_TRUE (row->enabled);
    EXPECT_EQ (row->source, 1);
    EXPECT_EQ (row->sourceName, "ADSR 1");
    EXPECT_EQ (row->dest, 7);
    EXPECT_EQ (page.destinationButton (2).getButtonText(), "Filter Cutoff");
    EXPECT_TRUE (page.onOffButton (2).getToggleState());

    choose (5, "Master Overdrive");
    row = matrix().getRow (5);
    EXPECT_EQ (row->source, 2);
    EXPECT_EQ (row->sourceName, "ADSR 2");
    EXPECT_EQ (row->dest, 19);
    // The button's caption can differ from the menu's: "Master Overdrive" in the menu is "Master
    // Drive" here.
    EXPECT_EQ (page.destinationButton (5).getButtonText(), "Master Drive");

    // The menu opens with the row's destination ticked.
    ScriptedMenuPresenter presenter (0);
    page.buttonClicked (&page.destinationButton (5));
    int ticked = -1;
    // Searches sub-menus too. Item ids are the destination plus one, which keeps 0 free for a
    // dismissed menu, so destination 19 has id 20.
    for (juce::PopupMenu::MenuItemIterator it (presenter.lastMenu, true); it.next();)
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID - 1;
    EXPECT_EQ (ticked, 19);
    EXPECT_EQ (row->dest, 19) << "a dismissed menu changes nothing";

    // Choosing "---" both disables the row and resets its destination to 0.
    choose (5, "---");
    EXPECT_FALSE (row->enabled);
    EXPECT_EQ (row->dest, 0);
    EXPECT_EQ (page.destinationButton (5).getButtonText(), "---");
    EXPECT_FALSE (page.onOffButton (5).getToggleState());
}

TEST_F (EnvComponentTest, TheSwitchAndTheAmountKnobWriteOnlyTheirOwnPart)
{
    choose (1, "Filter Res");
    auto* row = matrix().getRow (1);
    // Stored directly in the row, to show that switching off and on leaves the amount and the
    // destination alone.
    row->modAmt.store (0.3f);

    page.onOffButton (1).setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (row->enabled);
    EXPECT_EQ (row->dest, 8);
    EXPECT_FLOAT_EQ (row->modAmt.load(), 0.3f);
    page.onOffButton (1).setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (row->enabled);

    page.amountKnob (1).setValue (-0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (row->modAmt.load(), -0.5f);
    EXPECT_EQ (row->dest, 8);
}

TEST_F (EnvComponentTest, UpdateDestinationsRefreshesWithoutNotifying)
{
    // Counts slider changes and button clicks in one place. Mere button state changes are ignored,
    // as a refresh may cause them without a click.
    struct Counter : juce::Slider::Listener, juce::Button::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++calls; }
        void buttonClicked (juce::Button*) override { ++calls; }
        void buttonStateChanged (juce::Button*) override {}
        int calls = 0;
    } counter;
    page.amountKnob (6).addListener (&counter);
    page.onOffButton (6).addListener (&counter);
    page.destinationButton (6).addListener (&counter);

    // With the refresher gone, the explicit call below is what brings the page up to date.
    matrix().removeListener (&refresher);
    matrix().setRow (6, 2, 21, "ADSR 2", "Master Volume");
    matrix().getRow (6)->modAmt.store (-0.75f);
    page.updateDestinations();
    EXPECT_EQ (page.destinationButton (6).getButtonText(), "Master Volume");
    EXPECT_DOUBLE_EQ (page.amountKnob (6).getValue(), -0.75);
    EXPECT_TRUE (page.onOffButton (6).getToggleState());
    // Notifications may be posted and not sent at once, so the queue is emptied before the count
    // is read.
    pumpMessages (20);
    EXPECT_EQ (counter.calls, 0);
    matrix().addListener (&refresher);

    // The counter is local and is destroyed before the page, so the controls must not keep
    // pointers to it.
    page.amountKnob (6).removeListener (&counter);
    page.onOffButton (6).removeListener (&counter);
    page.destinationButton (6).removeListener (&counter);
}
