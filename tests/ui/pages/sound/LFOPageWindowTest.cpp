#include "Identifiers.h"
#include "pages/sound/LFOComponent.h"

#include "dsp/Wavetable.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "ui/WindowPointer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The LFO page in a window of its own on the desktop, driven by the
// desktop's mouse events through the window's peer.
class LFOPageWindowTest : public ProcessorFixture, protected WindowPointer
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real window needs a display";
        build();
        page.bindToState (processor->state, nullptr);
        page.buttonClicked (&page.oscModeButton1);
        page.buttonClicked (&page.oscModeButton2);
        std::vector<float> sine (2048);
        for (int i = 0; i < 2048; ++i)
            sine[(size_t) i] = std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f);
        processor->state.getWavetable (LFO1_WAVETABLE)->updateTableWithWaveform (sine.data(), 2048);

        // The switch colours come from a skin; give them here.
        auto& laf = processor->state.getLookAndFeel();
        laf.setColour (OnOffButton::enableOnColourId, juce::Colours::red);
        laf.setColour (OnOffButton::enableOffColourId, juce::Colours::grey);
        window.setLookAndFeel (&laf);
        window.setSize (1456, 312);
        page.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (page);
        const auto pointer =
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        window.setTopLeftPosition (0, pointer.y > 400 ? 0 : pointer.y + 60);
        window.addToDesktop (0);
        window.setVisible (true);
        attachPointer (window);
        ASSERT_NE (peer, nullptr);
        pumpMessages (50);
    }

    void TearDown() override
    {
        if (peer != nullptr)
            send (&window, { -50.0f, -50.0f }, {});
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    // A pointer event at a point of a component, as the desktop delivers it.
    juce::Component window;
    LFOComponent page;
    int snapshots = 0;
};
} // namespace

TEST_F (LFOPageWindowTest, AShapeDrawnWithThePointerChangesTheSelectorsWaveform)
{
    auto& selector = page.waveSelector1;
    const auto before = selector.createCurve (selector.getWidth(), selector.getHeight());
    // Lit pixels in the top third of the selector, a quarter of the way along (the sine's peak).
    const auto litNearTop = [&]
    {
        const auto image = window.createComponentSnapshot (selector.getBounds(), false);
        saveSnapshot (image, "lfo-window-selector-" + juce::String (++snapshots));
        int lit = 0;
        for (int y = 4; y < selector.getHeight() / 3; ++y) // below the frame
            lit += image.getPixelAt (selector.getWidth() / 4, y).getBrightness() > 0.5f ? 1 : 0;
        return lit;
    };
    ASSERT_GT (litNearTop(), 0);

    // The pointer over the selector shows its Edit button; clicking it opens the editor.
    send (&selector, { 100.0f, 60.0f }, {});
    ASSERT_TRUE (runMessageLoopUntil ([&] { return selector.editButton->isVisible(); }));
    click (selector.editButton.get(), selector.editButton->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.editor != nullptr && page.editor->isShowing(); }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.editor->drawing.gridColumns == 8; }));

    // A level line along the bottom of the first half, one stroke.
    auto& drawing = page.editor->drawing;
    auto& palette = page.editor->shapeSelector;
    click (&palette, { palette.cellWidth() * 2.5f, palette.cellHeight() * 0.5f });
    ASSERT_EQ (drawing.shapeType, 2);
    const float w = (float) drawing.getWidth(), h = (float) drawing.getHeight();
    send (&drawing, { 5.0f, h - 2.0f }, {});
    send (&drawing, { 5.0f, h - 2.0f }, left);
    for (float x = 5.0f; x < w * 0.5f; x += w / 40.0f)
        send (&drawing, { x, h - 2.0f }, left);
    send (&drawing, { w * 0.5f - 4.0f, h - 2.0f }, {});
    EXPECT_EQ (processor->state.getStringParameter (LFO1_WAS_EDITED)->value, "1");
    EXPECT_FLOAT_EQ (processor->state.getFloatArray (LFO1_EDIT_WAVEFORM)->getValue (300), -1.0f);

    click (&page.editor->closeButton, page.editor->closeButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !page.editor->isVisible(); }));

    // The selector now draws the new cycle: flat at the bottom where the sine rose.
    const auto after = selector.createCurve (selector.getWidth(), selector.getHeight());
    EXPECT_NE (after.toString(), before.toString());
    EXPECT_EQ (litNearTop(), 0) << "nothing drawn near the top where the sine peaked";
}
