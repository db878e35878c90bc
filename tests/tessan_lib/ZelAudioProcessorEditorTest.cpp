/*
 * Opens a minimal scaled editor on a test processor and checks which size it takes, how dragging
 * limits and rescales it, and what is saved. The first size comes from the host size kept in the
 * processor, else from GUISize.txt in the data folder, else from a default. Dragging goes through
 * the editor's constrainer and updates the scale live, while resizeEnd and a double click on the
 * corner write the size to the processor and the file. Processor and folder outlive each editor
 * within a test, so what one editor saves steers the next one opened.
 */
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include "ui/ZelAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// The least derived editor: a plain content component and the corner, as
// the program's editor hands them to the base.
class ScaledEditor : public tessan::ZelAudioProcessorEditor
{
public:
    explicit ScaledEditor (tessan::ZelAudioProcessor& p)
        : tessan::ZelAudioProcessorEditor (p)
    {
        setContent (std::make_unique<juce::Component>());
        createResizer();
    }
};

class ZelAudioProcessorEditorTest : public ::testing::Test
{
protected:
    // The data folder must point to the temporary folder before an editor opens, because
    // initializeEditor reads the size file from there.
    ZelAudioProcessorEditorTest() { processor.state.dataFolder = folder.getFolder(); }
    // The editor works on the processor, so it is destroyed while the processor still exists.
    ~ZelAudioProcessorEditorTest() override { editor.reset(); }

    ScaledEditor& open (bool useScale = true, int width = 1800, int height = 1300, bool fixedMaximum = true)
    {
        // The new editor is built before the assignment deletes the old one, so two exist for a
        // moment, and a reference from an earlier open() dangles afterwards.
        editor = std::make_unique<ScaledEditor> (processor);
        editor->initializeEditor (width, height, fixedMaximum, useScale);
        return *editor;
    }

    void writeSizeFile (const juce::String& xml) const
    {
        folder.getChildFile ("GUISize.txt").replaceWithText (xml);
    }

    double uiRatio() const { return (double) processor.state.values["uiRatio"]; }

    std::unique_ptr<juce::XmlElement> sizeFile() const
    {
        // Null when the file is missing or does not parse, so callers assert on the pointer before
        // they read attributes.
        return juce::parseXML (folder.getChildFile ("GUISize.txt"));
    }

    // The corner's drag: the constrainer fits the bounds, then applies them.
    void drag (juce::Rectangle<int> bounds)
    {
        // The flags stand for top, left, bottom and right: only the bottom and right edges are
        // being stretched, as when the lower right corner is pulled.
        editor->setBoundsForComponent (editor.get(), bounds, false, false, true, true);
    }

    TempFolder folder;
    TestProcessor processor;
    std::unique_ptr<ScaledEditor> editor;
};

TEST_F (ZelAudioProcessorEditorTest, WithoutHostSizeOrFileItOpensAtHalfTheBaseSize)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 650);
    EXPECT_DOUBLE_EQ (e.getScale(), 0.5);
    EXPECT_DOUBLE_EQ (uiRatio(), 0.5);
    // With a fixed maximum the limits run from a third of the base size up to the base size
    // itself: 1800 / 3 = 600, and 1300 / 3 is cut to 433.
    EXPECT_EQ (e.getMinimumWidth(), 600);
    EXPECT_EQ (e.getMinimumHeight(), 433);
    EXPECT_EQ (e.getMaximumWidth(), 1800);
    EXPECT_EQ (e.getMaximumHeight(), 1300);
    // The ratio is divided in single precision and then widened, so the expected value has to be
    // formed the same way to compare equal.
    EXPECT_DOUBLE_EQ (e.getFixedAspectRatio(), (double) (1800.0f / 1300.0f));

    // The content keeps the base size and is scaled by the transform.
    EXPECT_EQ (e.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 1800, 1300));
    EXPECT_TRUE (e.getContent()->getTransform() == juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (e.getResizer()->getBounds(), juce::Rectangle<int> (880, 630, 20, 20));
}

TEST_F (ZelAudioProcessorEditorTest, TheHostSizeWinsOverTheFile)
{
    processor.editorWidth = 900;
    processor.editorHeight = 650;
    writeSizeFile ("<GUISize scale=\"0.75\"/>");
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 650);
    EXPECT_DOUBLE_EQ (e.getScale(), 0.5);

    // The stored height is taken as it is, not from the ratio.
    processor.editorWidth = 1200;
    // 1200 wide would give a height of about 867 by the ratio. The scale follows the width alone:
    // 1200 / 1800.
    processor.editorHeight = 700;
    auto& again = open();
    EXPECT_EQ (again.getHeight(), 700);
    EXPECT_DOUBLE_EQ (again.getScale(), (double) (1200.0f / 1800.0f));
}

struct FileCase
{
    // Also becomes part of the test's name, so it must be unique within the list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* xml;
    bool useScale;
    int width, height;
    double scale;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo (const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZelEditorSizeFileTest : public ZelAudioProcessorEditorTest,
                              public ::testing::WithParamInterface<FileCase>
{
};

TEST_P (ZelEditorSizeFileTest, TheFileGivesTheFirstSize)
{
    const auto& c = GetParam();
    writeSizeFile (c.xml);
    auto& e = open (c.useScale);
    EXPECT_EQ (e.getWidth(), c.width);
    EXPECT_EQ (e.getHeight(), c.height);
    EXPECT_NEAR (e.getScale(), c.scale, 1.0e-7);
    EXPECT_NEAR (uiRatio(), c.scale, 1.0e-7);
}

// A usable scale multiplies both base sides: 0.75 gives 1350 x 975. In size mode the sides are
// taken as they are and the scale is width / 1800. The fallbacks differ as well: without a usable
// scale, scale mode opens at half the base size, whereas size mode replaces each absent side by
// the full base side, so a height of 700 alone gives 1800 x 700 at scale 1.
INSTANTIATE_TEST_SUITE_P (
    Files, ZelEditorSizeFileTest,
    ::testing::Values (
        FileCase{ "Scale075", "<GUISize scale=\"0.75\"/>", true, 1350, 975, 0.75 },
        // The first size is not clamped; the first drag brings it back inside.
        FileCase{ "Scale3", "<GUISize scale=\"3\"/>", true, 5400, 3900, 3.0 },
        // Any root tag is read.
        FileCase{ "AnyRootTag", "<Whatever scale=\"0.6\"/>", true, 1080, 780, 0.6 },
        // Width and height in scale mode: the current scale stays.
        FileCase{ "SizeInScaleMode", "<GUISize width=\"1000\" height=\"700\"/>", true, 900, 650, 0.5 },
        FileCase{ "SizeMode", "<GUISize width=\"1000\" height=\"700\"/>", false, 1000, 700, 1000.0 / 1800.0 },
        FileCase{ "HeightOnly", "<GUISize height=\"700\"/>", false, 1800, 700, 1.0 },
        // Read the way atoi reads; a side that reads as no pixels counts as absent.
        FileCase{ "AtoiReading", "<GUISize width=\" 1200px\" height=\"x\"/>", false, 1200, 1300,
                  1200.0 / 1800.0 },
        FileCase{ "ZeroWidth", "<GUISize width=\"0\" height=\"700\"/>", false, 1800, 700, 1.0 },
        FileCase{ "NegativeSides", "<GUISize width=\"-5\" height=\"-1\"/>", false, 1800, 1300, 1.0 },
        // Unreadable: the default.
        FileCase{ "Unreadable", "not xml at all", true, 900, 650, 0.5 },
        // Scales that make no window, or none a window system can make, count as absent.
        FileCase{ "ScaleZero", "<GUISize scale=\"0\"/>", true, 900, 650, 0.5 },
        FileCase{ "ScaleNegative", "<GUISize scale=\"-2\"/>", true, 900, 650, 0.5 },
        FileCase{ "ScaleNaN", "<GUISize scale=\"nan\"/>", true, 900, 650, 0.5 },
        FileCase{ "ScaleHuge", "<GUISize scale=\"1e300\"/>", true, 900, 650, 0.5 },
        FileCase{ "ScaleBeyondWindowSystem", "<GUISize scale=\"1000\"/>", true, 900, 650, 0.5 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST_F (ZelAudioProcessorEditorTest, DraggingRescalesLiveAndSavesOnlyOnRelease)
{
    auto& e = open();
    drag ({ 0, 0, 1200, 867 });
    EXPECT_NEAR (e.getWidth(), 1200, 1);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1800.0 / 1300.0, 0.01);
    EXPECT_NEAR (uiRatio(), e.getWidth() / 1800.0, 1.0e-6);
    EXPECT_TRUE (e.getContent()->getTransform() == juce::AffineTransform::scale ((float) e.getScale()));
    EXPECT_FALSE (folder.getChildFile ("GUISize.txt").exists());
    EXPECT_EQ (processor.editorWidth, 0);

    // The limits hold while dragging.
    drag ({ 0, 0, 4000, 2889 });
    EXPECT_EQ (e.getWidth(), 1800);
    EXPECT_EQ (e.getHeight(), 1300);
    drag ({ 0, 0, 100, 72 });
    EXPECT_EQ (e.getWidth(), 600);
    // Ends at the maximum, so the saved scale is 1 and cannot be mistaken for the default of 0.5.
    drag ({ 0, 0, 4000, 2889 });

    e.resizeEnd();
    EXPECT_EQ (processor.editorWidth, e.getWidth());
    EXPECT_EQ (processor.editorHeight, e.getHeight());
    const auto saved = sizeFile();
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("GUISize"));
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("scale"), e.getScale());
    EXPECT_FALSE (saved->hasAttribute ("width"));

    // The next editor restores the saved scale.
    processor.editorWidth = 0;
    // The host size would win over the file. A width of 0 is enough to count as no host size, even
    // though the stored height is still set.
    EXPECT_EQ (open().getWidth(), 1800);
}

TEST_F (ZelAudioProcessorEditorTest, SizeModeSavesWidthAndHeight)
{
    auto& e = open (false);
    // A square does not fit the aspect ratio, so the checks below compare the file with the size
    // the editor really took and not with the request.
    drag ({ 0, 0, 1000, 1000 });
    e.resizeEnd();
    const auto saved = sizeFile();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("width"), e.getWidth());
    EXPECT_EQ (saved->getIntAttribute ("height"), e.getHeight());
    EXPECT_FALSE (saved->hasAttribute ("scale"));
}

TEST_F (ZelAudioProcessorEditorTest, DoubleClickOnTheCornerResetsAndSaves)
{
    auto& e = open();
    drag ({ 0, 0, 1500, 1083 });
    // Moves the editor off the origin so that the reset's return to (0, 0) can be seen.
    e.setTopLeftPosition (30, 40);

    const auto now = juce::Time::getCurrentTime();
    auto clickOn = [&] (juce::Component& c)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &c, &c, now, {}, now, 2, false);
    };

    const auto dragged = e.getBounds();
    // The handler looks at the component the event belongs to: a double click on the editor's own
    // area must neither resize nor save.
    e.mouseDoubleClick (clickOn (e));
    EXPECT_EQ (e.getBounds(), dragged);
    EXPECT_FALSE (folder.getChildFile ("GUISize.txt").exists());

    e.mouseDoubleClick (clickOn (*e.getResizer()));
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 900, 650));
    EXPECT_DOUBLE_EQ (uiRatio(), 0.5);
    ASSERT_NE (sizeFile(), nullptr);
    EXPECT_DOUBLE_EQ (sizeFile()->getDoubleAttribute ("scale"), 0.5);
    EXPECT_EQ (processor.editorWidth, 900);

    // Without the fixed maximum the default is the base size itself.
    auto& free = open (true, 1800, 1300, false);
    // The editor opened at the 900 wide host size saved by the reset above, so reaching 1800 is
    // the work of this double click. Without the fixed maximum the limits are half and twice the
    // base size.
    free.mouseDoubleClick (clickOn (*free.getResizer()));
    EXPECT_EQ (free.getWidth(), 1800);
    EXPECT_EQ (free.getMaximumWidth(), 3600);
    EXPECT_EQ (free.getMinimumWidth(), 900);
}

TEST_F (ZelAudioProcessorEditorTest, ASecondInitialisationTakesTheNewBaseSize)
{
    auto& e = open();
    e.initializeEditor (1600, 1000, true, true);
    EXPECT_EQ (e.getMaximumWidth(), 1600);
    EXPECT_EQ (e.getMinimumHeight(), 333);
    EXPECT_DOUBLE_EQ (e.getFixedAspectRatio(), (double) 1.6f);
    EXPECT_EQ (e.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 1600, 1000));

    processor.editorWidth = 800;
    processor.editorHeight = 500;
    e.initializeEditor (1600, 1000, true, true);
    EXPECT_DOUBLE_EQ (e.getScale(), 0.5);

    // The same window size over another base size still lays the content out anew.
    e.initializeEditor (2000, 1000, true, true);
    // JUCE does not call resized() when the size stays the same, so the new content bounds and the
    // scale of 800 / 2000 cannot depend on that callback.
    EXPECT_EQ (e.getBounds().getWidth(), 800);
    EXPECT_EQ (e.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 2000, 1000));
    EXPECT_DOUBLE_EQ (e.getScale(), (double) 0.4f); // computed in single precision

    processor.editorWidth = 0;
    writeSizeFile ("<GUISize scale=\"0.75\"/>");
    e.initializeEditor (1600, 1000, true, true);
    EXPECT_EQ (e.getWidth(), 1200);
    EXPECT_EQ (e.getHeight(), 750);
}

TEST_F (ZelAudioProcessorEditorTest, AZeroBaseSizeDividesByNothing)
{
    auto& e = open (true, 0, 0);
    // A zero side is raised to 1, which keeps the aspect ratio and the scale defined.
    EXPECT_EQ (e.getBaseWidth(), 1);
    EXPECT_EQ (e.getBaseHeight(), 1);
}
} // namespace
