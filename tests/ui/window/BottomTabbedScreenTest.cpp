/*
 * Checks how the bottom screen ties its five pages to the parameters, the stored tab and the
 * modulation matrix. The matrix rows are shared out by index: 0 to 7 belong to the envelope page,
 * 8 to 15 to the LFO page, and rows from 16 on refresh the Gestra page. A page numbers its own
 * controls from 0, so most expected values are a row less the page's first row. The fixture builds
 * only the processor; each test opens the editor once the state it needs is in place.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "dsp/Wavetable.h"
#include "state/ModulationMatrixState.h"

using namespace tavori::test;

namespace
{
class BottomTabbedScreenTest : public EditorFixture
{
protected:
    // The editor is left to the tests, because the stored tab and the wavetables have to be set
    // before it opens.
    void SetUp() override { build(); }

    // Valid only while the editor is open.
    BottomTabbedScreen& screen() { return *mainUI().bottomScreen; }
    tessan::ModulationMatrixState& matrix() const { return *processor->state.matrixState; }
};

TEST_F (BottomTabbedScreenTest, HandlesCarryTheirRowsAndSources)
{
    openEditor();
    auto& s = screen();
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (k);
        auto& env = s.envelopePage->destinationButton (k).getProperties();
        // The type is checked apart from the value, since a text "3" would also convert to 3.
        EXPECT_TRUE (env["Row"].isInt());
        EXPECT_EQ ((int) env["Row"], k);
        EXPECT_EQ (env["Source"].toString(), k < 4 ? ADSR_ENV1 : ADSR_ENV2);
        auto& lfo = s.lfoPage->destinationButtons[k].getProperties();
        // The LFO page follows the eight envelope rows, so its first handle carries row 8 and its
        // last row 15.
        EXPECT_EQ ((int) lfo["Row"], 8 + k);
        EXPECT_EQ (lfo["Source"].toString(), k < 4 ? LFO1 : LFO2);
    }
    ASSERT_EQ (s.gestraPage->destToggles.size() + s.gestraPage->destinationButtons.size(), 20);
    EXPECT_EQ ((int) s.gestraPage->destToggles[3]->getProperties()["Row"], 112);
    // The buttons start at row 16: 16 + 15 = 31.
    EXPECT_EQ ((int) s.gestraPage->destinationButtons[15]->getProperties()["Row"], 31);

    EXPECT_EQ (s.lfoPage->firstRow, 8);
    EXPECT_EQ (s.lfoPage->sourceOffset, 2);
    // Address comparison: the pages must work on the processor's own matrix, not on a copy that
    // would miss later changes.
    EXPECT_EQ (s.lfoPage->matrixState, &matrix());
    EXPECT_EQ (s.envelopePage->firstRow, 0);
    EXPECT_EQ (s.envelopePage->matrixState, &matrix());
    for (auto* selector : { &s.lfoPage->waveSelector1, &s.lfoPage->waveSelector2 })
    {
        EXPECT_FALSE (selector->useFileList);
        EXPECT_TRUE (selector->thumbnailMenu);
        EXPECT_EQ (selector->state, &processor->state);
        EXPECT_TRUE (selector->fileList.isEmpty());
    }
    EXPECT_EQ (s.lfoPage->waveSelector1.wavetable, processor->state.getWavetable (LFO1_WAVETABLE));
    EXPECT_NE (s.lfoPage->waveSelector2.wavetable, nullptr);
}

TEST_F (BottomTabbedScreenTest, PagesAreBoundAndTheTabsAreTheWindowsImageButtons)
{
    openEditor();
    auto& s = screen();
    EXPECT_EQ (parameter (ENV2_RELEASE).slider, &s.envelopePage->envelopeSlider (1, 3));
    // Parameter names count rows from 1 and the controls from 0: ROW8 is the envelope page's knob
    // 7, and ROW9 is the LFO page's slider 0.
    EXPECT_EQ (parameter (ROW8_AMOUNT).slider, &s.envelopePage->amountKnob (7));
    EXPECT_EQ (parameter (LFO1_SPEED).slider, &s.lfoPage->speedKnob1);
    EXPECT_EQ (parameter (LFO2_OCTAVE).comboBox, &s.lfoPage->octaveBox2);
    EXPECT_EQ (parameter (LFO2_OSC).button, &s.lfoPage->oscModeButton2);
    EXPECT_EQ (parameter (ROW9_AMOUNT).slider, &s.lfoPage->amountSliders[0]);
    EXPECT_EQ (parameter (ROW16_AMOUNT).slider, &s.lfoPage->amountSliders[7]);

    ASSERT_EQ (s.tabButtons.size(), 5);
    ASSERT_EQ (s.pages.size(), 5);
    // This order is what a tab index means, also in the stored "bottomTab": 2 is the envelope page
    // and 3 the LFO page.
    const juce::Component* pages[] = { s.keys.get(), s.gestraPage.get(), s.envelopePage.get(),
                                       s.lfoPage.get(), s.atmospherePage.get() };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (s.pages[i], pages[i]);
        EXPECT_EQ (pages[i]->getParentComponent(), &s);
        EXPECT_EQ (s.tabButtons[i]->getParentComponent(), &mainUI()) << "the window places the tab buttons";
        EXPECT_TRUE (s.tabButtons[i]->isVisible());
    }
    EXPECT_TRUE (s.listeners.contains (&mainUI()));

    // Each page fills the screen; the Gestra page keeps 0.011 of it clear at each side.
    EXPECT_EQ (s.extraMarginTab, 1);
    EXPECT_FLOAT_EQ (s.extraMargin, 0.011f);
    // The margin is a share of the width: 1000 * 0.011 = 11 on each side, which leaves 978.
    s.setBounds (0, 0, 1000, 300);
    EXPECT_EQ (s.keys->getBounds(), juce::Rectangle<int> (0, 0, 1000, 300));
    EXPECT_EQ (s.gestraPage->getBounds(), juce::Rectangle<int> (11, 0, 978, 300));
}

TEST_F (BottomTabbedScreenTest, OpensOnTheStoredTabWithOnlyItsButtonOn)
{
    // Has to be set before the editor opens, as the screen picks its first page then.
    processor->state.values.set ("bottomTab", 3);
    openEditor();
    auto& s = screen();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (s.pages[i]->isVisible(), i == 3) << i;
        EXPECT_EQ (s.tabButtons[i]->getToggleState(), i == 3) << i;
    }

    // A click on another tab is stored for the next opening.
    s.tabButtons[2]->triggerClick();
    // triggerClick() only posts the click, so nothing has changed until the message loop runs.
    pumpMessages (20);
    EXPECT_EQ ((int) processor->state.values["bottomTab"], 2);
    EXPECT_TRUE (s.envelopePage->isVisible());
}

TEST_F (BottomTabbedScreenTest, ARowChangeRefreshesOnlyThePageOfThatRow)
{
    openEditor();
    auto& s = screen();
    auto& m = matrix();

    // Rows changed behind the pages' backs (with the index a change gives
    // them): only the refreshed page shows its change.
    for (int row = 0; row < m.getNumRows(); ++row)
        m.getRow (row)->index = row;
    // One silent change for each page: row 0 for the envelopes, 12 for the LFOs and 16 for Gestra.
    // Writing the fields directly tells no listener, so each page stays stale until it is
    // refreshed.
    m.getRow (0)->enabled = true;
    m.getRow (12)->enabled = true;
    m.getRow (16)->destName = "Behind the back";
    s.rowEnabled (m.getRow (12));
    // Row 12 less the first row 8 is switch 4.
    EXPECT_TRUE (s.lfoPage->rowSwitches[4].getToggleState());
    EXPECT_FALSE (s.envelopePage->onOffButton (0).getToggleState());
    EXPECT_NE (s.gestraPage->destinationButtons[0]->getButtonText(), "Behind the back");

    // Makes the LFO page stale again after its refresh, so the next call can show that it leaves
    // that page alone.
    m.getRow (8)->enabled = true;
    s.rowEnabled (m.getRow (16));
    EXPECT_EQ (s.gestraPage->destinationButtons[0]->getButtonText(), "Behind the back");
    EXPECT_FALSE (s.lfoPage->rowSwitches[0].getToggleState());
    EXPECT_FALSE (s.envelopePage->onOffButton (0).getToggleState());

    // An index past the matrix goes to the Gestra page too.
    tessan::MatrixRow beyond;
    // The row passed in is not part of the matrix, yet the change to row 17 appears below: the
    // page reads its rows from the matrix again instead of using the one it was given.
    beyond.index = 40;
    m.getRow (17)->destName = "Also behind";
    s.rowEnabled (&beyond);
    EXPECT_EQ (s.gestraPage->destinationButtons[1]->getButtonText(), "Also behind");
    EXPECT_FALSE (s.lfoPage->rowSwitches[0].getToggleState());

    // A change of the whole matrix refreshes all three.
    s.matrixStateChanged (false);
    // Rows 0 and 8 have been waiting since their silent changes and show up only now.
    EXPECT_TRUE (s.envelopePage->onOffButton (0).getToggleState());
    EXPECT_TRUE (s.lfoPage->rowSwitches[0].getToggleState());

    // Through the matrix itself, as a row switch does.
    m.setRowEnabled (13, true);
    // Nobody calls the screen here, so this also proves that it listens to the matrix. Row 13 is
    // switch 5.
    EXPECT_TRUE (s.lfoPage->rowSwitches[5].getToggleState());
}

TEST_F (BottomTabbedScreenTest, WithoutTheSecondLfoTableTheSecondSelectorHasNone)
{
    auto* table = processor->state.getWavetable (LFO2_WAVETABLE);
    ASSERT_NE (table, nullptr);
    const auto name = table->name;
    // With another name the table is no longer found when the editor opens. The pointer fetched
    // before is kept so that the name can be put back once the editor is closed.
    table->name = "elsewhere";
    openEditor();
    EXPECT_EQ (screen().lfoPage->waveSelector2.wavetable, nullptr);
    EXPECT_NE (screen().lfoPage->waveSelector1.wavetable, nullptr);
    closeEditor();
    table->name = name;
}
} // namespace
