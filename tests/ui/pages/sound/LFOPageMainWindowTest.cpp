/*
 * Drives a waveform edit through the real main window and checks that it reaches the LFO page's
 * waveform selector. SetUp seeds the first LFO's table with a sine, opens the editor on the
 * desktop and waits for the page to show. The test then hovers, clicks and draws with pointer
 * events, running the message loop where a result arrives later. The selector's curve, taken as a
 * string before and after, is the final evidence. Without a display the test is skipped.
 */
#include "ui/EditorFixture.h"
#include "ui/WindowPointer.h"

#include "Identifiers.h"
#include "pages/sound/LFOComponent.h"
#include "widgets/OnOffButton.h"
#include "window/BottomTabbedScreen.h"

#include "dsp/Wavetable.h"
#include "support/MessageLoop.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The main window on the desktop with its lower tab screen on the LFO page,
// driven by the desktop's mouse events through the editor's peer.
class LFOPageMainWindowTest : public EditorFixture, protected WindowPointer
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real window needs a display";
        build();
        auto& laf = processor->state.getLookAndFeel();
        laf.setColour (OnOffButton::enableOnColourId, juce::Colours::red);
        laf.setColour (OnOffButton::enableOffColourId, juce::Colours::grey);
        std::vector<float> sine (2048);
        for (int i = 0; i < 2048; ++i)
            sine[(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f);
        processor->state.getWavetable (LFO1_WAVETABLE)->updateTableWithWaveform (sine.data(), 2048);

        // As on a machine with the library, so no location page covers the window.
        processor->state.libraryFound = true;
        openEditor();
        ASSERT_EQ (mainUI().findLibraryPage, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        attachPointer (*editor);
        ASSERT_NE (peer, nullptr);
        mainUI().bottomScreen->setTabToShow (3);
        page = mainUI().bottomScreen->lfoPage.get();
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return page->isShowing(); }));
    }

    void TearDown() override
    {
        // googletest runs TearDown after a skip or a failed assertion in SetUp too, so the editor
        // or its peer may not exist yet.
        if (editor != nullptr && peer != nullptr)
        {
            send (editor.get(), { -50.0f, -50.0f }, {});
            editor->removeFromDesktop();
        }
    }

    LFOComponent* page = nullptr;
};
} // namespace

TEST_F (LFOPageMainWindowTest, AShapeDrawnInTheRealWindowChangesTheSelectorsWaveform)
{
    auto& selector = page->waveSelector (0);
    const auto before = selector.createCurve (selector.getWidth(), selector.getHeight()).toString();

    send (&selector, { 100.0f, 60.0f }, {});
    ASSERT_TRUE (runMessageLoopUntil ([&] { return selector.editButton->isVisible(); }));
    click (selector.editButton.get(), selector.editButton->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page->editor != nullptr && page->editor->isShowing(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page->editor->drawing.gridColumns == 8; }));

    auto& drawing = page->editor->drawing;
    auto& palette = page->editor->shapeSelector;
    // Two and a half cells across and half a cell down is the centre of the third icon in the
    // first row, which is shape 2 counted from zero.
    click (&palette, { palette.cellWidth() * 2.5f, palette.cellHeight() * 0.5f });
    ASSERT_EQ (drawing.shapeType, 2);
    const float w = (float) drawing.getWidth(), h = (float) drawing.getHeight();
    send (&drawing, { 5.0f, h - 2.0f }, {});
    // The button is held from here through the loop, whose steps of a fortieth of the width give
    // about twenty drag points over the first half. The send without a button after it ends the
    // stroke.
    send (&drawing, { 5.0f, h - 2.0f }, left);
    for (float x = 5.0f; x < w * 0.5f; x += w / 40.0f)
        send (&drawing, { x, h - 2.0f }, left);
    send (&drawing, { w * 0.5f - 4.0f, h - 2.0f }, {});
    EXPECT_EQ (processor->state.getStringParameter (LFO1_WAS_EDITED)->value, "1");
    // Sample 300 of the 2048 in a cycle is about 15 percent along, well inside the drawn half, and
    // the bottom edge stands for -1.
    EXPECT_FLOAT_EQ (processor->state.getFloatArray (LFO1_EDIT_WAVEFORM)->getValue (300), -1.0f);

    click (&page->editor->closeButton, page->editor->closeButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !page->editor->isVisible(); }));
    EXPECT_NE (selector.createCurve (selector.getWidth(), selector.getHeight()).toString(), before);
}
