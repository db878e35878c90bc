/*
 * Renders the effects page tab by tab at scales 1 and 2 and counts bright pixels, to show that the
 * tab column and the selected panel have drawn something. SetUp colours the switches, sizes the
 * page and binds it to the state. The test then sets its parameters and pumps messages before the
 * first render, so that the controls have time to take the values they are drawn with.
 */
#include "Identifiers.h"
#include "pages/effects/MultiFXComponent.h"
#include "widgets/OnOffButton.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// Pixels of an area (page units) that stand out from the background.
int inked (const juce::Image& image, juce::Rectangle<int> area, float scale)
{
    int count = 0;
    // Scaled to image pixels, then clipped to the image: at scale 2 an area of 300 by 600 becomes
    // 600 by 1200, and whatever lies beyond the edge is left out of the loops.
    const auto a = (area.toFloat() * scale).getIntersection (image.getBounds().toFloat());
    for (int y = (int) a.getY(); y < (int) a.getBottom(); ++y)
        for (int x = (int) a.getX(); x < (int) a.getRight(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
    return count;
}

class EffectPagesSnapshotTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        EffectPageFixture::SetUp();
        auto& laf = state().getLookAndFeel();
        laf.setColour (OnOffButton::enableOnColourId, juce::Colour (0xffe04040));
        laf.setColour (OnOffButton::enableOffColourId, juce::Colour (0xff505050));
        page.setLookAndFeel (&laf);
        page.setSize (1000, 620);
        page.bindToState (state(), EFFECT_RACK);
    }
    void TearDown() override
    {
        unbindAll();
        // The page is a member and outlives this call, so it lets go of the state's look and feel
        // here.
        page.setLookAndFeel (nullptr);
    }
    MultiFXComponent page;
};
} // namespace

// Every panel drawn on the page at both scales; with TAVORI_SNAPSHOT_DIR set
// the images are written there to be looked at.
TEST_F (EffectPagesSnapshotTest, EveryPanelDrawsItsControlsOnThePage)
{
    setRanged (TRANCE_GATE_STEPS, 6.0f);
    setRanged (EQ_BAND2_TYPE, 1.0f);
    setRanged (EQ_BAND3_GAIN, 8.0f);
    setRanged (REVERB_ALGORITHM, 4.0f);
    setRanged (REVERB_ONOFF, 1.0f);
    setRanged (DELAY_ONOFF, 1.0f);
    auto* gate = state().getFloatArray (TRANCE_GATE_ARRAY);
    for (int i = 0; i < 16; ++i)
        gate->setValue (i, 0.2f + 0.05f * (float) i);
    state().tranceGateStep.store (2);
    pumpMessages (150);

    for (int e = 0; e < page.tabs.size(); ++e)
    {
        page.selectTab (e);
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = render (page, scale);
            saveSnapshot (image, "effect-page-" + page.effectNames[e].removeCharacters (" ") + "-" +
                                     juce::String ((int) scale) + "x");
            // The tab column and the panel's area both carry ink.
            EXPECT_GT (inked (image, { 0, 0, 300, 600 }, scale), 500) << page.effectNames[e];
            // getBoundsInParent includes the panel's transform, so a scaled-down panel is counted
            // where it is drawn. The limit is a plain pixel count, the same at both scales.
            EXPECT_GT (inked (image, page.panels[e]->getBoundsInParent(), scale), 500) << page.effectNames[e];
        }
    }
}
