/*
 * Checks a toggle button's label, its click timing and what it paints, along with the colour ids
 * of its look and feel. The first tests work on a bare button without a window. The hover tests
 * put the button on the desktop, send mouse events through the window's peer and read one pixel of
 * a fresh snapshot to tell what was drawn.
 */
#include "ui/ImageToggleButton.h"

#include "support/MessageLoop.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
using Base = tessan::TessanDefaultLookAndFeel;

// One flat colour per image lets a single pixel show which image was painted.
juce::Image solid (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (ImageToggleButtonTest, ItStartsOffAndRelabelsItselfOnlyWhenAsked)
{
    tessan::ImageToggleButton button;
    EXPECT_EQ (button.getButtonText(), "Off");
    EXPECT_TRUE (button.useLookAndFeel);
    EXPECT_FALSE (button.changeTextOnClick);
    EXPECT_EQ (button.tabIndex, 0);
    EXPECT_EQ (button.component, &button);
    EXPECT_TRUE (button.flag1);
    EXPECT_FALSE (button.flag2);

    button.tabIndex = 3;
    // triggerClick only posts the click, so the message loop has to run before the toggle state
    // changes.
    button.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button.getToggleState(); }));
    // The button is on by now, but its label stays, because changeTextOnClick is still false.
    EXPECT_EQ (button.getButtonText(), "Off");
    EXPECT_EQ (button.tabIndex, 3);

    button.changeTextOnClick = true;
    // The button starts this loop switched on, so three clicks turn it off, on and off, and the
    // label follows the new state.
    for (const auto* expected : { "Off", "On", "Off" })
    {
        button.triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button.getButtonText() == expected; })) << expected;
    }

    // Images switch the look and feel off.
    button.setImages (solid (juce::Colours::red), {}, {});
    EXPECT_FALSE (button.useLookAndFeel);
}

TEST (ImageToggleButtonTest, ClickOnPressClicksAtThePressAndOnlyThere)
{
    tessan::ImageToggleButton button;
    // The button needs a size, so that the point (5, 5) lies inside it.
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);
    EXPECT_FALSE (button.clickOnPress);

    mouseDownAt (button, { 5.0f, 5.0f });
    EXPECT_FALSE (button.getToggleState()) << "by default the release clicks";
    mouseUpAt (button, { 5.0f, 5.0f });
    EXPECT_TRUE (button.getToggleState());

    // The button is on here, so the press turns it off. If the release clicked too, it would be on
    // again at the end.
    button.clickOnPress = true;
    mouseDownAt (button, { 5.0f, 5.0f });
    EXPECT_FALSE (button.getToggleState()) << "the press clicked";
    mouseUpAt (button, { 5.0f, 5.0f });
    EXPECT_FALSE (button.getToggleState()) << "the release does not click again";
}

TEST (TessanDefaultLookAndFeelTest, TheSkinColourIdsHoldNoColourUntilTheSkinSetsThem)
{
    // The look and feel stores its colours under these numbers, so a changed number would separate
    // a colour that was set from the code that asks for it.
    EXPECT_EQ ((int) Base::mainColourId, 0xD56D);
    EXPECT_EQ ((int) Base::secondColourId, 0xD56E);
    EXPECT_EQ ((int) Base::modulationColourId, 34);
    EXPECT_EQ ((int) Base::enableOnColourId, 234);
    EXPECT_EQ ((int) Base::enableOffColourId, 235);
    EXPECT_EQ ((int) Base::envPointColourId, 2000);
    Base lnf;
    // These are the numbers of enableOnColourId, enableOffColourId and envPointColourId.
    for (int id : { 234, 235, 2000 })
        EXPECT_FALSE (lnf.isColourSpecified (id)) << id;
}

// The pointer's effects need a real window on the desktop.
class ImageToggleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Googletest still calls TearDown after a skip in SetUp, which is why TearDown checks the
        // peer for null.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "the pointer's hover needs a display";

        lnf.setColour (Base::mainColourId, juce::Colours::red);
        lnf.setColour (Base::secondColourId, juce::Colours::lime);
        // Set on the window; the button inherits it as a child.
        window.setLookAndFeel (&lnf);
        window.setSize (200, 100);
        button.setBounds (50, 25, 100, 50);
        window.addAndMakeVisible (button);
        // Away from where the pointer is, so only our events reach the window.
        const auto pointer =
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        // With the pointer at x = 200 the window starts at 300; with the pointer at 700 it starts
        // at 0 and ends at 200. Either way the pointer is outside.
        window.setTopLeftPosition (pointer.x > 600 ? 0 : pointer.x + 100,
                                   pointer.y > 400 ? 0 : pointer.y + 100);
        window.addToDesktop (0);
        window.setVisible (true);
        // The peer exists only once the window has been added to the desktop.
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        // Moves the pointer off the button, so that the hover ends while the window still exists.
        if (peer != nullptr)
            send ({ -50.0f, -50.0f }, {});
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    // Takes the position in the button's own coordinates and converts it to screen coordinates for
    // the real pointer and to window coordinates for the peer.
    void send (juce::Point<float> inButton, juce::ModifierKeys mods)
    {
        time += 300; // never a double click
        // The hover test asks the live pointer position; the events drive the button.
        const auto move = [&]
        {
            juce::Desktop::setMousePosition (button.localPointToGlobal (inButton).roundToInt());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    window.getLocalPoint (&button, inButton), mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
        };
        move();
        // Other test processes share the X server's pointer: a plain move is
        // sent again when one of them moved it away in between.
        for (int attempt = 0; attempt < 20 && !mods.isAnyMouseButtonDown() &&
                              button.getLocalBounds().toFloat().contains (inButton) && !button.isMouseOver();
             ++attempt)
        {
            // A repeated move needs a later time stamp as well. Presses are not repeated, as the
            // loop runs only while no mouse button is down.
            time += 300;
            move();
        }
    }

    // The snapshot paints the button anew, so there is no need to wait for a repaint. The pixel
    // (50, 25) is the middle of its 100 by 50 area.
    juce::Colour centre()
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
        return image.getPixelAt (50, 25);
    }

    const juce::Point<float> inside{ 50.0f, 25.0f };
    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    Base lnf;
    juce::Component window;
    tessan::ImageToggleButton button;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (ImageToggleWindowTest, ImagesFollowStatePointerAndPress)
{
    const auto on = juce::Colours::red;
    const auto off = juce::Colours::lime;
    const auto over = juce::Colours::blue;
    // The order of the arguments is on, off, over.
    button.setImages (solid (on), solid (off), solid (over));

    EXPECT_EQ (centre(), off);
    send (inside, {});
    ASSERT_TRUE (button.isMouseOver());
    EXPECT_EQ (centre(), over);

    // Held down under the pointer: still the off image.
    send (inside, left);
    EXPECT_TRUE (button.mouseIsDown);
    EXPECT_EQ (centre(), off);

    // The click turns it on.
    send (inside, {});
    EXPECT_FALSE (button.mouseIsDown);
    ASSERT_TRUE (button.getToggleState());
    // The pointer is still over the button, so the on image takes precedence over the hover image.
    EXPECT_EQ (centre(), on);

    // Without an over image, hovering an off button shows the off image.
    button.setToggleState (false, juce::dontSendNotification);
    button.setImages (solid (on), solid (off), {});
    // No new move is sent: the pointer has been over the button since the click.
    EXPECT_EQ (centre(), off);

    // A null image draws nothing.
    button.setImages ({}, {}, {});
    EXPECT_EQ (centre().getAlpha(), 0);
}

TEST_F (ImageToggleWindowTest, TheHoverGlowTakesTheAccentColour2AsksFor)
{
    // Without a label, nothing but the glow can colour the centre pixel, which the transparent
    // reading before the hover confirms.
    button.setButtonText ({});
    EXPECT_EQ (centre().getAlpha(), 0);

    send (inside, {});
    ASSERT_TRUE (button.isMouseOver());
    const auto main = centre();
    // The main colour was set to pure red and the second to lime, which is pure green, so one
    // channel is enough to tell them apart.
    EXPECT_GT (main.getRed(), 0x20);
    EXPECT_EQ (main.getGreen(), 0);

    // The property is read while painting, so the next snapshot shows the other colour without
    // another mouse event.
    button.getProperties().set ("Colour2", true);
    const auto second = centre();
    EXPECT_GT (second.getGreen(), 0x20);
    EXPECT_EQ (second.getRed(), 0);
    // The glow is 0x66 of the accent at the centre.
    EXPECT_NEAR (second.getAlpha(), 0x66, 4);

    // Hovering alone leaves the JUCE button's state normal.
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}
} // namespace
