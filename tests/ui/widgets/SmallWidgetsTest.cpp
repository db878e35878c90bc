/*
 * Checks four small widgets without a window, calling their mouse and file-drop methods directly
 * and painting them into images. Pictures are compared pixel by pixel with a second rendering, or
 * by counting pixels of one strong colour in an area. Helpers fake the mouse event, paint into a
 * cleared image and log which drop listener was told. Size, colours, value and enabled state are
 * set before rendering, since the picture shows what holds at that moment.
 */
#include "pages/library/ImageDropButton.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "widgets/CurveSlider.h"
#include "widgets/IRDropButton.h"
#include "widgets/NumberDragSlider.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto mainColour = tessan::TessanDefaultLookAndFeel::mainColourId;
constexpr auto secondColour = tessan::TessanDefaultLookAndFeel::secondColourId;

juce::MouseEvent press (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at = { 10.0f, 10.0f })
{
    // The argument at sets the current position; the mouse-down position in the event stays (10,
    // 10) whatever is passed.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 10.0f, 10.0f }, now, 1, false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    // Calls paint itself, so child components are left out, and pixels the widget does not touch
    // stay transparent.
    c.paint (g);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Different sizes are rejected first, so the loops can read both images with the same
    // coordinates. After that one differing pixel is enough to fail.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

struct DropRecorder : IRDropButton::FileListener
{
    DropRecorder (juce::StringArray& log, juce::String name)
        : calls (log)
        , id (std::move (name))
    {
    }
    void IRDropped (juce::File file) override { calls.add (id + ":" + file.getFileName()); }
    // Recorders share one log by reference, which shows the order between them; the log has to
    // outlive them.
    juce::StringArray& calls;
    juce::String id;
};
} // namespace

TEST (IRDropButtonTest, TheFirstFileDecidesByItsExactExtension)
{
    IRDropButton button;
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    // The match is case-sensitive and on the whole extension, so .WAV and .wave fail. An empty
    // list is turned down, and a second file changes nothing in either direction.
    const Case cases[] = {
        { { "/irs/x.wav" }, true },
        { { "/irs/x.WAV" }, false },
        { { "/irs/x.wave" }, false },
        { {}, false },
        { { "/irs/x.wav", "/irs/y.aif" }, true },
        { { "/irs/y.aif", "/irs/x.wav" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (button.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (",");
}

TEST (IRDropButtonTest, ListenersHearOnlyTheFirstFileLastRegisteredFirst)
{
    IRDropButton button;
    juce::StringArray calls;
    DropRecorder first (calls, "first"), second (calls, "second");
    button.fileListeners.add (&first);
    button.fileListeners.add (&second);

    // The drop checks the first file itself and does not depend on an earlier
    // isInterestedInFileDrag; the .wav in second place does not help.
    button.filesDropped ({ "/irs/y.aif", "/irs/x.wav" }, 0, 0);
    EXPECT_TRUE (calls.isEmpty()) << "a first file that is not .wav ignores the drop";

    button.filesDropped ({ "/irs/Hall.wav", "/irs/Room.wav" }, 0, 0);
    EXPECT_EQ (calls, juce::StringArray ({ "second:Hall.wav", "first:Hall.wav" }));
}

TEST (DropButtonsTest, ARightClickPressesNeitherButtonAndALeftOneDoes)
{
    IRDropButton irButton;
    ImageDropButton imageButton;
    int clicks = 0;
    for (juce::Button* b : { (juce::Button*) &irButton, (juce::Button*) &imageButton })
    {
        b->setSize (100, 40);
        b->setVisible (true);
        // Firing on the press makes onClick run inside mouseDown, so clicks can be read straight
        // after. The button is made visible because a hidden JUCE button does not go into the down
        // state.
        b->setTriggeredOnMouseDown (true);
        b->onClick = [&clicks] { ++clicks; };

        // juce::Button declares its mouse methods protected, so the call goes through Component,
        // where they are public.
        static_cast<juce::Component*> (b)->mouseDown (press (*b, rightButton));
        EXPECT_NE (b->getState(), juce::Button::buttonDown);
        EXPECT_EQ (clicks, 0);

        static_cast<juce::Component*> (b)->mouseDown (press (*b, leftButton));
        EXPECT_EQ (b->getState(), juce::Button::buttonDown);
        EXPECT_EQ (clicks, 1);
        static_cast<juce::Component*> (b)->mouseUp (press (*b, leftButton));
        clicks = 0;
    }
}

TEST (ImageDropButtonTest, TakesNoFileDragsAndShowsProgressWithProcessing)
{
    ImageDropButton button;
    EXPECT_EQ (button.progress, 1.0);
    EXPECT_FALSE (button.isInterestedInFileDrag ({ "/packs/a.zip" }));
    button.setColour (mainColour, juce::Colours::orange);
    button.setSize (200, 100);

    auto countOrange = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Orange has a red value of 255. Accepting any alpha above 0 counts the thin edges of text
        // too, while untouched pixels stay out.
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0 && image.getPixelAt (x, y).getRed() > 200)
                    ++n;
        return n;
    };
    auto idle = render (button);
    EXPECT_EQ (countOrange (idle, button.getLocalBounds()), 0);

    // At 1.0 nothing orange is painted. At 0.5 the bar is 0.5 * 200 = 100 pixels wide and 100 / 10
    // = 10 high.
    button.progress = 0.5;
    const auto busy = render (button);
    EXPECT_EQ (countOrange (busy, { 0, 0, 100, 10 }), 100 * 10) << "the bar over half the top tenth";
    EXPECT_EQ (countOrange (busy, { 100, 0, 100, 10 }), 0);

    // "Processing..." centred at the top of the rest, in the same colour.
    juce::Image text (juce::Image::ARGB, 200, 100, true);
    {
        // The inner scope ends the Graphics object before the image's pixels are read.
        juce::Graphics g (text);
        g.setColour (juce::Colours::orange);
        g.setFont (24.0f);
        g.drawText ("Processing...", juce::Rectangle<int> (0, 10, 200, 100), juce::Justification::centredTop,
                    true);
    }
    const juce::Rectangle<int> below (0, 10, 200, 90);
    // This lower bound keeps two empty areas from passing as equal in the next check.
    EXPECT_GT (countOrange (busy, below), 50);
    EXPECT_EQ (countOrange (busy, below), countOrange (text, below));
}

TEST (CurveSliderTest, TheEndsDrawAsTheNearestSafeValuesAndTheMiddleIsStraight)
{
    CurveSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setColour (secondColour, juce::Colours::lime);
    slider.setSize (120, 80);
    auto at = [&slider] (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        return render (slider);
    };
    EXPECT_TRUE (sameImages (at (0.0), at (0.005)));
    EXPECT_TRUE (sameImages (at (1.0), at (0.999)));
    // These two must differ, or a slider that ignored its value would pass the two checks above.
    EXPECT_FALSE (sameImages (at (0.2), at (0.5)));

    // At 0.5 every point lies on the line from (2, h - 4) to (w - 4, 2).
    const auto curve = CurveSlider::createCurve (0.5, 120, 80);
    juce::Path::Iterator points (curve);
    int n = 0;
    const juce::Line<float> line (2.0f, 76.0f, 116.0f, 2.0f);
    while (points.next())
    {
        const juce::Point<float> p (points.x1, points.y1);
        juce::Point<float> nearest;
        // A distance is tested instead of equal coordinates, because the points are computed in
        // floating point.
        EXPECT_LT (line.getDistanceFromPoint (p, nearest), 0.01f) << p.toString();
        ++n;
    }
    // From x = 2 to x = 116 there are 114 pixels; with two more elements the path has 116.
    EXPECT_EQ (n, 1 + 114 + 1);
    EXPECT_EQ (curve.getBounds(), juce::Rectangle<float> (2.0f, 2.0f, 114.0f, 74.0f));
}

TEST (NumberDragSliderTest, DisabledShowsTheTruncatedNumberUnderAVeilAndIgnoresDrags)
{
    NumberDragSlider slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (slider.drawOutline);
    slider.setRange (-10.0, 100.0, 0.1);
    slider.setColour (mainColour, juce::Colours::orange);
    slider.setColour (secondColour, juce::Colours::lime);
    // With this property set the number takes the second colour, so the expected image is drawn in
    // lime and not in orange.
    slider.getProperties().set ("Colour2", true);
    slider.setSize (80, 40);
    slider.setVisible (true);
    slider.setEnabled (false);

    auto expected = [] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 80, 40, true);
        juce::Graphics g (image);
        // The veil is half-transparent black laid over the text, so the order counts: filling
        // first would leave the number undimmed.
        g.setColour (juce::Colours::lime);
        g.setFont (24.0f);
        g.drawText (text, juce::Rectangle<int> (0, 0, 80, 40), juce::Justification::centred, true);
        g.fillAll (juce::Colour (0x80000000));
        return image;
    };
    slider.setValue (12.7, juce::dontSendNotification);
    EXPECT_TRUE (sameImages (render (slider), expected ("12")));
    // Truncation goes toward zero: -3.7 shows as -3, where rounding or flooring would give -4.
    slider.setValue (-3.7, juce::dontSendNotification);
    EXPECT_TRUE (sameImages (render (slider), expected ("-3")));
    EXPECT_NEAR (render (slider).getPixelAt (1, 1).getAlpha(), 0x80, 1) << "the veil covers everything";

    slider.mouseDown (press (slider, leftButton, { 40.0f, 20.0f }));
    slider.mouseDrag (press (slider, leftButton, { 40.0f, 0.0f }));
    slider.mouseUp (press (slider, leftButton, { 40.0f, 0.0f }));
    EXPECT_DOUBLE_EQ (slider.getValue(), -3.7);

    slider.setEnabled (true);
    // Repeats the three events sent above, a move of 20 pixels up. The rise now shows that the
    // earlier standstill came from the disabled state and not from a gesture too small to count.
    slider.mouseDown (press (slider, leftButton, { 40.0f, 20.0f }));
    slider.mouseDrag (press (slider, leftButton, { 40.0f, 0.0f }));
    slider.mouseUp (press (slider, leftButton, { 40.0f, 0.0f }));
    EXPECT_GT (slider.getValue(), -3.7) << "enabled, a drag up raises it";
}
