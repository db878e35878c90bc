/*
 * Drives the combo box by calling its mouse and button handlers directly, and checks its painting
 * by counting pixels near a colour in an off-screen render. An arrow click changes the selection
 * at once but reports it later, so the tests run the message loop before they look at the
 * listener's count. The box steps from currentIndex, which follows the reported changes and counts
 * items only, without the heading and the separator.
 */
#include "ui/ZelComboBox.h"
#include "support/MessageLoop.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// Tells a silent selection from a reported one, and one report from two.
class ChangeCounter : public juce::ComboBox::Listener
{
public:
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

class ZelComboBoxTest : public ::testing::Test
{
protected:
    ZelComboBoxTest()
    {
        // Red and lime are the two accents and the box's own colours are black, so a red or lime
        // pixel in a render can only come from something drawn in an accent.
        lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colours::red);
        lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::secondColourId, juce::Colours::lime);
        box.setLookAndFeel (&lookAndFeel);
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
        // The ids start at 11 while the indices start at 0, so code that mixes up the two can't
        // pass by chance.
        box.addSectionHeading ("Group");
        box.addItem ("One", 11);
        box.addSeparator();
        box.addItem ("Two", 12);
        box.addItem ("Three", 13);
        box.setBounds (0, 0, 200, 40);
        box.addListener (&counter);
    }

    ~ZelComboBoxTest() override
    {
        // Members die in reverse order, the counter before the box, so the box must let go of it
        // here. The look and feel is detached before it is destroyed as well.
        box.removeListener (&counter);
        box.setLookAndFeel (nullptr);
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::RGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        // Paints the children too, on an image cleared to black, so a visible label or arrow would
        // show up in the counts.
        box.paintEntireComponent (g, false);
        return image;
    }

    // Pixels close to the colour inside the area.
    static int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // The tolerance takes in slightly blended text edges: for red, a red channel of
                // 216 or more with green and blue below 40. The channels are unsigned bytes, but
                // the subtraction is done in int, so negative differences reach abs intact.
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - colour.getRed()) < 40 &&
                    std::abs (c.getGreen() - colour.getGreen()) < 40 &&
                    std::abs (c.getBlue() - colour.getBlue()) < 40)
                    ++n;
            }
        return n;
    }

    tessan::TessanDefaultLookAndFeel lookAndFeel;
    tessan::ZelComboBox box{ true };
    ChangeCounter counter;
};

TEST_F (ZelComboBoxTest, ArrowsStepThroughItemsAndStopAtBothEnds)
{
    ASSERT_NE (box.previousButton, nullptr);
    ASSERT_NE (box.nextButton, nullptr);
    EXPECT_FALSE (box.previousButton->isVisible());
    // Each arrow is a square as high as the box, one at each end: the right one starts at 200 - 40
    // = 160.
    EXPECT_EQ (box.previousButton->getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_EQ (box.nextButton->getBounds(), juce::Rectangle<int> (160, 0, 40, 40));

    box.setSelectedId (11, juce::sendNotificationSync);
    ASSERT_EQ (box.currentIndex, 0);
    // The synchronous selection above was counted too.
    counter.changes = 0;

    box.buttonClicked (box.previousButton.get());
    // Gives a late report the time to arrive; without it the zero below would prove nothing.
    pumpMessages (30);
    EXPECT_EQ (box.getSelectedId(), 11);
    EXPECT_EQ (counter.changes, 0);

    // Steps skip the heading and the separator; the change is reported later.
    box.buttonClicked (box.nextButton.get());
    EXPECT_EQ (box.getSelectedId(), 12);
    EXPECT_EQ (counter.changes, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.changes == 1; }));
    EXPECT_EQ (box.currentIndex, 1);

    // Safe to click again only because the wait above let currentIndex reach 1. Before that report
    // the step would start from 0 and select "Two" once more.
    box.buttonClicked (box.nextButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.changes == 2; }));
    EXPECT_EQ (box.getSelectedId(), 13);
    box.buttonClicked (box.nextButton.get());
    pumpMessages (30);
    EXPECT_EQ (box.getSelectedId(), 13);
    EXPECT_EQ (counter.changes, 2);

    // A selection without notification: the arrows step from the last reported index.
    box.setSelectedId (11, juce::dontSendNotification);
    // The last reported index is 2, so one step back gives index 1 and id 12, although id 11 was
    // selected at that moment.
    box.buttonClicked (box.previousButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.changes == 3; }));
    EXPECT_EQ (box.getSelectedId(), 12);
}

TEST_F (ZelComboBoxTest, HoverShowsTheArrowsAPressOnOneDoesNotOpenThePopupAndAChoiceHidesThem)
{
    box.mouseEnter (mouseEventAt (box, { 100.0f, 20.0f }));
    EXPECT_TRUE (box.mouseIsOver);
    EXPECT_TRUE (box.previousButton->isVisible());
    EXPECT_TRUE (box.nextButton->isVisible());

    // The event belongs to the arrow but is handed to the box's handler, which has to tell it from
    // a press on the box itself.
    box.mouseDown (mouseEventAt (*box.nextButton, { 10.0f, 10.0f }));
    EXPECT_FALSE (box.isPopupActive());

    box.setSelectedId (13, juce::sendNotificationSync);
    EXPECT_FALSE (box.mouseIsOver);
    EXPECT_FALSE (box.previousButton->isVisible());
    EXPECT_FALSE (box.nextButton->isVisible());
    EXPECT_EQ (box.currentIndex, 2);
}

TEST_F (ZelComboBoxTest, DrawsTheSelectedTextInTheAccentAndHidesItsLabel)
{
    // Without the outline, the pixels counted below come from the text.
    box.drawOutline = false;
    box.setSelectedId (12, juce::dontSendNotification);
    EXPECT_EQ (box.getDisplayedText(), "Two");
    for (auto* child : box.getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }

    const auto textArea = juce::Rectangle<int> (0, 0, 120, 40);
    EXPECT_GT (countNear (render(), textArea, juce::Colours::red), 10);
    EXPECT_EQ (countNear (render(), textArea, juce::Colours::lime), 0);

    // No other call comes between this and the render, so the property has to be read while
    // painting.
    box.getProperties().set ("Colour2", true);
    const auto second = render();
    EXPECT_GT (countNear (second, textArea, juce::Colours::lime), 10);
    EXPECT_EQ (countNear (second, textArea, juce::Colours::red), 0);

    // Alternative texts replace the item's own; no selection shows nothing.
    box.itemTexts = { "first", "second", "third" };
    EXPECT_EQ (box.getDisplayedText(), "second");
    // Id 0 means no selection in JUCE. It has to give an empty text even with alternative texts
    // set, not the first of them.
    box.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (box.getDisplayedText(), "");
    EXPECT_EQ (countNear (render(), textArea, juce::Colours::lime), 0);
}

TEST_F (ZelComboBoxTest, ProgressBarCoversItsShareOfTheTopEdgeUntilDone)
{
    box.drawOutline = false;
    box.setSelectedId (0, juce::dontSendNotification);
    const juce::Rectangle<int> left (0, 0, 50, 4);
    // The bar ends at 200 * 0.25 = 50. Two columns are left out for a blended edge, and the
    // remaining 148 reach the right end.
    const juce::Rectangle<int> rest (52, 0, 148, 4);

    float progress = 0.25f;
    // The box keeps the address, so later changes to the variable show in the next render without
    // another call.
    box.progressValue = &progress;
    auto image = render();
    EXPECT_EQ (countNear (image, left, juce::Colours::red), left.getWidth() * left.getHeight());
    EXPECT_EQ (countNear (image, rest, juce::Colours::red), 0);

    // NaN makes every ordered comparison false, so it needs its own case beside the finished value
    // 1.
    for (float done : { 1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        progress = done;
        EXPECT_EQ (countNear (render(), left, juce::Colours::red), 0);
    }
}
} // namespace
