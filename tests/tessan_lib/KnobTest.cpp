/*
 * Drives a knob component without a window: a shared fixture builds it, tests set its value, film
 * strip or modulation source, then read back pixels, repaint counts or slider values. Tests do not
 * wait for the knob's timer but call timerCallback by hand, which polls the modulation and updates
 * the ring in modulationImage, so a changed modulation shows only after a tick. Ring pixels are
 * recognised by the lime colour the fixture installs and turned back into angles. Mouse behaviour
 * is checked by handing built events straight to the mouse handlers.
 */
#include "ui/Knob.h"
#include "audio/PolledFloat.h"
#include "support/MessageLoop.h"
#include "support/RepaintCounter.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace tavori::test;

namespace
{
// A strip whose frame k is filled with red k (green marks the strip).
juce::Image frameStrip (int frames, int frameSize, bool vertical)
{
    juce::Image strip (juce::Image::ARGB, vertical ? frameSize : frameSize * frames,
                       vertical ? frameSize * frames : frameSize, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        // The frame number is stored in an 8-bit channel, so a strip can hold at most 256
        // distinguishable frames. Green 200 also falls just short of the test in ringAnglesAt,
        // which wants more than 200, so a strip is not mistaken for the ring.
        g.setColour (juce::Colour ((juce::uint8) k, (juce::uint8) 200, (juce::uint8) 0));
        if (vertical)
            g.fillRect (0, k * frameSize, frameSize, frameSize);
        else
            g.fillRect (k * frameSize, 0, frameSize, frameSize);
    }
    return strip;
}

juce::MouseEvent pressWith (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position is fixed at (30, 30), the knob's centre, whatever `at` says. A drag event
    // to (30, 10) therefore reads as 20 pixels upwards, and one to (30, 59) as 29 pixels
    // downwards.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, { 30.0f, 30.0f }, now, 1, false);
}

// Holds one knob with its look and feel and a modulation value it can be pointed at. A test that
// wants a ring must set knob.modulationValue itself.
class KnobTest : public ::testing::Test
{
protected:
    KnobTest()
    {
        // Lime has full green and no red, which ringAnglesAt looks for; another colour here would
        // make the ring invisible to it.
        lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::modulationColourId, juce::Colours::lime);
        knob.setLookAndFeel (&lookAndFeel);
        // A JUCE component starts out hidden, and a hidden knob skips its timer work, so without
        // this no ring would ever be drawn.
        knob.setVisible (true);
    }
    // Detaches the look and feel while both objects still exist, so the knob does not refer to it
    // during their destruction.
    ~KnobTest() override { knob.setLookAndFeel (nullptr); }

    juce::Image render()
    {
        // Starts fully transparent, so a pixel with alpha 0 afterwards is one that paint left
        // alone.
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paint (g);
        return image;
    }

    // Angle (radians, clockwise from 12 o'clock, as JUCE's pies) of a point of the knob.
    static float angleOf (float x, float y) { return std::atan2 (x - 30.0f, 30.0f - y); }

    // Ring pixels (lime) at radius rr of the knob centre, by angle step.
    juce::Array<float> ringAnglesAt (const juce::Image& image, float rr, float centreY = 30.0f)
    {
        juce::Array<float> found;
        // Scans a full turn upwards from just past -pi in steps of 0.01, so the results are
        // sorted: getFirst is the most anticlockwise hit and getLast the most clockwise one. At
        // radius 25.5 a step moves about a quarter pixel, so neighbouring angles often hit the
        // same pixel.
        for (float a = -3.14f; a < 3.14f; a += 0.01f)
        {
            const int x = (int) std::floor (30.0f + rr * std::sin (a));
            const int y = (int) std::floor (centreY - rr * std::cos (a));
            const auto c = image.getPixelAt (x, y);
            // Accepts nearly opaque lime only. The half-transparent grey of a disabled ring and
            // antialiased edge pixels of low alpha fail, which keeps the measured ends close to
            // the true ones.
            if (c.getAlpha() > 200 && c.getGreen() > 200 && c.getRed() < 60)
                found.add (a);
        }
        return found;
    }

    // Declared before the knob so that it is destroyed after it.
    tessan::TessanDefaultLookAndFeel lookAndFeel;
    tessan::Knob knob;
    // Source for knob.modulationValue. Tests assign it directly while a single thread is involved;
    // the threaded test writes it through PolledFloat instead.
    float modulation = 0.0f;
};
} // namespace

TEST_F (KnobTest, ConstructionGivesA60PixelRotaryDragWithoutTextBox)
{
    EXPECT_EQ (knob.getWidth(), 60);
    EXPECT_EQ (knob.getHeight(), 60);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 0.01);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The timer runs from construction, but JUCE delivers its ticks through the message loop.
    // Tests that never run the loop therefore see only the ticks they make themselves.
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 50);
    EXPECT_EQ (knob.component, &knob);
    EXPECT_FALSE (knob.flag1);
    EXPECT_TRUE (knob.flag2);
    EXPECT_TRUE (knob.modulationImage.isValid());
}

TEST_F (KnobTest, AVerticalStripShowsTheFrameOfTheValueInsideTheImageMargin)
{
    knob.setFilmStrip (frameStrip (128, 60, true), 128, true);
    EXPECT_FALSE (knob.useLookAndFeel);
    struct Case
    {
        double value;
        int frame;
    };
    // The value is scaled by the last frame index and truncated: 0.5 * 127 = 63.5 gives frame 63,
    // and 0.25 * 127 = 31.75 gives 31. Rounding would give 64 and 32.
    for (const auto c : { Case{ 0.0, 0 }, Case{ 0.5, 63 }, Case{ 1.0, 127 }, Case{ 0.25, 31 } })
    {
        knob.setValue (c.value, juce::dontSendNotification);
        const auto centre = render().getPixelAt (30, 30);
        EXPECT_EQ (centre.getRed(), c.frame) << c.value;
        EXPECT_EQ (centre.getGreen(), 200);
    }
    // With a margin of 10 the strip leaves column 5 empty but still covers column 12.
    knob.imageMargin = 10;
    const auto image = render();
    EXPECT_EQ (image.getPixelAt (5, 30).getAlpha(), 0) << "the margin shrinks a vertical strip";
    EXPECT_EQ (image.getPixelAt (12, 30).getGreen(), 200);
}

TEST_F (KnobTest, AHorizontalStripTakesItsSourceXFromFrameTimesWidthOverFramesAndIgnoresTheMargin)
{
    // 5 frames in 104 columns, each column's red is its x: frame 4 starts at
    // (4 * 104) / 5 = 83, not at 4 * (104 / 5) = 80.
    juce::Image strip (juce::Image::ARGB, 104, 20, true);
    for (int x = 0; x < 104; ++x)
        for (int y = 0; y < 20; ++y)
            strip.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) 200, (juce::uint8) 0));
    knob.setFilmStrip (strip, 5, false);
    knob.imageMargin = 10;
    knob.setValue (1.0, juce::dontSendNotification);
    const auto image = render();
    // The source is 20 columns wide, 83 to 102, stretched over 60 pixels. The first pixel thus
    // shows red 83 and the last red 102, with 1 allowed for resampling. That pixel 0 is covered at
    // all shows the margin is not applied.
    EXPECT_NEAR (image.getPixelAt (0, 30).getRed(), 83, 1);
    EXPECT_NEAR (image.getPixelAt (59, 30).getRed(), 102, 1);
}

TEST_F (KnobTest, WithoutBodyOnlyTheRingAndTheDisabledShadeAreDrawn)
{
    knob.useLookAndFeel = false; // a skin without the knob's image
    knob.modulationValue = &modulation;
    knob.setValue (0.5, juce::dontSendNotification);
    auto image = render();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "no body, no ring at rest";

    modulation = 0.3f;
    knob.timerCallback();
    image = render();
    EXPECT_FALSE (ringAnglesAt (image, 25.5f).isEmpty()) << "the ring in the modulation colour";
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "nothing else";

    // Disabled: the ring turns grey 0x80808080 and a black veil covers the knob.
    knob.setEnabled (false);
    knob.timerCallback();
    image = render();
    EXPECT_TRUE (ringAnglesAt (image, 25.5f).isEmpty());
    const auto veil = image.getPixelAt (30, 30);
    EXPECT_NEAR (veil.getAlpha(), 0x80, 2);
    EXPECT_EQ (veil.getRed(), 0);
    // Here 0.3 is an angle in radians, not the modulation amount. It picks pixel (30 + 8, 30 - 24)
    // = (38, 6), a point on the ring.
    const auto ring = image.getPixelAt (30 + (int) std::lround (25.5f * std::sin (0.3f)),
                                        30 - (int) std::lround (25.5f * std::cos (0.3f)));
    // Grey of alpha 0x80 under a veil of alpha 0x80 adds up to roughly 0xC0, so an alpha above
    // 0x80 proves the ring is still there.
    EXPECT_GT (ring.getAlpha(), 0x80) << "grey ring under the veil";
    EXPECT_NEAR (ring.getRed(), ring.getBlue(), 2);
}

TEST_F (KnobTest, TheRingRunsFromTheValueOverTheModulationAndStopsInsideTheArc)
{
    knob.modulationValue = &modulation;
    knob.setValue (0.5, juce::dontSendNotification);
    const auto rotary = knob.getRotaryParameters();
    // The ring's track is 0.2 radians shorter than the knob's rotary arc at either end.
    const float start = rotary.startAngleRadians + 0.2f;
    const float end = rotary.endAngleRadians - 0.2f;
    const float span = end - start;
    const float a0 = start + 0.5f * span;
    // Rotary angles may lie beyond pi, while the scan reports angles between -pi and pi. Taking
    // the remainder of a full turn makes the two comparable.
    auto wrap = [] (float a) { return std::remainder (a, juce::MathConstants<float>::twoPi); };

    struct Case
    {
        float amount, from, to;
    };
    // A positive amount runs clockwise from the value and a negative one anticlockwise, so the
    // value's angle is the ring's first end in one case and its last in the other. Amounts of 2
    // and -2 would leave the track and must stop at its ends.
    for (const auto c : { Case{ 0.25f, a0, a0 + 0.25f * span }, Case{ -0.25f, a0 - 0.25f * span, a0 },
                          Case{ 2.0f, a0, end }, Case{ -2.0f, start, a0 } })
    {
        modulation = c.amount;
        knob.timerCallback();
        const auto angles = ringAnglesAt (knob.modulationImage, 25.5f);
        ASSERT_FALSE (angles.isEmpty()) << c.amount;
        // The ring's extreme angles, as seen from 12 o'clock in (-pi, pi].
        EXPECT_NEAR (angles.getFirst(), wrap (c.from), 0.12f) << c.amount;
        EXPECT_NEAR (angles.getLast(), wrap (c.to), 0.12f) << c.amount;
    }
}

TEST_F (KnobTest, TheRingFollowsItsMarginOffsetAndUnitRange)
{
    knob.modulationValue = &modulation;
    knob.ringMargin = 10.0f;
    knob.ringOffsetY = 4;
    modulation = 0.2f;
    knob.timerCallback();
    EXPECT_TRUE (ringAnglesAt (knob.modulationImage, 25.5f, 34.0f).isEmpty());
    // Seven pixels more margin than the usual 3 shrink the radius by seven, from 25.5 to 18.5, and
    // the offset of 4 moves the centre down from 30 to 34.
    EXPECT_FALSE (ringAnglesAt (knob.modulationImage, 18.5f, 34.0f).isEmpty());

    // In the parameter's units: 5 over a range -10..10 is 5 / 20 of the arc.
    knob.ringMargin = 3.0f;
    knob.ringOffsetY = 0;
    knob.setRange (-10.0, 10.0, 0.01);
    knob.setValue (0.0, juce::dontSendNotification);
    knob.modulationIsProportion = false;
    modulation = 5.0f;
    knob.timerCallback();
    const auto rotary = knob.getRotaryParameters();
    // The 0.4 is the 0.2 radians left free at both ends. A value of 0 in -10..10 sits in the
    // middle, hence the half span in the start angle.
    const float span = rotary.endAngleRadians - rotary.startAngleRadians - 0.4f;
    const float a0 = rotary.startAngleRadians + 0.2f + 0.5f * span;
    const auto angles = ringAnglesAt (knob.modulationImage, 25.5f);
    ASSERT_FALSE (angles.isEmpty());
    EXPECT_NEAR (angles.getLast(), std::remainder (a0 + 0.25f * span, juce::MathConstants<float>::twoPi),
                 0.1f);
}

TEST_F (KnobTest, TheRingIsClearedOnceWhenTheModulationReturnsToZeroThenAnIdleKnobRepaintsNothing)
{
    auto& repaints = RepaintCounter::attachTo (knob);
    knob.modulationValue = &modulation;
    knob.timerCallback();
    EXPECT_EQ (repaints.count, 0) << "a value that stays at 0 never repaints";

    modulation = 0.4f;
    knob.timerCallback();
    knob.timerCallback();
    EXPECT_EQ (repaints.count, 2) << "redrawn at every tick while modulated";
    EXPECT_TRUE (knob.ringVisible);

    // A NaN modulation must count as rest just like 0. Each pass first draws a ring again, so that
    // there is something to clear.
    for (float rest : { 0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        modulation = 0.4f;
        knob.timerCallback();
        modulation = rest;
        const int before = repaints.count;
        knob.timerCallback();
        EXPECT_EQ (repaints.count, before + 1) << "cleared once";
        EXPECT_FALSE (knob.ringVisible);
        EXPECT_TRUE (ringAnglesAt (knob.modulationImage, 25.5f).isEmpty());
        knob.timerCallback();
        knob.timerCallback();
        EXPECT_EQ (repaints.count, before + 1) << "idle: nothing more";
    }

    // Hidden knobs do nothing at all.
    modulation = 0.4f;
    knob.setVisible (false);
    const int before = repaints.count;
    knob.timerCallback();
    EXPECT_FALSE (knob.ringVisible);
    EXPECT_EQ (repaints.count, before);
}

TEST_F (KnobTest, CtrlAndRightPressesDoNotMoveTheKnobEvenAfterADrag)
{
    knob.setValue (0.5, juce::dontSendNotification);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // A real drag first: the slider keeps its drag state afterwards.
    knob.mouseDown (pressWith (knob, left, { 30.0f, 30.0f }));
    // Upwards raises a vertical-drag slider, so the value has to end above 0.5.
    knob.mouseDrag (pressWith (knob, left, { 30.0f, 10.0f }));
    knob.mouseUp (pressWith (knob, left, { 30.0f, 10.0f }));
    const double afterDrag = knob.getValue();
    EXPECT_GT (afterDrag, 0.5);

    // These presses must be refused in the drag handler as well as on the press: with state left
    // from the real drag, a forwarded mouseDrag could still move the value.
    for (auto mods :
         { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) })
    {
        knob.mouseDown (pressWith (knob, mods, { 30.0f, 30.0f }));
        knob.mouseDrag (pressWith (knob, mods, { 30.0f, 59.0f }));
        knob.mouseUp (pressWith (knob, mods, { 30.0f, 59.0f }));
        EXPECT_EQ (knob.getValue(), afterDrag);
    }
    knob.ignoresMouse = true;
    knob.mouseDown (pressWith (knob, left, { 30.0f, 30.0f }));
    knob.mouseDrag (pressWith (knob, left, { 30.0f, 59.0f }));
    EXPECT_EQ (knob.getValue(), afterDrag);
}

TEST_F (KnobTest, ReturnsToCentreAfterADragOnlyAsItsOwnListenerAndNotifiesAsynchronously)
{
    struct Counter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } counter;
    // An asymmetric range, so that the centre (-2 + 6) / 2 = 2 differs from 0 and from the
    // starting value of 5.
    knob.setRange (-2.0, 6.0, 0.01);
    knob.returnsToCentre = true;
    knob.setValue (5.0, juce::dontSendNotification);
    knob.addListener (&counter);

    knob.sliderDragEnded (&knob); // not its own listener yet: the owner's call only
    EXPECT_EQ (knob.getValue(), 2.0) << "the call itself acts";
    // Runs the message loop so the pending notification arrives now and is not counted against the
    // mouse drag below.
    pumpMessages (30);
    const int first = counter.changes;
    EXPECT_EQ (first, 1);

    knob.setValue (5.0, juce::dontSendNotification);
    knob.addListener (&knob);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown (pressWith (knob, left, { 30.0f, 30.0f }));
    knob.mouseDrag (pressWith (knob, left, { 30.0f, 20.0f }));
    // Taken after the drag, whose own changes may already have been counted, so what follows
    // measures the release alone.
    const int beforeRelease = counter.changes;
    knob.mouseUp (pressWith (knob, left, { 30.0f, 20.0f }));
    EXPECT_EQ (knob.getValue(), 2.0);
    EXPECT_EQ (counter.changes, beforeRelease) << "notified asynchronously";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.changes > beforeRelease; }));
    knob.removeListener (&knob);
    // The counter is a local that dies before the knob, so it must be unregistered here.
    knob.removeListener (&counter);
}

TEST_F (KnobTest, AModulationWrittenByAnotherThreadIsPolledWithoutARace)
{
    knob.modulationValue = &modulation;
    std::atomic<bool> done{ false };
    std::thread engine (
        [&]
        {
            // Cycles through 0, 0.2 and 0.4, so the ticks meet both a resting and a modulated
            // knob.
            for (int i = 0; !done.load(); ++i)
                tessan::PolledFloat::write (&modulation, (i % 3) * 0.2f);
        });
    // Under ThreadSanitizer a plain read or write here is reported as a race.
    int ringsDrawn = 0;
    for (int tick = 0; tick < 300; ++tick)
    {
        knob.timerCallback();
        render();
        ringsDrawn += knob.ringVisible ? 1 : 0;
    }
    // The writer loops until this is set, so it must come before join. An assertion that returns
    // early from above would destroy a joinable thread and end the whole process.
    done = true;
    engine.join();
    EXPECT_GT (ringsDrawn, 0);
}
