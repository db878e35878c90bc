/*
 * Tests the skin colour tab against real skin files and the processor's look-and-feel, then the
 * layout of the settings tabs and the painting of the about page. In the colour tests a colour
 * travels from a file or a selector into a field of the tab, from there to the look-and-feel ids,
 * and back to the file on saving. The tab works through pointers to the skin name and the state,
 * so both must be set before it loads or saves and must outlive it. Snapshots are written as PNG
 * files for viewing; the checks themselves read pixels, bounds and colours directly.
 */
#include "pages/presets/AboutPage.h"
#include "pages/presets/AdvanceUITab.h"
#include "pages/presets/SettingsComponent.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;
using LAF = tessan::TessanDefaultLookAndFeel;

namespace
{
// Replaces the PNG of the same name. The stream starts at the end of an existing file, so it is
// rewound and truncated before writing.
void savePng (const juce::Image& image, const juce::String& name)
{
    const auto out = juce::File (TAVORI_TEST_CACHE_DIR).getChildFile ("snapshots");
    out.createDirectory();
    juce::FileOutputStream stream (out.getChildFile (name + ".png"));
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Paints the component and its children into an image without a window on screen. Sizes are
// rounded after scaling: 2000 x 1200 at 0.5 gives 1000 x 600. The background matters where the
// component is translucent, since it shows through.
juce::Image snapshot (juce::Component& c, float scale, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

// The colour tab on a real processor's state with the skin "Test".
class ColourTabTest : public ProcessorFixture
{
protected:
    // Also called a second time within a test to get a fresh processor and tab. The old tab must
    // be reset before that, because it points into the old processor's state.
    void SetUp() override
    {
        skinFolder().createDirectory();
        build();
        tab = std::make_unique<AdvanceUITab>();
        // The tab holds the address of the string, not its text, so assigning to skin later
        // changes the skin the tab works on.
        tab->skinName = &skin;
        tab->state = &processor->state;
    }

    // Destroying the tab can write the skin file, so it happens here, while the skin name and the
    // processor's state still exist.
    void TearDown() override { tab.reset(); }

    juce::File skinFolder() const { return dataFolder().getChildFile ("Skins/Test"); }
    juce::File colourFile() const { return skinFolder().getChildFile ("Skin Settings.txt"); }
    // findColour gives black for an id that was never set, so a test for a missing colour has to
    // ask isColourSpecified instead.
    juce::Colour laf (int id) const { return processor->state.getLookAndFeel().findColour (id); }

    // Picks a colour in a selector as the user would; the change arrives asynchronously.
    void pick (juce::ColourSelector& selector, juce::Colour colour)
    {
        selector.setCurrentColour (colour, juce::sendNotification);
        pumpMessages (30);
    }

    // Declared before tab because members are destroyed in reverse order and the tab points to
    // this string.
    juce::String skin{ "Test" };
    std::unique_ptr<AdvanceUITab> tab;
};

// Writes eleven different colours with one tab and reads them with a second, so two swapped
// attributes or fields would show up as a wrong pair.
TEST_F (ColourTabTest, ASavedFileReadsBackEveryColourOpaqueInTheAttributeOrder)
{
    tab->mainColour = juce::Colour (0xffadff2f);
    tab->logoColour = juce::Colour (0x80102030);
    // The alpha 0x01 tests two things at once: the file holds "1020304", seven digits without the
    // leading zero, and reading it back forces the alpha to give 0xff020304.
    tab->popupBackColour = juce::Colour (0x01020304);
    tab->popupTextColour = juce::Colour (0xff0000ff);
    tab->keysColour = juce::Colour (0xff00000f);
    tab->keysOutlineColour = juce::Colour (0xff111111);
    tab->envPointColour = juce::Colour (0xff222222);
    tab->enableOnColour = juce::Colour (0xff333333);
    tab->enableOffColour = juce::Colour (0xff444444);
    tab->modColour = juce::Colour (0xff555555);
    tab->guiColour = juce::Colour (0xff666666);
    tab->saveSkinSettings();

    const auto xml = juce::parseXML (colourFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("SkinSettings"));
    // The names are part of the file format and not uniform: the main colour is plain "Colour",
    // and the two switch colours have no "Colour" suffix.
    const juce::StringArray order ({ "Colour", "LogoColour", "PopupBackColour", "PopupTextColour",
                                     "KeysColour", "KeysOutlineColour", "EnvPointColour", "EnableOn",
                                     "EnableOff", "ModColour", "GUIColour" });
    // Comparing the count first catches an extra attribute and keeps the index in the loop within
    // range.
    ASSERT_EQ (xml->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]);
    EXPECT_EQ (xml->getStringAttribute ("Colour"), "ffadff2f");
    EXPECT_EQ (xml->getStringAttribute ("PopupBackColour"), "1020304") << "no leading zeros";
    EXPECT_TRUE (colourFile().loadFileAsString().contains ("\r\n"));

    // Starts with its own default colours, so the values checked below can only have come from the
    // file.
    AdvanceUITab other;
    other.skinName = &skin;
    other.state = &processor->state;
    other.loadSkinSettingsAndSetColourSelectors (false);
    const std::pair<juce::Colour, juce::Colour> pairs[] = {
        { other.mainColour, juce::Colour (0xffadff2f) },
        { other.logoColour, juce::Colour (0xff102030) },
        { other.popupBackColour, juce::Colour (0xff020304) },
        { other.popupTextColour, juce::Colour (0xff0000ff) },
        { other.keysColour, juce::Colour (0xff00000f) },
        { other.keysOutlineColour, juce::Colour (0xff111111) },
        { other.envPointColour, juce::Colour (0xff222222) },
        { other.enableOnColour, juce::Colour (0xff333333) },
        { other.enableOffColour, juce::Colour (0xff444444) },
        { other.modColour, juce::Colour (0xff555555) },
        { other.guiColour, juce::Colour (0xff666666) },
    };
    for (const auto& [read, expected] : pairs)
        EXPECT_EQ (read, expected);
    // Loading also moves the selectors, so the tab shows the colours it has read.
    EXPECT_EQ (other.mainSelector->getCurrentColour(), juce::Colour (0xffadff2f));
    other.skinName = nullptr; // saves nothing on the way out
}

// Separates two cases: a file without the ModColour attribute gives opaque black, while no file at
// all gives the default, greenyellow.
TEST_F (ColourTabTest, AMissingModColourIsOpaqueBlackAndNoFileGivesTheDefaultsAndTheParsersMessage)
{
    colourFile().replaceWithText ("<SkinSettings Colour=\"ff123456\"/>");
    tab->loadSkinSettingsAndSetColourSelectors (false);
    EXPECT_EQ (tab->modColour, juce::Colour (0xff000000));
    EXPECT_EQ (tab->mainColour, juce::Colour (0xff123456));

    colourFile().deleteFile();
    tab->loadSkinSettingsAndSetColourSelectors (false);
    EXPECT_EQ (tab->mainColour, juce::Colours::greenyellow);
    EXPECT_EQ (tab->modColour, juce::Colours::greenyellow);
    EXPECT_EQ (tab->envPointColour, juce::Colours::lightgrey);
    EXPECT_EQ (tab->popupBackColour.getAlpha(), 0xff);
    // The parser's message goes to the data folder itself, not into the skin's folder.
    const auto debug = dataFolder().getChildFile ("Skin Settings Debug.txt");
    ASSERT_TRUE (debug.existsAsFile());
    EXPECT_TRUE (debug.loadFileAsString().isNotEmpty());
    // The defaults are applied to the look-and-feel as well as stored in the fields.
    EXPECT_EQ (laf (LAF::mainColourId), juce::Colours::greenyellow);
}

// After a failed parse the tab holds defaults, and saving them would destroy a file the user might
// still repair. Neither an explicit save nor closing the tab may therefore write, until a colour
// is picked.
TEST_F (ColourTabTest, AnUnparsableFileIsKeptUnlessAColourChanges)
{
    // The text breaks off inside an attribute, so the parser returns no document.
    colourFile().replaceWithText ("<SkinSettings Colour=");
    tab->loadSkinSettingsAndSetColourSelectors (false);
    EXPECT_TRUE (dataFolder().getChildFile ("Skin Settings Debug.txt").loadFileAsString().isNotEmpty());
    tab->saveSkinSettings();
    EXPECT_EQ (colourFile().loadFileAsString(), "<SkinSettings Colour=");
    tab.reset();
    EXPECT_EQ (colourFile().loadFileAsString(), "<SkinSettings Colour=") << "closing the window keeps it";

    // Starts again with a new tab, so this half does not depend on what the first tab remembered.
    SetUp();
    tab->loadSkinSettingsAndSetColourSelectors (false);
    pick (*tab->guiSelector, juce::Colour (0xff0a0b0c));
    // There is no explicit save here: destroying the tab writes the file because a colour was
    // changed.
    tab.reset();
    const auto xml = juce::parseXML (colourFile());
    ASSERT_NE (xml, nullptr) << "a chosen colour is saved";
    EXPECT_EQ (xml->getStringAttribute ("GUIColour"), "ff0a0b0c");
}

// Loading applies the whole table, while a selector touches only the ids that depend on its
// colour. The picks build on each other, so their order matters for the values expected later.
TEST_F (ColourTabTest, TheTableSetsEveryIdAndEachSelectorOnlyItsRows)
{
    colourFile().replaceWithText (
        "<SkinSettings Colour=\"ffffff00\" LogoColour=\"ff010101\" "
        "PopupBackColour=\"ff202020\" PopupTextColour=\"ffe0e0e0\" KeysColour=\"ff303030\" "
        "KeysOutlineColour=\"ff404040\" EnvPointColour=\"ff505050\" EnableOn=\"ff606060\" "
        "EnableOff=\"ff707070\" ModColour=\"ff800000\" GUIColour=\"ff909090\"/>");
    // No colour for 234, 235 and 2000 until the skin's colours arrive.
    for (int id : { (int) LAF::enableOnColourId, (int) LAF::enableOffColourId, (int) LAF::envPointColourId })
        EXPECT_FALSE (processor->state.getLookAndFeel().isColourSpecified (id)) << id;
    tab->loadSkinSettingsAndSetColourSelectors (false);

    // Fully opaque, so the alphas in the table replace 0xff: the scroll bar thumb becomes
    // 0xb2ffff00.
    const juce::Colour m (0xffffff00), back (0xff202020), text (0xffe0e0e0);
    // Expected colour for each id after loading. The main colour serves many ids, some with a
    // fixed alpha; the popup background also gives the outlines through contrasting (0.5f); and
    // the second colour comes from GUIColour.
    const std::pair<int, juce::Colour> table[] = {
        { LAF::mainColourId, m },
        { LAF::secondColourId, juce::Colour (0xff909090) },
        { juce::ScrollBar::thumbColourId, m.withAlpha ((juce::uint8) 0xB2) },
        { juce::ScrollBar::backgroundColourId, m.withAlpha ((juce::uint8) 0x66) },
        { juce::TextEditor::textColourId, m },
        { juce::TextEditor::highlightedTextColourId, m },
        { juce::TextEditor::focusedOutlineColourId, m },
        { juce::Slider::rotarySliderFillColourId, m },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, m },
        { juce::TextButton::buttonOnColourId, m },
        { juce::ToggleButton::textColourId, juce::Colours::black },
        { juce::ComboBox::textColourId, m },
        { juce::Label::textColourId, m.withAlpha ((juce::uint8) 0xCC) },
        { juce::Slider::rotarySliderOutlineColourId, m },
        { juce::BubbleComponent::backgroundColourId, back },
        { juce::PopupMenu::backgroundColourId, back },
        { juce::TooltipWindow::backgroundColourId, back },
        { juce::AlertWindow::backgroundColourId, back },
        { juce::TooltipWindow::outlineColourId, back.contrasting (0.5f) },
        { juce::BubbleComponent::outlineColourId, back.contrasting (0.5f) },
        { juce::AlertWindow::outlineColourId, back.contrasting (0.5f) },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::headerTextColourId, text },
        { juce::TooltipWindow::textColourId, text },
        { juce::AlertWindow::textColourId, text },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::black },
        { juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xff303030) },
        { juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0xff404040) },
        { juce::MPEKeyboardComponent::noteCircleFillColourId, m.withAlpha ((juce::uint8) 0x80) },
        { juce::MPEKeyboardComponent::noteCircleOutlineColourId, juce::Colour (0xff800000) },
        { LAF::envPointColourId, juce::Colour (0xff505050) },
        { LAF::enableOnColourId, juce::Colour (0xff606060) },
        { LAF::enableOffColourId, juce::Colour (0xff707070) },
        { LAF::modulationColourId, juce::Colour (0xff800000) },
    };
    for (const auto& [id, colour] : table)
        EXPECT_EQ (laf (id), colour) << juce::String::toHexString (id);

    // The modulation selector: its two rows only.
    pick (*tab->modSelector, juce::Colour (0xff00ff00));
    EXPECT_EQ (laf (LAF::modulationColourId), juce::Colour (0xff00ff00));
    // Opaque at this point; picking a main colour further down changes the alpha of this same id.
    EXPECT_EQ (laf (juce::MPEKeyboardComponent::noteCircleOutlineColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (laf (LAF::mainColourId), m);

    // The main selector: the main rows and the note outline from the modulation colour at 0xCC;
    // the popup rows stay.
    pick (*tab->mainSelector, juce::Colour (0xff0000ff));
    EXPECT_EQ (laf (LAF::mainColourId), juce::Colour (0xff0000ff));
    // The text follows the brightness of the main colour: black with yellow, white with this blue.
    EXPECT_EQ (laf (juce::ToggleButton::textColourId), juce::Colours::white);
    EXPECT_EQ (laf (juce::Label::textColourId), juce::Colour (0xcc0000ff));
    // The hue is still that of the modulation colour, but the alpha drops from 0xff to 0xcc, so
    // the last selector used decides the alpha of this id.
    EXPECT_EQ (laf (juce::MPEKeyboardComponent::noteCircleOutlineColourId), juce::Colour (0xcc00ff00));
    EXPECT_EQ (laf (juce::PopupMenu::backgroundColourId), back);
    EXPECT_EQ (laf (LAF::modulationColourId), juce::Colour (0xff00ff00));

    // A colour picked with partial alpha is kept opaque.
    pick (*tab->popupTextSelector, juce::Colour (0x40ff8000));
    EXPECT_EQ (tab->popupTextColour, juce::Colour (0xffff8000));
    EXPECT_EQ (laf (juce::PopupMenu::textColourId), juce::Colour (0xffff8000));
    // The keys' colour keeps its loaded value, as it does not depend on the popup text.
    EXPECT_EQ (laf (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xff303030));

    // The logo selector recolours both logos and no id.
    juce::Image a (juce::Image::ARGB, 2, 1, true), b (juce::Image::ARGB, 1, 1, true);
    // Pixel 0 stays clear, so the checks can tell recolouring from filling.
    a.setPixelAt (1, 0, juce::Colours::white);
    tab->logoImage1 = &a;
    tab->logoImage2 = &b;
    pick (*tab->logoSelector, juce::Colour (0xff102030));
    EXPECT_EQ (a.getPixelAt (1, 0), juce::Colour (0xff102030));
    EXPECT_EQ (a.getPixelAt (0, 0).getAlpha(), 0);
    // The images are locals and end with this test, before TearDown destroys the tab, so the tab
    // must not keep their addresses.
    tab->logoImage1 = tab->logoImage2 = nullptr;
}

TEST_F (ColourTabTest, ASkinNameThatIsNoPlainFolderNameReadsAndWritesNoFile)
{
    for (const char* bad : { "..", "../Test", "a/b", "" })
    {
        skin = bad;
        // An empty juce::File stands for no usable path; the save and load that follow then touch
        // no file and leave the defaults.
        EXPECT_EQ (tab->getSkinSettingsFile(), juce::File()) << bad;
        tab->saveSkinSettings();
        tab->loadSkinSettingsAndSetColourSelectors (false);
        EXPECT_EQ (tab->mainColour, juce::Colours::greenyellow);
    }
    // An empty skin name would lead to this file and ".." to the one checked next, so both places
    // are looked at.
    EXPECT_FALSE (dataFolder().getChildFile ("Skins/Skin Settings.txt").exists());
    EXPECT_FALSE (dataFolder().getChildFile ("Skin Settings.txt").exists());
    // Restores a valid name before TearDown closes the tab.
    skin = "Test";
}

TEST (ApplyColourToImageTest, KeepsEachPixelsAlpha)
{
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (0, 0, juce::Colour (0xffffffff));
    image.setPixelAt (1, 0, juce::Colour (0x80ffffff));
    // The source is black here, so the result must take its colour from the argument and only its
    // alpha from the pixel.
    image.setPixelAt (2, 1, juce::Colour (0x10000000));
    AdvanceUITab::applyColourToImage (image, juce::Colour (0xff336699));
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff336699));
    EXPECT_EQ (image.getPixelAt (1, 0).getAlpha(), 0x80);
    // ARGB images store premultiplied channels, so the value is rounded: 0x99 is 153, at alpha
    // 0x80 it is stored as about 77, and scaling back can miss by a step or two.
    EXPECT_NEAR (image.getPixelAt (1, 0).getBlue(), 0x99, 2);
    EXPECT_EQ (image.getPixelAt (2, 1).getAlpha(), 0x10);
    EXPECT_EQ (image.getPixelAt (0, 1).getAlpha(), 0);
    juce::Image none;
    // A null image has no pixels to visit; the call only has to return.
    AdvanceUITab::applyColourToImage (none, juce::Colours::red);
}

TEST (SettingsComponentTest, HoldsTheTwoTabsAndTheSevenSelectorsInOrder)
{
    // Built without a skin name or a state, so the whole component must be able to exist and paint
    // without them.
    SettingsComponent settings;
    EXPECT_FALSE (settings.rainbowActive);
    ASSERT_EQ (settings.tabs.tabButtons.size(), 2);
    EXPECT_EQ (settings.tabs.tabButtons[0]->getButtonText(), "General");
    EXPECT_EQ (settings.tabs.tabButtons[1]->getButtonText(), "GUI Colours");
    EXPECT_EQ (settings.tabs.layout, TabbedScreen::barAtTop);
    settings.setSize (1000, 600);
    EXPECT_EQ (settings.tabs.getBounds(), juce::Rectangle<int> (0, 10, 1000, 600));

    // The colour tab has a tabbed screen of its own, with a list at the left, nested in the outer
    // one with its bar at the top.
    auto& colours = *settings.colourTab.colourTabs;
    EXPECT_EQ (colours.layout, TabbedScreen::listOnLeft);
    EXPECT_FLOAT_EQ (colours.barRatio, 0.08f);
    EXPECT_FLOAT_EQ (colours.sideMargin, 0.02f);
    const juce::StringArray names ({ "Main Screen Colour", "Modulation Colour", "Popup Background Colour",
                                     "Popup Text Colour", "Enable button On Colour",
                                     "Enable button Off Colour", "GUI Colour" });
    ASSERT_EQ (colours.tabButtons.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (colours.tabButtons[i]->getButtonText(), names[i]);
    // Pages and buttons share their index: 1 is "Modulation Colour" and 6 is "GUI Colour", so
    // inserting a selector shifts both.
    EXPECT_EQ (colours.pages[1], settings.colourTab.modSelector.get());
    EXPECT_EQ (colours.pages[6], settings.colourTab.guiSelector.get());

    settings.colourTab.setSize (800, 500);
    // A margin of 10 on every side: 800 - 20 = 780 and 500 - 20 = 480.
    EXPECT_EQ (colours.getBounds(), juce::Rectangle<int> (10, 10, 780, 480));

    auto& general = settings.generalTab;
    general.setSize (1000, 500);
    EXPECT_EQ (general.skinButton.getBounds(), juce::Rectangle<int> (50, 60, 400, 35));
    EXPECT_EQ (general.voicesBox.getBounds(), juce::Rectangle<int> (800, 200, 100, 35));
    EXPECT_EQ (general.gpuToggle.getBounds(), juce::Rectangle<int> (50, 300, 400, 35));
    EXPECT_FALSE (general.instrumentNameBox.isVisible());
    EXPECT_EQ (general.voicesBox.getText(), "24");
    EXPECT_EQ (general.mpeToggle.getButtonText(), "MPE Mode");

    for (float scale : { 1.0f, 0.5f })
        savePng (snapshot (settings, scale, juce::Colour (0xff181818)), "Settings-" + juce::String (scale));
    // Switches to "GUI Colours" first, since a snapshot paints only what is visible.
    settings.tabs.setTabToShow (1);
    for (float scale : { 1.0f, 0.5f })
        savePng (snapshot (settings, scale, juce::Colour (0xff181818)),
                 "SettingsColours-" + juce::String (scale));
}

TEST (AboutPageTest, PaintsThePanelTheTextsAndTheLogoAndCloses)
{
    juce::Component window;
    window.setSize (2000, 1200);
    // The test owns the page and the window only shows it, so closing can be checked on the page
    // itself afterwards. Declared after the window, it is also destroyed before it.
    auto page = std::make_unique<AboutPage>();
    // The application is built with the project's version; the page shows the same.
    EXPECT_EQ (juce::String (AboutPage::versionText), "Version " TAVORI_PROJECT_VERSION);
    EXPECT_EQ (page->getWidth(), 2000);
    EXPECT_EQ (page->closeButton->getName(), "new button");
    EXPECT_EQ (page->closeButton->getButtonText(), "X");
    ASSERT_TRUE (page->logo.isValid());
    window.addAndMakeVisible (page.get());
    page->setBounds (window.getLocalBounds());
    EXPECT_EQ (page->closeButton->getBounds(), juce::Rectangle<int> (1664, 136, 80, 77));

    for (float scale : { 1.0f, 0.5f })
    {
        // A white background makes the translucent dim measurable: 0xD8 is 216, so black at that
        // alpha leaves 255 - 216 = 39.
        const auto image = snapshot (*page, scale, juce::Colours::white);
        // Takes full-size coordinates and scales them, so the same points serve both images:
        // (1000, 960) is read at (500, 480) at half scale.
        auto at = [&] (int x, int y)
        { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
        // The dim: 0xD8 black over white.
        EXPECT_NEAR (at (50, 50).getRed(), 255 - 0xD8, 2);
        // Panel fill and outline.
        EXPECT_EQ (at (1000, 960), juce::Colour (0xff202020));
        // The outline along the panel's left edge (x 210), 0xFFCB1717.
        int reddest = 0;
        // Scans a few columns around x 210 and keeps the strongest red, because antialiasing can
        // spread the line over neighbouring pixels. The limit on green leaves out light pixels.
        for (int x = 204; x < 216; ++x)
            if (const auto p = at (x, 500); p.getGreen() < 60)
                reddest = juce::jmax (reddest, (int) p.getRed());
        // At half scale the thinner line blends more with its surroundings, so less red is enough.
        EXPECT_GT (reddest, scale < 1.0f ? 90 : 150);
        savePng (image, "About-" + juce::String (scale));
    }

    // The version text in azure, centred in its box.
    const auto image = snapshot (*page, 1.0f);
    // Azure has full blue while the panel's fill has only 0x20, so a blue above 200 marks a pixel
    // of the text.
    int azure = 0;
    for (int y = 280; y < 320; ++y)
        for (int x = 752; x < 1656; ++x)
            azure += image.getPixelAt (x, y).getBlue() > 200 ? 1 : 0;
    EXPECT_GT (azure, 200);
    // The logo is drawn within its box and never enlarged (it is 360 pixels).
    int logoPixels = 0, outside = 0;
    // Scans the whole box of the logo. Its centre is (490, 541), so a 360 pixel logo at its own
    // size spans 310 to 670 across and 361 to 721 down; red beyond that would mean it was enlarged
    // or moved.
    for (int y = 200; y < 882; ++y)
        for (int x = 240; x < 740; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Strong red with little green picks out the logo and skips the grey panel.
            const bool red = p.getRed() > 120 && p.getGreen() < 60;
            if (red)
            {
                ++logoPixels;
                if (x < 310 || x > 670 || y < 361 || y > 721)
                    ++outside;
            }
        }
    // Guards the next check, which would also pass if no logo had been drawn.
    EXPECT_GT (logoPixels, 1000);
    EXPECT_EQ (outside, 0);

    // No logo: the rest paints all the same.
    page->logo = juce::Image();
    const auto noLogo = snapshot (*page, 1.0f);
    EXPECT_EQ (noLogo.getPixelAt (1000, 960), juce::Colour (0xff202020));

    page->closeButton->triggerClick();
    pumpMessages (20);
    // Closing takes the page out of its parent but does not delete it; the unique_ptr still owns
    // it.
    EXPECT_EQ (page->getParentComponent(), nullptr);
}
} // namespace
