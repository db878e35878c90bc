/*
 * Tests the waveform editor on its own, without the LFO page around it. The fixture hands it an
 * edit array and a wavetable from the plugin state; a test then works a control and checks the
 * array for the new shape, and the table and the edited flag for a rebuild. Normalise and Remove
 * DC rebuild at once, whereas the drive knob reshapes from a reference copy and rebuilds when its
 * drag ends. Export goes through a scripted save dialog, and the written WAV file is read back.
 */
#include "pages/sound/LFOEditor.h"
#include "Identifiers.h"
#include "window/FileChooserPresenter.h"

#include "dsp/Wavetable.h"
#include "processor/ProcessorFixture.h"
#include "state/FloatArrayParameter.h"
#include "state/PluginState.h"
#include "support/AudioFileContents.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tavori::test;

namespace
{
// Answers every save dialog with a fixed file (juce::File() cancels), and keeps what it was asked.
struct SavePresenter : FileChooserPresenter
{
    // Installs itself as the presenter in use and takes itself out again when destroyed, so no
    // pointer to a dead object stays behind. A test should therefore have one at a time.
    SavePresenter() { FileChooserPresenter::set (this); }
    ~SavePresenter() override { FileChooserPresenter::set (nullptr); }
    void chooseFolder (const juce::String&, const juce::File&,
                       std::function<void (const juce::File&)> done) override
    {
        // An empty file stands for a cancelled dialog.
        done ({});
    }
    // Calls done before it returns, so the export has finished by the time buttonClicked() comes
    // back and the test can look at the file straight away.
    void chooseFileToSave (const juce::String& t, const juce::File& s, const juce::String& p,
                           std::function<void (const juce::File&)> done) override
    {
        ++asked;
        title = t;
        start = s;
        patterns = p;
        done (answer);
    }
    // Empty unless a test sets it, which means that the dialog is cancelled.
    juce::File answer;
    int asked = 0;
    juce::String title, patterns;
    juce::File start;
};

class LFOEditorTest : public ProcessorFixture
{
protected:
    // Array and table come from the state, so the processor must be built first. The array gets a
    // sine with a peak of 0.5, leaving Normalise something to do, before the editor is made from
    // it. The state pointer is then set on both the editor and its drawing.
    void SetUp() override
    {
        build();
        array = processor->state.getFloatArray (LFO1_EDIT_WAVEFORM);
        table = processor->state.getWavetable (LFO1_WAVETABLE);
        for (int i = 0; i < 2048; ++i)
            array->setValue (i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 2048.0f));
        editor = std::make_unique<LFOEditor> (array, table, "LFO 1");
        editor->pluginState = &processor->state;
        editor->drawing.pluginState = &processor->state;
        editor->setSize (1456, 312);
    }

    // A copy of all 2048 samples, so it keeps the old shape while the array changes.
    std::vector<float> values() const { return { array->getData(), array->getData() + 2048 }; }
    juce::String edited() const { return processor->state.getStringParameter (LFO1_WAS_EDITED)->value; }
    juce::File lfoFolder() const { return processor->state.dataFolder.getChildFile ("LFOs"); }

    // Both pointers belong to the plugin state; the fixture owns just the editor.
    tessan::FloatArrayParameter* array = nullptr;
    tessan::Wavetable* table = nullptr;
    std::unique_ptr<LFOEditor> editor;
};
} // namespace

TEST_F (LFOEditorTest, LaysOutItsControlsAndSetsTheGridToEightOnceNotified)
{
    struct Case
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    };
    // These rectangles hold for the 1456 by 312 given in SetUp().
    for (auto c : { Case{ &editor->normaliseButton, { 15, 6, 146, 37 } },
                    Case{ &editor->removeDCButton, { 178, 6, 146, 37 } },
                    Case{ &editor->mirrorButton, { 367, 6, 146, 37 } },
                    Case{ &editor->exportButton, { 859, 6, 146, 37 } },
                    Case{ &editor->gridColumnsSlider, { 1034, 6, 44, 37 } },
                    Case{ &editor->gridRowsSlider, { 1085, 49, 44, 37 } },
                    Case{ &editor->driveKnob, { 1165, 6, 87, 69 } },
                    Case{ &editor->closeButton, { 1398, 12, 44, 47 } },
                    Case{ &editor->drawing, { 15, 49, 1063, 242 } },
                    Case{ &editor->shapeSelector, { 1085, 109, 357, 181 } } })
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getBounds().toString();
    EXPECT_TRUE (editor->normaliseButton.getToggleState());
    EXPECT_TRUE (editor->removeDCButton.getToggleState());
    EXPECT_EQ (editor->gridLabel.getText(), "Grid");
    EXPECT_EQ (editor->drawing.title, "LFO 1");

    EXPECT_EQ (editor->drawing.gridColumns, 2) << "set asynchronously";
    // The sliders' first notifications are queued, so the drawing keeps its 2 columns until the
    // message loop has run.
    pumpMessages (30);
    EXPECT_EQ (editor->drawing.gridColumns, 8);
    EXPECT_EQ (editor->drawing.gridRows, 8);
    EXPECT_DOUBLE_EQ (editor->gridRowsSlider.getMinimum(), 1.0);
    EXPECT_DOUBLE_EQ (editor->gridRowsSlider.getMaximum(), 64.0);
    editor->gridColumnsSlider.setValue (13.0, juce::sendNotificationSync);
    EXPECT_EQ (editor->drawing.gridColumns, 13);

    // A palette click reaches the drawing.
    editor->shapeSelector.mouseDown (juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 170.0f }, juce::ModifierKeys(), 1.0f, 0,
        0, 0, 0, &editor->shapeSelector, &editor->shapeSelector, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (editor->drawing.shapeType, 11);

    editor->buttonClicked (&editor->closeButton);
    EXPECT_FALSE (editor->isVisible());
}

TEST_F (LFOEditorTest, NormaliseAndRemoveDCLeaveFinishedWaveformsAloneAndRebuildTheTable)
{
    // triggerClick() queues the click, so the messages must be pumped before the result is read.
    // The direct buttonClicked() calls further down need no pumping.
    editor->normaliseButton.triggerClick();
    pumpMessages (10);
    const auto normalised = values();
    EXPECT_NEAR (normalised[512], 1.0f, 1e-6f);
    EXPECT_EQ (edited(), "1");
    // The table holds 4096 samples for the array's 2048, so the peak at 512 is found at 1024. The
    // wider tolerance leaves room for the rebuild.
    EXPECT_NEAR (table->data[1024], 1.0f, 0.02f);

    editor->buttonClicked (&editor->normaliseButton);
    // Compared exactly: a waveform whose peak is already 1 must not drift when the button is
    // pressed again.
    EXPECT_EQ (values(), normalised) << "peak 1 already";
    editor->buttonClicked (&editor->removeDCButton);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (array->getValue (i), normalised[(size_t) i], 1e-6f) << "the mean is 0 already";

    // Halving and lifting by 0.25 puts the wave between -0.25 and 0.75 with a mean of 0.25, an
    // offset that the button has to take out.
    for (int i = 0; i < 2048; ++i)
        array->setValue (i, normalised[(size_t) i] * 0.5f + 0.25f);
    editor->buttonClicked (&editor->removeDCButton);
    // Summed in double so that the rounding of 2048 additions does not hide or fake a small
    // offset.
    double sum = 0.0;
    for (int i = 0; i < 2048; ++i)
        sum += array->getValue (i);
    EXPECT_NEAR (sum / 2048.0, 0.0, 1e-6);

    for (int i = 0; i < 2048; ++i)
        array->setValue (i, 0.0f);
    // The peak is 0 here, and scaling by 1 / peak would fill the array with invalid numbers.
    editor->buttonClicked (&editor->normaliseButton);
    for (int i = 0; i < 2048; i += 17)
        ASSERT_EQ (array->getValue (i), 0.0f) << "silence stays silence";
}

TEST_F (LFOEditorTest, TheDriveShapesFromTheReferenceOfItsDragAndRebuildsOnlyAtTheEnd)
{
    const auto original = values();
    // The expected curve, written out apart from the editor: t = x * (4v + 1), then t / (t * t / 4
    // + 1). For x = 0.5 and v = 0.75, t is 2 and the result 2 / 2 = 1. With v = 0 the input 0.5
    // still becomes 0.5 / 1.0625, about 0.47, so the knob's zero is not a bypass.
    const auto drive = [] (float x, float v)
    {
        const float t = x * (4.0f * v + 1.0f);
        return t / (t * t / 4.0f + 1.0f);
    };
    // A drag as the mouse makes it: a button is held while the knob moves.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    editor->sliderDragStarted (&editor->driveKnob);
    editor->driveKnob.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (array->getValue (512), drive (0.5f, 0.75f), 1e-6f);
    EXPECT_GT (drive (0.5f, 0.75f), 0.8f);
    // Two more values in one drag: the result must depend on the last one alone. Starting from the
    // original 0.5 with v = 0.5, t is 1.5 and the sample about 0.96.
    editor->driveKnob.setValue (0.25, juce::sendNotificationSync);
    editor->driveKnob.setValue (0.5, juce::sendNotificationSync);
    for (int i : { 0, 100, 512, 1700 })
        EXPECT_NEAR (array->getValue (i), drive (original[(size_t) i], 0.5f), 1e-6f) << "no accumulation";
    EXPECT_EQ (edited(), "0") << "no rebuild while dragging";
    editor->sliderDragEnded (&editor->driveKnob);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ (edited(), "1");
    // The end of the drag makes the result the new reference, so the next turn of the knob starts
    // from the shaped wave.
    EXPECT_EQ (editor->drawing.referenceCopy[512], array->getValue (512));

    // A wheel turn (which JUCE frames in drag calls) reshapes from the last
    // reference without rebuilding; the value 0 still applies k = 1.
    processor->state.setStringParameter (LFO1_WAS_EDITED, "0");
    const auto reference = editor->drawing.referenceCopy;
    const auto tableBefore = std::vector<float> (table->data, table->data + 4096);
    juce::MouseWheelDetails wheel{ 0.0f, -1.0f, false, false, false };
    // A real time is needed because JUCE's slider skips a wheel event that carries the same time
    // as the last one it handled.
    const auto now = juce::Time::getCurrentTime();
    editor->driveKnob.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                        { 10.0f, 10.0f }, juce::ModifierKeys(), 1.0f, 0, 0, 0,
                                                        0, &editor->driveKnob, &editor->driveKnob, now, {},
                                                        now, 0, false),
                                      wheel);
    EXPECT_LT (editor->driveKnob.getValue(), 0.5);
    EXPECT_NEAR (array->getValue (512), drive (reference[512], (float) editor->driveKnob.getValue()), 1e-6f);
    EXPECT_EQ (edited(), "0");
    EXPECT_EQ (std::vector<float> (table->data, table->data + 4096), tableBefore);
    // The reference stays as it was, so further wheel steps reshape the same wave instead of
    // adding up.
    EXPECT_EQ (editor->drawing.referenceCopy, reference);

    editor->driveKnob.setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR (array->getValue (512), drive (reference[512], 0.0f), 1e-6f);
}

TEST_F (LFOEditorTest, ExportWritesExactly2048MonoFramesAndACancelWritesNothing)
{
    SavePresenter presenter;
    lfoFolder().createDirectory();
    presenter.answer = lfoFolder().getChildFile ("My Shape.wav");
    // Grid and editor size are changed to odd values first, because the export must take its 2048
    // frames from the array and not from what is on the screen.
    editor->gridColumnsSlider.setValue (5.0, juce::sendNotificationSync);
    editor->setSize (333, 97);
    editor->buttonClicked (&editor->exportButton);
    EXPECT_EQ (presenter.title, "Export Waveform as wave file...");
    EXPECT_EQ (presenter.start, lfoFolder());
    EXPECT_EQ (presenter.patterns, "*.wav");

    juce::WavAudioFormat wav;
    AudioFileContents file (presenter.answer, wav);
    ASSERT_TRUE (file.isValid());
    EXPECT_EQ (file.sampleRate, 44100.0);
    EXPECT_EQ (file.bitsPerSample, 24);
    EXPECT_FALSE (file.usesFloatingPointData);
    ASSERT_EQ (file.audio.getNumChannels(), 1);
    ASSERT_EQ (file.audio.getNumSamples(), 2048);
    // One step of a 24-bit sample is 2 to the power of -23, about 1.2e-7, so the tolerance allows
    // less than two steps.
    for (int i = 0; i < 2048; i += 7)
        ASSERT_NEAR (file.audio.getSample (0, i), array->getValue (i), 2e-7f) << i;

    // The file count stays at 1, the export from before, so the cancelled dialog added nothing.
    presenter.answer = juce::File();
    editor->buttonClicked (&editor->exportButton);
    EXPECT_EQ (lfoFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (LFOEditorTest, ExportReplacesALongerFileWholeAndAFailedWriteKeepsTheOldOne)
{
    lfoFolder().createDirectory();
    const auto target = lfoFolder().getChildFile ("Long.wav");
    {
        // A longer WAV already there: the export must not append to it.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (target), 48000.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> noise (2, 20000);
        juce::Random r (1);
        for (int i = 0; i < 20000; ++i)
            noise.setSample (0, i, r.nextFloat() - 0.5f);
        // The writer owns the stream and is destroyed at the end of this block, which completes
        // the file before its size is read.
        writer->writeFromAudioSampleBuffer (noise, 0, 20000);
    }
    const auto oldSize = target.getSize();
    // 20000 frames of two 16-bit channels take 4 bytes each, so the old file has more than 80000
    // bytes.
    ASSERT_GT (oldSize, 20000 * 4);

    SavePresenter presenter;
    presenter.answer = target;
    editor->buttonClicked (&editor->exportButton);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (juce::String ((const char*) bytes.getData(), 4), "RIFF");
    // Counts the RIFF marker at each byte offset, since a second one would mean that the new file
    // was written behind the old data.
    int headers = 0;
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        headers += std::memcmp ((const char*) bytes.getData() + i, "RIFF", 4) == 0 ? 1 : 0;
    EXPECT_EQ (headers, 1);
    juce::WavAudioFormat wav;
    AudioFileContents file (target, wav);
    ASSERT_TRUE (file.isValid());
    EXPECT_EQ (file.audio.getNumSamples(), 2048);
    EXPECT_EQ (file.audio.getNumChannels(), 1);
    // 2048 mono frames of 3 bytes are 6144 bytes, with 200 more allowed for headers.
    EXPECT_LT (target.getSize(), 2048 * 3 + 200);
    EXPECT_EQ (lfoFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1)
        << "no temporary file left";
    // Counted again with hidden files included, as a temporary file may be a hidden one.
    EXPECT_EQ (lfoFolder().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A write that cannot land, for any user, root too: the name fits, but
    // the temporary file beside it is longer than a file system allows. The
    // old file stays as it was.
    const auto kept = lfoFolder().getChildFile (juce::String::repeatedString ("k", 246) + ".wav");
    ASSERT_TRUE (target.copyFileTo (kept));
    juce::MemoryBlock before;
    ASSERT_TRUE (kept.loadFileAsData (before));
    // Silence differs from what the file holds, so a write that did get through would change its
    // bytes.
    for (int i = 0; i < 2048; ++i)
        array->setValue (i, 0.0f);
    // Called directly first for its return value, then once more through the button, which must
    // leave the file just as untouched.
    EXPECT_FALSE (LFOEditor::writeWaveformFile (*array, kept));
    presenter.answer = kept;
    editor->buttonClicked (&editor->exportButton);
    juce::MemoryBlock after;
    kept.loadFileAsData (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (lfoFolder().getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file left";
}

TEST_F (LFOEditorTest, AMultiTableTableExportsNothing)
{
    SavePresenter presenter;
    lfoFolder().createDirectory();
    presenter.answer = lfoFolder().getChildFile ("Frames.wav");
    // Set by hand on the state's own table and put back right after the click.
    table->isMultiFrame = true;
    editor->buttonClicked (&editor->exportButton);
    table->isMultiFrame = false;
    // No dialog may even be asked for, which is a stricter check than finding no file.
    EXPECT_EQ (presenter.asked, 0);
    EXPECT_FALSE (presenter.answer.exists());
}
