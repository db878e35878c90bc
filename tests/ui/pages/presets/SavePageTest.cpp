/*
 * Drives SavePage with real folders and files and checks what lands on disk, what the status label
 * says and what the listener hears. The fixture supplies a processor whose state each page shares,
 * and a recorder that logs the reported saves. Where a test needs categories from the start, their
 * folders are made under Presets/CUSTOM before makePage(), since the page lists them when it is
 * built. Saves are started by a button click, by Return or by a direct call; only the click needs
 * the message loop to run before its result can be read.
 */
#include "pages/presets/SavePage.h"

#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
struct SaveRecorder : public SavePage::Listener
{
    void presetSaved (juce::String category, juce::String name) override
    {
        // One entry per call, in call order, so a repeated report shows up as an extra entry:
        // category "Keys" and name "Short" give "Keys/Short".
        saves.add (category + "/" + name);
    }
    juce::StringArray saves;
};

class SavePageTest : public ProcessorFixture
{
protected:
    // The folder has to exist before build(), and build() has to run before makePage(), which
    // dereferences processor.
    void SetUp() override
    {
        dataFolder().createDirectory();
        build();
    }

    // Gives only the path and creates nothing, so a test can also use it to check that the folder
    // is absent.
    juce::File custom() const { return dataFolder().getChildFile ("Presets/CUSTOM"); }

    std::unique_ptr<SavePage> makePage()
    {
        auto page = std::make_unique<SavePage> (processor->state);
        page->addListener (&recorder);
        // With the same listener added twice, one save must still give one entry. The first test
        // compares the exact list and fails if both registrations are called.
        page->addListener (&recorder);
        return page;
    }

    // The false suppresses the change notification, so the page has to read the editor's text when
    // it saves.
    static void type (juce::TextEditor& editor, const juce::String& text) { editor.setText (text, false); }

    SaveRecorder recorder;
};

// The folders are made as pads, Bass, keys and expected as Bass, keys, pads, so the list is
// ordered by name and not by creation. The first entry is the initial category.
TEST_F (SavePageTest, SavesIntoTheChosenCategoryAndOverwritesAnExistingName)
{
    custom().getChildFile ("pads").createDirectory();
    custom().getChildFile ("Bass").createDirectory();
    custom().getChildFile ("keys").createDirectory();
    auto page = makePage();
    EXPECT_EQ (page->getWidth(), 408);
    EXPECT_EQ (page->getHeight(), 232);
    ASSERT_EQ (page->categoryBox->getNumItems(), 3);
    EXPECT_EQ (page->categoryBox->getItemText (0), "Bass");
    EXPECT_EQ (page->categoryBox->getItemText (1), "keys");
    EXPECT_EQ (page->categoryBox->getItemText (2), "pads");
    EXPECT_EQ (page->category, "Bass");

    // ComboBox ids start at 1 because 0 means no selection, so id 3 is the item at index 2. The
    // synchronous notification updates category before the next line reads it.
    page->categoryBox->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (page->category, "pads");
    type (*page->presetNameEditor, "My Pad #1 (warm)");
    page->saveButton->triggerClick();
    // triggerClick() only posts the click; without running the message loop the file would not
    // exist yet.
    pumpMessages (20);
    const auto file = custom().getChildFile ("pads/My Pad #1 (warm).tavoriPreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (page->statusLabel->getText(), "Saved OK!");
    EXPECT_EQ (recorder.saves, juce::StringArray ({ "pads/My Pad #1 (warm)" })) << "each listener once";
    EXPECT_EQ (processor->state.presetName, "My Pad #1 (warm)");

    // The same name again replaces the file.
    file.replaceWithText ("old");
    page->textEditorReturnKeyPressed (*page->presetNameEditor);
    EXPECT_NE (file.loadFileAsString(), "old");
    // A null result would mean the file is not well-formed XML, which a partly written preset
    // would cause.
    EXPECT_NE (juce::parseXML (file), nullptr);
    EXPECT_EQ (recorder.saves.size(), 2);

    // Empty texts do nothing.
    type (*page->presetNameEditor, "");
    page->savePreset();
    EXPECT_EQ (recorder.saves.size(), 2);
}

// With a period of 3000 ms the second save comes at 1800 ms and the label is read at 3600 ms. That
// is past the end of the first period but only 1800 ms into the second, so the text shows only if
// the second save restarted the timer.
TEST_F (SavePageTest, SavedOkShowsForOneSecondRestartedByASecondSave)
{
    // Long enough to be read: a second was gone before the eye found it.
    ASSERT_GE (SavePage::statusMs, 3000);
    custom().getChildFile ("Keys").createDirectory();
    auto page = makePage();
    type (*page->presetNameEditor, "One");
    page->savePreset();
    const auto first = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (page->statusLabel->getText(), "Saved OK!");
    EXPECT_EQ (page->getTimerInterval(), SavePage::statusMs);
    const auto period = (double) SavePage::statusMs;
    // The wait runs the message loop instead of sleeping because juce::Timer calls back on the
    // message thread.
    runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - first >= 0.6 * period; });
    page->savePreset();
    const auto second = juce::Time::getMillisecondCounterHiRes();
    runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - first >= 1.2 * period; });
    // A timer never fires early: read less than a period after the second
    // save, the status still shows. (A loaded machine may only get here later.)
    const auto text = page->statusLabel->getText();
    if (juce::Time::getMillisecondCounterHiRes() - second < period)
        EXPECT_EQ (text, "Saved OK!") << "1.2 periods after the first, less than one after the second";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page->statusLabel->getText().isEmpty(); }));
    EXPECT_FALSE (page->isTimerRunning());
}

TEST_F (SavePageTest, AFailedSaveSaysWhyAndIsNotReported)
{
    custom().getChildFile ("Keys").createDirectory();
    auto page = makePage();
    // The preset's own file name would fit; the temporary one written first does not.
    const auto longName = juce::String::repeatedString ("n", 240);
    // The 13 characters of ".tavoriPreset" bring 240 to 253, still under the 255 that common file
    // systems allow for one name.
    type (*page->presetNameEditor, longName);
    page->saveButton->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (page->statusLabel->getText(), "Not saved: the name is too long.");
    EXPECT_FALSE (page->isTimerRunning()) << "the reason stays until the next save";
    EXPECT_TRUE (recorder.saves.isEmpty());
    // The state takes the new name only after a successful write, so a failure leaves the old one
    // in place.
    EXPECT_NE (processor->state.presetName, longName);
    // Neither a preset nor a leftover temporary file may remain after the failure.
    EXPECT_TRUE (custom().getChildFile ("Keys").findChildFiles (juce::File::findFiles, false).isEmpty());

    // A category that is now a file cannot be written in.
    custom().getChildFile ("Keys").deleteRecursively();
    // The page still has "Keys" selected from when it was a folder, so the save meets the changed
    // disk.
    ASSERT_TRUE (custom().getChildFile ("Keys").replaceWithText ("not a folder"));
    type (*page->presetNameEditor, "Short");
    page->savePreset();
    EXPECT_EQ (page->statusLabel->getText(), "Not saved: cannot write in \"Keys\".");
    EXPECT_TRUE (recorder.saves.isEmpty());

    custom().getChildFile ("Keys").deleteFile();
    custom().getChildFile ("Keys").createDirectory();
    // The same page and name work again once the folder is back, so a failure leaves nothing
    // behind that blocks later saves. The list holds one entry because the failed attempts were
    // not reported.
    page->savePreset();
    EXPECT_EQ (page->statusLabel->getText(), "Saved OK!");
    EXPECT_EQ (recorder.saves, juce::StringArray ({ "Keys/Short" }));
}

TEST_F (SavePageTest, WithoutCustomNothingSavesUntilACategoryIsCreated)
{
    ASSERT_FALSE (custom().exists());
    auto page = makePage();
    EXPECT_EQ (page->categoryBox->getNumItems(), 0);
    EXPECT_EQ (page->categoryBox->getTextWhenNothingSelected(), "Create a category above")
        << "how to begin, not an empty list";
    type (*page->presetNameEditor, "Lead");
    page->savePreset();
    EXPECT_TRUE (recorder.saves.isEmpty());
    EXPECT_FALSE (custom().exists());

    // Return with an empty category name does nothing.
    page->textEditorReturnKeyPressed (*page->categoryNameEditor);
    EXPECT_FALSE (custom().exists());

    type (*page->categoryNameEditor, "Leads");
    // The handler acts according to the editor passed in: this one creates a category, the preset
    // editor saves. Creating also makes the missing CUSTOM folder above it and selects the new
    // category.
    page->textEditorReturnKeyPressed (*page->categoryNameEditor);
    EXPECT_TRUE (custom().getChildFile ("Leads").isDirectory());
    EXPECT_EQ (page->category, "Leads");
    EXPECT_EQ (page->categoryBox->getText(), "Leads");
    EXPECT_EQ (page->categoryBox->getTextWhenNothingSelected(), "Select Category");
    page->createButton->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (page->categoryBox->getNumItems(), 1) << "an existing folder stays";
    // "Lead" was typed before any category existed and is still in the editor, so this click saves
    // it.
    page->saveButton->triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (custom().getChildFile ("Leads/Lead.tavoriPreset").existsAsFile());
    EXPECT_EQ (recorder.saves, juce::StringArray ({ "Leads/Lead" }));
}

TEST_F (SavePageTest, NamesThatWouldBePathsAreRefused)
{
    custom().getChildFile ("Keys").createDirectory();
    auto page = makePage();
    // Covers both separators, the two dot names and an absolute path, which
    // juce::File::getChildFile would take as it is instead of placing it under the folder.
    for (const char* bad : { "../Escape", "a/b", "a\\b", ".", "..", "/tmp/x" })
    {
        type (*page->presetNameEditor, bad);
        page->savePreset();
        // A refused name leaves the label empty, unlike a failed write, which gives a reason.
        EXPECT_TRUE (page->statusLabel->getText().isEmpty()) << bad;
        type (*page->categoryNameEditor, bad);
        page->createCategory();
    }
    EXPECT_TRUE (recorder.saves.isEmpty());
    EXPECT_EQ (custom().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1) << "only Keys";
    // Seen from CUSTOM, "../Escape" would land here; seen from CUSTOM/Keys it would land in
    // CUSTOM, which the next line covers.
    EXPECT_FALSE (dataFolder().getChildFile ("Presets/Escape.tavoriPreset").exists());
    EXPECT_FALSE (dataFolder().getChildFile ("Presets/CUSTOM/Escape.tavoriPreset").exists());
    // Other characters are allowed.
    EXPECT_TRUE (SavePage::isPlainName ("Lead: *soft* ... v2"));
}

TEST_F (SavePageTest, LaysOutItsChildrenAtTheFractionsAndPaintsAtBothScales)
{
    custom().getChildFile ("Keys").createDirectory();
    auto page = makePage();
    page->resized();
    EXPECT_EQ (page->categoryNameEditor->getBounds(), juce::Rectangle<int> (40, 56, 144, 24));
    EXPECT_EQ (page->saveButton->getBounds(), juce::Rectangle<int> (200, 152, 142, 24));
    EXPECT_EQ (page->titleLabel->getBounds(), juce::Rectangle<int> (16, 16, 384, 24));
    EXPECT_EQ (page->titleLabel->getName(), "new label");

    const auto out = juce::File (TAVORI_TEST_CACHE_DIR).getChildFile ("snapshots");
    out.createDirectory();
    for (float scale : { 1.0f, 0.5f })
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (408 * scale), juce::roundToInt (232 * scale),
                           true);
        {
            // The graphics context ends with this block, so drawing is finished before the pixel
            // is read.
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101010));
            g.addTransform (juce::AffineTransform::scale (scale));
            page->paintEntireComponent (g, true);
        }
        // The frame around the category box, 0xFF828282.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (38 * scale), juce::roundToInt (115 * scale)),
                   juce::Colour (0xff828282));
        // FileOutputStream opens an existing file at its end, so without the rewind and truncate a
        // new image would be appended to that of an earlier run.
        juce::FileOutputStream stream (out.getChildFile ("SavePage-" + juce::String (scale) + ".png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}
} // namespace
