#include "ContentSettings.h"
#include "pages/library/Expansions.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/FileChooserPresenter.h"

#include <gtest/gtest.h>

using tavori::test::runMessageLoopUntil;
using tavori::test::TempFolder;

namespace
{
// Installs itself as the presenter for as long as it lives and clears it at the end, so a test
// keeps it in scope while it clicks the import button. It records what the page asked for and
// replies with the file in answer.
struct RecordingChooser : FileChooserPresenter
{
    RecordingChooser() { FileChooserPresenter::set (this); }
    ~RecordingChooser() override { FileChooserPresenter::set (nullptr); }

    void chooseFolder (const juce::String&, const juce::File&,
                       std::function<void (const juce::File&)>) override
    {
        // The import has to ask for a file, so a request for a folder fails the test at once.
        ADD_FAILURE() << "the import asks for a file";
    }
    void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                     std::function<void (const juce::File&)> done) override
    {
        titles.add (title);
        starts.add (start);
        patternsSeen.add (patterns);
        // Answers later, as the native chooser does.
        juce::MessageManager::callAsync ([done, answer = answer] { done (answer); });
    }

    juce::File answer;
    juce::StringArray titles, patternsSeen;
    juce::Array<juce::File> starts;
};

// What the main window does for the page while an install runs: it copies
// the progress every 66 ms and, at the end, rebuilds the grid and enables
// the import again.
struct WindowStandIn : TavoriExpansionInstaller::Listener, juce::Timer
{
    WindowStandIn (TavoriExpansionInstaller& i, Expansions& p)
        : installer (i)
        , page (p)
    {
        // The installer holds a plain pointer to this object, so the destructor has to clear it
        // again. The timer stops by itself when its base class is destroyed.
        installer.listener = this;
        startTimer (66);
    }
    ~WindowStandIn() override { installer.listener = nullptr; }
    void timerCallback() override
    {
        // The value is read from an atomic that the installer's thread can write meanwhile. The
        // slider sends no notification, so showing progress does not look like a change by the
        // user.
        page.progressBar.setValue (installer.progress.load(), juce::dontSendNotification);
        maxShown = juce::jmax (maxShown, page.progressBar.getValue());
    }
    void installStarted (juce::String name) override
    {
        started.add (name);
        // Keeps the state at the moment of the call, which lets a test check that the button was
        // disabled before the start was reported.
        buttonEnabledAtStart.push_back (page.importButton.isEnabled());
    }
    void installFinished (juce::String name, bool hadErrors) override
    {
        finished.add (name);
        failed.push_back (hadErrors);
        // The list is registered on the icons again after the grid is refreshed, so that clicks on
        // new icons reach it as well.
        page.list.content.updateContent (false);
        page.list.content.addListener (&page.list, &page.list);
        page.importButton.setEnabled (true);
    }
    TavoriExpansionInstaller& installer;
    Expansions& page;
    juce::StringArray started, finished;
    std::vector<bool> failed, buttonEnabledAtStart;
    double maxShown = 0.0;
};

// Writes a zip file with uncompressed entries given as pairs of path and text. The streams copy
// the text, and the builder owns them. The output stream closes when the function returns, so the
// caller gets a complete file.
juce::File writePackage (const juce::File& file,
                         std::initializer_list<std::pair<const char*, const char*>> entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text, strlen (text), true), 0, name, {});
    // A JUCE file stream appends to an existing file, so an old package has to be removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

class ExpansionsPageTest : public tavori::test::ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The processor has to exist before the page, which takes a reference to it. The grid
        // comes last, when the page has its size and its look and feel.
        build();
        page = std::make_unique<Expansions> (*processor);
        page->setLookAndFeel (&lookAndFeel);
        page->setSize (880, 600);
        page->list.content.buildGrid (&page->list, &page->list);
    }
    void TearDown() override
    {
        // The window goes first because its timer and its callbacks use the page. The look and
        // feel is detached before the page is destroyed.
        window.reset();
        page->setLookAndFeel (nullptr);
        page.reset();
    }

    // Calls the handler directly, so it runs even if the button is disabled, and no mouse events
    // are needed.
    void clickImport() { page->buttonClicked (&page->importButton); }

    TempFolder temp;
    tessan::TessanDefaultLookAndFeel lookAndFeel;
    std::unique_ptr<Expansions> page;
    std::unique_ptr<WindowStandIn> window;
};
} // namespace

TEST_F (ExpansionsPageTest, LaysOutItsControlsAt880By600)
{
    auto& p = *page;
    // The list takes what is left below the top strip: 48 + 552 = 600. The two buttons sit at the
    // outer edges, the right one ending at 584 + 296 = 880.
    EXPECT_EQ (p.list.getBounds(), juce::Rectangle<int> (0, 48, 880, 552));
    EXPECT_EQ (p.moreButton.getBounds(), juce::Rectangle<int> (0, 0, 296, 40));
    EXPECT_EQ (p.importButton.getBounds(), juce::Rectangle<int> (584, 0, 296, 40));
    EXPECT_EQ (p.progressBar.getBounds(), p.importButton.getBounds());
    EXPECT_EQ (p.title.getBounds(), juce::Rectangle<int> (336, 8, 216, 24));
    // The editor spans x 216 to 608 and so overlaps the title and both buttons. That is why it has
    // to be hidden until a name is wanted.
    EXPECT_EQ (p.nameEditor.getBounds(), juce::Rectangle<int> (216, 8, 392, 32));
    EXPECT_FALSE (p.nameEditor.isVisible());
    EXPECT_EQ (p.nameEditor.getTextToShowWhenEmpty(), "Enter name, then hit Return...");
    EXPECT_EQ (p.progressBar.getMinimum(), 0.0);
    EXPECT_EQ (p.progressBar.getMaximum(), 1.0);
    EXPECT_EQ (p.progressBar.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (p.title.getText(), "Expansions");
    EXPECT_EQ (p.moreButton.getButtonText(), "Get more expansions...");
    EXPECT_EQ (p.importButton.getButtonText(), "Import Expansion...");
    // The import button lies above the bar.
    EXPECT_GT (p.getIndexOfChildComponent (&p.importButton), p.getIndexOfChildComponent (&p.progressBar));
    EXPECT_EQ (p.list.fileThread.baseFolder, dataFolder().getChildFile ("Presets"));
}

TEST_F (ExpansionsPageTest, PaintsAtBothScales)
{
    const auto icons = dataFolder().getChildFile ("Expansion Icons");
    icons.createDirectory();
    for (auto* name : { "Autumn", "Spring" })
    {
        juce::MemoryOutputStream out;
        // The icons come from the page's own image generator, so its output also goes through PNG
        // encoding and the grid's loading.
        juce::PNGImageFormat().writeImageToStream (Expansions::makeExpansionImage (name), out);
        icons.getChildFile (juce::String (name) + ".tessan")
            .replaceWithData (out.getData(), out.getDataSize());
    }
    page->list.content.updateContent (false);
    page->progressBar.setValue (0.4);
    // Images are written only when this variable names a folder. Without it the test just checks
    // pixels.
    const auto snapshots = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
    for (const float scale : { 1.0f, 2.0f })
    {
        // On the main window's dark backdrop, as the page is shown.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (880 * scale), juce::roundToInt (600 * scale),
                           true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101014));
            g.addTransform (juce::AffineTransform::scale (scale));
            page->paintEntireComponent (g, true);
        }
        // The white caption of the first icon.
        bool captionSeen = false;
        // The list starts at y = 48 and the first icon ends at 48 + 4 + 100 = 152, so its caption
        // lies just below. The exact glyph positions depend on the font, so an area is searched
        // for one bright pixel instead of testing a fixed point.
        for (int x = 40; x < 110 && !captionSeen; ++x)
            for (int y = 155; y < 185 && !captionSeen; ++y)
                captionSeen = image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale))
                                  .getBrightness() > 0.9f;
        EXPECT_TRUE (captionSeen);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (880 * scale));
        // The first icon's image sits at (24, 52) of the page.
        EXPECT_TRUE (
            image.getPixelAt (juce::roundToInt (60 * scale), juce::roundToInt (60 * scale)).isOpaque());
        if (snapshots.isNotEmpty())
        {
            const auto file =
                juce::File (snapshots).getChildFile ("expansions-page-" + juce::String (scale, 0) + "x.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

TEST_F (ExpansionsPageTest, ImportStartsAnInstallOnlyForAPackage)
{
    RecordingChooser chooser;
    window = std::make_unique<WindowStandIn> (processor->expansionInstaller, *page);
    const auto folder = temp.getChildFile ("Folder.tavoriExp");
    folder.createDirectory();
    const auto other = writePackage (temp.getChildFile ("Pack.zip"), { { "a/b.txt", "b" } });
    // Four answers that must not start an install: no file, as after a cancelled chooser, a folder
    // with the right extension, a file with another extension and a path that does not exist.
    for (const auto& answer : { juce::File(), folder, other, temp.getChildFile ("Missing.tavoriExp") })
    {
        chooser.answer = answer;
        clickImport();
        // The reply arrives through the message queue, so it has to be delivered before the button
        // is checked.
        tavori::test::pumpMessages (30);
        EXPECT_TRUE (page->importButton.isEnabled()) << answer.getFullPathName();
    }
    EXPECT_TRUE (window->started.isEmpty());
    ASSERT_EQ (chooser.titles.size(), 4);
    EXPECT_EQ (chooser.titles[0], "Please locate and select the expansion you want to install...");
    EXPECT_EQ (chooser.starts[0], juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (chooser.patternsSeen[0], "*.tavoriExp");

    processor->instrumentFolder = temp.getChildFile ("Library");
    // An error left from an earlier run must not count for the next one: the install below has to
    // finish with hadErrors false.
    processor->expansionInstaller.errors.add ("old");
    // The extension is in capitals and still has to be accepted. The two entries go to different
    // places: the one below "Tavori3/" lands in the data folder and the other in the instrument
    // folder.
    chooser.answer = writePackage (
        temp.getChildFile ("Night Pack.TAVORIEXP"),
        { { "Tavori3/Presets/Night/LEAD/a.tessan", "preset" }, { "night keys/1.wav", "wave" } });
    clickImport();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !window->started.isEmpty(); }));
    // The import disables the button before the installer reports its start, so the window already
    // sees it disabled.
    EXPECT_EQ (window->buttonEnabledAtStart, std::vector<bool>{ false });
    EXPECT_EQ (window->started, juce::StringArray ("Night Pack"));
    EXPECT_EQ (processor->expansionInstaller.instrumentFolder, temp.getChildFile ("Library"));
    EXPECT_EQ (processor->expansionInstaller.dataFolder, processor->state.dataFolder);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return !window->finished.isEmpty(); }));
    EXPECT_TRUE (page->importButton.isEnabled());
    EXPECT_FALSE (window->failed[0]);
    EXPECT_EQ (dataFolder().getChildFile ("Presets/Night/LEAD/a.tessan").loadFileAsString(), "preset");
    EXPECT_EQ (temp.getChildFile ("Library/night keys/1.wav").loadFileAsString(), "wave");
    // The progress may return to 0 only after the finish has been reported, so this waits for it
    // instead of reading it once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor->expansionInstaller.progress.load() == 0.0; }))
        << "the bar stays up after the run";
}

TEST_F (ExpansionsPageTest, ReturnCreatesANewExpansionOnce)
{
    auto& p = *page;
    const auto presets = dataFolder().getChildFile ("Presets");
    // The counts below are relative to this one, so they do not depend on icons the page already
    // shows.
    const int before = p.list.content.buttons.size();

    p.nameEditor.setVisible (true);
    p.nameEditor.setText ("My Sounds");
    p.textEditorReturnKeyPressed (p.nameEditor);
    const auto folder = presets.getChildFile ("My Sounds");
    EXPECT_FALSE (p.nameEditor.isVisible());
    for (const auto& sub : ExpansionList::standardFolders)
        EXPECT_TRUE (folder.getChildFile (sub).isDirectory()) << sub;
    for (const auto* bank : { "BASS", "LEAD", "PAD", "PLUCK" })
        EXPECT_TRUE (folder.getChildFile ("Presets").getChildFile (bank).isDirectory()) << bank;
    std::unique_ptr<juce::FileInputStream> png (folder.getChildFile ("My Sounds.png").createInputStream());
    ASSERT_NE (png, nullptr);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (*png).isValid());
    ASSERT_EQ (p.list.content.buttons.size(), before + 1);
    // The added icon is the last one and reports an empty name, like the unnamed icon that
    // updateContent (true) adds.
    EXPECT_EQ (p.list.content.getExpansionNameFromButton (p.list.content.buttons.getLast()), "");

    // The same name again: the first stays as it is and no icon is added.
    folder.getChildFile ("Presets/BASS/mine.tessan").replaceWithText ("mine");
    p.nameEditor.setVisible (true);
    p.textEditorReturnKeyPressed (p.nameEditor);
    EXPECT_EQ (folder.getChildFile ("Presets/BASS/mine.tessan").loadFileAsString(), "mine");
    EXPECT_EQ (p.list.content.buttons.size(), before + 1);
    EXPECT_FALSE (p.nameEditor.isVisible());

    // Names that are not one folder, and the empty name, create nothing.
    const auto entries = presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    // The backslash is refused too, even where the system does not treat it as a separator.
    // "../Escape" would land one level above the presets, directly in the data folder, which is
    // checked below.
    for (const auto* name : { "", "a/b", "a\\b", ".", "..", "../Escape" })
    {
        p.nameEditor.setVisible (true);
        p.nameEditor.setText (name);
        p.textEditorReturnKeyPressed (p.nameEditor);
        EXPECT_FALSE (p.nameEditor.isVisible()) << name;
    }
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), entries);
    EXPECT_FALSE (dataFolder().getChildFile ("Escape").exists());
    EXPECT_EQ (p.list.content.buttons.size(), before + 1);
}

TEST_F (ExpansionsPageTest, MoreExpansionsOpensTheAddressSetting)
{
    const auto script = temp.getChildFile ("opener.sh");
    const auto record = temp.getChildFile ("args.txt");
    // The script writes its arguments to the record, one per line. The line ending is given as
    // "\n" because JUCE converts to "\r\n" by default, and the carriage return would become part
    // of the interpreter's path in the first line.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName() + "'\n", false,
                            false, "\n");
    script.setExecutePermission (true);
    page->openerProgram = script.getFullPathName();
    page->buttonClicked (&page->moreButton);
    // The script runs as a process of its own, so the test waits until the record has content.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return record.loadFileAsString().isNotEmpty(); }));
    // Trimming removes the final line break. A second argument would add a line and make the
    // comparison fail, so the address has to be the only one.
    EXPECT_EQ (record.loadFileAsString().trim(), ContentSettings::read (dataFolder()).expansionsPage);
}

TEST_F (ExpansionsPageTest, TheBarFollowsAnInstallAndTheWindowCanGoFirst)
{
    window = std::make_unique<WindowStandIn> (processor->expansionInstaller, *page);
    processor->instrumentFolder = temp.getChildFile ("Library");
    std::vector<std::pair<juce::String, juce::String>> big;
    juce::ZipFile::Builder builder;
    for (int i = 0; i < 60; ++i)
    {
        const auto text = juce::String::repeatedString ("s", 400000);
        // The text is gone after each pass of the loop, so the stream keeps its own copy. It is
        // plain ASCII, so its length in characters equals its length in bytes.
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), (size_t) text.length(), true), 0,
                          "big/" + juce::String (i) + ".wav", {});
    }
    const auto package = temp.getChildFile ("Big.tavoriExp");
    {
        juce::FileOutputStream out (package);
        builder.writeToStream (out, nullptr);
    }
    // The installer's one thread is held busy, so the value on the bar comes from this test.
    juce::WaitableEvent release;
    auto& installer = processor->expansionInstaller;
    installer.getPool().addJob ([&release] { release.wait (tavori::test::eventTimeoutMs); });
    // Enters where the chooser's reply would arrive, so no chooser is needed. The button is
    // disabled at once, although the install is still waiting for the thread.
    page->chooserFinished (package);
    EXPECT_FALSE (page->importButton.isEnabled());
    // The window's timer copies this value to the bar within about 66 ms. The install cannot
    // overwrite it before the event is signalled.
    installer.progress = 0.5;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page->progressBar.getValue() == 0.5; }));
    release.signal();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !window->finished.isEmpty(); }));
    EXPECT_LE (window->maxShown, 1.0);
    EXPECT_TRUE (page->importButton.isEnabled());

    // A second install, and the window goes while it runs: no report reaches it.
    page->chooserFinished (package);
    window.reset();
    // The installer is itself the job in its pool, so its address identifies the run to wait for.
    // Pumping messages afterwards delivers anything the job posted, with the window already gone.
    ASSERT_TRUE (processor->expansionInstaller.getPool().waitForJobToFinish (&processor->expansionInstaller,
                                                                             tavori::test::eventTimeoutMs));
    tavori::test::pumpMessages (50);
    EXPECT_EQ (processor->expansionInstaller.listener, nullptr);
}
