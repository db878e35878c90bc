/*
 * Exercises ExpansionList against real files in a temporary folder: the icon grid, its clicks and
 * colours, and the packing and unpacking of expansion archives. The fixture points the processor
 * state at that folder, tests write icon files into it, and build() then reads them into the grid,
 * so the icons have to be on disk first. Archive tests call the static functions of FileThread and
 * inspect the result on disk. Jobs started through the list need the message loop to run, because
 * a timer in the list carries the shared progress value to the icon.
 */
#include "pages/library/ExpansionList.h"
#include "support/MessageLoop.h"
#include "support/RawZip.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"
#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <string_view>

using tavori::test::saveSnapshot;
using tavori::test::TempFolder;

namespace
{
// Creates the parent folder first, so a path such as "Big/0.bin" works before "Big" exists.
void writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

// Writes a flat icon of one colour as PNG under the ".tessan" name.
void writeIcon (const juce::File& folder, const juce::String& name, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    {
        // The inner block ends the Graphics context before the image is encoded. The disc spans 12
        // to 52 of 64 pixels, which leaves the corners in the plain colour that the hover test
        // samples.
        juce::Graphics g (image);
        g.fillAll (colour);
        g.setColour (juce::Colours::white);
        g.fillEllipse (12.0f, 12.0f, 40.0f, 40.0f);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    folder.getChildFile (name + ".tessan").replaceWithData (out.getData(), out.getDataSize());
}

// Writes each selection as "tag:name" into a log it only refers to, so several listeners can share
// one log and the order of their entries shows the order of the calls. The log has to outlive the
// listener.
struct Selections : ExpansionList::Listener
{
    explicit Selections (juce::StringArray& l, const juce::String& t)
        : log (l)
        , tag (t)
    {
    }
    void expansionSelected (juce::String name) override { log.add (tag + ":" + name); }
    juce::StringArray& log;
    juce::String tag;
};

// The order of the members matters: the list takes a pointer to the processor's state and uses the
// look and feel, so both are declared before it and destroyed after it.
class ExpansionListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list already exists at this point and holds only a pointer to the state. The folder
        // therefore has to be set here, before a test calls build() and the icons are looked up.
        processor.state.dataFolder = temp.getChildFile ("Tavori3");
        ASSERT_TRUE (icons().createDirectory());
        list.setLookAndFeel (&lookAndFeel);
    }
    // Detaches the look and feel while both objects are alive, since JUCE expects no component to
    // refer to one that is being destroyed.
    void TearDown() override { list.setLookAndFeel (nullptr); }

    juce::File icons() const { return temp.getChildFile ("Tavori3/Expansion Icons"); }
    juce::File presets() const { return temp.getChildFile ("Tavori3/Presets"); }

    void writeIcons (std::initializer_list<const char*> names)
    {
        int i = 0;
        // Each name gets its own hue in steps of an eighth: the first is 0, the third is 2 / 8 =
        // 0.25. Up to eight icons therefore differ in colour.
        for (auto* name : names)
            writeIcon (icons(), name, juce::Colour::fromHSV ((float) i++ / 8.0f, 0.7f, 0.8f, 1.0f));
    }

    // Has to run after the icon files are written. The list is passed twice because buildGrid
    // takes it in two roles. JUCE calls resized() from setSize only when the size changes, and the
    // grid is not built yet then, so it is called once more to lay out the new icons.
    void build()
    {
        list.setSize (750, 552);
        list.content.buildGrid (&list, &list);
        list.resized();
    }

    // Paints the list as a display of the given scale would. The image grows with the scale while
    // the transform keeps the list's own coordinates, so 750 by 552 at scale 2 fills 1500 by 1104
    // pixels.
    juce::Image paintAt (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (list.getWidth() * scale),
                           juce::roundToInt (list.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        list.paintEntireComponent (g, true);
        return image;
    }

    TempFolder temp;
    tavori::test::TestProcessor processor;
    tessan::TessanDefaultLookAndFeel lookAndFeel;
    ExpansionList list{ &processor.state };
};
} // namespace

TEST_F (ExpansionListTest, IconsFollowTheFilesInReadingOrder)
{
    // The names are written out of order and in mixed case. The text file and the folder added
    // below must not count as icons, although the folder's name ends in ".tessan".
    writeIcons ({ "Pad 10", "bass", "Pad 2", "Choir", "Drums", "Keys", "Lead" });
    icons().getChildFile ("readme.txt").replaceWithText ("not an icon");
    ASSERT_TRUE (icons().getChildFile ("Sub.tessan").createDirectory());
    build();

    const auto& c = list.content;
    ASSERT_EQ (c.iconFiles.size(), 7);
    juce::StringArray names;
    for (auto* b : c.buttons)
        names.add (b->getName());
    // The order ignores case, so "bass" precedes "Choir", and it compares digits as numbers, so
    // "Pad 2" precedes "Pad 10". A plain character comparison would get both wrong.
    EXPECT_EQ (names.joinIntoString ("|"), "bass|Choir|Drums|Keys|Lead|Pad 2|Pad 10");
    EXPECT_EQ (c.captions[6]->getText(), "Pad 10");
    EXPECT_EQ (c.lastIconCount, 7);
    EXPECT_EQ (c.contentHeight, 294);
    EXPECT_EQ (c.getHeight(), 294);
    EXPECT_EQ (c.getWidth(), 750 - 12);
    EXPECT_EQ (list.getScrollBarThickness(), 12);
    // Columns are 146 pixels apart: 24 + 146 = 170. Five fit in a row, so the sixth icon starts
    // the second row at 4 + 146 = 150.
    EXPECT_EQ (c.buttons[1]->getBounds(), juce::Rectangle<int> (170, 4, 100, 100));
    EXPECT_EQ (c.buttons[5]->getBounds(), juce::Rectangle<int> (24, 150, 100, 100));
    // A caption starts at the lower edge of its icon, 150 + 100 = 250, and reaches 30 pixels past
    // it on both sides. In the first column that gives 24 - 30 = -6.
    EXPECT_EQ (c.captions[5]->getBounds(), juce::Rectangle<int> (-6, 250, 160, 40));
    EXPECT_EQ (c.captions[5]->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (c.captions[5]->getFont().getHeight(), 20.0f);
    EXPECT_EQ (c.captions[5]->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (c.buttons[0]->getTriggeredOnMouseDown());
    EXPECT_EQ (c.buttons[0]->state, &processor.state);
    EXPECT_TRUE (c.buttons[0]->getNormalImage().isValid());

    const auto small = paintAt (1.0f);
    const auto large = paintAt (2.0f);
    saveSnapshot (small, "expansion-grid-1x");
    saveSnapshot (large, "expansion-grid-2x");
    EXPECT_EQ (large.getWidth(), 1500);
    // The outline in the accent colour around the first icon.
    const auto accent = lookAndFeel.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    // The first icon covers x 24 to 123 and y 4 to 103, so this point is halfway down its left
    // edge. Alpha is set equal on both sides so that only the colour is compared.
    EXPECT_EQ (small.getPixelAt (24, 50).withAlpha (1.0f), accent.withAlpha (1.0f));
}

TEST_F (ExpansionListTest, FewIconsKeepTheHeightAndBadImagesKeepTheirCaption)
{
    writeIcons ({ "A", "B" });
    icons().getChildFile ("Broken.tessan").replaceWithText ("no image here");
    build();
    const auto& c = list.content;
    ASSERT_EQ (c.buttons.size(), 3);
    EXPECT_EQ (c.contentHeight, 138);
    // Three icons fill a single row, and here the component is taller than the computed
    // contentHeight, whereas both were 294 with two rows.
    EXPECT_EQ (c.getHeight(), 147);
    EXPECT_FALSE (c.buttons[2]->getNormalImage().isValid());
    EXPECT_EQ (c.captions[2]->getText(), "Broken");
    EXPECT_EQ (c.buttons[2]->getName(), "Broken");
    // A second pass over the same files must arrive at the same height instead of adding to the
    // first one.
    list.content.updateContent (false);
    EXPECT_EQ (list.content.contentHeight, 138);
}

TEST_F (ExpansionListTest, MissingIconFolderGivesAnEmptyGrid)
{
    // SetUp has created the folder, so it is removed again before the grid is built.
    icons().deleteRecursively();
    build();
    EXPECT_EQ (list.content.buttons.size(), 0);
    EXPECT_EQ (list.content.iconFiles.size(), 0);
}

TEST_F (ExpansionListTest, ClicksReportNamesToEveryListenerInOrder)
{
    writeIcons ({ "Alpha", "Beta" });
    build();
    // Passing true adds one more icon without a name behind the two from the files, which makes
    // three. The list is then registered on the icons again, and the last line of the test checks
    // that this leaves one registration and not two.
    list.content.updateContent (true);
    list.content.addListener (&list, &list);
    ASSERT_EQ (list.content.buttons.size(), 3);

    juce::StringArray log;
    Selections first (log, "1"), second (log, "2");
    list.addListener (&first);
    list.addListener (&second);
    // Adding the same listener twice must not double its calls: the log below holds one entry per
    // listener for each click.
    list.addListener (&first);
    for (int i : { 1, 2 })
    {
        auto* button = list.content.buttons[i];
        tavori::test::mouseDownAt (*button, { 50.0f, 50.0f });
        tavori::test::mouseUpAt (*button, { 50.0f, 50.0f });
    }
    // Button 2 is the added icon, so its clicks report an empty name: "1:" and "2:" with nothing
    // after the colon.
    EXPECT_EQ (log.joinIntoString ("|"), "1:Beta|2:Beta|1:|2:");
    juce::TextButton stranger;
    // A button outside the grid also yields the empty string, so an empty result alone does not
    // tell a foreign button from the unnamed icon.
    EXPECT_EQ (list.content.getExpansionNameFromButton (&stranger), "");
    EXPECT_EQ (list.content.buttons[2]->fileListeners.size(), 1);
}

TEST_F (ExpansionListTest, ANewAccentRepaintsOverlayAndOutline)
{
    writeIcons ({ "One", "Two" });
    build();
    lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colour (0xff20c040));
    // Setting a colour on a JUCE look and feel does not notify components. This call makes the
    // list take over the new accent, which it keeps in lastAccentColour.
    list.sendLookAndFeelChange();
    const auto image = paintAt (1.0f);
    EXPECT_EQ (list.content.lastAccentColour, juce::Colour (0xff20c040));
    for (auto* button : list.content.buttons)
    {
        // The corner of the icon (no white disc): plain, then with the hover overlay.
        const auto plain = button->createComponentSnapshot ({ 0, 0, 10, 10 }).getPixelAt (2, 2);
        // The state is set directly, so no mouse position is involved, and put back before the
        // next icon is sampled.
        button->setState (juce::Button::buttonOver);
        const auto over = button->createComponentSnapshot ({ 0, 0, 10, 10 }).getPixelAt (2, 2);
        button->setState (juce::Button::buttonNormal);
        // The overlay is the new accent at alpha 0x40, about a quarter. Blending it over the plain
        // pixel gives the expected value, and a difference of 2 per channel is left for rounding.
        const auto expected = plain.overlaidWith (juce::Colour (0x4020c040));
        EXPECT_NEAR (over.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (over.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (over.getBlue(), expected.getBlue(), 2);
        EXPECT_NE (over, plain);
    }
    EXPECT_EQ (image.getPixelAt (24, 50).getARGB(), 0xff20c040u);
}

namespace
{
std::atomic<double> packProgress{ 0.0 };
}

TEST_F (ExpansionListTest, PackingWritesTheArchiveBesideTheFolder)
{
    const auto folder = presets().getChildFile ("Winter");
    ASSERT_TRUE (folder.getChildFile ("Presets/BASS/a.tessan").create());
    folder.getChildFile ("Presets/BASS/a.tessan").replaceWithText ("aaa");
    folder.getChildFile ("Winter.png").replaceWithText ("png");
    // An empty folder gets no entry of its own, which is why the archive below holds two entries,
    // one for each file.
    folder.getChildFile ("Samples").createDirectory();

    ASSERT_TRUE (ExpansionList::FileThread::pack (presets(), "Winter", &packProgress).wasOk());
    EXPECT_EQ (packProgress.load(), 1.0);
    const auto archive = presets().getChildFile ("Winter.dravikExpansion");
    juce::ZipFile zip (archive);
    ASSERT_EQ (zip.getNumEntries(), 2);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        EXPECT_TRUE (zip.getEntry (i)->filename.startsWith ("Winter/")) << zip.getEntry (i)->filename;
        // Stored: the entry's data is the file itself.
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        EXPECT_EQ (in->readEntireStreamAsString(),
                   zip.getEntry (i)->filename.endsWith (".png") ? "png" : "aaa");
    }
    EXPECT_NE (zip.getIndexOfFileName ("Winter/Presets/BASS/a.tessan"), -1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const std::string_view whole (begin, bytes.getSize());
    EXPECT_NE (whole.find ("aaa"), std::string_view::npos) << "entries are not compressed";

    // A missing folder gives an archive without entries; names never leave the base folder.
    ASSERT_TRUE (ExpansionList::FileThread::pack (presets(), "Nothing", nullptr).wasOk());
    EXPECT_EQ (juce::ZipFile (presets().getChildFile ("Nothing.dravikExpansion")).getNumEntries(), 0);
    EXPECT_TRUE (presets().getChildFile ("Nothing.dravikExpansion").existsAsFile());
    // Only a single folder name is accepted: the parent, a path through it, the empty name and a
    // nested path all have to be refused.
    for (const auto* bad : { "..", "../Winter", "", "a/b" })
        EXPECT_TRUE (ExpansionList::FileThread::pack (presets(), bad, nullptr).failed()) << bad;
}

TEST_F (ExpansionListTest, UnpackingKeepsExistingFilesAndAddsTheStandardFolders)
{
    const auto source = temp.getChildFile ("source");
    ASSERT_TRUE (source.getChildFile ("Spring/Presets/LEAD/x.tessan").create());
    source.getChildFile ("Spring/Presets/LEAD/x.tessan").replaceWithText ("from archive");
    source.getChildFile ("Spring/new.txt").replaceWithText ("new");
    ASSERT_TRUE (ExpansionList::FileThread::pack (source, "Spring", nullptr).wasOk());
    const auto archive = source.getChildFile ("Spring.dravikExpansion");

    // The target already holds one of the two files with other text. Unpacking has to succeed,
    // leave that file alone and still add the missing one.
    ASSERT_TRUE (presets().getChildFile ("Spring/Presets/LEAD/x.tessan").create());
    presets().getChildFile ("Spring/Presets/LEAD/x.tessan").replaceWithText ("mine");
    ASSERT_TRUE (ExpansionList::FileThread::unpackArchive (archive, presets(), nullptr).wasOk());
    EXPECT_EQ (presets().getChildFile ("Spring/Presets/LEAD/x.tessan").loadFileAsString(), "mine");
    EXPECT_EQ (presets().getChildFile ("Spring/new.txt").loadFileAsString(), "new");
    for (const auto& sub : ExpansionList::standardFolders)
        EXPECT_TRUE (presets().getChildFile ("Spring").getChildFile (sub).isDirectory()) << sub;
    EXPECT_EQ (ExpansionList::standardFolders.joinIntoString ("|"),
               "Presets|Mod Env|Sequencer|Skins|Samples|Wavetables|LFOs");

    // A failed unpack says so and creates no folders.
    juce::ZipFile::Builder builder;
    // The entry's path climbs out of the target folder. The stream copies its bytes, and the
    // builder takes ownership of it.
    builder.addEntry (new juce::MemoryInputStream ("evil", 4, true), 0, "../Evil/x.txt", {});
    const auto bad = temp.getChildFile ("Evil.dravikExpansion");
    {
        // The block closes the stream, so the archive is completely on disk before it is unpacked.
        juce::FileOutputStream out (bad);
        builder.writeToStream (out, nullptr);
    }
    const auto junk = temp.getChildFile ("Junk.dravikExpansion");
    junk.replaceWithText ("not an archive");
    for (const auto& file : { bad, junk })
    {
        EXPECT_TRUE (ExpansionList::FileThread::unpackArchive (file, presets(), nullptr).failed());
        EXPECT_FALSE (presets().getChildFile (file.getFileNameWithoutExtension()).exists());
    }
    EXPECT_FALSE (temp.getChildFile ("Evil/x.txt").exists());
}

TEST_F (ExpansionListTest, TheArchiveJobShowsItsProgressOnTheIcon)
{
    writeIcons ({ "Autumn" });
    build();
    // Jobs started by the list work in this folder: drops unpack into it, and zipExpansion reads
    // from it and writes its archive there.
    list.fileThread.baseFolder = presets();
    const auto source = temp.getChildFile ("source");
    for (int i = 0; i < 30; ++i)
        writeFile (source.getChildFile ("Big/" + juce::String (i) + ".bin"),
                   juce::String::repeatedString ("x", 300000));
    ASSERT_TRUE (ExpansionList::FileThread::pack (source, "Big", nullptr).wasOk());

    // The job's one thread is held busy, so the value shown comes from this test alone.
    juce::WaitableEvent release;
    // The event is captured by reference and must outlive this job. The wait has a time limit, so
    // the thread is not held for good if the signal never comes.
    list.fileThread.pool->addJob ([&release] { release.wait (tavori::test::eventTimeoutMs); });
    // The icon, its caption and the timer are there as soon as the call returns, although the job
    // itself cannot start yet.
    list.expansionDropped (source.getChildFile ("Big.dravikExpansion"));
    ASSERT_EQ (list.content.buttons.size(), 2);
    auto* icon = list.content.buttons[1];
    EXPECT_EQ (list.processingButton, icon);
    EXPECT_EQ (list.content.captions[1]->getText(), "Big");
    EXPECT_TRUE (list.isTimerRunning());
    EXPECT_EQ (list.getTimerInterval(), 100);
    // A broken archive queued behind it waits for its end and fails on its own icon.
    const auto junk = temp.getChildFile ("Junk.dravikExpansion");
    junk.replaceWithText ("not an archive");
    list.expansionDropped (junk);
    // Names the first icon as the one being processed, so that the 0.25 set next is expected there
    // and not on the icon of the second drop. The timer then copies it over within about 100 ms.
    list.processingButton = icon;
    list.progress = 0.25;
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return icon->progress == 0.25; }));
    EXPECT_TRUE (list.isTimerRunning());
    release.signal();

    // The timer stops only when both queued jobs are done, so its end serves as the signal that
    // the queue is empty.
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return !list.isTimerRunning(); }, 20000));
    // The pointer was taken before the jobs ran, so this relies on the refresh keeping the button
    // object. Both icons end at 1.0, the failed one included.
    EXPECT_EQ (icon->progress, 1.0);
    EXPECT_EQ (list.content.buttons[2]->progress, 1.0);
    EXPECT_EQ (list.processingButton, nullptr);
    EXPECT_EQ (presets().getChildFile ("Big").getNumberOfChildFiles (juce::File::findFiles), 30);
    EXPECT_TRUE (presets().getChildFile ("Big/LFOs").isDirectory());
    EXPECT_EQ (list.content.captions[2]->getText(), "Unpack failed");
    EXPECT_FALSE (presets().getChildFile ("Junk").exists());
    // The refresh registered the list on every icon again.
    EXPECT_EQ (list.content.buttons[1]->fileListeners.size(), 1);

    // Packing through the list writes the archive and clears the icon at the end.
    list.zipExpansion ("Big", icon);
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return !list.isTimerRunning(); }, 20000));
    // The standard folders added by unpacking are empty and give no entries, so the count stays at
    // the 30 files.
    EXPECT_EQ (juce::ZipFile (presets().getChildFile ("Big.dravikExpansion")).getNumEntries(), 30);
    EXPECT_EQ (icon->progress, 1.0);
}

TEST_F (ExpansionListTest, AProcessingIconPaintsItsBar)
{
    writeIcons ({ "Autumn" });
    build();
    auto* icon = list.content.buttons[0];
    icon->progress = 0.5;
    const auto image = icon->createComponentSnapshot (icon->getLocalBounds());
    const auto accent = lookAndFeel.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    // The icon is 100 pixels wide, so at 0.5 the bar reaches the middle: x = 20 lies in the filled
    // part and x = 80 beyond it.
    EXPECT_EQ (image.getPixelAt (20, 5).withAlpha (1.0f), accent.withAlpha (1.0f));
    EXPECT_NE (image.getPixelAt (80, 5).withAlpha (1.0f), accent.withAlpha (1.0f));
}

TEST_F (ExpansionListTest, DestroyingTheListDuringAJobIsSafe)
{
    const auto source = temp.getChildFile ("source");
    for (int i = 0; i < 20; ++i)
        writeFile (source.getChildFile ("Big/" + juce::String (i) + ".bin"),
                   juce::String::repeatedString ("y", 200000));
    {
        ExpansionList other (&processor.state);
        other.fileThread.baseFolder = source;
        // No icon is given, so the job runs without one to show progress on. The list is destroyed
        // at the end of this block, right after the job is queued.
        other.zipExpansion ("Big", nullptr);
    }
    // Any report posted by the stopped job finds the list gone.
    tavori::test::pumpMessages (50);
    // The pack either never started or ran to its end: no half-written archive.
    const auto archive = source.getChildFile ("Big.dravikExpansion");
    if (archive.exists())
        EXPECT_EQ (juce::ZipFile (archive).getNumEntries(), 20);
}

TEST_F (ExpansionListTest, HostileArchivesUnpackNothing)
{
    using tavori::test::RawZip;
    RawZip latin1, dots, changed;
    // The byte 0xe9 is a Latin-1 letter and not valid UTF-8 on its own, so the name cannot be read
    // as UTF-8 text.
    latin1.add ("Odd/Caf\xe9.tessan", juce::String ("x"));
    dots.add ("Odd/.../x.tessan", juce::String ("x"));
    changed.add ("Odd/x.tessan", juce::String ("x"));
    // The stored checksum no longer matches the data, which shows only when the entry's content is
    // checked and not from its name.
    changed.entries[0].crcChange = 1;
    for (const auto* zip : { &latin1, &dots, &changed })
    {
        const auto file = zip->writeTo (temp.getChildFile ("Odd.dravikExpansion"));
        const auto result = ExpansionList::FileThread::unpackArchive (file, presets(), nullptr);
        EXPECT_TRUE (result.failed());
        EXPECT_FALSE (presets().getChildFile ("Odd/x.tessan").exists()) << result.getErrorMessage();
        // The search is recursive and also gives 0 when the folder does not exist, so it holds
        // whether or not "Odd" was created.
        EXPECT_EQ (presets().getChildFile ("Odd").findChildFiles (juce::File::findFiles, true).size(), 0);
    }
}
