/*
 * Builds a popup bubble for a slider in a plain window and checks its size, its place and the
 * colour of its text. The fixture's look and feel reads the UI scale from the plugin state, the
 * slider carries that look and feel, and the bubble takes it from the slider. A call to updateText
 * then sets the text and fits and places the bubble in one go.
 */
#include "ui/PopupDisplayComponent.h"

#include "state/UIScaleRatio.h"
#include "support/TestProcessor.h"
#include "ui/DravikLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class PopupDisplayComponentTest : public ::testing::Test
{
protected:
    PopupDisplayComponentTest()
    {
        lnf.state = &processor.state;
        slider.setLookAndFeel (&lnf);
        slider.setBounds (100, 100, 60, 60);
        window.setBounds (0, 0, 400, 300);
        window.addAndMakeVisible (slider);
    }

    ~PopupDisplayComponentTest() override { slider.setLookAndFeel (nullptr); }

    std::unique_ptr<tessan::PopupDisplayComponent> makeBubble (double ratio)
    {
        // The ratio has to be in place first: the font already has its scaled height when the
        // tests read it straight after creation.
        processor.state.values.set (tessan::UI_SCALE_RATIO, ratio);
        auto bubble = std::make_unique<tessan::PopupDisplayComponent> (slider);
        window.addChildComponent (bubble.get());
        return bubble;
    }

    tavori::test::TestProcessor processor;
    DravikLookAndFeel lnf;
    juce::Component window;
    juce::Slider slider;
};

TEST_F (PopupDisplayComponentTest, ItsContentFitsTheTextInTheScaledFont)
{
    struct Case
    {
        double ratio;
        float fontHeight;
        int contentHeight;
    };
    // The content height is 1.5 times the font height, cut to a whole number: 26 gives 39, and 13
    // gives 19.5 and so 19.
    for (const auto& c : { Case{ 1.0, 26.0f, 39 }, Case{ 0.5, 13.0f, 19 } })
    {
        auto bubble = makeBubble (c.ratio);
        EXPECT_FLOAT_EQ (bubble->font.getHeight(), c.fontHeight);
        EXPECT_TRUE (bubble->font.isBold());
        EXPECT_TRUE (bubble->text.isEmpty());

        int w = 0, h = 0;
        bubble->getContentSize (w, h);
        // Empty text leaves just the padding, which stays 12 at both scales.
        EXPECT_EQ (w, 12) << c.ratio;
        EXPECT_EQ (h, c.contentHeight) << c.ratio;

        bubble->text = "Cutoff: 440 Hz";
        bubble->getContentSize (w, h);
        EXPECT_EQ (w, (int) std::ceil (bubble->font.getStringWidthFloat ("Cutoff: 440 Hz")) + 12);
        EXPECT_EQ (h, c.contentHeight);
    }
}

TEST_F (PopupDisplayComponentTest, UpdateTextPointsTheBubbleAtItsSlider)
{
    auto bubble = makeBubble (1.0);
    EXPECT_TRUE (bubble->isAlwaysOnTop());
    EXPECT_EQ (&bubble->getLookAndFeel(), &lnf);

    bubble->updateText ("Gain: -3.00 dB");
    EXPECT_EQ (bubble->text, "Gain: -3.00 dB");
    const auto bounds = bubble->getBounds();
    EXPECT_FALSE (bounds.isEmpty());
    EXPECT_FALSE (bounds.intersects (slider.getBounds()));
    // Ten pixels of arrow and distance keep it near the slider.
    EXPECT_TRUE (bounds.expanded (21).intersects (slider.getBounds()));

    // A longer text makes a wider bubble at once.
    bubble->updateText ("Gain: -3.00 dB and much more text");
    EXPECT_GT (bubble->getWidth(), bounds.getWidth());

    // The text is drawn in the tooltip text colour over the bubble's body.
    const auto image = bubble->createComponentSnapshot (bubble->getLocalBounds(), false);
    // An exact colour match skips the blended edge pixels of the glyphs, so the count covers just
    // the fully drawn ones.
    int azure = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            azure += image.getPixelAt (x, y) == juce::Colours::azure ? 1 : 0;
    EXPECT_GT (azure, 30);
}
} // namespace
