/*
 * Drives a tessan::WaveDisplaySelector without a user at the mouse and checks what it loads, shows
 * and draws. Made-up mouse events and direct button clicks go in, and in all but the last test a
 * menuRunner hook copies the menu's items and answers with nextChoice as the pick. The selector
 * then loads through the table it was given, whose listeners report back: LoadCounter counts
 * loads, and EditRecorder logs what the selector passes on. nextChoice must be set before the
 * click, because the hook answers during it.
 */
#include "ui/WaveDisplaySelector.h"
#include "support/MessageLoop.h"
#include "support/RepaintCounter.h"
#include "support/TestProcessor.h"
#include "support/WavetableFixtures.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "ui/WaveformDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace tavori::test;

namespace
{
// The same component serves as event component and originator, which is how a test pretends that
// the mouse is on a child button rather than on the selector itself. The position stays at (5, 5),
// so the source is what tells events apart.
juce::MouseEvent eventFrom (juce::Component& source, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (5.0f, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &source, &source, now, at, now, 1, false);
}

// Counts the table's change calls (loads), so tests see whether a choice loaded.
struct LoadCounter : tessan::Wavetable::Listener
{
    void wavetableChanged (tessan::Wavetable*) override { ++loads; }
    int loads = 0;
};

// Several recorders can write into one log, so the order of the strings is the order of the calls
// and the id prefix tells who was called.
struct EditRecorder : tessan::WaveDisplaySelector::EditListener
{
    EditRecorder (juce::StringArray& log, juce::String name)
        : calls (log)
        , id (std::move (name))
    {
    }
    void editClicked (tessan::WaveDisplaySelector*) override { calls.add (id + ":edit"); }
    void wavetableChanged (tessan::WaveDisplaySelector*) override
    {
        // The thread check goes into the logged text, so a call made on a loader thread fails the
        // plain string comparison in a test.
        calls.add (id +
                   (juce::MessageManager::existsAndIsCurrentThread() ? ":changed" : ":changed-off-thread"));
    }
    // Borrowed: the log must outlive the recorder.
    juce::StringArray& calls;
    juce::String id;
};

// A table of several frames, frame k holding the constant k / 10.
class FramesTable : public tessan::Wavetable
{
public:
    explicit FramesTable (int n)
    {
        isMultiFrame = true;
        for (int k = 0; k < n; ++k)
        {
            // Every sample of a frame is equal, so the height of a drawn curve tells which frames
            // were mixed: frame 3 is 0.3 throughout.
            std::vector<float> constant (256, (float) k / 10.0f);
            frames.add (new tessan::Wavetable())->updateTableWithWaveform (constant.data(), 256);
        }
        tableName = "Frames";
    }
    int numberOfWavetables() override { return frames.size(); }
    // OwnedArray checks its bounds, so an index outside the frames gives nullptr.
    tessan::Wavetable* getWavetable (int i) override { return frames[i]; }

    juce::OwnedArray<tessan::Wavetable> frames;
};

// What a menu held, copied while it is shown (its items go with it).
struct MenuItemInfo
{
    int id;
    juce::String text;
    bool ticked;
    bool custom;
    std::vector<MenuItemInfo> subItems;
};

std::vector<MenuItemInfo> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemInfo> items;
    // The iterator stays on one menu level by default, so sub-menus are reached by the recursion
    // below.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.customComponent != nullptr,
                           item.subMenu != nullptr ? itemsOf (*item.subMenu) : std::vector<MenuItemInfo>() });
    }
    return items;
}

// Members are destroyed in reverse order, so the selector goes before the table it points to. A
// test that hands the selector a local table has to point it back before the body ends.
class WaveDisplaySelectorTest : public ::testing::Test
{
protected:
    WaveDisplaySelectorTest()
    {
        shapes = folder.get().getChildFile ("LFOs");
        for (auto name : { "Saw", "Pad 10", "Pad 2", "Square" })
            writeFile (shapes.getChildFile (juce::String (name) + ".wav"), makeWav (sineWave (2048)));
        table.folder = shapes;
        // Deliberately not in sorted order: here "Saw" has index 0 and "Square" 3, while the menus
        // show "Pad 2", "Pad 10", "Saw", "Square". This keeps stored indices and menu ids
        // distinguishable.
        table.nameList = { "Saw", "Pad 10", "Pad 2", "Square" };
        table.addListener (&loads);
        selector.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colours::orange);
        selector.setSize (200, 100);
        selector.setVisible (true);
        // Stands in for the modal menu, which would block. A result of 0 means dismissed; another
        // value is the id of the chosen item.
        selector.menuRunner = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
        {
            shownMenus.push_back (itemsOf (menu));
            visibleItems.add (options.getItemThatMustBeVisible());
            return nextChoice;
        };
    }
    // The counter is declared after the table and so dies first; it has to be unregistered while
    // both still exist.
    ~WaveDisplaySelectorTest() override { table.removeListener (&loads); }

    void load (const juce::String& name)
    {
        // Loads directly through the table, then clears the counter, so that later counts hold
        // just the loads the selector caused.
        table.updateTableFromFile (name, false);
        loads.loads = 0;
    }

    // Calls the handler directly, without mouse events. Passing the selector itself stands for a
    // click on the curve, which opens the menu.
    void click (juce::Button& b) { selector.buttonClicked (&b); }

    TemporaryFolder folder;
    juce::File shapes;
    tessan::Wavetable table;
    LoadCounter loads;
    tessan::WaveDisplaySelector selector;
    std::vector<std::vector<MenuItemInfo>> shownMenus;
    juce::Array<int> visibleItems;
    int nextChoice = 0;
};
} // namespace

TEST_F (WaveDisplaySelectorTest, ButtonsSitWhereTheyBelongAndShowOnlyWhileTheMouseIsOver)
{
    // At 200 px wide the two arrows mirror each other: 162 + 30 = 192 leaves 8 px on the right, as
    // on the left. The edit button ends at 198, 2 px from the edge.
    EXPECT_EQ (selector.previousButton->getBounds(), juce::Rectangle<int> (8, 38, 30, 30));
    EXPECT_EQ (selector.nextButton->getBounds(), juce::Rectangle<int> (162, 38, 30, 30));
    EXPECT_EQ (selector.editButton->getBounds(), juce::Rectangle<int> (158, 2, 40, 30));
    EXPECT_EQ (selector.getTimerInterval(), 40);

    selector.mouseEnter (eventFrom (selector));
    EXPECT_TRUE (selector.previousButton->isVisible());
    EXPECT_TRUE (selector.editButton->isVisible());
    // From the curve onto "<": the selector hears its own exit, then the child's enter.
    selector.mouseExit (eventFrom (selector));
    // The exit just before must not win for good: the enter event from a child has to bring the
    // buttons back, or they would vanish under the pointer as the user reaches for them.
    selector.mouseEnter (eventFrom (*selector.previousButton));
    EXPECT_TRUE (selector.previousButton->isVisible());
    EXPECT_TRUE (selector.nextButton->isVisible());
    EXPECT_TRUE (selector.editButton->isVisible());
    EXPECT_TRUE (selector.mouseIsOver);
    // Leaving the selector altogether.
    selector.mouseExit (eventFrom (*selector.previousButton));
    EXPECT_FALSE (selector.previousButton->isVisible());
    EXPECT_FALSE (selector.nextButton->isVisible());
    EXPECT_FALSE (selector.editButton->isVisible());
}

TEST_F (WaveDisplaySelectorTest, AClickOnAChildNeverOpensTheMenuAndOneOnTheCurveDoes)
{
    load ("Saw");
    selector.setWavetable (&table);
    for (auto* child :
         { selector.previousButton.get(), selector.nextButton.get(), selector.editButton.get() })
    {
        // Each child gets the full press, release and click, since a menu opened from any of the
        // three would show up in shownMenus.
        selector.mouseDown (eventFrom (*child, juce::ModifierKeys::leftButtonModifier));
        selector.mouseUp (eventFrom (*child, juce::ModifierKeys::leftButtonModifier));
        click (*child);
    }
    EXPECT_TRUE (shownMenus.empty());

    selector.mouseDown (eventFrom (selector, juce::ModifierKeys::leftButtonModifier));
    selector.mouseUp (eventFrom (selector, juce::ModifierKeys::leftButtonModifier));
    // Press and release together open exactly one menu. Afterwards the selector counts the mouse
    // as gone and hides its arrows.
    EXPECT_EQ (shownMenus.size(), 1u);
    EXPECT_FALSE (selector.mouseIsOver);
    EXPECT_FALSE (selector.nextButton->isVisible());
}

TEST_F (WaveDisplaySelectorTest, ArrowsStepThroughTheStoredListAndStopAtBothEnds)
{
    load ("Saw"); // the first stored name
    selector.setWavetable (&table);
    // The position is the index of the table's name in nameList, so "Saw" is 0 and three steps
    // forward end at 3, "Square".
    EXPECT_EQ (selector.position, 0.0f);
    click (*selector.previousButton);
    EXPECT_EQ (loads.loads, 0) << "'<' on the first name does nothing";

    click (*selector.nextButton);
    EXPECT_EQ (table.tableName, "Pad 10") << "stored order, not sorted";
    EXPECT_EQ (selector.tableName, "Pad 10");
    click (*selector.nextButton);
    click (*selector.nextButton);
    EXPECT_EQ (table.tableName, "Square");
    EXPECT_EQ (selector.position, 3.0f);
    const int before = loads.loads;
    click (*selector.nextButton);
    EXPECT_EQ (loads.loads, before) << "'>' on the last name does nothing";
}

TEST_F (WaveDisplaySelectorTest, ANameMissingFromTheListGivesPositionMinusOneAndNextPicksTheFirst)
{
    load ("Gone"); // no such file: "Gone-MISSING"
    selector.setWavetable (&table);
    // The table's name is now "Gone-MISSING", which is not in the list, hence -1. "<" has nowhere
    // to go, while ">" steps from -1 to 0 and loads "Saw".
    EXPECT_EQ (selector.position, -1.0f);
    click (*selector.previousButton);
    EXPECT_EQ (loads.loads, 0);
    click (*selector.nextButton);
    EXPECT_EQ (table.tableName, "Saw");
    EXPECT_EQ (selector.position, 0.0f);
}

TEST_F (WaveDisplaySelectorTest, TheTextMenuListsNamesNaturallyWithTheCurrentTickedAndADismissReloadsIt)
{
    load ("Pad 10");
    selector.setWavetable (&table);
    nextChoice = 0;
    click (selector);
    ASSERT_EQ (shownMenus.size(), 1u);
    // A copy, because later clicks append to shownMenus and may move its elements.
    const auto items = shownMenus[0];
    ASSERT_EQ (items.size(), 4u);
    const char* expected[] = { "Pad 2", "Pad 10", "Saw", "Square" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (items[i].text, expected[i]);
        EXPECT_EQ (items[i].id, i + 1);
        // Ids count the sorted rows from 1, so "Pad 10" in row 1 has id 2, the item the menu must
        // keep visible. The selector's position counts in the stored list instead.
        EXPECT_EQ (items[i].ticked, i == 1);
    }
    EXPECT_EQ (visibleItems[0], 2);
    EXPECT_EQ (loads.loads, 1) << "a dismissed text menu reloads the current name";
    EXPECT_EQ (table.tableName, "Pad 10");

    nextChoice = 4; // "Square"
    click (selector);
    EXPECT_EQ (table.tableName, "Square");
    EXPECT_EQ (selector.position, 3.0f) << "the stored index";

    // "-1" is no choice.
    table.nameList.add ("-1");
    loads.loads = 0;
    // Unlike a dismissal, which reloads the current name, picking this entry loads nothing and
    // leaves the shown name alone.
    nextChoice = 1; // "-1" sorts first
    click (selector);
    EXPECT_EQ (shownMenus.back()[0].text, "-1");
    EXPECT_EQ (loads.loads, 0);
    EXPECT_EQ (selector.tableName, "Square");
}

TEST_F (WaveDisplaySelectorTest, TheThumbnailMenuChangesNothingWhenDismissedAndReloadsTheCurrentWhenChosen)
{
    TestProcessor processor;
    auto& state = processor.state;
    // In this mode the names come from the state, not from the table's nameList, and the menu
    // sorts the state's own list, so its order stays changed afterwards.
    state.lfoFolder = shapes;
    state.lfoNames = { "Square", "Saw", "Pad 2", "Pad 10" };
    selector.state = &state;
    selector.thumbnailMenu = true;
    load ("Saw");
    selector.setWavetable (&table);

    nextChoice = 0;
    click (selector);
    EXPECT_EQ (loads.loads, 0) << "a dismissed thumbnail menu changes nothing";
    const auto items = shownMenus[0];
    ASSERT_EQ (items.size(), 4u);
    for (const auto& item : items)
        EXPECT_TRUE (item.custom);
    EXPECT_EQ (state.lfoNames, juce::StringArray ({ "Pad 2", "Pad 10", "Saw", "Square" }))
        << "sorted in place";

    // The id counts in the list as sorted by the previous click: 3 is index 2, "Saw". The load
    // counter is still 0 here, so the next check sees this one reload.
    nextChoice = 3; // "Saw", the current one
    click (selector);
    EXPECT_EQ (loads.loads, 1) << "choosing the current thumbnail reloads it";
    EXPECT_EQ (table.tableName, "Saw");
}

TEST_F (WaveDisplaySelectorTest, TheFileListMenuHasOneSubMenuPerPresetFolderWithLfoFiles)
{
    TestProcessor processor;
    auto& state = processor.state;
    const auto presets = folder.get().getChildFile ("Presets");
    state.presetsFolder = presets;
    for (auto path : { "ALL/LFOs/b.wav", "ALL/LFOs/a 10.wav", "ALL/LFOs/a 2.wav", "Bank 2/LFOs/c.wav",
                       "FAVORITES/LFOs/f.wav" })
        writeFile (presets.getChildFile (path), makeWav (sineWave (1024)));
    // WAV bytes under a .txt name: the file must not appear among the three entries of "ALL".
    writeFile (presets.getChildFile ("ALL/LFOs/notes.txt"), makeWav ({ 0.0f }));
    presets.getChildFile ("Empty/LFOs").createDirectory();

    selector.state = &state;
    selector.useFileList = true;
    load ("Saw");
    selector.setWavetable (&table);

    nextChoice = 0;
    click (selector);
    EXPECT_EQ (loads.loads, 0) << "nothing loads while no file was chosen";
    juce::StringArray names;
    for (const auto& f : selector.fileList)
        names.add (f.getParentDirectory().getParentDirectory().getFileName() + "/" + f.getFileName());
    EXPECT_EQ (names, juce::StringArray ({ "ALL/a 2.wav", "ALL/a 10.wav", "ALL/b.wav", "Bank 2/c.wav" }));

    const auto top = shownMenus[0];
    ASSERT_EQ (top.size(), 2u) << "no sub-menu for FAVORITES or a folder without files";
    EXPECT_EQ (top[0].text, "ALL");
    EXPECT_EQ (top[0].subItems.size(), 3u);
    EXPECT_EQ (top[1].text, "Bank 2");
    const auto& bank2 = top[1].subItems;
    ASSERT_EQ (bank2.size(), 1u);
    // Numbering runs on across sub-menus: "ALL" uses 1 to 3, so the first file of "Bank 2" gets 4
    // and gives position 3 when chosen.
    EXPECT_EQ (bank2[0].id, 4) << "ids index the file list from 1";
    EXPECT_TRUE (bank2[0].custom);

    nextChoice = 4;
    click (selector);
    EXPECT_EQ (selector.currentFile.getFileName(), "c.wav");
    EXPECT_EQ (selector.position, 3.0f);
    EXPECT_EQ (table.tableName, "c");

    nextChoice = 0;
    // A file is current by now, so a dismissal counts as one reload, whereas the first dismissal
    // above had nothing to reload.
    loads.loads = 0;
    click (selector);
    EXPECT_EQ (loads.loads, 1) << "a dismissed menu reloads the current file";
    EXPECT_EQ (visibleItems.getLast(), 4);
}

TEST_F (WaveDisplaySelectorTest, TheLoadingBarShowsWhileLoadingAndGoesAfterTheNextTickAtOne)
{
    load ("Saw");
    selector.setWavetable (&table);
    auto& repaints = RepaintCounter::attachTo (selector);
    // Paints into a transparent image, so an alpha of 0 proves that nothing was drawn at that
    // pixel.
    auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        selector.paintButton (g, false, false);
        return image;
    };
    // Half of the 200 px width gives a bar 100 px wide: x = 50 lies inside it and x = 150 beyond
    // it.
    table.loadProgress = 0.5f;
    selector.timerCallback();
    EXPECT_EQ (repaints.count, 1);
    auto image = render();
    // The image keeps colours multiplied by their alpha, so reading one back can be off by
    // rounding; the checks on red and alpha leave room for that.
    EXPECT_GT (image.getPixelAt (50, 45).getRed(), 250) << "the bar (0, 40, 100, 20)";
    EXPECT_NEAR (image.getPixelAt (50, 45).getAlpha(), 0xCC, 1);
    EXPECT_EQ (image.getPixelAt (150, 45).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "nothing else while loading";

    table.loadProgress = 1.0f;
    // The tick that finds the progress at 1 still has to repaint, or the bar would stay on screen.
    // It also brings shownLoadProgress up to 1, and the next tick has nothing left to draw.
    selector.timerCallback();
    EXPECT_EQ (repaints.count, 2);
    EXPECT_EQ (selector.shownLoadProgress, 1.0f);
    image = render();
    EXPECT_GT (image.getPixelAt (0, 1).getAlpha(), 0) << "the outline is back";
    selector.timerCallback();
    EXPECT_EQ (repaints.count, 2) << "idle: no repaint";
}

TEST_F (WaveDisplaySelectorTest, FullScaleSitsTwoPixelsInsideAndNarrowSelectorsDrawAFlatLine)
{
    std::vector<float> high (2048, 1.0f), low (2048, -1.0f);
    table.updateTableWithWaveform (high.data(), 2048);
    selector.setWavetable (&table);
    // With a height of 100 and 2 px kept free at both ends, a sample v lands at y = 2 + 96 * (0.5
    // - 0.5 * v): +1 gives 2, 0 gives 50 and -1 gives 98.
    auto curve = selector.createCurve (200, 100);
    EXPECT_FLOAT_EQ (curve.getBounds().getY(), 2.0f) << "+1 is drawn 2 px below the top";
    table.updateTableWithWaveform (low.data(), 2048);
    curve = selector.createCurve (200, 100);
    EXPECT_FLOAT_EQ (curve.getBounds().getBottom(), 98.0f) << "-1 2 px above the bottom";
    // The table still holds -1 throughout, so inverting moves the line from 98 up to 2.
    selector.invert = true;
    EXPECT_FLOAT_EQ (selector.createCurve (200, 100).getBounds().getY(), 2.0f);
    selector.invert = false;

    // The table's -1 would be drawn at 98, so a line at 50 shows that the samples are ignored at
    // these widths. Width 0 must work as well.
    for (int w : { 0, 1, 4, 5, 6 })
    {
        curve = selector.createCurve (w, 100);
        EXPECT_EQ (curve.getBounds().getHeight(), 0.0f) << w;
        EXPECT_FLOAT_EQ (curve.getBounds().getY(), 50.0f) << w;
    }
    selector.setSize (6, 100);
    juce::Image image (juce::Image::ARGB, 6, 100, true);
    juce::Graphics g (image);
    selector.paintButton (g, false, false);
    EXPECT_GT (image.getPixelAt (0, 10).getAlpha(), 0) << "the outline";
    EXPECT_GT (image.getPixelAt (2, 50).getAlpha(), 0) << "the flat line";
    // Just inside the outline and well above the middle line, so nothing may be drawn here.
    EXPECT_EQ (image.getPixelAt (3, 10).getAlpha(), 0);
}

TEST_F (WaveDisplaySelectorTest, SeveralFramesFollowSliderAndModulationOnlyWhileTheHoldFlagIsClear)
{
    FramesTable frames (5);
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    float modulation = 0.0f;
    selector.positionSlider = &slider;
    selector.modulationValue = &modulation;
    // As a listener the selector follows the slider during setValue, without a tick. The
    // modulation is a plain float that it reads through a pointer, so a change there shows only
    // after timerCallback.
    slider.addListener (&selector);
    selector.setWavetable (&frames);

    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (selector.position, 2.0f) << "slider value x (frames - 1)";
    // The modulation is added to the slider value before scaling: (0.5 + 0.25) * 4 = 3.
    modulation = 0.25f;
    selector.timerCallback();
    EXPECT_EQ (selector.position, 3.0f);
    modulation = 2.0f;
    selector.timerCallback();
    EXPECT_EQ (selector.position, 4.0f) << "limited to the last frame";
    modulation = -2.0f;
    selector.timerCallback();
    EXPECT_EQ (selector.position, 0.0f) << "and to the first";
    modulation = 0.0f;
    selector.timerCallback();
    EXPECT_EQ (selector.position, 2.0f) << "back to the slider";
    EXPECT_FALSE (selector.wasModulated);

    frames.hold = true;
    // Without the hold flag this tick would move the position to 3 again.
    modulation = 0.25f;
    selector.timerCallback();
    EXPECT_EQ (selector.position, 2.0f) << "held";
    frames.hold = false;

    // The curve mixes the two frames around the position: 2.5 lies between 0.2 and 0.3.
    modulation = 0.0f;
    selector.timerCallback();
    // Set by hand after the tick, because another tick would put the position back to the slider's
    // 2.
    selector.position = 2.5f;
    const auto bounds = selector.createCurve (200, 100).getBounds();
    // Halfway between 0.2 and 0.3 is 0.25, so y = 96 * 0.375 + 2 = 38.
    EXPECT_NEAR (bounds.getY(), 96.0f * (0.5f - 0.5f * 0.25f) + 2.0f, 0.01f);

    // Arrows step frames and move the slider.
    selector.position = 4.0f;
    click (*selector.nextButton);
    EXPECT_EQ (selector.position, 4.0f);
    // From 4 to 3 is one whole frame, and the slider follows with 3 / 4 = 0.75.
    click (*selector.previousButton);
    EXPECT_EQ (selector.position, 3.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.75);
    // The selector outlives these locals: point it back at the fixture's table.
    slider.removeListener (&selector);
    selector.positionSlider = nullptr;
    selector.modulationValue = nullptr;
    selector.setWavetable (&table);
}

TEST_F (WaveDisplaySelectorTest, EditListenersHearEditAndChangesLastRegisteredFirst)
{
    juce::StringArray calls;
    EditRecorder first (calls, "first"), second (calls, "second");
    selector.editListeners.add (&first);
    selector.editListeners.add (&second);
    selector.editListeners.add (&first); // only once
    load ("Saw");
    selector.setWavetable (&table);

    click (*selector.editButton);
    // Just the two edit calls: neither the earlier load nor setWavetable may report a change to
    // these listeners.
    EXPECT_EQ (calls, juce::StringArray ({ "second:edit", "first:edit" }));
    calls.clear();
    // Loading through the table, not the selector, shows that the selector hears the table's own
    // change call and passes it on.
    table.updateTableFromFile ("Square", false);
    EXPECT_EQ (calls, juce::StringArray ({ "second:changed", "first:changed" }));
    EXPECT_EQ (selector.tableName, "Square");
}

TEST_F (WaveDisplaySelectorTest, ATableChangedOffTheMessageThreadHandsItsNameOverAsynchronously)
{
    juce::StringArray calls;
    EditRecorder listener (calls, "page");
    selector.editListeners.add (&listener);
    load ("Saw");
    selector.setWavetable (&table);

    std::thread loader ([this] { table.updateTableFromFile ("Pad 2", false); });
    // Joining first makes sure that the load is over, so the old name below means that the update
    // is waiting, not that the loader is slow.
    loader.join();
    EXPECT_EQ (selector.tableName, "Saw") << "not replaced off the message thread";
    EXPECT_TRUE (calls.isEmpty());
    // The queued update runs only once this thread handles its messages. Name, position and the
    // listener call all follow from there, and the log shows that the listener was called on the
    // message thread.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return selector.tableName == "Pad 2"; }));
    EXPECT_EQ (selector.position, 2.0f);
    EXPECT_EQ (calls, juce::StringArray ({ "page:changed" }));
}

TEST_F (WaveDisplaySelectorTest, TheRealModalMenuOpensAndADismissReloadsTheCurrentName)
{
    // Systems that do not set DISPLAY skip this test too.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "a modal menu needs a display";
    load ("Pad 2");
    selector.setWavetable (&table);
    // Without the hook the selector opens its own menu, and the click blocks until that closes.
    selector.menuRunner = nullptr;
    selector.addToDesktop (0);
    // A menu closes itself at once while no window of the program has the focus.
    selector.setWantsKeyboardFocus (true);
    selector.grabKeyboardFocus();

    struct Dismisser : juce::Timer
    {
        void timerCallback() override
        {
            // dismissAllActiveMenus returns true only if a menu was open, so the timer keeps
            // trying until one has appeared. Once sawMenu is set, the call is not made again.
            sawMenu = sawMenu || juce::PopupMenu::dismissAllActiveMenus();
            if (sawMenu)
                stopTimer();
        }
        bool sawMenu = false;
    } dismisser;
    // Has to start before the click: the timer fires from inside the menu's modal loop, and
    // nothing else here would close the menu.
    dismisser.startTimer (100);
    click (selector); // returns when the menu has closed
    dismisser.stopTimer();
    selector.removeFromDesktop();
    EXPECT_TRUE (dismisser.sawMenu);
    EXPECT_EQ (loads.loads, 1);
    EXPECT_EQ (table.tableName, "Pad 2");
}
