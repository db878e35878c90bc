/*
 * Each whole-waveform operation rewrites the edit array in place, value by value, then has the
 * drawing update the wavetable and repaint. The drive splits this in two: while the knob moves,
 * the array is recomputed from the drawing's reference copy, and the table is updated only when a
 * mouse drag ends. Hence the reference has to be taken at the start of a drag, before the first
 * value is shaped. Export leaves the array alone: it copies the values under the array's lock and
 * writes the file from that copy.
 */
#include "pages/sound/LFOEditor.h"

#include "window/FileChooserPresenter.h"

#include "dsp/Wavetable.h"
#include "platform/SafeFileReplacement.h"
#include "state/FloatArrayParameter.h"
#include "state/PluginState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

LFOEditor::LFOEditor (tessan::FloatArrayParameter* array, tessan::Wavetable* table, const juce::String& title)
    : waveform (array)
    , wavetable (table)
    , drawing (array, table, title)
{
    addAndMakeVisible (drawing);
    addAndMakeVisible (shapeSelector);
    // The palette reports straight to the drawing; the editor takes no part beyond connecting the
    // two and disconnecting them in its destructor.
    shapeSelector.addListener (&drawing);

    // Nothing here reads these two toggle states; a click runs the operation whatever they are.
    for (auto* b : { &normaliseButton, &removeDCButton })
        b->setToggleState (true, juce::dontSendNotification);
    // The casts give the list one element type, since it mixes text buttons and toggle buttons.
    for (juce::Button* b :
         { (juce::Button*) &normaliseButton, (juce::Button*) &removeDCButton, (juce::Button*) &mirrorButton,
           (juce::Button*) &exportButton, (juce::Button*) &closeButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto* s : { &gridColumnsSlider, &gridRowsSlider })
    {
        s->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Whole steps from 1 keep the later casts to int exact and the grid counts above zero.
        s->setRange (1.0, 64.0, 1.0);
        s->drawOutline = true;
        s->addListener (this);
        addAndMakeVisible (s);
        // The drawing's grid follows once the notification arrives.
        s->setValue (8.0, juce::sendNotificationAsync);
    }
    addAndMakeVisible (gridLabel);

    driveKnob.setRange (0.0, 1.0, 0.01);
    driveKnob.addListener (this);
    addAndMakeVisible (driveKnob);
    driveLabel.setFont (juce::Font (24.0f));
    driveLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (driveLabel);
}

LFOEditor::~LFOEditor()
{
    shapeSelector.removeListener (&drawing);
    driveKnob.removeListener (this);
}

void LFOEditor::paint (juce::Graphics& g)
{
    // 0xE6 is 230 of 255, about 90 percent opaque, so the page behind stays faintly visible.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xE6));
}

void LFOEditor::resized()
{
    // Positions are fractions of the current size. At 1456 x 312 the drawing lands at x 15, y 49
    // and is 1063 wide and 242 high.
    const float W = (float) getWidth(), H = (float) getHeight();
    auto place = [W, H] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (juce::roundToInt (x * W), juce::roundToInt (y * H), juce::roundToInt (w * W),
                     juce::roundToInt (h * H));
    };
    place (normaliseButton, 0.01f, 0.02f, 0.1f, 0.12f);
    place (removeDCButton, 0.122f, 0.02f, 0.1f, 0.12f);
    place (mirrorButton, 0.252f, 0.02f, 0.1f, 0.12f);
    place (exportButton, 0.59f, 0.02f, 0.1f, 0.12f);
    place (gridColumnsSlider, 0.71f, 0.02f, 0.03f, 0.12f);
    place (gridLabel, 0.75f, 0.02f, 0.1f, 0.12f);
    place (gridRowsSlider, 0.745f, 0.158f, 0.03f, 0.12f);
    place (driveKnob, 0.8f, 0.02f, 0.06f, 0.22f);
    place (driveLabel, 0.78f, 0.2f, 0.1f, 0.08f);
    place (closeButton, 0.96f, 0.04f, 0.03f, 0.15f);
    place (drawing, 0.01f, 0.158f, 0.73f, 0.776f);
    place (shapeSelector, 0.745f, 0.35f, 0.245f, 0.58f);
}

//==============================================================================
void LFOEditor::buttonClicked (juce::Button* button)
{
    // Closing only hides the editor, so its settings and reference copy are still there when it is
    // shown again.
    if (button == &closeButton)
        setVisible (false);
    else if (button == &mirrorButton)
        drawing.mirror = mirrorButton.getToggleState();
    else if (button == &removeDCButton)
        removeDC();
    else if (button == &normaliseButton)
        normalise();
    else if (button == &exportButton)
        exportWaveform();
}

void LFOEditor::removeDC()
{
    // The size check also keeps the mean below from dividing by zero.
    if (waveform == nullptr || waveform->getSize() == 0)
        return;
    const int n = waveform->getSize();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += waveform->getValue (i);
    // The mean is complete before the first write, so no shifted value enters the sum. Values 1,
    // 0.5 and 0 have mean 0.5 and become 0.5, 0 and -0.5.
    const float mean = sum / (float) n;
    for (int i = 0; i < n; ++i)
        waveform->setValue (i, waveform->getValue (i) - mean);
    drawing.updateWavetable();
    drawing.repaint();
}

void LFOEditor::normalise()
{
    if (waveform == nullptr)
        return;
    const int n = waveform->getSize();
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
        peak = juce::jmax (peak, std::abs ((double) waveform->getValue (i)));
    // A silent or empty waveform has peak 0 and is left as it is, which avoids a division by zero.
    // Otherwise the largest magnitude becomes 1 and signs are kept: 0.25 and -0.1 become 1 and
    // -0.4.
    if (peak > 0.0)
        for (int i = 0; i < n; ++i)
            waveform->setValue (i, (float) ((double) waveform->getValue (i) / peak));
    drawing.updateWavetable();
    drawing.repaint();
}

void LFOEditor::exportWaveform()
{
    // A table with several frames is not exported, because the file holds just the one cycle in
    // the edit array.
    if (wavetable == nullptr || wavetable->isMultiFrame || waveform == nullptr || pluginState == nullptr)
        return;
    const auto folder = pluginState->dataFolder.getChildFile ("LFOs");
    // The chooser answers through a callback, by which time the editor may have been deleted; the
    // safe pointer then reads as null. An empty file means that nothing was chosen.
    juce::Component::SafePointer<LFOEditor> safe (this);
    FileChooserPresenter::get().chooseFileToSave ("Export Waveform as wave file...", folder, "*.wav",
                                                  [safe] (const juce::File& file)
                                                  {
                                                      if (safe == nullptr || file == juce::File())
                                                          return;
                                                      writeWaveformFile (*safe->waveform, file);
                                                  });
}

bool LFOEditor::writeWaveformFile (const tessan::FloatArrayParameter& array, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Starting from zeros pads a shorter array with silence: 512 values are followed by 1536
    // zeros. A longer one is cut at 2048.
    std::vector<float> frames ((size_t) exportFrames, 0.0f);
    {
        // The lock covers only the copy, so the slower file work below does not hold up other
        // users of the array.
        const std::lock_guard<std::recursive_mutex> guard (array.getLock());
        for (int i = 0; i < juce::jmin (exportFrames, array.getSize()); ++i)
            frames[(size_t) i] = array.getValue (i);
    }

    // FileOutputStream appends to an existing file, so write aside and rename.
    tessan::SafeFileReplacement replacement (target);
    {
        auto stream = replacement.createStreamAlias();
        if (stream == nullptr)
            return false;
        // The writer takes over the stream only if it is created, so the stream must stay owned
        // here until the null check has passed.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        const float* channels[] = { frames.data() };
        if (!writer->writeFromFloatArrays (channels, 1, exportFrames))
            return false;
        writer.reset(); // writes the final header
    }
    // Commit comes after the inner block, when the writer has been destroyed and its stream
    // closed. Each early return above skips it.
    return replacement.commit().wasOk();
}

//==============================================================================
void LFOEditor::applyDrive (double knobValue)
{
    if (waveform == nullptr)
        return;
    // The gain k runs from 1 to 5 for knob values 0 to 1. The curve t / (t * t / 4 + 1) peaks at 1
    // for t = 2 and falls again beyond it, so loud parts fold back. A sample of 1 gives 0.8 at
    // knob 0, 1 at 0.25 and about 0.69 at 1.
    const float k = 4.0f * (float) knobValue + 1.0f;
    const int n = juce::jmin (waveform->getSize(), (int) drawing.referenceCopy.size());
    for (int i = 0; i < n; ++i)
    {
        // Reading the reference rather than the array keeps the drive from compounding with each
        // knob movement.
        const float t = drawing.referenceCopy[(size_t) i] * k;
        waveform->setValue (i, t / (t * t / 4.0f + 1.0f));
    }
    drawing.repaint();
}

void LFOEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &driveKnob)
        applyDrive (slider->getValue());
    else if (slider == &gridColumnsSlider)
    {
        drawing.gridColumns = (int) slider->getValue();
        drawing.repaint();
    }
    else if (slider == &gridRowsSlider)
    {
        drawing.gridRows = (int) slider->getValue();
        drawing.repaint();
    }
}

void LFOEditor::sliderDragStarted (juce::Slider* slider)
{
    if (slider != &driveKnob || !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    driveDragging = true;
    drawing.copyArrayToReference();
}

void LFOEditor::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &driveKnob || !driveDragging)
        return;
    driveDragging = false;
    // The reference is taken again last, so a later drive starts from the shaped result.
    drawing.updateWavetable();
    drawing.copyArrayToReference();
}
