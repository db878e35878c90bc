/*
 * Tests the skins by running the real generator tool once into a temporary root and examining the
 * files it leaves. The suite's tests share that root and treat it as read-only, so they can run in
 * any order. They load images and XML back from disk and hold them against SkinLayout, SkinImages
 * and SkinStyle, or against a live keyboard component. The last test stands apart: it calls
 * SkinWriter directly on a folder of its own to check what is kept and what is overwritten.
 */
#include "SkinArt.h"
#include "SkinPositions.h"
#include "SkinWriter.h"
#include "pages/sound/TessanKeyboard.h"
#include "support/TempFolder.h"
#include "window/SkinImages.h"
#include "window/SkinLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using tavori::skins::SkinArt;
using tavori::skins::SkinStyle;
using tavori::skins::SkinWriter;

namespace
{
// Every file under a folder, with its bytes and modification time.
std::map<juce::String, std::pair<juce::MemoryBlock, juce::Time>> snapshot (const juce::File& folder)
{
    // Keyed by path relative to the folder, so two snapshots can be compared directly. The time is
    // kept beside the bytes because a file rewritten with the same content would otherwise look
    // untouched.
    std::map<juce::String, std::pair<juce::MemoryBlock, juce::Time>> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        files[f.getRelativePathFrom (folder)] = { bytes, f.getLastModificationTime() };
    }
    return files;
}

// The three skins are drawn once for the whole suite.
class SkinGeneratorTest : public ::testing::Test
{
protected:
    // Every test in the suite depends on this run. The tool is a separate process, so its command
    // line and exit code are tested along with the drawing.
    static void SetUpTestSuite()
    {
        // By the tool the run command starts.
        root = std::make_unique<tavori::test::TempFolder>();
        const auto output = runTool();
        ASSERT_TRUE (output.contains ("Skin \"Black\" written.")) << output;
        ASSERT_TRUE (output.contains ("Skin \"Skin 1\" written.")) << output;
    }

    // Returns the tool's text, or a text saying that it did not start or failed, so that a failing
    // assertion prints the reason. The output is read to its end before the exit code is asked
    // for.
    static juce::String runTool()
    {
        juce::ChildProcess tool;
        if (!tool.start (
                juce::StringArray{ TAVORI_SKINS_TOOL, "--root", root->getFolder().getFullPathName() }))
            return "not started";
        const auto output = tool.readAllProcessOutput();
        return tool.getExitCode() == 0 ? output : "failed: " + output;
    }
    // Lets go of the folder when the suite ends instead of leaving it to the destruction of static
    // objects.
    static void TearDownTestSuite() { root.reset(); }

    // Asks the writer for the folder instead of repeating its path here.
    static juce::File skins() { return SkinWriter (root->getFolder()).getSkinsFolder(); }
    static juce::Image load (const SkinStyle& style, const juce::String& path)
    {
        const auto file = skins().getChildFile (style.name).getChildFile (path);
        // A missing or unreadable file gives a null image with empty bounds, so the size checks
        // fail on it instead of crashing.
        return juce::ImageFileFormat::loadFrom (file);
    }

    // Transparent pixels add nothing to the sum but still count in the mean, so it reflects both
    // how bright and how opaque the image is. A null image gives 0.
    static double meanLuminance (const juce::Image& image)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                sum += SkinStyle::luminance (p) * p.getFloatAlpha();
                ++n;
            }
        return n > 0 ? sum / n : 0.0;
    }

    // Frames are stacked downwards, so frame a begins at row a * size. The first differing pixel
    // settles it, and one is enough.
    static bool framesDiffer (const juce::Image& strip, int size, int a, int b)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (strip.getPixelAt (x, a * size + y) != strip.getPixelAt (x, b * size + y))
                    return true;
        return false;
    }

    // The angle (clockwise from twelve o'clock) at which a circle through the
    // pointer meets the pointer's colour.
    static double measuredPointerAngle (const juce::Image& strip, int size, int frame, juce::Colour pointer)
    {
        // The circle's radius is a fifth of the frame's side.
        const double c = size * 0.5;
        const double r = size * 0.2;
        double sx = 0.0, sy = 0.0;
        // Steps of a quarter degree. Sine goes to x and minus cosine to y because the angle starts
        // at the top, runs clockwise and y grows downwards: a quarter turn lands at the right, at
        // c + r.
        for (int i = 0; i < 1440; ++i)
        {
            const double a = i * juce::MathConstants<double>::twoPi / 1440.0;
            const int x = (int) std::floor (c + r * std::sin (a));
            const int y = (int) std::floor (c - r * std::cos (a));
            const auto p = strip.getPixelAt (x, frame * size + y);
            const double d = std::abs (p.getRed() - pointer.getRed()) +
                             std::abs (p.getGreen() - pointer.getGreen()) +
                             std::abs (p.getBlue() - pointer.getBlue());
            // Sums the differences of the three channels. The margin of 60 still accepts pixels
            // blended slightly with what surrounds the pointer.
            if (d < 60.0)
            {
                // Adds up directions instead of angles, so hits on both sides of twelve o'clock
                // average correctly: 359 and 1 degrees give 0, where a plain mean would give 180.
                sx += std::sin (a);
                sy += std::cos (a);
            }
        }
        // The sine sum comes first because the angle is measured from the vertical. The result
        // lies between minus and plus pi and is folded into 0 to two pi; with no hit at all it is
        // 0.
        auto angle = std::atan2 (sx, sy);
        return angle < 0.0 ? angle + juce::MathConstants<double>::twoPi : angle;
    }

    // Shared by the whole suite. A test that changed files under it would affect the ones that run
    // after it.
    static inline std::unique_ptr<tavori::test::TempFolder> root;
};

// Drops the position, so the result can be compared with an image's bounds, which start at 0, 0.
juce::Rectangle<int> sizeOf (const char* id)
{
    return { SkinLayout::boundsOf (id).getWidth(), SkinLayout::boundsOf (id).getHeight() };
}

TEST_F (SkinGeneratorTest, EverySkinHoldsEveryFileAtItsSizeAndFrameCount)
{
    for (const auto& style : SkinStyle::all())
    {
        SCOPED_TRACE (style.name.toStdString());
        for (const auto& path : SkinWriter::skinFiles())
            EXPECT_TRUE (skins().getChildFile (style.name).getChildFile (path).existsAsFile()) << path;

        EXPECT_EQ (load (style, "Background/Background.png").getBounds(), juce::Rectangle<int> (1800, 1300));
        // Each family has three images numbered from 1, all as large as the control they are drawn
        // on.
        for (const auto& family : SkinLayout::buttonFamilies())
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ (load (style, "Buttons/" + SkinImages::buttonFileName (family, n)).getBounds(),
                           sizeOf (SkinLayout::controlIdOfFamily (family).toRawUTF8()))
                    << family << n;
        EXPECT_EQ (load (style, "Buttons/on.png").getBounds(), sizeOf ("ReverbOn"));
        EXPECT_EQ (load (style, "Buttons/off.png").getBounds(), sizeOf ("ReverbOn"));
        for (const char* knob : { "Top Knob.png", "Bipolar Knob.png", "Bottom Knob.png", "Glide Knob.png" })
        {
            const auto strip = load (style, juce::String ("Knobs/") + knob);
            // Needed beside the next check: a strip that did not load has width and height 0, and
            // 0 = 0 * knobFrames would pass.
            EXPECT_GT (strip.getWidth(), 0) << knob;
            EXPECT_EQ (strip.getHeight(), strip.getWidth() * SkinImages::knobFrames) << knob;
        }
        // The filter's five pictures are stacked downwards, while the 128 of the wheel and of the
        // meter below stand side by side. The stacking direction decides which side is multiplied.
        const auto filter = sizeOf ("FilterType");
        EXPECT_EQ (load (style, "Other Elements/Filter.png").getBounds(),
                   juce::Rectangle<int> (filter.getWidth(), filter.getHeight() * 5));
        const auto wheel = sizeOf ("PitchWheel");
        EXPECT_EQ (load (style, "Other Elements/Wheel.png").getBounds(),
                   juce::Rectangle<int> (wheel.getWidth() * 128, wheel.getHeight()));
        const auto meter = sizeOf ("LeftMeter");
        EXPECT_EQ (load (style, "Other Elements/Led.png").getBounds(),
                   juce::Rectangle<int> (meter.getWidth() * 128, meter.getHeight()));
        EXPECT_TRUE (load (style, "Other Elements/Favorites Icon.png").isValid());
        EXPECT_EQ (load (style, "Keyboard/Background.png").getBounds(), sizeOf ("BottomScreen"));
    }
}

TEST_F (SkinGeneratorTest, ASecondRunOfTheToolChangesNoFile)
{
    const auto before = snapshot (skins());
    // Gives the clock time to move on, so a file written again would show a later modification
    // time.
    juce::Thread::sleep (20);
    const auto output = runTool();
    EXPECT_TRUE (output.contains ("Skin \"Light\" is there already")) << output;
    EXPECT_TRUE (snapshot (skins()) == before);
}

TEST_F (SkinGeneratorTest, KnobFramesStepAndPointAtTheRotaryAngleOfTheirProportion)
{
    for (const auto& style : SkinStyle::all())
        for (const char* knob : { "Top Knob.png", "Bipolar Knob.png", "Bottom Knob.png" })
        {
            SCOPED_TRACE (style.name.toStdString() + " " + knob);
            const auto strip = load (style, juce::String ("Knobs/") + knob);
            const int size = strip.getWidth();
            // Neighbouring frames must differ, so every step of the knob can be seen. The last
            // frame has no successor, hence k + 1.
            for (int k = 0; k + 1 < SkinImages::knobFrames; ++k)
                ASSERT_TRUE (framesDiffer (strip, size, k, k + 1)) << "frames " << k << " and " << k + 1;
            // The two ends and a frame near the middle; a wrong range or direction would show at
            // one of them.
            for (int k : { 0, 63, 127 })
            {
                // Folded into one turn because the measured angle lies between 0 and two pi, while
                // the drawing angle may run past a full turn.
                auto expected =
                    std::fmod ((double) SkinArt::pointerAngle (k, 128), juce::MathConstants<double>::twoPi);
                auto diff = std::abs (measuredPointerAngle (strip, size, k, style.pointer) - expected);
                // Takes the shorter way round the circle: 359 against 1 degree is first 358 apart,
                // then 2.
                diff = std::min (diff, juce::MathConstants<double>::twoPi - diff);
                EXPECT_LT (juce::radiansToDegrees (diff), 3.0) << "frame " << k;
            }
        }
}

TEST_F (SkinGeneratorTest, ButtonsAreBrighterOnThanOverThanOff)
{
    for (const auto& style : SkinStyle::all())
    {
        SCOPED_TRACE (style.name.toStdString());
        for (const auto& family : SkinLayout::buttonFamilies())
        {
            // File 1 is the button at rest, 2 under the mouse and 3 switched on. Their mean
            // luminance has to rise in that order in every skin.
            const auto off =
                meanLuminance (load (style, "Buttons/" + SkinImages::buttonFileName (family, 1)));
            const auto over =
                meanLuminance (load (style, "Buttons/" + SkinImages::buttonFileName (family, 2)));
            const auto on = meanLuminance (load (style, "Buttons/" + SkinImages::buttonFileName (family, 3)));
            EXPECT_GT (on, over) << family;
            EXPECT_GT (over, off) << family;
        }
        EXPECT_GT (meanLuminance (load (style, "Buttons/on.png")),
                   meanLuminance (load (style, "Buttons/off.png")));
    }
}

TEST_F (SkinGeneratorTest, BlackKeysSortIntoTheTwentySlotsAndWhiteKeyEdgesMatchTheKeyboard)
{
    const auto page = sizeOf ("BottomScreen");
    juce::MidiKeyboardState keyState;
    TessanKeyboard keyboard (keyState);
    // As the keyboard page lays it out.
    keyboard.setBounds (1, 0, page.getWidth(), page.getHeight());
    // Notes 36 to 83 are four whole octaves: 28 white keys, which share the page's width, and 20
    // black ones, one for each slot.
    keyboard.setAvailableRange (36, 83);
    keyboard.setKeyWidth ((float) page.getWidth() / 28.0f);
    juce::Array<int> edges;
    // Takes the white keys' left edges from the live component, so the picture is checked against
    // where the keys really are. The 1 is the component's own x offset, since key positions are
    // relative to it.
    for (int note = 36; note <= 83; ++note)
        if (!juce::MidiMessage::isMidiNoteBlack (note))
            edges.add (1 + juce::roundToInt (keyboard.getKeyStartPosition (note)));
    ASSERT_EQ (edges.size(), 28);

    for (const auto& style : SkinStyle::all())
    {
        SCOPED_TRACE (style.name.toStdString());
        const auto black =
            SkinImages::blackKeyFiles (skins().getChildFile (style.name).getChildFile ("Keyboard/Black"));
        // The names carry two digits so that sorting as text keeps the order: without the zero, 10
        // would come before 2.
        ASSERT_EQ (black.size(), 20);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ (black[i].getFileNameWithoutExtension(),
                       "Black " + juce::String (i + 1).paddedLeft ('0', 2));

        // Below the black keys each white key starts one pixel after its edge,
        // behind a dark separator, and ends one pixel before the next edge.
        const auto image = load (style, "Keyboard/Background.png");
        // Nine tenths down, where no black key interrupts the white ones.
        const int y = page.getHeight() * 9 / 10;
        // A contrast near 1 means nearly the same colour, so slight shading on a key still counts
        // as white and a separator does not.
        const auto isWhite = [&] (int x)
        { return SkinStyle::contrast (image.getPixelAt (x, y), style.keyWhite) < 1.3; };
        for (int i = 0; i < 28; ++i)
        {
            // Walks right from the edge to the first white pixel, which may be at most one pixel
            // off its place. The width check ends the walk if there is no white at all.
            int first = edges[i];
            while (first < image.getWidth() && !isWhite (first))
                ++first;
            EXPECT_LE (std::abs (first - (edges[i] + 1)), 1) << "key " << i;
            // At least one of the two pixels at the boundary has to be dark. The first key has no
            // neighbour to its left and is skipped.
            if (i > 0)
                EXPECT_FALSE (isWhite (edges[i] - 1) && isWhite (edges[i]))
                    << "no separator before key " << i;
        }
    }
}

TEST_F (SkinGeneratorTest, PositionsHoldEveryControlInsideTheWindowWithoutOverlaps)
{
    // Every control ID, in the order the positions file is written.
    const juce::StringArray ids{ "FilterType",
                                 "FilterCutoff",
                                 "FilterRes",
                                 "FilterEnv",
                                 "FilterAttack",
                                 "FilterDecay",
                                 "FilterSustain",
                                 "FilterRelease",
                                 "MasterVol",
                                 "LeftMeter",
                                 "RightMeter",
                                 "MasterDrive",
                                 "MasterPan",
                                 "MasterAttack",
                                 "MasterDecay",
                                 "MasterSustain",
                                 "MasterRelease",
                                 "Expansion",
                                 "Preset",
                                 "PrevPreset",
                                 "NextPreset",
                                 "SavePreset",
                                 "CenterScreen",
                                 "BottomScreen",
                                 "Scope",
                                 "Seq",
                                 "Browser",
                                 "Effects",
                                 "Settings",
                                 "Keys",
                                 "Gestra",
                                 "ADSR",
                                 "LFO",
                                 "Sample",
                                 "PitchRange",
                                 "PitchWheel",
                                 "ModWheel",
                                 "VelCurve",
                                 "Velocity",
                                 "Mono",
                                 "AlwaysGlide",
                                 "Polyphony",
                                 "GlideTime",
                                 "ReverbOn",
                                 "ReverbAlgo",
                                 "ReverbPreDelay",
                                 "ReverbSize",
                                 "ReverbDamping",
                                 "ReverbMix",
                                 "ReverbLowpass",
                                 "ReverbWidth",
                                 "ReverbIR",
                                 "DelayOn",
                                 "DelayLeftSpeed",
                                 "DelayRightSpeed",
                                 "DelayHighpass",
                                 "DelaySpeed",
                                 "DelayFeedback",
                                 "DelayDamping",
                                 "DelayMod",
                                 "DelayMix",
                                 "ChorusOn",
                                 "ChorusPredelay",
                                 "ChorusRate",
                                 "ChorusMix",
                                 "ChorusFeedback",
                                 "ChorusLowpass",
                                 "ChorusDepth" };
    // Guards the list itself, so that a line lost in an edit here is noticed before the comparison
    // below.
    ASSERT_EQ (ids.size(), 68);
    juce::StringArray table;
    for (const auto& c : SkinLayout::controls())
        table.add (c.id);
    // Compares the order as well as the names, so a control moved within the layout table fails
    // here.
    EXPECT_EQ (table, ids);

    for (const auto& style : SkinStyle::all())
    {
        SCOPED_TRACE (style.name.toStdString());
        const auto positions =
            juce::parseXML (skins().getChildFile (style.name).getChildFile ("Positions.txt"));
        ASSERT_NE (positions, nullptr);
        EXPECT_EQ (positions->getStringAttribute ("WindowSize"), "0 0 1800 1300");
        // Both margins are read back through SkinPositions and must equal the layout's ring
        // insets, so the written file and the layout agree.
        const auto top = SkinPositions::readMargin (positions.get(), "TopKnobModMargin");
        const auto bottom = SkinPositions::readMargin (positions.get(), "BottomKnobModMargin");
        EXPECT_EQ (top.inset, (float) SkinLayout::topKnobRingInset);
        EXPECT_EQ (bottom.inset, (float) SkinLayout::bottomKnobRingInset);

        // The window-level controls, with the bounds the window gives regardless of the file.
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> windowLevel{
            { "status text", { 435, 4, 160, 24 } },
            { "progress bar", { 600, 4, 500, 20 } },
            { "output gain", { 1720, 0, 80, 80 } },
            { "filter panel", { 0, 0, 400, 800 } },
        };
        for (const auto& id : ids)
        {
            // Checked before reading, so a control left out of the file is reported by its name.
            ASSERT_TRUE (positions->hasAttribute (id)) << id;
            const auto r = SkinPositions::read (positions.get(), id);
            EXPECT_FALSE (r.isEmpty()) << id;
            EXPECT_TRUE (juce::Rectangle<int> (1800, 1300).contains (r)) << id;
            // Filter controls are placed relative to the filter panel, so they must fit in its 400
            // by 800. They are left out of the overlap list, where the panel's own rectangle
            // stands for them.
            if (SkinLayout::isFilterControl (id))
                EXPECT_TRUE (juce::Rectangle<int> (400, 800).contains (r)) << id;
            else
                windowLevel.push_back ({ id, r });
        }
        // Starting j after i compares each pair once and no control with itself. Rectangles that
        // merely share an edge do not intersect, so controls may touch.
        for (size_t i = 0; i < windowLevel.size(); ++i)
            for (size_t j = i + 1; j < windowLevel.size(); ++j)
                EXPECT_FALSE (windowLevel[i].second.intersects (windowLevel[j].second))
                    << windowLevel[i].first << " and " << windowLevel[j].first;
    }
}

TEST_F (SkinGeneratorTest, TheColourFileGivesElevenOpaqueColoursAndCaptionsRead)
{
    // The order matters: the attributes are compared with this list by index.
    const juce::StringArray names{ "Colour",     "LogoColour",        "PopupBackColour", "PopupTextColour",
                                   "KeysColour", "KeysOutlineColour", "EnvPointColour",  "EnableOn",
                                   "EnableOff",  "ModColour",         "GUIColour" };
    for (const auto& style : SkinStyle::all())
    {
        SCOPED_TRACE (style.name.toStdString());
        const auto xml =
            juce::parseXML (skins().getChildFile (style.name).getChildFile ("Skin Settings.txt"));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "SkinSettings");
        // An exact count, so an extra attribute fails as well as a missing one. It is an ASSERT
        // because the loop below reads all eleven.
        ASSERT_EQ (xml->getNumAttributes(), 11);
        for (int i = 0; i < 11; ++i)
        {
            EXPECT_EQ (xml->getAttributeName (i), names[i]);
            const auto value = xml->getAttributeValue (i);
            // Eight hex digits with alpha first, so a leading ff means fully opaque.
            EXPECT_EQ (value.length(), 8) << value;
            EXPECT_TRUE (value.startsWith ("ff")) << value;
            EXPECT_EQ (value, value.toLowerCase());
        }
        // Text on the base reads: captions and titles against their panels, popup text on popups.
        EXPECT_GE (SkinStyle::contrast (style.caption, style.panel), 4.5);
        EXPECT_GE (SkinStyle::contrast (style.title, style.panel), 4.5);
        EXPECT_GE (SkinStyle::contrast (style.popupTextColour, style.popupBackColour), 4.5);
        EXPECT_GE (SkinStyle::contrast (style.mainColour, style.screen), 4.5);

        // Each caption is painted under its control.
        const auto background = load (style, "Background/Background.png");
        for (const auto& c : SkinLayout::controls())
        {
            // Controls without a caption have nothing painted below them to look for.
            if (juce::String (c.caption).isEmpty())
                continue;
            // Counts pixels that stand out from the panel in a strip 120 wide and 24 high, two
            // pixels below the control. It shows that something is drawn there, not what it says.
            // The limit of 3 is below the 4.5 required of the caption colour, which leaves room
            // for softened letter edges.
            int inked = 0;
            for (int y = c.bounds.getBottom() + 2; y < c.bounds.getBottom() + 26; ++y)
                for (int x = c.bounds.getCentreX() - 60; x < c.bounds.getCentreX() + 60; ++x)
                    inked += SkinStyle::contrast (background.getPixelAt (x, y), style.panel) > 3.0 ? 1 : 0;
            EXPECT_GT (inked, 20) << c.id;
        }
    }
}

TEST (SkinInstall, ASkinIsWrittenOnlyWhereItsFolderIsMissingAndForceRewritesOnlyItsOwnFiles)
{
    tavori::test::TempFolder root;
    // Beside a library and the user's own skin named like one of ours.
    const auto data = root.getChildFile ("Tavori3");
    data.getChildFile ("Presets/ALL/Keys").createDirectory();
    // This skin holds a single file. The writer must leave it alone because its folder exists,
    // without filling in the files it lacks.
    const auto mine = data.getChildFile ("Skins/Light/Positions.txt");
    mine.getParentDirectory().createDirectory();
    mine.replaceWithText ("<Positions/>");

    // Two of the skins keep it quick; the suite above writes all three.
    const SkinWriter writer (root.getFolder(), { SkinStyle::black(), SkinStyle::lightSkin() });
    auto report = writer.write (false);
    // Only the skin whose folder was missing is written; the other is reported as kept.
    EXPECT_EQ (report.written, juce::StringArray ({ "Black" }));
    EXPECT_EQ (report.kept, juce::StringArray ({ "Light" }));
    EXPECT_EQ (mine.loadFileAsString(), "<Positions/>");

    // Covers the whole data folder, so a write outside the skins would be noticed too.
    const auto before = snapshot (data);
    juce::Thread::sleep (20);
    report = writer.write (false);
    EXPECT_TRUE (report.written.isEmpty());
    EXPECT_TRUE (snapshot (data) == before);

    // --force: our files come back, a file of the user's stays.
    const auto ours = data.getChildFile ("Skins/Black/Knobs/Top Knob.png");
    // Taken before the file is spoilt, so it holds the bytes that the forced write has to bring
    // back.
    const auto original = snapshot (data.getChildFile ("Skins/Black"));
    ours.replaceWithText ("scribbled");
    // A name the generator does not write. Clearing the folder before writing would lose it.
    const auto extra = data.getChildFile ("Skins/Black/Notes.txt");
    extra.replaceWithText ("keep me");
    report = writer.write (true);
    EXPECT_TRUE (report.ok());
    EXPECT_EQ (extra.loadFileAsString(), "keep me");
    juce::MemoryBlock restored;
    ours.loadFileAsData (restored);
    // Compares the bytes with the first write, so a forced run must also draw the same picture
    // again.
    EXPECT_EQ (restored, original.at ("Knobs/Top Knob.png").first);
    // Under a skin's name its files are the generator's, changed ones included.
    EXPECT_TRUE (data.getChildFile ("Skins/Light/Skin Settings.txt").existsAsFile());
    // The forced run replaces the user's Positions.txt as well, since that name belongs to the
    // generator.
    EXPECT_NE (mine.loadFileAsString(), "<Positions/>");
}
} // namespace
