/*
 * Checks the on-screen keyboards at three levels. The first tests ask a bare TessanKeyboard for
 * key positions and image slots; the next draw single keys into small transparent images and judge
 * them by their pixels. The KeyboardPageTest cases open the whole editor, and several click keys
 * with simulated mouse events and look for the notes in the processor's keyboard state or MPE
 * instrument. Their shared set-up puts the editor on the desktop and fixes the page at 840 by 200,
 * so that a white key is 30 pixels wide and the expected positions hold.
 */
#include "ui/EditorFixture.h"
#include "ui/MouseSimulation.h"

#include "pages/sound/Keys.h"
#include "pages/sound/TessanKeyboard.h"
#include "ui/TessanDefaultLookAndFeel.h"

using namespace tavori::test;

namespace
{
// One expected key position: x and width are pixels at a key width of 30, with x counted from note
// 0 and not from the lowest visible key.
struct KeyPositionCase
{
    int note;
    float x, width;
};

// GoogleTest finds this by argument-dependent lookup and names the note of a failing case; without
// it the report would show the struct's raw bytes.
void PrintTo (const KeyPositionCase& c, std::ostream* os)
{
    *os << "note " << c.note;
}

class TessanKeyPositionTest : public ::testing::TestWithParam<KeyPositionCase>
{
};

TEST_P (TessanKeyPositionTest, KeysSitAtWholePixels)
{
    // The state is declared before the keyboard built on it, so it is destroyed after it. The same
    // order is kept wherever the two appear together.
    juce::MidiKeyboardState keyboardState;
    TessanKeyboard keyboard (keyboardState);
    const auto& c = GetParam();
    // Four octaves of seven white keys lie below note 48, so it starts at 4 * 7 * 30 = 840. Note
    // 49 is centred on the boundary at 870: 870 - 10.5 = 859.5, which ends up at the whole pixel
    // 860. In the same way note 54 is centred on 960 and starts at 950, not 949.5.
    const auto range = keyboard.getKeyPosition (c.note, 30.0f);
    EXPECT_FLOAT_EQ (range.getStart(), c.x);
    EXPECT_FLOAT_EQ (range.getLength(), c.width);
}

// Key width 30: black keys 21 wide, centred on the boundary of their white neighbours.
INSTANTIATE_TEST_SUITE_P (Notes, TessanKeyPositionTest,
                          ::testing::Values (KeyPositionCase{ 48, 840.0f, 30.0f },
                                             KeyPositionCase{ 49, 860.0f, 21.0f },
                                             KeyPositionCase{ 50, 870.0f, 30.0f },
                                             KeyPositionCase{ 54, 950.0f, 21.0f },
                                             KeyPositionCase{ 59, 1020.0f, 30.0f }),
                          [] (const auto& test) { return "Note" + std::to_string (test.param.note); });

TEST (TessanKeyboardTest, BlackKeySlotsStayInsideTheTwentyImages)
{
    juce::MidiKeyboardState keyboardState;
    TessanKeyboard keyboard (keyboardState);
    // Notes 36 to 83 are four octaves with 28 white keys, which at 30 pixels fill the 840 exactly.
    // Their 4 * 5 black keys give the twenty slots.
    keyboard.setAvailableRange (36, 83);
    keyboard.setBounds (0, 0, 840, 200);
    keyboard.setKeyWidth (30.0f);
    ASSERT_EQ (keyboard.getLowestVisibleKey(), 36);

    // The expected slot is five per octave above 36 plus the black key's place in its octave. Note
    // 61 is two octaves and one semitone up, so 2 * 5 + 0 = 10; note 82 is the fifth black key of
    // the fourth octave, so 3 * 5 + 4 = 19.
    EXPECT_EQ (keyboard.blackKeySlot (37), 0);
    EXPECT_EQ (keyboard.blackKeySlot (46), 4);
    EXPECT_EQ (keyboard.blackKeySlot (61), 10);
    EXPECT_EQ (keyboard.blackKeySlot (82), 19);
    // Past the fourth octave or below the lowest key there is no slot.
    EXPECT_EQ (keyboard.blackKeySlot (85), -1);
    EXPECT_EQ (keyboard.blackKeySlot (25), -1);

    // Painting a keyboard whose notes reach past the slots reads no image outside them.
    keyboard.setAvailableRange (0, 127);
    // With the lowest key at 0, four octaves of slots end at note 47, so black keys from 49
    // upwards have none. Nothing is asserted after painting: the test passes if the call gets
    // through.
    keyboard.setLowestVisibleKey (0);
    juce::Image image (juce::Image::ARGB, 840, 200, true);
    juce::Graphics g (image);
    keyboard.paintEntireComponent (g, true);
}

// Draws one key into an image of its own size.
class TessanKeyDrawingTest : public ::testing::Test
{
protected:
    // Blue for a held key and red for a hovered one let a single pixel tell which of the two was
    // drawn.
    TessanKeyDrawingTest()
    {
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colours::blue);
        keyboard.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colours::red);
        // The page's background stands for the white keys.
        keyboard.drawPlainWhiteKeys = false;
    }

    // The image starts fully transparent, so an alpha above zero marks what the key painted. The
    // two empty colours at the end are transparent too and add nothing.
    juce::Image white (bool down, bool over)
    {
        juce::Image image (juce::Image::ARGB, 30, 120, true);
        juce::Graphics g (image);
        keyboard.drawWhiteNote (48, g, { 0.0f, 0.0f, 30.0f, 120.0f }, down, over, {}, {});
        return image;
    }

    // The key starts at x = 4 and is 21 by 78 in an image of 30 by 80. That leaves room for a key
    // image, which reaches two pixels further on either side and two below.
    juce::Image black (int note, bool down, bool over)
    {
        juce::Image image (juce::Image::ARGB, 30, 80, true);
        juce::Graphics g (image);
        keyboard.drawBlackNote (note, g, { 4.0f, 0.0f, 21.0f, 78.0f }, down, over, {});
        return image;
    }

    static int painted (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    // Walks over the size of a alone, so both images must have the same size, as two results of
    // the same helper do.
    static bool same (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    juce::MidiKeyboardState keyboardState;
    TessanKeyboard keyboard{ keyboardState };
};

TEST_F (TessanKeyDrawingTest, AKeyHeldAndHoveredDrawsOnlyTheKeyDownOverlay)
{
    const auto held = white (true, false);
    // The hover flag must make no difference while the key is down: both pictures have to match
    // pixel for pixel.
    EXPECT_TRUE (same (white (true, true), held));
    const auto c = held.getPixelAt (15, 20);
    EXPECT_GT (c.getBlue(), 0x80);
    EXPECT_EQ (c.getRed(), c.getGreen()); // blue made brighter, no red in it
    // Hovered alone: the main accent at half strength.
    const auto hovered = white (false, true).getPixelAt (15, 20);
    EXPECT_GT (hovered.getRed(), hovered.getBlue());
    // 0x80 is 128 of 255, the half strength named above.
    EXPECT_EQ (hovered.getAlpha(), 0x80);
    // Neither held nor hovered, and with plain white keys switched off, the key must leave each
    // pixel transparent.
    EXPECT_EQ (painted (white (false, false)), 0);

    EXPECT_TRUE (same (black (49, true, true), black (49, true, false)));
}

TEST_F (TessanKeyDrawingTest, WithoutBlackKeyImagesOnlyPlayedOrHoveredBlackKeysShow)
{
    EXPECT_EQ (painted (black (49, false, false)), 0);
    const auto played = black (49, true, false).getPixelAt (14, 30);
    EXPECT_GT (played.getBlue(), played.getRed());
    EXPECT_EQ (played.getAlpha(), 0x80);
    const auto hovered = black (49, false, true).getPixelAt (14, 30);
    EXPECT_GT (hovered.getRed(), hovered.getBlue());
    // 0x66 is 102 of 255, an alpha of 0.4, so a hovered black key is fainter than a played one at
    // 0x80.
    EXPECT_EQ (hovered.getAlpha(), 0x66);

    // With its image the key is drawn over (x - 2, y, w + 4, h + 2).
    keyboard.setAvailableRange (36, 83);
    // Range, bounds and key width are set before the slot is asked for, since the slot depends on
    // where the keyboard starts. From 36, note 49 is one octave and one semitone up, which is slot
    // 5.
    keyboard.setBounds (0, 0, 840, 200);
    keyboard.setKeyWidth (30.0f);
    // A single flat colour stays the same when the 4 by 4 image is stretched, so the drawn pixels
    // can be compared exactly.
    juce::Image green (juce::Image::ARGB, 4, 4, true);
    green.clear (green.getBounds(), juce::Colours::lime);
    ASSERT_TRUE (keyboard.setBlackKeyImage (keyboard.blackKeySlot (49), green));
    const auto drawn = black (49, false, false);
    // The key at (4, 0, 21, 78) gives an image area of (2, 0, 25, 80), covering columns 2 to 26
    // and rows 0 to 79. Pixel (26, 79) is its last corner, and column 1 is just outside.
    EXPECT_EQ (drawn.getPixelAt (3, 40), juce::Colours::lime);
    EXPECT_EQ (drawn.getPixelAt (26, 79), juce::Colours::lime);
    EXPECT_EQ (drawn.getPixelAt (1, 40).getAlpha(), 0);
}

TEST_F (TessanKeyDrawingTest, NoSlotOutsideTheTwentyIsWritten)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    for (const int slot : { -1, 20, 1000 })
        EXPECT_FALSE (keyboard.setBlackKeyImage (slot, image)) << slot;
    EXPECT_TRUE (keyboard.setBlackKeyImage (19, image));
    EXPECT_TRUE (keyboard.blackKeyImages[19].isValid());
    // The rejected calls must not have landed in another slot either, so slots 0 to 18 are checked
    // to be still empty.
    for (int slot = 0; slot < 19; ++slot)
        EXPECT_FALSE (keyboard.blackKeyImages[(size_t) slot].isValid());
}

class KeyboardPageTest : public EditorFixture
{
protected:
    // The processor is prepared before the editor opens, and the page is resized last, after the
    // pumped messages, so that a late layout cannot undo the 840 by 200 on which the tests'
    // positions rest.
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
        // JUCE's keyboards hit-test through the window: a real one (under
        // Xvfb), with nothing over the keys.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (50);
        if (auto* notice = mainUI().findLibraryPage.get())
            notice->setVisible (false);
        keys = mainUI().bottomScreen->keys.get();
        keys->setBounds (0, 0, 840, 200);
    }

    // Borrowed from the bottom screen, which holds the page. It must not be used after
    // closeEditor(); the test that reopens the window goes through mainUI() again.
    Keys* keys = nullptr;
};

TEST_F (KeyboardPageTest, BothKeyboardsCoverNotes36To83AcrossThePage)
{
    // The casts bring two unrelated smart pointer types to their common JUCE base, so one loop can
    // check both keyboards.
    for (juce::KeyboardComponentBase* k : { (juce::KeyboardComponentBase*) keys->keyboard.get(),
                                            (juce::KeyboardComponentBase*) keys->mpeKeyboard.get() })
    {
        EXPECT_EQ (k->getBounds(), juce::Rectangle<int> (1, 0, 840, 200));
        EXPECT_EQ (k->getParentComponent(), keys);
        EXPECT_EQ (k->getRangeStart(), 36);
        EXPECT_EQ (k->getRangeEnd(), 83);
        // 840 pixels over 28 white keys make 30 each, compared with a small tolerance for float
        // rounding.
        EXPECT_NEAR (k->getKeyWidth(), 30.0f, 1.0e-4f);
    }
}

TEST_F (KeyboardPageTest, ClickingAKeySendsTheNoteIntoTheProcessorsKeyboardState)
{
    auto& keyboard = *keys->keyboard;
    auto& keyboardState = processor->state.keyboardState;
    const auto key = keyboard.getRectangleForKey (48);
    // Ten pixels above the bottom edge is below the black keys, so the click hits the white key
    // and not a neighbour's black key overlapping it.
    const juce::Point<float> point (key.getCentreX(), key.getBottom() - 10.0f);

    mouseDownAt (keyboard, point);
    EXPECT_TRUE (keyboardState.isNoteOn (1, 48));

    // The processor merges the state's notes into its block, as processBlock does.
    juce::MidiBuffer merged;
    // The last argument asks JUCE to add the notes played on screen to the buffer. Counting them
    // below, rather than looking for one, would also reveal a note sent twice.
    keyboardState.processNextMidiBuffer (merged, 0, 512, true);
    int noteOns = 0;
    for (const auto event : merged)
        if (event.getMessage().isNoteOn() && event.getMessage().getNoteNumber() == 48)
            ++noteOns;
    EXPECT_EQ (noteOns, 1);

    mouseUpAt (keyboard, point);
    EXPECT_FALSE (keyboardState.isNoteOn (1, 48));
}

TEST_F (KeyboardPageTest, TheComputerKeyboardPlaysOnlyOutsideMPEMode)
{
    const juce::KeyPress a ('a');
    keys->setMPEMode (false);
    // In JUCE a true result means the key press was used, while false lets it travel on. The page
    // and the main window's key handler are asked separately, as both can receive the key.
    EXPECT_TRUE (keys->keyPressed (a));
    EXPECT_TRUE (mainUI().keyHandler.keyPressed (a, editor.get()));

    keys->setMPEMode (true);
    EXPECT_FALSE (keys->keyPressed (a));
    EXPECT_FALSE (mainUI().keyHandler.keyPressed (a, editor.get()));
}

TEST_F (KeyboardPageTest, TheMPEKeyboardPlaysIntoTheProcessorsMPEInstrument)
{
    // The processor enters MPE mode first and the page follows. Since setMPEMode() puts a new
    // keyboard in place, the reference below is taken after it.
    processor->enableGlobalMPEMode (true);
    keys->setMPEMode (true);
    keys->resized();
    auto& mpe = *keys->mpeKeyboard;
    ASSERT_TRUE (mpe.isVisible());
    auto& instrument = processor->synth.instrument;
    ASSERT_EQ (instrument.getNumPlayingNotes(), 0);

    const auto key = mpe.getRectangleForKey (60);
    const juce::Point<float> point (key.getCentreX(), key.getBottom() - 10.0f);
    mouseDownAt (mpe, point);
    ASSERT_EQ (instrument.getNumPlayingNotes(), 1);
    EXPECT_EQ (instrument.getNote (0).initialNote, 60);

    mouseUpAt (mpe, point);
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
}

TEST_F (KeyboardPageTest, ModeChangesRebuildTheMPEKeyboardSafely)
{
    // Each zone change used to leave a call to the keyboard in the message
    // queue; switching and closing before it runs must touch nothing freed.
    auto& instrument = processor->synth.instrument;
    const int children = keys->getNumChildComponents();
    for (int i = 0; i < 5; ++i)
    {
        // Five rounds run on, off, on, off, on, so the loop ends in MPE mode with a playable
        // keyboard.
        const bool on = i % 2 == 0;
        // A SafePointer turns null when its component is deleted, which shows that the old
        // keyboard is really gone and not just hidden or replaced.
        const juce::Component::SafePointer<juce::Component> old (keys->mpeKeyboard.get());
        processor->enableGlobalMPEMode (on);
        keys->setMPEMode (on);
        // A new keyboard in place of the old, with the instrument's layout as it is now.
        EXPECT_EQ (old.getComponent(), nullptr) << i;
        ASSERT_NE (keys->mpeKeyboard, nullptr);
        EXPECT_EQ (keys->mpeKeyboard->getParentComponent(), keys);
        EXPECT_EQ (keys->getNumChildComponents(), children) << "nothing of an old keyboard is left";
        EXPECT_EQ (keys->mpeKeyboard->isVisible(), on);
        EXPECT_EQ (keys->keyboard->isVisible(), !on);
        // The keyboard has an instrument of its own beside the processor's, so mode and zones have
        // to be compared to show that the new one took over the current layout.
        auto* own = keys->mpeKeyboard->getKeyboardInstrument();
        ASSERT_NE (own, nullptr);
        EXPECT_EQ (own->isLegacyModeEnabled(), instrument.isLegacyModeEnabled()) << i;
        EXPECT_TRUE (own->getZoneLayout() == instrument.getZoneLayout()) << i;
        EXPECT_TRUE (own->showsIncomingNotes()) << "the old keyboard let go of the display FIFO";
    }

    // The last keyboard, in MPE mode, plays; nothing stays down when the window goes.
    auto& mpe = *keys->mpeKeyboard;
    const auto key = mpe.getRectangleForKey (60);
    mouseDownAt (mpe, { key.getCentreX(), key.getBottom() - 10.0f });
    EXPECT_EQ (instrument.getNumPlayingNotes(), 1);
    // The window closes with the mouse still down and no mouse-up sent, so closing itself has to
    // end the note. The references mpe and keys are invalid from here on.
    closeEditor();
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
    pumpMessages (50);

    // Zone changes and notes after the window has gone reach no keyboard,
    // and the next window's keyboard reads the FIFO again.
    processor->enableGlobalMPEMode (false);
    processor->enableGlobalMPEMode (true);
    // Channel 2 is a note channel in a lower MPE zone, whose master is channel 1. Both events go
    // straight to the instrument while no window is open.
    instrument.processNextMidiEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90));
    instrument.processNextMidiEvent (juce::MidiMessage::noteOff (2, 64));
    pumpMessages (50);
    openEditor();
    auto* next = mainUI().bottomScreen->keys->mpeKeyboard->getKeyboardInstrument();
    ASSERT_NE (next, nullptr);
    EXPECT_TRUE (next->showsIncomingNotes());
}

TEST_F (KeyboardPageTest, WithoutSkinImagesThePageDrawsPlainKeys)
{
    keys->setMPEMode (false);
    juce::Image image (juce::Image::ARGB, 840, 200, true);
    {
        juce::Graphics g (image);
        keys->paintEntireComponent (g, true);
    }
    // These rectangles are in the keyboard's coordinates, but the image shows the whole page,
    // where the keyboard starts at x = 1. That is why one pixel is added to each x below.
    const auto white = keys->keyboard->getRectangleForKey (48).toNearestInt();
    const auto black = keys->keyboard->getRectangleForKey (49).toNearestInt();
    // A white key low down (below the black keys) is light, a black key dark.
    const auto whitePixel = image.getPixelAt (white.getCentreX() + 1, white.getBottom() - 5);
    const auto blackPixel = image.getPixelAt (black.getCentreX() + 1, black.getY() + 20);
    EXPECT_GT (whitePixel.getPerceivedBrightness(), 0.8f);
    EXPECT_LT (blackPixel.getPerceivedBrightness(), 0.3f);
}
} // namespace
