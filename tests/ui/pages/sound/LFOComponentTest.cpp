/*
 * Exercises the LFO page, which holds two LFOs with matching controls and eight modulation rows.
 * The layout test uses an unbound page; the others build a processor, bind the page to its state
 * and then work from both ends, moving controls to see parameters and matrix rows change, and
 * changing state to see the controls follow. Tests set stored values before bindPage() when the
 * start-up state matters. Changes made through parameters need the message loop pumped before the
 * page is read, while controls set with synchronous notifications can be checked at once.
 */
#include "pages/sound/LFOComponent.h"
#include "Identifiers.h"

#include "dsp/Wavetable.h"
#include "processor/ProcessorFixture.h"
#include "state/FloatArrayParameter.h"
#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"
#include "support/MessageLoop.h"
#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
class LFOComponentTest : public ProcessorFixture
{
protected:
    // Builds the processor but leaves the page unbound, so a test can still set parameters that
    // the page should find when it is bound.
    void SetUp() override { build(); }

    // As the lower tab screen sets the page up, with the Osc Mode calls after it.
    void bindPage()
    {
        // Binding comes first, so that the two clicks after it find the buttons already showing
        // the stored Osc Mode and can bring up the matching controls.
        page.bindToState (processor->state, nullptr);
        page.buttonClicked (&page.oscModeButton1);
        page.buttonClicked (&page.oscModeButton2);
    }

    tessan::ModulationMatrixState& matrix() { return *processor->state.matrixState; }
    // The helpers here number the LFOs 1 and 2, and a value other than 1 means the second. The
    // page's own accessors, such as speedSlider(), count from 0.
    tessan::FloatArrayParameter& edits (int lfo)
    {
        return *processor->state.getFloatArray (lfo == 1 ? LFO1_EDIT_WAVEFORM : LFO2_EDIT_WAVEFORM);
    }
    tessan::Wavetable& table (int lfo)
    {
        return *processor->state.getWavetable (lfo == 1 ? LFO1_WAVETABLE : LFO2_WAVETABLE);
    }
    // Fills a table with a sine that runs the given number of times through 2048 samples. With 1
    // the peak is at sample 512 and the trough at 1536; other numbers give tables that are easy to
    // tell apart.
    void giveTable (int lfo, float harmonic)
    {
        std::vector<float> cycle (2048);
        for (int i = 0; i < 2048; ++i)
            cycle[(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * harmonic * (float) i / 2048.0f);
        table (lfo).updateTableWithWaveform (cycle.data(), 2048);
    }
    // Looks through the page's children instead of at page.editor, so an old editor left behind on
    // the page would be counted as well.
    int editorsOnPage() const
    {
        int n = 0;
        for (auto* c : page.getChildren())
            n += dynamic_cast<LFOEditor*> (c) != nullptr ? 1 : 0;
        return n;
    }

    // A member of the derived fixture, so it is destroyed before the members of ProcessorFixture.
    LFOComponent page;
};
} // namespace

TEST (LFOComponentLayout, ScalesTheDesignRectanglesToItsBounds)
{
    LFOComponent page;
    // The expected rectangles below are written for this size, which the page has without a call
    // to setSize().
    EXPECT_EQ (page.getWidth(), 1456);
    EXPECT_EQ (page.getHeight(), 312);
    struct Case
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    };
    for (auto c :
         { Case{ &page.oscModeButton2, { 766, 24, 104, 32 } }, Case{ &page.lfoLabel2, { 888, 24, 112, 22 } },
           Case{ &page.destinationsLabel1, { 384, 24, 216, 25 } },
           Case{ &page.waveSelector1, { 32, 56, 334, 88 } },
           Case{ &page.phaseSlider2, { 768, 144, 334, 16 } }, Case{ &page.octaveBox1, { 40, 184, 56, 32 } },
           Case{ &page.smoothKnob2, { 936, 168, 56, 56 } },
           Case{ &page.bipolarButton1, { 280, 216, 88, 32 } },
           Case{ &page.smoothLabel1, { 188, 224, 80, 24 } }, Case{ &page.syncButton2, { 768, 258, 80, 32 } },
           Case{ &page.destinationButtons[3], { 392, 224, 200, 40 } },
           Case{ &page.amountSliders[4], { 1336, 48, 55, 55 } },
           Case{ &page.rowSwitches[7], { 1392, 224, 40, 40 } } })
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getBounds().toString();
    // Speed and Octave may share one place because the page shows one of them at a time, depending
    // on Osc Mode.
    EXPECT_EQ (page.speedLabel1.getBounds(), page.octaveLabel1.getBounds());

    // Half the design size halves each value: the second selector goes from (768, 56, 334, 88) to
    // (384, 28, 167, 44).
    page.setSize (728, 156);
    EXPECT_EQ (page.waveSelector2.getBounds(), juce::Rectangle<int> (384, 28, 167, 44));
    EXPECT_EQ (page.rowSwitches[1].getBounds(), juce::Rectangle<int> (328, 56, 20, 20));

    EXPECT_EQ (page.lfoLabel1.getText(), "LFO 1");
    EXPECT_EQ (page.octaveLabel2.getText(), "Octave");
    EXPECT_EQ (page.lfoLabel1.getFont().getHeight(), 24.0f);
    EXPECT_EQ (page.phaseSlider1.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (page.amountSliders[0].getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_TRUE ((bool) page.amountSliders[0].getProperties()["uni"]);
    EXPECT_TRUE (page.amountSliders[2].getTooltip().startsWith ("Set the amount of this modulator"));
    EXPECT_TRUE (page.retrigButton2.getTooltip().startsWith ("Retrigger. When On"));
    EXPECT_FALSE (page.waveSelector1.darkenOnHover);
    EXPECT_TRUE (page.waveSelector2.smoothCurve);
    EXPECT_EQ (page.waveSelector1.menuItemWidth, 150.0f);
    EXPECT_EQ (page.waveSelector1.menuItemHeight, 75.0f);
    // Item ids run from 1 to 5 while indices run from 0 to 4, so "0" is at index 2 with id 3. The
    // ids matter because the octave parameter holds them directly.
    EXPECT_EQ (page.octaveBox1.getNumItems(), 5);
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ (page.octaveBox2.getItemText (id - 1),
                   juce::StringArray ({ "+2", "+1", "0", "-1", "-2" })[id - 1]);
    EXPECT_EQ (page.octaveBox1.getItemId (2), 3);

    // The main window reaches the same controls by LFO and row.
    EXPECT_EQ (&page.speedSlider (1), &page.speedKnob2);
    EXPECT_EQ (&page.smoothSlider (0), &page.smoothKnob1);
    EXPECT_EQ (&page.oscModeButton (1), &page.oscModeButton2);
    EXPECT_EQ (&page.waveSelector (0), &page.waveSelector1);
    EXPECT_EQ (&page.octaveBox (1), &page.octaveBox2);
    EXPECT_EQ (&page.amountKnob (6), &page.amountSliders[6]);
    EXPECT_EQ (&page.onOffButton (3), &page.rowSwitches[3]);
}

TEST_F (LFOComponentTest, BindsRowsEightToFifteenWithSourcesThreeAndFour)
{
    bindPage();
    // Control k of the page works on matrix row 8 + k, the first four for LFO 1 and the last four
    // for LFO 2. The source number is the LFO number plus the offset of 2, hence sources 3 and 4.
    EXPECT_EQ (page.firstRow, 8);
    EXPECT_EQ (page.sourceOffset, 2);
    EXPECT_EQ (page.matrixState, &matrix());
    EXPECT_EQ (page.pluginState, &processor->state);
    EXPECT_TRUE (page.waveSelector1.thumbnailMenu);
    EXPECT_FALSE (page.waveSelector2.useFileList);
    EXPECT_EQ (page.waveSelector1.wavetable, &table (1));
    EXPECT_EQ (page.waveSelector2.wavetable, &table (2));
    EXPECT_EQ (page.waveSelector2.state, &processor->state);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ ((int) page.destinationButtons[k].getProperties()["Row"], 8 + k);
        EXPECT_EQ (page.destinationButtons[k].getProperties()["Source"].toString(), k < 4 ? LFO1 : LFO2);
    }
    EXPECT_DOUBLE_EQ (page.amountSliders[7].getMinimum(), -1.0);
    // Parameter names count rows from 1, so the last slider, on row index 15, belongs to
    // ROW16_AMOUNT. Likewise row 9 below goes with ROW10_AMOUNT.
    EXPECT_EQ (page.amountSliders[7].getName(), processor->state.getParameter (ROW16_AMOUNT)->getName (100));

    {
        // While it is in scope the presenter answers the page's menus, picking an item by its
        // text. The answer is set before each click because the menu is answered during the click.
        ScriptedMenuPresenter presenter;
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Filter Res"); };
        page.buttonClicked (&page.destinationButtons[1]);
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Master Volume"); };
        page.buttonClicked (&page.destinationButtons[6]);
    }
    // Button 1 writes row 8 + 1 = 9 with LFO 1 as source, and button 6 writes row 14 with LFO 2.
    EXPECT_EQ (matrix().getRow (9)->source, 3);
    EXPECT_EQ (matrix().getRow (9)->sourceName, "LFO 1");
    EXPECT_EQ (matrix().getRow (9)->dest, 8);
    EXPECT_EQ (matrix().getRow (14)->source, 4);
    EXPECT_EQ (matrix().getRow (14)->sourceName, "LFO 2");
    EXPECT_EQ (page.destinationButtons[6].getButtonText(), "Master Volume");
    EXPECT_TRUE (matrix().getRow (14)->enabled);

    // A dismissed menu changes nothing; "---" disables the row.
    {
        // An answer of 0 is how JUCE reports a menu closed without a choice.
        ScriptedMenuPresenter presenter (0);
        page.buttonClicked (&page.destinationButtons[6]);
        // Proves that a menu was really shown; otherwise an unchanged row could just mean that the
        // click did nothing.
        EXPECT_EQ (presenter.shown, 1);
        EXPECT_EQ (matrix().getRow (14)->dest, 21);
        presenter.answer = [] (const juce::PopupMenu& m) { return ScriptedMenuPresenter::idOf (m, "---"); };
        page.buttonClicked (&page.destinationButtons[6]);
    }
    EXPECT_FALSE (matrix().getRow (14)->enabled);
    EXPECT_EQ (page.destinationButtons[6].getButtonText(), "---");

    // The amount goes straight into the row (and the bound parameter carries it too).
    page.amountSliders[1].setValue (-0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (matrix().getRow (9)->modAmt.load(), -0.4f);
    EXPECT_NEAR (processor->state.getParameter (ROW10_AMOUNT)->getRangedValue(), -0.4f, 1e-4f);

    page.updateDestinations(); // as the lower tab screen does when a row changes
    // The switch has to be on first: JUCE sends no notification when a toggle is set to the state
    // it already has, and the next step would then test nothing.
    ASSERT_TRUE (page.rowSwitches[1].getToggleState());
    page.rowSwitches[1].setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (matrix().getRow (9)->enabled);
    // Switching a row off keeps its destination, unlike choosing "---", which also clears the
    // button's text.
    EXPECT_EQ (matrix().getRow (9)->dest, 8);

    // updateDestinations reads rows back without notifying.
    matrix().setRow (12, 4, 21, "LFO 2", "Master Volume");
    // Written straight into the row, past the parameter and the slider, so the slider can get 0.6
    // only from updateDestinations().
    matrix().getRow (12)->modAmt.store (0.6f);
    page.updateDestinations();
    EXPECT_EQ (page.destinationButtons[4].getButtonText(), "Master Volume");
    // The row stores a float, so the expected value is 0.6f widened to double; the literal 0.6
    // would differ in the last digits.
    EXPECT_DOUBLE_EQ (page.amountSliders[4].getValue(), (double) 0.6f);
    EXPECT_TRUE (page.rowSwitches[4].getToggleState());
    EXPECT_FALSE (page.rowSwitches[1].getToggleState());
}

TEST_F (LFOComponentTest, OscModeSwapsTheSpeedGroupForTheOctaveGroupAlsoAtStartUp)
{
    // Set before binding, so LFO 2 is already in Osc Mode when the page first reads its state. No
    // toggle happens that could swap the controls later.
    setRanged (LFO2_OSC, 1.0f);
    bindPage();
    pumpMessages (20);
    // Returns the name of the group on show and, on the way, checks that the two labels are never
    // both visible or both hidden.
    const auto shownGroup = [this] (int lfo)
    {
        auto& speed = lfo == 1 ? page.speedLabel1 : page.speedLabel2;
        auto& octave = lfo == 1 ? page.octaveLabel1 : page.octaveLabel2;
        EXPECT_NE (speed.isVisible(), octave.isVisible()) << "exactly one of Speed and Octave";
        return octave.isVisible() ? "octave" : "speed";
    };
    EXPECT_STREQ (shownGroup (1), "speed");
    EXPECT_STREQ (shownGroup (2), "octave");
    EXPECT_FALSE (page.speedKnob2.isVisible());
    EXPECT_FALSE (page.syncButton2.isVisible());
    EXPECT_TRUE (page.octaveBox2.isVisible());
    EXPECT_TRUE (page.speedKnob1.isVisible());
    EXPECT_FALSE (page.octaveBox1.isVisible());

    page.oscModeButton1.setToggleState (true, juce::sendNotificationSync);
    EXPECT_STREQ (shownGroup (1), "octave");
    EXPECT_FALSE (page.syncButton1.isVisible());
    EXPECT_TRUE (page.gainKnob1.isVisible()) << "no other control changes";
    EXPECT_TRUE (page.retrigButton1.isVisible());
    EXPECT_EQ (parameter (LFO1_OSC).getValue(), 1.0f);
    page.oscModeButton1.setToggleState (false, juce::sendNotificationSync);
    EXPECT_STREQ (shownGroup (1), "speed");
    EXPECT_TRUE (page.speedKnob1.isVisible());

    // The octave box follows its parameter: 3 selects "0", 0 selects nothing.
    EXPECT_EQ (page.octaveBox1.getText(), "0");
    setRanged (LFO1_OCTAVE, 1.0f);
    pumpMessages (20);
    EXPECT_EQ (page.octaveBox1.getText(), "+2");
    // Id 5 is the item "-2", and the parameter takes the id itself, not the number of octaves.
    page.octaveBox2.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (parameter (LFO2_OCTAVE).getRangedValue(), 5.0f);
    setRanged (LFO1_OCTAVE, 0.0f);
    pumpMessages (20);
    // An id of 0 means no selection in a JUCE combo box, so the parameter value 0 leaves the text
    // empty.
    EXPECT_EQ (page.octaveBox1.getSelectedId(), 0);
    EXPECT_EQ (page.octaveBox1.getText(), "");
}

TEST_F (LFOComponentTest, BipolarPhaseAndSmoothDriveTheirSelectorsDrawing)
{
    bindPage();
    page.bipolarButton2.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (page.waveSelector2.showCentreLine);
    // The controls exist once per LFO, so each change is also checked for not reaching the other
    // LFO's selector.
    EXPECT_FALSE (page.waveSelector1.showCentreLine);
    page.bipolarButton2.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (page.waveSelector2.showCentreLine);

    // Retrig and Sync act through their bindings alone.
    page.syncButton1.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (parameter (LFO1_SYNC).getValue(), 1.0f);
    page.retrigButton2.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (parameter (LFO2_RETRIG).getValue(), 0.0f);
    EXPECT_TRUE (page.speedKnob1.isVisible());

    page.phaseSlider1.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (page.waveSelector1.phase, 0.25f);
    EXPECT_NEAR (parameter (LFO1_PHASE).getRangedValue(), 0.25f, 1e-4f);
    page.smoothKnob2.setValue (0.3, juce::sendNotificationSync);
    // The selector gets the complement of the knob: 1 - 0.3 = 0.7. The first selector, whose knob
    // was not moved, stays at 1.
    EXPECT_FLOAT_EQ (page.waveSelector2.curveSmoothing, 0.7f);
    EXPECT_FLOAT_EQ (page.waveSelector1.curveSmoothing, 1.0f);
}

TEST_F (LFOComponentTest, EditingResamplesAnUneditedTableAndOpensAStoredEditOtherwise)
{
    bindPage();
    page.setSize (1456, 312);
    giveTable (1, 1.0f);
    // The stored flag is text, "0" or "1", and decides which waveform an editor starts from.
    auto* flag = processor->state.getStringParameter (LFO1_WAS_EDITED);
    ASSERT_EQ (flag->value, "0");

    page.editClicked (&page.waveSelector1);
    ASSERT_NE (page.editor, nullptr);
    EXPECT_EQ (editorsOnPage(), 1);
    EXPECT_TRUE (page.editor->isVisible());
    EXPECT_EQ (page.editor->getBounds(), page.getLocalBounds());
    // The last child is drawn in front in JUCE, so the editor covers the page's controls.
    EXPECT_EQ (page.getChildren().getLast(), page.editor.get()) << "on top";
    EXPECT_EQ (page.editor->pluginState, &processor->state);
    EXPECT_EQ (page.editor->drawing.pluginState, &processor->state);
    EXPECT_EQ (page.editor->drawing.title, "LFO 1");
    EXPECT_EQ (page.editor->waveform, &edits (1));
    EXPECT_NEAR (edits (1).getValue (512), 1.0f, 1e-3f) << "the table resampled into the array";
    EXPECT_NEAR (edits (1).getValue (1536), -1.0f, 1e-3f);

    // Marked as edited: the stored edit opens, not the current table.
    for (int i = 0; i < 2048; ++i)
        edits (1).setValue (i, i < 1024 ? 0.3f : -0.3f);
    // The array now holds 0.3 and then -0.3, while the new table is a sine of two cycles, about
    // 0.94 at sample 200. Reading 0.3 there afterwards shows that the table was not resampled over
    // the edit.
    flag->setValue ("1");
    giveTable (1, 2.0f);
    auto* first = page.editor.get();
    // The first editor is watched through a SafePointer because the raw pointer would still look
    // valid after the deletion.
    juce::Component::SafePointer<LFOEditor> firstAlive (first);
    page.editClicked (&page.waveSelector1);
    EXPECT_EQ (firstAlive, nullptr) << "the first editor is gone";
    EXPECT_EQ (editorsOnPage(), 1);
    EXPECT_FLOAT_EQ (edits (1).getValue (200), 0.3f);
    EXPECT_FLOAT_EQ (edits (1).getValue (1800), -0.3f);
    EXPECT_EQ (page.editor->drawing.referenceCopy[200], 0.3f);

    // LFO 2 edits its own array and title.
    giveTable (2, 1.0f);
    page.editClicked (&page.waveSelector2);
    EXPECT_EQ (page.editor->drawing.title, "LFO 2");
    EXPECT_EQ (page.editor->waveform, &edits (2));
    EXPECT_NEAR (edits (2).getValue (512), 1.0f, 1e-3f);

    // A table chosen in a selector is resampled into the array, the flag untouched.
    giveTable (1, 3.0f);
    // Unlike opening an editor, choosing a table replaces the array even when the flag says "1".
    // Sample 170 lies next to the first peak of three cycles, as 3 * 170 / 2048 is almost a
    // quarter.
    page.wavetableChanged (&page.waveSelector1);
    EXPECT_EQ (flag->value, "1");
    EXPECT_NEAR (edits (1).getValue (170),
                 std::sin (juce::MathConstants<float>::twoPi * 3.0f * 170.0f / 2048.0f), 1e-3f);

    // A closed editor stays owned by the page, hidden, so a test for null does not tell whether
    // one is on show.
    page.editor->buttonClicked (&page.editor->closeButton);
    EXPECT_FALSE (page.editor->isVisible());
    EXPECT_NE (page.editor, nullptr) << "closing only hides it";
}
