/*
 * Checks what the open window does on its timer tick with the state the processor leaves for it:
 * moved wheels, a missing instrument, or no running audio device. The processor raises a flag, the
 * tick brings the window up to date, and for wheels and instruments it clears the flag so that the
 * next tick does nothing. Tests that tick by hand stop the timer first, which keeps the steps in a
 * known order. The level meter has a timer of its own and is driven the same way, while the
 * decibel conversion is tested without a window.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "support/Snapshot.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tavori::test;

namespace
{
// Each test starts with an open window whose timer is already running, on a processor prepared for
// 512-sample blocks.
class MainUITimerTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
    }

    // The message sits at sample 0 and the block is rendered on this thread, so its effect can be
    // checked as soon as this returns.
    void renderMidi (const juce::MidiMessage& message)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        processor->processBlock (buffer, midi);
    }
};

TEST_F (MainUITimerTest, HardwareWheelsMoveTheOnScreenWheelsWithoutSettingTheParameters)
{
    auto& window = mainUI();
    window.stopTimer(); // ticks come from the test
    const auto pitchBefore = parameter (PITCH_WHEEL).getValue();
    const auto modBefore = parameter (MOD_WHEEL).getValue();

    // 12288 of 16383 is about 0.75, well away from the centre at 8192, so the on-screen wheel has
    // to move visibly.
    renderMidi (juce::MidiMessage::pitchWheel (1, 12288));
    // Controller 1 is the MIDI modulation wheel, and 127 is its highest value, which puts the knob
    // at 1.0.
    renderMidi (juce::MidiMessage::controllerEvent (1, 1, 127));
    ASSERT_TRUE (processor->synth.pitchWheelMoved.load());
    ASSERT_TRUE (processor->synth.modWheelMoved.load());

    window.timerCallback();
    EXPECT_NEAR (window.pitchWheelKnob->getValue(), 12288.0 / 16383.0, 1.0e-4);
    EXPECT_NEAR (window.modWheelKnob->getValue(), 1.0, 1.0e-6);
    EXPECT_FALSE (processor->synth.pitchWheelMoved.load());
    EXPECT_FALSE (processor->synth.modWheelMoved.load());

    // Lets a parameter change that was only queued arrive before the comparison, so a delayed
    // write would be caught too.
    pumpMessages (50);
    EXPECT_FLOAT_EQ (parameter (PITCH_WHEEL).getValue(), pitchBefore);
    EXPECT_FLOAT_EQ (parameter (MOD_WHEEL).getValue(), modBefore);

    // No new move: the next tick leaves the wheels where the user puts them.
    window.pitchWheelKnob->setValue (0.5, juce::dontSendNotification);
    window.timerCallback();
    EXPECT_DOUBLE_EQ (window.pitchWheelKnob->getValue(), 0.5);
}

TEST_F (MainUITimerTest, MissingInstrumentShowsANoticeOverTheWholeWindowOnce)
{
    auto& window = mainUI();
    window.stopTimer();
    // With the flag clear a tick must not create the page.
    window.timerCallback();
    EXPECT_EQ (window.missingInstrumentPage, nullptr);

    processor->state.instrumentMissing = true;
    window.timerCallback();
    ASSERT_NE (window.missingInstrumentPage, nullptr);
    const auto* first = window.missingInstrumentPage.get();
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getParentComponent(), &window);
    EXPECT_EQ (first->getBounds(), window.getLocalBounds());
    // JUCE draws the last child on top, so the highest index means that no sibling covers the
    // notice.
    EXPECT_EQ (window.getIndexOfChildComponent (first), window.getNumChildComponents() - 1);
    // The tick uses the flag up. Were it still set, the next tick would build a second page, and
    // the pointer comparison below could fail.
    EXPECT_FALSE (processor->state.instrumentMissing.load());

    window.timerCallback();
    EXPECT_EQ (window.missingInstrumentPage.get(), first);

    // Another missing instrument replaces the notice.
    processor->state.instrumentMissing = true;
    window.timerCallback();
    // The new page is not compared with first, since a new object may get the address of the freed
    // one. Counting the pages below is what proves the replacement.
    ASSERT_NE (window.missingInstrumentPage, nullptr);
    EXPECT_EQ (window.getIndexOfChildComponent (window.missingInstrumentPage.get()),
               window.getNumChildComponents() - 1);
    // The replaced notice is gone: the library notice and one missing-instrument notice remain.
    int notices = 0;
    // The cast picks out missing-instrument pages by type, so the window's other children do not
    // count.
    for (auto* c : window.getChildren())
        notices += dynamic_cast<InstrumentNotFoundComponent*> (c) != nullptr ? 1 : 0;
    EXPECT_EQ (notices, 1);
}

TEST_F (MainUITimerTest, TheMissingInstrumentPageNamesTheInstrument)
{
    auto& window = mainUI();
    window.stopTimer();
    processor->prepareToPlay (44100.0, 512);
    auto* name = processor->state.getStringParameter (INSTRUMENT_NAME);
    ASSERT_NE (name, nullptr);
    // The parameter holds the scrambled name while the page has to show the plain one, so this
    // also covers the way back.
    name->setValue (InstrumentNameScramble::scramble ("grand lost piano"));
    // Called directly, in place of loading a real preset. The tick that follows turns the result
    // into the page.
    processor->presetLoaded();
    window.timerCallback();
    ASSERT_NE (window.missingInstrumentPage, nullptr);
    EXPECT_EQ (window.missingInstrumentPage->missingInstrument, "grand lost piano");
    const auto image = paintAtScale (*window.missingInstrumentPage, 0.5f);
    saveSnapshot (image, "MissingInstrument-0.5");
    // The line is drawn: white text in the band under the heading.
    const auto band = juce::Rectangle<int> (0, juce::roundToInt (0.1963 * image.getHeight()),
                                            image.getWidth(), juce::roundToInt (0.0436 * image.getHeight()));
    int lit = 0;
    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    // Asking for more than 50 bright pixels keeps a few stray ones from passing as a line of text.
    EXPECT_GT (lit, 50);
}

// About 15 ticks a second. The timer is left running here, as the test reads its live state.
TEST_F (MainUITimerTest, TheWindowTimerRunsAt66Milliseconds)
{
    EXPECT_TRUE (mainUI().isTimerRunning());
    EXPECT_EQ (mainUI().getTimerInterval(), 66);
}

TEST_F (MainUITimerTest, WithoutTheLibraryTheLocationPageCoversTheWindow)
{
    // A fresh machine has no library.
    ASSERT_FALSE (processor->state.libraryFound.load());
    auto& window = mainUI();
    ASSERT_NE (window.findLibraryPage, nullptr);
    EXPECT_TRUE (window.findLibraryPage->isVisible());
    EXPECT_EQ (window.findLibraryPage->getBounds(), window.getLocalBounds());
    // The page must point at the processor's own state, not at another instance.
    EXPECT_EQ (window.findLibraryPage->state, &processor->state);
}

// One input and its expected reading: level is a linear gain, decibels the value the meter should
// show.
struct MeterCase
{
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* name;
    float level;
    double decibels;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo (const MeterCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeterDecibelsTest : public ::testing::TestWithParam<MeterCase>
{
};

// The reading is 20 * log10 (level), held at -46 from below. A level of 0.5 gives about -6.02,
// while 0.001 would give -60 and is raised to -46. Zero, negative and NaN levels have no usable
// logarithm and read as the floor too. NaN needs its own case because comparisons such as
// less-than are false for it, so it can slip through a plain limit.
TEST_P (MeterDecibelsTest, ShowsDecibelsFromMinus46)
{
    EXPECT_NEAR (LevelMeterDisplay::meterDecibels (GetParam().level), GetParam().decibels, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (
    Levels, MeterDecibelsTest,
    ::testing::Values (MeterCase{ "Silence", 0.0f, -46.0 }, MeterCase{ "FullScale", 1.0f, 0.0 },
                       MeterCase{ "Minus60", 0.001f, -46.0 },
                       MeterCase{ "Minus20", 0.1f, 20.0 * std::log10 ((double) 0.1f) },
                       MeterCase{ "Half", 0.5f, 20.0 * std::log10 (0.5) },
                       MeterCase{ "Negative", -0.5f, -46.0 },
                       MeterCase{ "NaN", std::numeric_limits<float>::quiet_NaN(), -46.0 }),
    [] (const auto& test) { return std::string (test.param.name); });

// Follows a level from capture through the ready flag and the meter's tick to the two window
// meters. The channels get different levels, so swapping them would fail.
TEST_F (MainUITimerTest, TheLevelMeterReachesTheWindowMeters)
{
    auto& window = mainUI();
    auto& meter = *processor->levelMeter;
    meter.stopTimer(); // ticks come from the test

    // One full capture window of a half-scale left and a silent right
    // channel; the window is handed over as the next sample arrives.
    std::vector<float> left ((size_t) meter.blockLength + 1, 0.5f);
    std::vector<float> right ((size_t) meter.blockLength + 1, 0.0f);
    // The extra sample completes the hand-over and is also the first of the next window.
    meter.capture (left.data(), right.data(), meter.blockLength + 1);
    ASSERT_TRUE (meter.levelsReady.load());
    meter.timerCallback();

    EXPECT_NEAR (window.leftMeter->getValue(), 20.0 * std::log10 (0.5), 1.0e-4);
    EXPECT_DOUBLE_EQ (window.rightMeter->getValue(), -46.0);

    // Silence from rendered blocks: both meters fall to the floor (the
    // first window handed over still holds the last half-scale sample).
    for (int i = 0; i < 2; ++i)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // Stays empty, so no note is started and the rendered blocks are silent.
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        meter.timerCallback();
    }
    EXPECT_DOUBLE_EQ (window.leftMeter->getValue(), -46.0);
    EXPECT_DOUBLE_EQ (window.rightMeter->getValue(), -46.0);
}

TEST_F (MainUITimerTest, TheStandaloneAppSaysPlainlyWhenNoAudioDeviceRuns)
{
    auto& window = mainUI();
    window.stopTimer();
    auto& notice = *window.audioDeviceNotice;
    // In a host (here: no application object) the processor's preparation says nothing.
    processor->releaseResources();
    window.timerCallback();
    EXPECT_FALSE (notice.isVisible());

    // JUCE's answer to "is this a stand-alone application", as in the app.
    const auto previous = juce::JUCEApplicationBase::createInstance;
    // JUCE only asks whether this pointer is set, so a function that returns nullptr is enough and
    // no application object is needed.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    window.timerCallback();
    EXPECT_TRUE (notice.isVisible()) << "no device has prepared the processor";
    EXPECT_TRUE (notice.getText().contains ("No audio device could be opened"));
    EXPECT_TRUE (notice.getText().contains ("Options > Audio/MIDI Settings"));
    EXPECT_TRUE (window.getLocalBounds().contains (notice.getBounds()));

    // A device chosen later prepares the processor: the notice goes; one switched off brings it back.
    processor->prepareToPlay (48000.0, 256);
    window.timerCallback();
    EXPECT_FALSE (notice.isVisible());
    processor->releaseResources();
    window.timerCallback();
    EXPECT_TRUE (notice.isVisible());
    // The pointer is shared by the whole process, so later tests would pass for a stand-alone
    // application if it stayed set. The checks above are EXPECT and not ASSERT, so a failed one
    // still reaches this line.
    juce::JUCEApplicationBase::createInstance = previous;
}

TEST_F (MainUITimerTest, OnScreenTheKeyboardPageTakesTheFocusOnceTheWindowOpens)
{
    // An unset variable and an empty one both count as no display.
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        GTEST_SKIP() << "putting the window on screen needs a display";
    auto& window = mainUI();
    EXPECT_TRUE (window.bottomScreen->keys->getWantsKeyboardFocus());
    // A component can hold the keyboard focus only when it is showing in a native window, so the
    // editor gets one of its own.
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.bottomScreen->keys->hasKeyboardFocus (true); }))
        << "the computer keyboard would play nothing before a click";

    // Where the user puts the focus afterwards, it stays.
    window.presetBox->grabKeyboardFocus();
    // The desktop may refuse the focus, so the last check applies only if the box really received
    // it.
    const bool boxFocused = window.presetBox->hasKeyboardFocus (true);
    // Long enough for about four window ticks, so a tick that took the focus back would be
    // noticed.
    pumpMessages (300);
    if (boxFocused)
        EXPECT_FALSE (window.bottomScreen->keys->hasKeyboardFocus (true));
    editor->removeFromDesktop();
}
} // namespace
