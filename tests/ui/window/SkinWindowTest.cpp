/*
 * Opens the real window with generated skins and checks its layout, colours and size, both on
 * screen and after the layout is written and read back. The skins and the settings file go to disk
 * first, because building the processor and opening the window picks them up from there. Controls
 * are then compared with the positions file by ID, through the window's table of layout controls.
 * The screenshots are also kept as PNG files for viewing.
 */
#include "ui/EditorFixture.h"

#include "SkinPositions.h"
#include "SkinWriter.h"
#include "support/MessageLoop.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/SkinLayout.h"

#include <cmath>
#include <map>
#include <set>

using namespace tavori::test;
using tavori::skins::SkinStyle;
using tavori::skins::SkinWriter;

namespace
{
// An unknown name yields the black style, so a name passed here must be in SkinStyle::all() for
// the installed skin to bear it.
SkinStyle styleNamed (const juce::String& name)
{
    for (const auto& s : SkinStyle::all())
        if (s.name == name)
            return s;
    return SkinStyle::black();
}

class SkinWindowTest : public EditorFixture
{
protected:
    // Draws the skins into this test's settings root and names one in the settings file.
    static void installSkins (std::vector<SkinStyle> styles, const juce::String& selected)
    {
        // Call this before open(), since the skin name has to be in the settings file when the
        // processor is built.
        ASSERT_TRUE (SkinWriter (settingsRoot(), std::move (styles)).write (false).ok());
        dataFolder()
            .getChildFile ("Settings.txt")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings SkinName=\"" + selected +
                              "\" Rainbow=\"0\" Voices=\"24\"/>\n");
    }

    // Opens the window as the application does, past the library page.
    MainUI& open()
    {
        build();
        // Has to be set between the build and the opening of the window; otherwise the library
        // page would lie over the controls. The messages pumped afterwards let work posted during
        // opening finish.
        processor->state.libraryFound = true;
        openEditor();
        pumpMessages (20);
        return mainUI();
    }
};

class SkinScreenshotTest : public SkinWindowTest, public ::testing::WithParamInterface<const char*>
{
};

// Overwrites the picture of an earlier run. The old file is deleted because the stream would
// otherwise append to it and the old picture would remain the visible one.
void savePng (const juce::Image& image, const juce::String& name)
{
    // build/screenshots, beside the test program's folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST_P (SkinScreenshotTest, TheWindowShowsEveryControlWhereThePositionsFilePutsIt)
{
    const juce::String skin (GetParam());
    installSkins ({ styleNamed (skin) }, skin);
    auto& window = open();
    ASSERT_NE (processor->state.positions, nullptr);

    // The half size comes last, and the layout checks below run at that size. They still compare
    // with the file's own numbers, so resizing must scale the window as a whole and leave the
    // bounds of its controls alone.
    for (const double scale : { 1.0, 0.5 })
    {
        SCOPED_TRACE (scale);
        // As the user's resize sets it.
        editor->applyBoundsToComponent (
            *editor, { 0, 0, juce::roundToInt (1800 * scale), juce::roundToInt (1300 * scale) });
        pumpMessages (5);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        savePng (image, skin + "-" + (scale == 1.0 ? "1" : "0.5"));
        EXPECT_EQ (image.getWidth(), juce::roundToInt (1800 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (1300 * scale));

        // Not blank: many colours and a spread of luminance.
        std::set<juce::uint32> colours;
        double sum = 0.0, squares = 0.0;
        int n = 0;
        // Every second pixel in both directions is enough: 900 by 650 samples at full size, 450 by
        // 325 at half.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto p = image.getPixelAt (x, y);
                colours.insert (p.getARGB());
                const double l = SkinStyle::luminance (p);
                sum += l;
                squares += l * l;
                ++n;
            }
        const double mean = sum / n;
        EXPECT_GT (colours.size(), 500u);
        // The standard deviation of luminance, as the root of the mean square less the squared
        // mean. A flat picture gives 0, one that is half black and half white gives 0.5.
        EXPECT_GT (std::sqrt (squares / n - mean * mean), 0.08);
    }

    // Every control of the file inside the window, each visible one found at its centre.
    const juce::Rectangle<int> windowArea (window.getWidth(), window.getHeight());
    for (const auto& [id, control] : window.skinLayout.layoutControls())
    {
        SCOPED_TRACE (id);
        ASSERT_NE (control, nullptr);
        const auto expected = SkinPositions::read (processor->state.positions.get(), id);
        EXPECT_EQ (control->getBounds(), expected);
        // A control's bounds are relative to its parent, which need not be the window, so they are
        // converted before the containment check.
        const auto inWindow = window.getLocalArea (control->getParentComponent(), control->getBounds());
        EXPECT_TRUE (windowArea.contains (inWindow));
        // A hidden control must still have its bounds from the file, but it cannot be the topmost
        // one at its centre.
        if (!control->isVisible())
            continue;
        // At its centre nothing visible lies over it, at each level up to the
        // window (meters take no mouse clicks, so the hit test is by bounds).
        const auto centre = inWindow.getCentre();
        for (auto* c = control; c != &window && c != nullptr; c = c->getParentComponent())
        {
            auto* parent = c->getParentComponent();
            ASSERT_NE (parent, nullptr);
            const auto p = parent->getLocalPoint (&window, centre);
            juce::Component* top = nullptr;
            // Later children are drawn in front, so the search starts at the last one and stops at
            // the first visible child under the point.
            for (int i = parent->getNumChildComponents(); --i >= 0 && top == nullptr;)
                if (auto* child = parent->getChildComponent (i);
                    child->isVisible() && child->getBounds().contains (p))
                    top = child;
            // On each level the topmost child must be the control itself or the ancestor that
            // holds it. A sibling of any ancestor would hide it too, which a check of the direct
            // parent alone would miss.
            EXPECT_EQ (top, c) << "covered by "
                               << (top != nullptr ? top->getName().toStdString() : "nothing");
        }
    }
}

TEST_F (SkinWindowTest, AnotherSkinChosenBringsItsImagesLayoutColoursAndSizeAndAReloadKeepsThePlace)
{
    installSkins ({ SkinStyle::black(), SkinStyle::lightSkin() }, "Black");
    // Light's layout moves the preset box and asks for a smaller window.
    const auto light = dataFolder().getChildFile ("Skins/Light/Positions.txt");
    // This parsed copy is edited and written twice: now for the choice of the skin, later for the
    // reload.
    auto layout = juce::parseXML (light);
    ASSERT_NE (layout, nullptr);
    layout->setAttribute ("WindowSize", "0 0 1200 900");
    layout->setAttribute ("Preset", "10 20 300 40");
    ASSERT_TRUE (SkinPositions::write (*layout, light));

    auto& window = open();
    // A point near the lower left corner stands for the base colour of the background. Its
    // brightness tells the dark skin (below 0.2) from the light one (above 0.6).
    const auto blackBackground = window.backgroundImage.getPixelAt (5, 1290);
    EXPECT_LT (blackBackground.getBrightness(), 0.2f); // the dark base
    EXPECT_EQ (editor->getBaseWidth(), 1800);

    window.settingsPage->generalTab.chooseSkin ("Light");
    pumpMessages (5);
    EXPECT_EQ (processor->state.skinName, "Light");
    EXPECT_GT (window.backgroundImage.getPixelAt (5, 1290).getBrightness(), 0.6f); // the light base
    EXPECT_EQ (window.presetBox->getBounds(), juce::Rectangle<int> (10, 20, 300, 40));
    EXPECT_EQ (editor->getBaseWidth(), 1200);
    EXPECT_EQ (editor->getBaseHeight(), 900);
    EXPECT_EQ (window.findColour (tessan::TessanDefaultLookAndFeel::mainColourId),
               SkinStyle::lightSkin().mainColour);

    // The reload reads the file again and keeps the window where it is.
    editor->setTopLeftPosition (30, 40);
    // Every number is one more than before, so bounds left over from the first read cannot pass.
    layout->setAttribute ("Preset", "11 21 301 41");
    ASSERT_TRUE (SkinPositions::write (*layout, light));
    window.skinLayout.reloadPositions();
    EXPECT_EQ (window.presetBox->getBounds(), juce::Rectangle<int> (11, 21, 301, 41));
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (30, 40));
}

TEST_F (SkinWindowTest, TheWrittenLayoutReadsBackEveryControlsBounds)
{
    installSkins ({ SkinStyle::black() }, "Black");
    auto& window = open();
    // Moves one control off its loaded place. If the writer copied the old file instead of the
    // current bounds, this slider would give it away.
    window.pitchRangeSlider->setBounds (123, 456, 78, 90);
    std::map<juce::String, juce::Rectangle<int>> before;
    for (const auto& [id, control] : window.skinLayout.layoutControls())
        before[id] = control->getBounds();

    window.skinLayout.createXMLFromPositions();
    // Replaces the positions in memory with those from the written file, so what follows tests the
    // file and not the old data.
    ASSERT_TRUE (SkinPositions::load (processor->state));
    EXPECT_FALSE (processor->state.positions->hasAttribute ("TopKnobModMargin"));
    // The size, then every ID of the layout table in its order.
    const auto& written = *processor->state.positions;
    // One attribute for the window size plus one for each control. The exact count also rules out
    // leftovers from the earlier layout.
    ASSERT_EQ (written.getNumAttributes(), 1 + (int) SkinLayout::controls().size());
    EXPECT_EQ (written.getAttributeName (0), "WindowSize");
    for (size_t i = 0; i < SkinLayout::controls().size(); ++i)
        EXPECT_EQ (written.getAttributeName ((int) i + 1), SkinLayout::controls()[i].id);
    // Lays the controls out again from the positions just loaded. Without it the bounds would be
    // the untouched ones and the comparison would prove nothing.
    window.resized();
    for (const auto& [id, control] : window.skinLayout.layoutControls())
        EXPECT_EQ (control->getBounds(), before[id]) << id;
    EXPECT_EQ (window.pitchRangeSlider->getBounds(), juce::Rectangle<int> (123, 456, 78, 90));
}

// GoogleTest allows no spaces in the names of parameterised tests, so "Skin 1" becomes "Skin1"
// there while the test itself receives the unchanged name.
INSTANTIATE_TEST_SUITE_P (Skins, SkinScreenshotTest, ::testing::Values ("Black", "Light", "Skin 1"),
                          [] (const auto& info)
                          { return juce::String (info.param).removeCharacters (" ").toStdString(); });
} // namespace
