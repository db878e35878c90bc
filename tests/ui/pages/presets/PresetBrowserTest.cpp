/*
 * Runs a preset browser on small bank folders in a temporary directory and checks its lists, the
 * calls its listener gets, the favourite copies on disk, painted pixels and its dealings with a
 * library downloader. The make() helper builds the browser, selects a bank and preset, then
 * empties the listener's bank and preset records, so a test counts from zero. Clicks are mouse
 * events handed straight to components, without a window, and row painting goes into images. The
 * browser refers to other fixture objects and has to be destroyed before them.
 */
#include "pages/presets/PresetBrowser.h"

#include "LibraryDownloader.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
bool haveDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// A single click at p in the component's own coordinates. Press point and time equal the event's
// own, so it cannot pass for a drag.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

struct RecordingListener : public PresetBrowser::Listener
{
    void bankSelected (juce::File& f) override { banks.add (f); }
    void presetSelected (juce::File& f) override { presets.add (f); }
    void scrollbarMoved (double banksPosition, double presetsPosition) override
    {
        scrolls.add ({ banksPosition, presetsPosition });
    }
    juce::Array<juce::File> banks, presets;
    juce::Array<juce::Point<double>> scrolls;
};

class PresetBrowserTest : public ::testing::Test
{
protected:
    PresetBrowserTest()
    {
        laf.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colour (0xff20c0ff));
    }

    // The look and feel is a member of this fixture, and JUCE wants it detached from a component
    // before it is destroyed. A test may have destroyed the browser itself, hence the null check.
    ~PresetBrowserTest() override
    {
        if (browser != nullptr)
            browser->setLookAndFeel (nullptr);
    }

    juce::File root() const { return temp.getChildFile ("Presets/ALL"); }
    juce::File favourites() const { return temp.getChildFile ("Presets/Favorites"); }

    void addPreset (const juce::String& bank, const juce::String& name,
                    const juce::String& ext = ".tavoriPreset")
    {
        const auto f = root().getChildFile (bank).getChildFile (name + ext);
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText ("<PluginState/>"));
    }

    // Three banks: "a-bank" (3 presets), "Bass" (2), "keys" (2).
    void addLibrary()
    {
        addPreset ("Bass", "Sub");
        addPreset ("Bass", "growl");
        addPreset ("keys", "Tines");
        addPreset ("keys", "Bell");
        addPreset ("a-bank", "Zed");
        addPreset ("a-bank", "alpha");
        addPreset ("a-bank", "Mid");
    }

    // An empty rootFolder stands for the usual root(). The extension has to be set before
    // setCurrentBank(), since the preset list is filtered by it. Calling make() again destroys the
    // former browser.
    PresetBrowser& make (const juce::String& bank = "Bass", const juce::String& preset = "Sub",
                         LibraryDownloader* downloader = nullptr, juce::File rootFolder = {})
    {
        browser = std::make_unique<PresetBrowser> (rootFolder == juce::File() ? root() : rootFolder,
                                                   favourites(), star, bank, preset, downloader);
        browser->presetExtension = ".tavoriPreset";
        browser->setLookAndFeel (&laf);
        browser->setBounds (0, 0, 600, 400);
        browser->setVisible (true);
        browser->addListener (&listener);
        browser->setCurrentBank (bank, false);
        browser->setCurrentPreset (preset, false);
        listener.banks.clear();
        listener.presets.clear();
        return *browser;
    }

    // Finds the component of a row that is in view; a row scrolled out of the list has none and
    // fails the assertion. Press and release are both sent, at the same point, as in a real click.
    void clickRow (BrowserSection& column, int row, juce::ModifierKeys mods = left)
    {
        auto* rowComponent = column.getListViewport().getComponentForRowIfOnscreen (row);
        ASSERT_NE (rowComponent, nullptr) << row;
        rowComponent->mouseDown (eventAt (*rowComponent, { 10.0f, 10.0f }, mods));
        rowComponent->mouseUp (eventAt (*rowComponent, { 10.0f, 10.0f }, mods));
    }

    TempFolder temp;
    tessan::TessanDefaultLookAndFeel laf;
    juce::Image star = PresetBrowser::createStarImage();
    RecordingListener listener;
    // A downloader that never downloads (no location, so nothing starts);
    // it outlives the browser.
    std::unique_ptr<LibraryDownloader> idleDownloader;
    LibraryDownloader& makeIdleDownloader()
    {
        idleDownloader = std::make_unique<LibraryDownloader> (temp.getChildFile ("Library"), temp.getFolder(),
                                                              false, false);
        return *idleDownloader;
    }
    // Declared last, so it is destroyed first, while the downloader, listener, star image, look
    // and feel and folder it was given still exist.
    std::unique_ptr<PresetBrowser> browser;
};

TEST_F (PresetBrowserTest, ListsBanksAndPresetsSortedIgnoringCaseAndLaysOutTheColumns)
{
    addLibrary();
    // None of the next three presets may be listed under "Bass": two have other extensions, and
    // "Hidden" lies in a subfolder.
    addPreset ("Bass", "notes", ".txt");
    addPreset ("Bass", "Old", ".tessan");
    root().getChildFile ("Bass/Deeper").createDirectory();
    addPreset ("Bass/Deeper", "Hidden");
    auto& b = make();

    // A plain character sort would put "Bass" before "a-bank" and "Sub" before "growl", since
    // capitals come first in ASCII.
    EXPECT_EQ (b.banks, juce::StringArray ({ "a-bank", "Bass", "keys" }));
    EXPECT_EQ (b.presets, juce::StringArray ({ "growl", "Sub" }));
    b.setCurrentBank ("a-bank", false);
    EXPECT_EQ (b.presets, juce::StringArray ({ "alpha", "Mid", "Zed" }));
    b.setCurrentBank ("empty", false);
    EXPECT_TRUE (b.presets.isEmpty());
    EXPECT_EQ (b.getSelectedBank(), root()) << "an unknown bank leaves no selected row";

    // At 600 x 400 each column is half the width less 4, 300 - 4 = 296, and the height less 8 at
    // top and bottom, 400 - 16 = 384. At 601 x 401 the half is rounded down to 300, so just the
    // height grows.
    EXPECT_EQ (b.banksColumn->getBounds(), juce::Rectangle<int> (0, 8, 296, 384));
    EXPECT_EQ (b.presetsColumn->getBounds(), juce::Rectangle<int> (300, 8, 296, 384));
    b.setSize (601, 401);
    EXPECT_EQ (b.presetsColumn->getBounds(), juce::Rectangle<int> (300, 8, 296, 385));
    EXPECT_EQ (b.presetsColumn->getViewport()->getScrollBarThickness(), 12);
    EXPECT_EQ (b.presetsColumn->getRowHeight(), 30);
    EXPECT_TRUE (b.presetsColumn->isPresetColumn);
    EXPECT_FALSE (b.banksColumn->isPresetColumn);
}

TEST_F (PresetBrowserTest, ScrollingEitherColumnReportsBothPositions)
{
    for (int i = 0; i < 40; ++i)
        addPreset ("Many", "Preset " + juce::String (i).paddedLeft ('0', 2));
    auto& b = make ("Many", "Preset 00");
    // 40 rows of 30 pixels make 1200 against a view of 384, so 300 is a reachable position. The
    // scroll bar reports through the message loop, hence the pumping. The single bank does not
    // scroll, so its position stays 0.
    b.presetsColumn->getVerticalScrollBar().setCurrentRangeStart (300.0);
    pumpMessages (30);
    ASSERT_FALSE (listener.scrolls.isEmpty());
    EXPECT_EQ (listener.scrolls.getLast(), juce::Point<double> (0.0, 300.0));
}

TEST (PresetRootTest, OnlyAPlainExpansionNameGivesAFolderInsidePresets)
{
    const juce::File data ("/tmp/tavori-data");
    EXPECT_EQ (PresetBrowser::presetRootFor (data, "ALL"), data.getChildFile ("Presets/ALL"));
    EXPECT_EQ (PresetBrowser::presetRootFor (data, "My Expansion 2"),
               data.getChildFile ("Presets/My Expansion 2"));
    // File::getChildFile() follows ".." and takes an absolute path as it is, so such names would
    // lead out of the presets folder. Names that are empty, dots alone or hold either kind of
    // slash give an empty File.
    for (const char* bad : { "", ".", "..", "../..", "a/b", "a\\b", "/etc" })
        EXPECT_EQ (PresetBrowser::presetRootFor (data, bad), juce::File()) << bad;
}

TEST_F (PresetBrowserTest, SelectingAlwaysTellsTheListenersAlsoForTheCurrentPreset)
{
    addLibrary();
    auto& b = make();
    // make() has already selected "Sub", so both calls name the current preset, and both values of
    // the second argument must reach the listener.
    b.setCurrentPreset ("Sub", false);
    b.setCurrentPreset ("Sub", true);
    ASSERT_EQ (listener.presets.size(), 2);
    EXPECT_EQ (listener.presets[1], root().getChildFile ("Bass/Sub.tavoriPreset"));
    b.setCurrentBank ("keys", false);
    ASSERT_EQ (listener.banks.size(), 1);
    EXPECT_EQ (listener.banks[0], root().getChildFile ("keys"));
    EXPECT_EQ (b.presets, juce::StringArray ({ "Bell", "Tines" }));
}

TEST_F (PresetBrowserTest, ClicksGuardALoadingPresetAndAPressBelowTheRowsReleasesIt)
{
    addLibrary();
    auto& b = make();
    auto& column = *b.presetsColumn;
    ASSERT_EQ (column.currentRow, 1); // "Sub"

    clickRow (column, 0);
    ASSERT_EQ (listener.presets.size(), 1);
    EXPECT_EQ (listener.presets[0].getFileName(), "growl.tavoriPreset");
    // A click puts the progress to 0, and while it is below 1 the row counts as loading. The test
    // moves the value itself to play the later stages of a load.
    EXPECT_EQ (column.loadProgress, 0.0f);

    // Still loading: the same row again does nothing, another row loads.
    column.loadProgress = 0.5f;
    clickRow (column, 0);
    EXPECT_EQ (listener.presets.size(), 1);
    clickRow (column, 1);
    ASSERT_EQ (listener.presets.size(), 2);
    EXPECT_EQ (listener.presets[1].getFileName(), "Sub.tavoriPreset");

    // A press below the rows (on the list's content) sets the progress to 1.
    column.loadProgress = 0.3f;
    auto* content = column.getViewport()->getViewedComponent();
    content->mouseDown (eventAt (*content, { 20.0f, 200.0f }, right));
    EXPECT_EQ (column.loadProgress, 0.3f) << "the right button changes nothing";
    // Sent to the list box itself, where y = 200 lies below the two rows of 30 pixels each.
    // Progress 1 ends the guard, so the next click on the current row is reported again.
    column.mouseDown (eventAt (column, { 20.0f, 200.0f }, left));
    EXPECT_EQ (column.loadProgress, 1.0f);
    clickRow (column, 1);
    EXPECT_EQ (listener.presets.size(), 3) << "loaded: the current row can be clicked again";

    // A bank click lists that bank.
    clickRow (*b.banksColumn, 2);
    ASSERT_EQ (listener.banks.size(), 1);
    EXPECT_EQ (b.currentBank, "keys");
}

TEST_F (PresetBrowserTest, AnEmptyColumnIgnoresClicksAndCreatesNoFolder)
{
    root().getChildFile ("Empty").createDirectory();
    auto& b = make ("Empty", "");
    auto& column = *b.presetsColumn;
    EXPECT_EQ (column.getComponentForRowNumber (0) != nullptr ? column.getNumRows() : 0, 0);
    // With no rows there is nothing to click, so the handlers are called directly with row numbers
    // out of range. They must neither report a preset nor copy a favourite.
    column.listBoxItemClicked (0, eventAt (column, { 5.0f, 5.0f }, left));
    column.rowRightClicked (0);
    column.rowRightClicked (3);
    EXPECT_TRUE (listener.presets.isEmpty());
    EXPECT_FALSE (favourites().exists());
}

TEST_F (PresetBrowserTest, ArrowKeysStepThroughTheBanksAndWrapAtBothEnds)
{
    // Order of the walk: "alpha", "Mid", "Zed" in "a-bank", then "growl", "Sub" in "Bass", then
    // "Bell", "Tines" in "keys". Stepping crosses from bank to bank, but at either end of the
    // library it wraps inside the bank and does not jump to the other end.
    addLibrary();
    auto& b = make ("a-bank", "Mid");
    auto last = [this] { return listener.presets.getLast().getFileNameWithoutExtension(); };

    b.nextPreset();
    EXPECT_EQ (last(), "Zed");
    // Down past a middle bank's last preset: the next bank's first.
    b.nextPreset();
    EXPECT_EQ (b.currentBank, "Bass");
    EXPECT_EQ (last(), "growl");
    EXPECT_EQ (listener.presets.getLast(), root().getChildFile ("Bass/growl.tavoriPreset"));
    b.nextPreset();
    EXPECT_EQ (last(), "Sub");
    b.nextPreset();
    EXPECT_EQ (b.currentBank, "keys");
    EXPECT_EQ (last(), "Bell");
    b.nextPreset();
    EXPECT_EQ (last(), "Tines");
    // The last preset of the last bank: the same bank's first.
    b.nextPreset();
    EXPECT_EQ (b.currentBank, "keys");
    EXPECT_EQ (last(), "Bell");

    // Up on the first row reports -1 and moves to the previous bank's last.
    b.previousPreset();
    EXPECT_EQ (b.currentBank, "Bass");
    EXPECT_EQ (last(), "Sub");
    b.previousPreset();
    EXPECT_EQ (last(), "growl");
    b.previousPreset();
    EXPECT_EQ (b.currentBank, "a-bank");
    EXPECT_EQ (last(), "Zed");
    b.setCurrentPreset ("alpha", false);
    // The first preset of the first bank: the same bank's last.
    b.previousPreset();
    EXPECT_EQ (b.currentBank, "a-bank");
    EXPECT_EQ (last(), "Zed");
    EXPECT_EQ (b.presetsColumn->loadProgress, 0.0f);

    // Keys other than the arrows are not taken.
    EXPECT_FALSE (b.presetsColumn->keyPressed (juce::KeyPress ('a')));
    // The down arrow is taken when it comes from the presets column. With shift held it is a
    // different KeyPress and is not taken.
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::downKey), b.presetsColumn.get()));
    EXPECT_FALSE (
        b.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
                      b.presetsColumn.get()));
}

TEST_F (PresetBrowserTest, RightClickTogglesTheFavouriteCopyOnlyInThePresetsColumn)
{
    addLibrary();
    auto& b = make();
    auto& column = *b.presetsColumn;
    const auto bankFavourites = favourites().getChildFile ("Bass");

    clickRow (*b.banksColumn, 1, right);
    EXPECT_FALSE (favourites().exists()) << "banks have no favourites";

    clickRow (column, 1, right); // "Sub"
    EXPECT_TRUE (bankFavourites.getChildFile ("Sub.tavoriPreset").existsAsFile());
    EXPECT_EQ (b.favouritesList, juce::StringArray ({ "Sub" }));
    clickRow (column, 0, right); // "growl"
    EXPECT_TRUE (bankFavourites.getChildFile ("growl.tavoriPreset").existsAsFile());
    EXPECT_TRUE (listener.presets.isEmpty()) << "a right click selects nothing";

    // One of several: the folder stays; the only one: it goes.
    clickRow (column, 1, right);
    EXPECT_FALSE (bankFavourites.getChildFile ("Sub.tavoriPreset").exists());
    EXPECT_TRUE (bankFavourites.isDirectory());
    clickRow (column, 0, right);
    EXPECT_FALSE (bankFavourites.exists());

    // The list is read back from the folder on a bank change.
    clickRow (column, 0, right);
    b.setCurrentBank ("keys", false);
    EXPECT_TRUE (b.favouritesList.isEmpty());
    b.setCurrentBank ("Bass", false);
    EXPECT_EQ (b.favouritesList, juce::StringArray ({ "growl" }));
}

TEST_F (PresetBrowserTest, BrowsingTheFavouritesFolderInAnyLetterCaseShowsNoStarsAndTakesNoRightClicks)
{
    // The favourites folder "Favorites" browsed as "FAVORITES".
    const auto f = temp.getChildFile ("Presets/FAVORITES/Bass/Sub.tavoriPreset");
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("<PluginState/>");
    // Where letter case counts in file names, "FAVORITES" and "Favorites" are two folders. The
    // browser must still treat this root as the favourites, and a copy made by mistake would show
    // up in the second folder.
    auto& b = make ("Bass", "Sub", nullptr, temp.getChildFile ("Presets/FAVORITES"));
    EXPECT_EQ (b.presets, juce::StringArray ({ "Sub" }));
    EXPECT_TRUE (b.favouritesList.isEmpty());
    clickRow (*b.presetsColumn, 0, right);
    EXPECT_TRUE (f.existsAsFile());
    EXPECT_TRUE (b.favouritesList.isEmpty());
    EXPECT_FALSE (favourites().exists());
}

// Paints one row of a column into an image.
juce::Image paintRow (BrowserSection& column, int row, bool selected, int width = 300)
{
    // The image starts fully transparent, so alpha 0 later means that nothing was painted there.
    juce::Image image (juce::Image::ARGB, width, BrowserSection::rowHeight, true);
    juce::Graphics g (image);
    column.paintListBoxItem (row, g, width, BrowserSection::rowHeight, selected);
    return image;
}

// Pixels of the text area (x from 32) that are opaque and near the colour.
int textPixelsNear (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = BrowserSection::textLeft; x < image.getWidth(); ++x)
        {
            // Alpha above 200 leaves out the faint edges of the letters, and each channel may
            // differ by up to 39 from the colour sought.
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) < 40 &&
                std::abs (p.getGreen() - colour.getGreen()) < 40 &&
                std::abs (p.getBlue() - colour.getBlue()) < 40)
                ++n;
        }
    return n;
}

TEST_F (PresetBrowserTest, RowsPaintTheBarByProgressTheContrastTextTheHoverTintAndTheStar)
{
    addLibrary();
    auto& b = make();
    auto& presetsColumn = *b.presetsColumn;
    const auto accent = juce::Colour (0xff20c0ff);

    // The presets column's bar is (width - 2) x progress wide, the banks column's full.
    presetsColumn.loadProgress = 0.5f;
    // Row 1 is the selected "Sub". The bar is (300 - 2) x 0.5 = 149 wide, so x = 140 lies in it
    // and x = 155 does not.
    auto half = paintRow (presetsColumn, 1, true);
    EXPECT_EQ (half.getPixelAt (140, 15), accent);
    EXPECT_EQ (half.getPixelAt (155, 15).getAlpha(), 0);
    auto full = paintRow (*b.banksColumn, 1, true);
    EXPECT_EQ (full.getPixelAt (290, 15), accent);
    EXPECT_EQ (full.getPixelAt (299, 15).getAlpha(), 0);
    // Corner 4: the very corner stays clear.
    EXPECT_LT (full.getPixelAt (0, 0).getAlpha(), 128);

    // Progress 0 shows no bar, but the text takes the contrast colour.
    struct Case
    {
        juce::Colour accent, text;
    };
    for (const auto& c : { Case{ juce::Colour (0xffffff00), juce::Colours::black },
                           Case{ juce::Colour (0xff0000ff), juce::Colours::white } })
    {
        // Yellow is light and asks for black text, blue is dark and asks for white. With no bar
        // painted, the count for the accent must be 0 both times.
        laf.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, c.accent);
        EXPECT_EQ (BrowserSection::textColourOn (c.accent), c.text);
        presetsColumn.loadProgress = 0.0f;
        auto image = paintRow (presetsColumn, 1, true);
        EXPECT_EQ (image.getPixelAt (100, 2).getAlpha(), 0) << "no bar";
        EXPECT_GT (textPixelsNear (image, c.text), 20);
        EXPECT_EQ (textPixelsNear (image, c.accent), 0);
    }
    laf.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, accent);

    // Hovered, not selected: the accent at alpha 0x33 over the whole row, text in the accent.
    presetsColumn.hoveredRow = 0;
    auto hovered = paintRow (presetsColumn, 0, false);
    // The bottom right pixel of the 300 x 30 row, clear of text. The colour has a tolerance
    // because stored values are premultiplied by alpha, and at 0x33 of 255 rounding costs
    // precision.
    EXPECT_EQ (hovered.getPixelAt (299, 29).getAlpha(), 0x33);
    EXPECT_NEAR (hovered.getPixelAt (299, 29).getRed(), accent.getRed(), 4);
    presetsColumn.hoveredRow = -1;
    auto plain = paintRow (presetsColumn, 0, false);
    EXPECT_EQ (plain.getPixelAt (299, 29).getAlpha(), 0);
    EXPECT_GT (textPixelsNear (plain, accent), 20);

    // A favourite's star at (4, 4), unscaled.
    EXPECT_EQ (plain.getPixelAt (4 + star.getWidth() / 2, 4 + star.getHeight() / 2).getAlpha(), 0);
    // The name goes straight into the list and no copy exists on disk, so the star is painted by
    // the list alone.
    b.favouritesList.add ("growl");
    auto starred = paintRow (presetsColumn, 0, false);
    EXPECT_EQ (starred.getPixelAt (4 + star.getWidth() / 2, 4 + star.getHeight() / 2),
               star.getPixelAt (star.getWidth() / 2, star.getHeight() / 2));
    EXPECT_EQ (starred.getPixelAt (3, 3).getAlpha(), 0);
}

TEST_F (PresetBrowserTest, SnapshotsAtBothScales)
{
    addLibrary();
    auto& b = make ("a-bank", "Mid");
    b.presetsColumn->loadProgress = 0.6f;
    b.favouritesList.add ("Zed");
    const auto out = juce::File (TAVORI_TEST_CACHE_DIR).getChildFile ("snapshots");
    out.createDirectory();
    for (float scale : { 1.0f, 0.5f })
    {
        // The pixel tested below is 15 into row 0, under the column's top of 8: (10, 23) at full
        // scale and (5, 12) at half, where 11.5 is rounded.
        const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (600 * scale));
        // FileOutputStream opens an existing file at its end. Going to the start and truncating
        // there replaces a snapshot from an earlier run instead of appending to it.
        juce::FileOutputStream stream (out.getChildFile ("PresetBrowser-" + juce::String (scale) + ".png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (image, stream);
        // The banks column's selected row ("a-bank", row 0) is a full bar.
        EXPECT_EQ (
            image.getPixelAt (juce::roundToInt (10 * scale), juce::roundToInt (8 * scale + 15 * scale)),
            juce::Colour (0xff20c0ff));
    }
}

TEST_F (PresetBrowserTest, WhileTheLibraryDownloadsOnlyTheAvailableListIsShown)
{
    addLibrary();
    auto& d = makeIdleDownloader();
    // While done is false the browser shows what the downloader announces and not what lies on
    // disk. That is why the list is empty below although "Bass" holds two files.
    ASSERT_FALSE (d.done.load());
    auto& b = make ("Bass", "Sub", &d);
    EXPECT_TRUE (d.manager.hasListener (&b));
    EXPECT_TRUE (b.presets.isEmpty());
    ASSERT_TRUE ((bool) d.onAvailablePresets);

    // Hidden: dropped.
    juce::StringArray list ({ "Sub" });
    // The browser is marked visible but has no window or parent, so isShowing() is false and it
    // ignores the list.
    d.onAvailablePresets (list);
    EXPECT_TRUE (b.presets.isEmpty());

    if (!haveDisplay())
        GTEST_SKIP() << "showing the browser needs a display";
    b.addToDesktop (0);
    b.setVisible (true);
    ASSERT_TRUE (b.isShowing());

    juce::StringArray empty;
    d.onAvailablePresets (empty);
    EXPECT_TRUE (b.showDownloadingHint);
    auto hint = b.createComponentSnapshot (b.getLocalBounds());
    int accentPixels = 0;
    // The area lies inside the presets column, which spans x 300 to 596 and starts at y = 8. The
    // accent has full blue, so the count finds hint text painted in it.
    for (int y = 20; y < 140; ++y)
        for (int x = 305; x < 595; ++x)
            accentPixels += hint.getPixelAt (x, y).getBlue() > 200 ? 1 : 0;
    EXPECT_GT (accentPixels, 50) << "the downloading hint";

    d.onAvailablePresets (list);
    EXPECT_FALSE (b.showDownloadingHint);
    EXPECT_EQ (b.presets, list);
    EXPECT_EQ (b.presetsColumn->getSelectedRow(), 0);

    // Done: a pass's end lists the whole bank.
    d.done = true;
    // Called by hand in place of the download manager. With done set, the list comes from the disk
    // again, so "growl" appears without having been announced.
    b.downloadSucceededUI (&d.manager);
    EXPECT_EQ (b.presets, juce::StringArray ({ "growl", "Sub" }));
    b.removeFromDesktop();
}

TEST_F (PresetBrowserTest, TheDownloaderForgetsTheBrowserWhenItGoes)
{
    auto& d = makeIdleDownloader();
    addLibrary();
    make ("Bass", "Sub", &d);
    // A copy, because the downloader's own handler is empty once the browser is destroyed. It
    // plays the part of one still travelling with a job or a posted message.
    auto handler = d.onAvailablePresets;
    // A job queued with the browser's handler, still running as it goes.
    d.pool = std::make_unique<juce::ThreadPool> (LibraryDownloader::poolThreads);
    // The job takes the handler with it and may finish before or after the browser goes; pumping
    // then lets a posted list arrive.
    ASSERT_TRUE (d.queueAvailablePresets (root().getChildFile ("Bass"), handler));
    browser.reset();
    pumpMessages (200);
    EXPECT_FALSE ((bool) d.onAvailablePresets);
    EXPECT_FALSE (d.manager.hasListener (nullptr));
    // A list posted before the browser went carries the handler; it reaches nobody.
    juce::StringArray list ({ "Sub" });
    // The handler has to notice that its browser is gone and do nothing; a call into the destroyed
    // object is the failure this test looks for.
    handler (list);
}
} // namespace
