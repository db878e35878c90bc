/*
 * Takes the pages that ask for the library folder, the page for a missing instrument and the
 * download bar through a real editor, with a temporary folder as home. A button press goes to a
 * scripted chooser that answers at once, and from there to the location file, the processor's
 * instrument folder and the downloader, which the tests compare to see that a refused or cancelled
 * choice leaves them alone. Tests that need a certain location file at the start write it before
 * build(). Two tests work without an editor: one gives the page opener a recording script, the
 * other replaces the menu presenter.
 */
#include "ui/EditorFixture.h"

#include "WebPageOpener.h"
#include "pages/library/LibraryLocationFile.h"
#include "support/TempFolder.h"
#include "window/FileChooserPresenter.h"
#include "window/MenuPresenter.h"

#include <cstdlib>
#include <optional>

using namespace tavori::test;

namespace
{
// Answers every folder request with the given folder (juce::File() = cancel).
class ScriptedChooser : public FileChooserPresenter
{
public:
    // Registers itself for its lifetime, so a folder request made while it lives comes here and
    // opens no dialog.
    ScriptedChooser() { FileChooserPresenter::set (this); }
    // Takes the registration back, so no pointer to a dead chooser stays behind.
    ~ScriptedChooser() override { FileChooserPresenter::set (nullptr); }

    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        titles.add (title);
        starts.add (start);
        // Answers before the call returns, so a test can check the results straight after pressing
        // a button, without running the message loop.
        done (answer);
    }

    // Starts as an empty File, so a test that sets nothing gets a cancel.
    juce::File answer;
    juce::StringArray titles;
    // Grows with titles, one entry per request; neither is cleared between the cases of a test, so
    // checks read the last entry.
    juce::Array<juce::File> starts;
};

// HOME points at a temporary folder while it lives, so "Documents" is ours.
class ScopedHome
{
public:
    // Copies the old value into a string first, because the pointer from getenv may not survive
    // setenv.
    ScopedHome()
    {
        if (const char* h = std::getenv ("HOME"))
            previous = h;
        ::setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        // A HOME that was not set before is removed again, since an empty value is not the same as
        // none.
        if (previous.has_value())
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }
    juce::File folder() const { return home.getFolder(); }

private:
    // Declared first and so created before the constructor body asks for its path; the destructor
    // body restores HOME before this folder goes.
    TempFolder home;
    std::optional<std::string> previous;
};

// The home folder and the chooser are members, so both are in place before a test body calls
// build() and the processor looks for its folders.
class LibraryPagesTest : public EditorFixture
{
protected:
    // Static, so the lambdas without captures in the locating test can call it.
    static juce::File locationFile() { return settingsRoot().getChildFile ("Tavori2/Settings.xml"); }

    // Reads the disk anew on each call and gives null when the file is missing or does not parse.
    std::unique_ptr<juce::XmlElement> readLocation() const { return juce::parseXML (locationFile()); }

    // Call after build(). A retry offer is kept as its title and its latest callback, so a test
    // decides whether and when the retry runs.
    void openWithRecordedPrompts()
    {
        openEditor();
        // From here the window's periodic work runs only when a test calls timerCallback(), so a
        // check after that call sees the result of one pass.
        mainUI().stopTimer();
        mainUI().reports.retryPrompt = [this] (const juce::String& title, std::function<void()> retry)
        {
            prompts.add (title);
            lastRetry = std::move (retry);
        };
    }

    // A fresh first start: no settings root at all.
    void startAgain()
    {
        // The order matters: a JUCE editor must go before its processor, and both must be gone
        // before the settings they use are deleted.
        closeEditor();
        processor.reset();
        settingsRoot().deleteRecursively();
        prompts.clear();
    }

    ScopedHome home;
    ScriptedChooser chooser;
    juce::StringArray prompts;
    std::function<void()> lastRetry;
};
} // namespace

TEST_F (LibraryPagesTest, TheDefaultButtonInstallsIntoDocumentsAndStartsTheDownload)
{
    locationFile().getParentDirectory().createDirectory();
    // The location is present but not set, which brings up the first page. The third attribute
    // shows that the later write changes two values and keeps the rest.
    locationFile().replaceWithText (
        "<Settings UserInstrDir=\"0\" InstrumentDir=\"Not Set\" Other=\"kept\"/>");
    build();
    openWithRecordedPrompts();
    auto* page = mainUI().findLibraryPage.get();
    ASSERT_NE (page, nullptr);
    const auto expected = home.folder().getChildFile ("Documents/Ostrel Audio/Tavori Instruments");
    EXPECT_EQ (page->defaultFolder, expected);
    EXPECT_EQ (page->pathLabel->getText(), expected.getFullPathName());

    // triggerClick() only posts the click, so the message loop has to run. The page leaving its
    // parent marks the end; the window still owns it, so the pointer stays readable.
    page->defaultButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([page] { return page->getParentComponent() == nullptr; }));
    EXPECT_TRUE (expected.isDirectory());
    const auto xml = readLocation();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("UserInstrDir"), "1");
    EXPECT_EQ (xml->getStringAttribute ("InstrumentDir"), expected.getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("Other"), "kept");
    // The text written above has no line break, so finding one proves that the file was written
    // again.
    EXPECT_TRUE (locationFile().loadFileAsString().contains ("\r\n"));

    EXPECT_EQ (processor->instrumentFolder, expected);
    EXPECT_TRUE (processor->state.libraryFound.load());
    ASSERT_NE (processor->libraryDownloader, nullptr);
    EXPECT_EQ (processor->libraryDownloader->instrumentFolder, expected);
    // The pool exists once a download has been started; the tests below take a null pool as "not
    // started".
    EXPECT_NE (processor->libraryDownloader->getPool(), nullptr);
    auto& manager = processor->libraryDownloader->manager;
    EXPECT_TRUE (manager.hasListener (&mainUI().reports));

    // No presets name any archive on this machine: a failed start, offered again.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return prompts.size() == 1; }));
    EXPECT_EQ (prompts[0], "Some downloads have failed!");
    manager.removeListener (&mainUI().reports);
    EXPECT_FALSE (manager.hasListener (&mainUI().reports)) << "the window was registered once";
}

// Runs the first page's folder choice from an empty settings root per case. A folder that holds
// the probe entry or already has the library's name is taken as it is; another gets a subfolder,
// so "Drive" becomes "Drive/Tavori Instruments".
TEST_F (LibraryPagesTest, AChosenFolderIsUsedAsItIsOnlyWhenItHoldsTheLibraryOrIsNamedForIt)
{
    struct Case
    {
        const char* name;
        const char* chosen; // relative to the home folder; empty: cancel
        // Whether to create the entry by which a folder is recognised as holding the library.
        bool withProbe;
        const char* expected; // empty: nothing changes
    };
    const Case cases[] = {
        { "a library already there", "Old Library", true, "Old Library" },
        { "an empty folder named for it", "Music/Tavori Instruments", false, "Music/Tavori Instruments" },
        { "any other folder", "Drive", false, "Drive/Tavori Instruments" },
        { "cancelled", "", false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startAgain();
        build();
        openWithRecordedPrompts();
        // Read after the editor has opened, so anything the start itself wrote is part of the
        // comparison in the cancelled case.
        const auto before = locationFile().loadFileAsString();
        auto* page = mainUI().findLibraryPage.get();
        ASSERT_NE (page, nullptr);

        chooser.answer =
            juce::String (c.chosen).isEmpty() ? juce::File() : home.folder().getChildFile (c.chosen);
        // The cancelled case has no folder to create, as an empty File stands for no choice.
        if (chooser.answer != juce::File())
            chooser.answer.createDirectory();
        if (c.withProbe)
            chooser.answer.getChildFile ("bass blakk rims 808").createDirectory();
        // Calls the handler directly, and the chooser answers inside it, so the choice is complete
        // when this line returns.
        page->buttonClicked (page->chooseButton.get());
        EXPECT_EQ (chooser.titles.strings.getLast(), "Choose where to put the Library...");
        EXPECT_EQ (chooser.starts.getLast(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_EQ (locationFile().loadFileAsString(), before);
            EXPECT_EQ (page->getParentComponent(), &mainUI());
            EXPECT_FALSE (processor->state.libraryFound.load());
            // The downloader object exists before a folder is known, so the check is on its pool.
            EXPECT_EQ (processor->libraryDownloader->getPool(), nullptr);
            continue;
        }
        const auto expected = home.folder().getChildFile (c.expected);
        EXPECT_TRUE (expected.isDirectory());
        EXPECT_FALSE (expected.getChildFile ("Tavori Instruments").exists()) << "no nesting";
        EXPECT_EQ (readLocation()->getStringAttribute ("InstrumentDir"), expected.getFullPathName());
        EXPECT_EQ (processor->instrumentFolder, expected);
        EXPECT_EQ (page->getParentComponent(), nullptr);
        EXPECT_NE (processor->libraryDownloader->getPool(), nullptr);
    }
}

TEST_F (LibraryPagesTest, AnUnwritableLocationFileChangesNothing)
{
    // A file where the "Tavori2" folder belongs: the location file cannot be written.
    settingsRoot().createDirectory();
    settingsRoot().getChildFile ("Tavori2").replaceWithText ("in the way");
    build();
    openWithRecordedPrompts();
    auto* page = mainUI().findLibraryPage.get();
    ASSERT_NE (page, nullptr);
    const auto folderBefore = processor->instrumentFolder;

    // The write fails, so the press must leave the folder, the flag and the downloader as they
    // were. The page stays up and the user can try again.
    page->buttonClicked (page->defaultButton.get());
    EXPECT_EQ (page->getParentComponent(), &mainUI());
    EXPECT_FALSE (processor->state.libraryFound.load());
    EXPECT_EQ (processor->instrumentFolder, folderBefore);
    EXPECT_EQ (processor->libraryDownloader->getPool(), nullptr);
    EXPECT_EQ (settingsRoot().getChildFile ("Tavori2").loadFileAsString(), "in the way");
}

// Locating updates an existing file and does not create one: with the file deleted or broken the
// page stays and nothing is recorded. Once the file parses, the same press goes through.
TEST_F (LibraryPagesTest, LocatingFromTheMissingInstrumentPageNeedsAReadableLocationFile)
{
    build();
    openWithRecordedPrompts();
    auto& window = mainUI();
    const auto located = home.folder().getChildFile ("Found Library");
    located.createDirectory();
    chooser.answer = located;

    // Raises the flag for a missing instrument and lets one timer pass turn it into a page. The
    // pass also clears the flag, so it asks for a page once. The window owns the returned page.
    const auto showPage = [&]
    {
        processor->state.instrumentMissing = true;
        window.timerCallback();
        EXPECT_FALSE (processor->state.instrumentMissing.load());
        return window.missingInstrumentPage.get();
    };

    struct Broken
    {
        const char* name;
        std::function<void()> breakIt;
    };
    // The second text breaks off inside an attribute, so the file exists but does not parse.
    const Broken broken[] = {
        { "deleted", [] { locationFile().deleteFile(); } },
        { "unreadable", [] { locationFile().replaceWithText ("<Settings UserInstrDir="); } },
    };
    for (const auto& b : broken)
    {
        SCOPED_TRACE (b.name);
        b.breakIt();
        // A deleted file reads as an empty string, so the same comparison serves both cases.
        const auto before = locationFile().loadFileAsString();
        auto* page = showPage();
        ASSERT_NE (page, nullptr);
        page->buttonClicked (page->locateButton.get());
        EXPECT_EQ (chooser.titles.strings.getLast(), "Locate Library...");
        // This page gives no start folder, while the first page starts at the user's home.
        EXPECT_EQ (chooser.starts.getLast(), juce::File());
        EXPECT_EQ (page->getParentComponent(), &window);
        EXPECT_EQ (locationFile().loadFileAsString(), before);
        EXPECT_FALSE (processor->state.libraryFound.load());
    }

    // A readable file: recorded, the page goes and the download restarts there.
    locationFile().replaceWithText ("<Settings UserInstrDir=\"0\" InstrumentDir=\"Not Set\"/>");
    auto* page = showPage();
    page->buttonClicked (page->locateButton.get());
    EXPECT_EQ (page->getParentComponent(), nullptr);
    EXPECT_EQ (readLocation()->getStringAttribute ("UserInstrDir"), "1");
    // "Found Library" has neither the probe entry nor the library's name, yet it is recorded
    // without a subfolder: locating takes the folder literally, unlike the first page.
    EXPECT_EQ (readLocation()->getStringAttribute ("InstrumentDir"), located.getFullPathName());
    EXPECT_EQ (processor->instrumentFolder, located);
    EXPECT_TRUE (processor->state.libraryFound.load());
    EXPECT_NE (processor->libraryDownloader->getPool(), nullptr);

    // Close takes a page away.
    page = showPage();
    ASSERT_EQ (page->getParentComponent(), &window);
    page->closeButton->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([page] { return page->getParentComponent() == nullptr; }));
}

TEST_F (LibraryPagesTest, TheDownloadBarFollowsTheProgressAndHidesAfterAPass)
{
    build();
    openWithRecordedPrompts();
    auto& window = mainUI();
    auto* downloader = processor->libraryDownloader.get();
    ASSERT_NE (downloader, nullptr);

    // 0.25 and 0.75 have exact binary values, so the checks can compare for equality.
    processor->downloadProgress = 0.25;
    window.timerCallback();
    EXPECT_TRUE (window.downloadProgressBar->isVisible()) << "a downloader that is not done";
    EXPECT_TRUE (window.statusLabel.isVisible());
    EXPECT_EQ (window.shownDownloadProgress, 0.25);
    processor->downloadProgress = 0.75;
    window.timerCallback();
    EXPECT_EQ (window.shownDownloadProgress, 0.75);

    window.reports.downloadSucceededUI (&downloader->manager);
    EXPECT_FALSE (window.downloadProgressBar->isVisible());
    // Must be set before the next pass, because a pass shows the bar for as long as the downloader
    // is not done, as the first pass above did.
    downloader->done = true;
    window.timerCallback();
    EXPECT_FALSE (window.downloadProgressBar->isVisible());
    EXPECT_FALSE (window.statusLabel.isVisible());

    // No internet: the offer's retry starts the download again.
    window.reports.probablyNoInternetConnection (&downloader->manager);
    ASSERT_EQ (prompts, juce::StringArray ({ "No internet detected!" }));
    // done was set to true above, so reading false afterwards shows that the retry reset it and
    // began a new pass.
    lastRetry();
    EXPECT_FALSE (downloader->done.load());
    EXPECT_NE (downloader->getPool(), nullptr);
}

TEST (WebPageOpener, OnlySafeHttpsAddressesReachTheOpenerAsOneArgument)
{
    TempFolder temp;
    // Stands in for the program that opens pages. It writes its arguments one per line, so an
    // address split in two would give two lines.
    const auto script = temp.getChildFile ("opener.sh");
    const auto record = temp.getChildFile ("args.txt");
    // The explicit "\n" is needed: JUCE would otherwise write "\r\n", and the carriage return
    // would become part of the interpreter's name in the first line.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName() + "'\n", false,
                            false, "\n");
    script.setExecutePermission (true);

    // Refused for another scheme than https, for quotes, spaces, backticks or $( ) in the address,
    // for an empty host and for a host that begins with a hyphen.
    for (const auto* address : { "http://127.0.0.1/support", "https://a.b/\"; touch x; \"", "https://a.b/ x",
                                 "https://a.b/`touch x`", "https://a.b/$(touch x)'", "file:///etc/passwd",
                                 "https:///x", "https://-x.b/" })
        EXPECT_FALSE (WebPageOpener::open (address, script.getFullPathName())) << address;
    EXPECT_FALSE (record.exists());
    // A shell that ran one of the "touch x" parts would leave this file in the working directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());

    // The & would end a command in a shell; here it has to arrive as part of the address.
    ASSERT_TRUE (WebPageOpener::open ("https://127.0.0.1/support?a=1&b=2", script.getFullPathName()));
    // The script is a process of its own and may still be running when open() returns, so wait for
    // its output.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return record.loadFileAsString().isNotEmpty(); }));
    EXPECT_EQ (record.loadFileAsString(), "https://127.0.0.1/support?a=1&b=2\n");
}

TEST (MenuPresenter, AnInstalledPresenterReadsTheMenuAndAnswers)
{
    struct Scripted : MenuPresenter
    {
        void show (const juce::PopupMenu& menu, juce::Component*, std::function<void (int)> done) override
        {
            // The true makes the iterator go into submenus as well.
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                texts.add (it.getItem().text);
            // Answers with the id of "Two" whatever the menu holds, and before show() returns, so
            // chosen can be checked without a message loop.
            done (2);
        }
        juce::StringArray texts;
    } scripted;
    MenuPresenter::set (&scripted);
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int chosen = 0;
    MenuPresenter::get().show (menu, nullptr, [&] (int id) { chosen = id; });
    // The presenter is a local object, so it must be unregistered before the test ends. get()
    // still has a presenter to return afterwards.
    MenuPresenter::set (nullptr);
    EXPECT_EQ (scripted.texts, juce::StringArray ({ "One", "Two" }));
    EXPECT_EQ (chosen, 2);
    EXPECT_NE (&MenuPresenter::get(), &scripted);
}

TEST_F (LibraryPagesTest, BothPagesPaintTheirTextsAndBarAtBothScales)
{
    build();
    openWithRecordedPrompts();
    // Both pages are made on their own, without a parent, so a snapshot holds the page and nothing
    // of the window.
    FindLibraryComponent find;
    InstrumentNotFoundComponent missing (&processor->state);
    const auto snapshots = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
    for (const float scale : { 1.0f, 2.0f })
    {
        for (juce::Component* page : { (juce::Component*) &find, (juce::Component*) &missing })
        {
            page->setBounds (0, 0, 1700, 1100);
            const auto image = page->createComponentSnapshot (page->getLocalBounds(), true, scale);
            ASSERT_EQ (image.getWidth(), juce::roundToInt (1700 * scale));
            // Turns page coordinates into image pixels: at scale 2 the point (800, 708) is read at
            // (1600, 1416), so the same checks serve both scales.
            const auto at = [&] (int x, int y)
            { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
            if (page == &find)
            {
                EXPECT_EQ (at (4, 4).getARGB(), 0xff0f0f0fu);
                EXPECT_EQ (at (800, 708).getARGB(), 0xffff7f50u) << "the coral bar";
            }
            else
            {
                EXPECT_NEAR (at (4, 4).getRed(), 0x11, 2);
            }
            // Some light text in the title row.
            int bright = 0;
            // Samples every second pixel of the title row: 620 columns by 35 rows, 21700 points,
            // of which more than 200 must be bright, about one in a hundred.
            for (int x = 240; x < 1480; x += 2)
                for (int y = page == &find ? 36 : 140; y < (page == &find ? 106 : 210); y += 2)
                    bright += at (x, y).getBrightness() > 0.5f ? 1 : 0;
            EXPECT_GT (bright, 200);
            if (snapshots.isNotEmpty())
            {
                juce::File file (snapshots + "/" + (page == &find ? "find" : "missing") +
                                 juce::String (scale) + ".png");
                juce::FileOutputStream out (file);
                // A JUCE file stream opens an existing file at its end, so go back to the start
                // and cut off the old image before writing.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
    }
}
