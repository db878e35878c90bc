/*
 * Checks the window's look when no skin image is available: the section titles, captions, panels
 * and screens it draws itself. The tests open the window through one helper, paint it into an
 * image and compare pixels with the colours and rectangles of the art and layout tables.
 * Legibility is measured by counting pixels with enough contrast to the panel colour inside the
 * part of a text area where the letters lie. The last test moves one control through a skin's
 * positions and expects its caption to move too.
 */
#include "ui/EditorFixture.h"

#include "SkinStyle.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "window/PlainWindowArt.h"
#include "window/SkinLayout.h"

using namespace tavori::test;
using tavori::skins::SkinStyle;

namespace
{
// The window with no skin installed (or a skin folder without its images).
class PlainWindowArtTest : public EditorFixture
{
protected:
    // Whatever a test wants the skin to contain must be on disk before this call, because it
    // builds the processor and the window. The library is marked as found between the two, so the
    // window already sees that state when it is created.
    MainUI& open()
    {
        build();
        processor->state.libraryFound = true;
        openEditor();
        // Lets messages posted while the window opened run before anything is measured or painted.
        pumpMessages (20);
        return mainUI();
    }

    // Pixels of the area (window units) that stand out from the panel by 4.5 : 1.
    static int ink (const juce::Image& image, juce::Rectangle<int> area, float scale)
    {
        int count = 0;
        // Scaled and rounded outwards so that edge pixels are kept: 10 to 35 at scale 0.5 is 5 to
        // 17.5 and becomes 5 to 18. The clip keeps the loops inside the image.
        const auto a =
            (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = a.getY(); y < a.getBottom(); ++y)
            for (int x = a.getX(); x < a.getRight(); ++x)
                count += SkinStyle::contrast (image.getPixelAt (x, y),
                                              juce::Colour (PlainWindowArt::panel)) >= 4.5;
        return count;
    }

    // Where a caption's letters lie, centred in its area.
    static juce::Rectangle<int> inkedPart (const PlainWindowArt::Text& t)
    {
        const auto font = t.isTitle ? PlainWindowArt::titleFont() : PlainWindowArt::captionFont();
        const int width = font.getStringWidth (t.text);
        // Titles start at the left of their area, captions are centred: a caption 60 wide in an
        // area of 100 begins 20 from the left. The height stays that of the area, so only the
        // width is narrowed to the letters.
        return t.isTitle ? t.area.withWidth (width)
                         : t.area.withSizeKeepingCentre (width, t.area.getHeight());
    }
};

TEST_F (PlainWindowArtTest, EachSectionIsNamedOnceAndEveryControlOfTheTableIsCaptionedReadably)
{
    auto& w = open();
    // A valid background image would mean that a skin is in use, and the texts checked here would
    // then not be what the window shows.
    ASSERT_FALSE (w.backgroundImage.isValid());
    const auto texts = PlainWindowArt::texts (w);

    // Once among the window's own texts and its switches' and buttons'.
    juce::StringArray shown;
    for (const auto& t : texts)
        shown.add (t.text);
    // Only direct children of the window are looked at, so button texts inside pages do not count
    // towards a section name.
    for (auto* c : w.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->isVisible())
            shown.add (b->getButtonText());
    for (const char* section : { "FILTER", "MASTER", "REVERB", "DELAY", "CHORUS" })
    {
        // Counted by whole words and without regard to case: "Filter On" counts once for FILTER,
        // while "FILTERS" would not count.
        int times = 0;
        for (const auto& s : shown)
            for (const auto& word : juce::StringArray::fromTokens (s, " ", ""))
                times += word.equalsIgnoreCase (section) ? 1 : 0;
        EXPECT_EQ (times, 1) << section;
    }

    // The leaf controls a caption must not lie on.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controls;
    // A control may sit inside another component, so its bounds are converted from its parent's
    // coordinates to the window's, the same units as the caption areas.
    for (const auto& [id, control] : w.skinLayout.layoutControls())
        if (control != nullptr && control->isVisible())
            controls.emplace_back (id, w.getLocalArea (control->getParentComponent(), control->getBounds()));

    for (const float scale : { 1.0f, 0.5f })
    {
        const auto image = paintAtScale (w, scale);
        saveSnapshot (image, juce::String ("PlainWindow-") + (scale == 1.0f ? "1" : "0.5"));
        // Every captioned control of the table, the filter knobs, wheels and voice controls among them.
        for (const auto& c : SkinLayout::controls())
        {
            if (juce::String (c.caption).isEmpty())
                continue;
            SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (scale));
            const auto found =
                std::find_if (texts.begin(), texts.end(),
                              [&] (const auto& t) { return t.text == c.caption && !t.isTitle; });
            // Fatal, because the iterator is dereferenced in the next check.
            ASSERT_NE (found, texts.end());
            // Half the scale leaves about a quarter of the pixels, so the limit falls from 15 to
            // 3.
            EXPECT_GT (ink (image, inkedPart (*found), scale), scale == 1.0f ? 15 : 3);
        }
        for (const auto& t : texts)
        {
            SCOPED_TRACE (t.text);
            // The width comes from the font and not from the area, so a text too long for its
            // place could run past the window's edge.
            EXPECT_TRUE (w.getLocalBounds().contains (inkedPart (t)));
            EXPECT_GT (ink (image, inkedPart (t), scale), scale == 1.0f ? 15 : 3);
            // Tested against all the visible layout controls, the caption's own one included.
            for (const auto& [id, area] : controls)
                EXPECT_FALSE (area.intersects (inkedPart (t))) << "over " << id;
        }
    }
}

TEST_F (PlainWindowArtTest, TheWellsAreTheLayoutTablesPanelsAndScreens)
{
    auto& w = open();
    // An image without an alpha channel yields opaque pixels, so they can be compared directly
    // with the ARGB constants.
    juce::Image image (juce::Image::RGB, w.getWidth(), w.getHeight(), true);
    {
        juce::Graphics g (image);
        // Calling paint directly draws the window's own background without its child components,
        // which would otherwise cover the probed points.
        w.paint (g);
    }
    saveSnapshot (image, "PlainWindow-background");
    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };
    for (const auto& p : SkinLayout::panels())
    {
        const auto& r = p.bounds;
        SCOPED_TRACE (juce::String (p.title) + " " + r.toString());
        const int cx = r.getCentreX(), cy = r.getCentreY();
        // Probes 4 pixels in from the edges. The right and bottom values lie one past the last
        // pixel, hence the 5: a panel from x = 100 with width 50 ends at pixel 149 and is probed
        // at 104 and 145.
        for (const auto& [x, y] :
             { std::pair (r.getX() + 4, cy), std::pair (r.getRight() - 5, cy), std::pair (cx, r.getY() + 4),
               std::pair (r.getX() + 4, r.getBottom() - 5) })
            EXPECT_EQ (at (x, y), PlainWindowArt::panel) << "inside at " << x << ", " << y;
        // The second pixel beyond each edge: for the same panel 98 and 151. A probe that falls
        // outside the window is left out, as a panel may lie close to its border.
        for (const auto& [x, y] : { std::pair (r.getX() - 2, cy), std::pair (r.getRight() + 1, cy),
                                    std::pair (cx, r.getY() - 2), std::pair (cx, r.getBottom() + 1) })
            if (w.getLocalBounds().contains (x, y))
                EXPECT_EQ (at (x, y), PlainWindowArt::base) << "outside at " << x << ", " << y;
    }
    for (auto* screen : { (juce::Component*) w.centerScreen.get(), (juce::Component*) w.bottomScreen.get() })
        EXPECT_EQ (at (screen->getBounds().getCentreX(), screen->getBounds().getCentreY()),
                   PlainWindowArt::screen);
}

TEST_F (PlainWindowArtTest, ASkinWithoutImagesKeepsItsPositionsAndTheCaptionsFollowThem)
{
    auto positions = SkinLayout::createPositionsElement();
    // A place of the test's own for the wheel, so that a caption drawn from the default table
    // would be found in the wrong area.
    const juce::Rectangle<int> wheel (30, 990, 56, 242);
    positions->setAttribute ("PitchWheel", SkinLayout::toText (wheel));
    // Written before the window is opened, since the positions are expected to be loaded by then.
    writeSkinPositions (positions->toString());
    auto& w = open();
    // Both conditions together make the case under test: the skin's positions are in use, yet
    // there is no background image and the window draws its own art.
    ASSERT_NE (processor->state.positions, nullptr);
    ASSERT_FALSE (w.backgroundImage.isValid());
    ASSERT_EQ (w.pitchWheelKnob->getBounds(), wheel);

    const auto texts = PlainWindowArt::texts (w);
    const auto pitch =
        std::find_if (texts.begin(), texts.end(), [] (const auto& t) { return t.text == "PITCH"; });
    ASSERT_NE (pitch, texts.end());
    // Worked out from the moved bounds with the layout's own rule, so the caption must follow the
    // control.
    EXPECT_EQ (pitch->area, SkinLayout::captionAreaUnder (wheel));
    EXPECT_GT (ink (paintAtScale (w, 1.0f), inkedPart (*pitch), 1.0f), 15);
}
} // namespace
