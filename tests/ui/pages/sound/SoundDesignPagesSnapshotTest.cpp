/*
 * Paints the sound pages into images at single and double size and checks the pixels where their
 * controls should be. The tests first put the processor's state and the widgets into a known
 * condition, pump the message loop and then paint at both scales. Text and curves are checked by
 * counting bright pixels inside a component's bounds, and switches by the colour at their centre.
 * The pages borrow the look-and-feel that the processor's state owns, and are detached from it
 * before they are destroyed.
 */
#include "Identifiers.h"
#include "pages/sound/AtmosphereComponent.h"
#include "pages/sound/EnvComponent.h"
#include "pages/sound/FilterComponent.h"
#include "pages/sound/GestraComponent.h"
#include "pages/sound/LFOComponent.h"
#include "pages/sound/StepSequencerUI.h"
#include "widgets/OnOffButton.h"

#include "processor/ProcessorFixture.h"
#include "state/EnvelopeStages.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// The pages draw no background of their own: they are painted over the window's dark grey.
const juce::Colour pageBackground (0xff202124);

// Pixels of the area (in page units) that stand out from the background.
int inked (const juce::Image& image, juce::Rectangle<int> area, float scale)
{
    // A pixel counts when its strongest channel is above 0.35 of full. The background reaches 0x24
    // / 255 = 0.14 and a switch that is off 0x50 / 255 = 0.31, so neither counts, while a switch
    // that is on reaches 0.88.
    int count = 0;
    // At scale 2 an area of 10 by 10 units covers 20 by 20 pixels, so the same drawing gives about
    // four times the count. The lower limits used in the tests therefore fit both scales. Pixels
    // outside the image read as transparent black and add nothing.
    const auto a = area.toFloat() * scale;
    for (int y = (int) a.getY(); y < (int) a.getBottom(); ++y)
        for (int x = (int) a.getX(); x < (int) a.getRight(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
    return count;
}
} // namespace

class SoundDesignPagesSnapshotTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        build();
        auto& laf = processor->state.getLookAndFeel();
        // The tests compare switch centres with this exact red, so the two must change together.
        laf.setColour (OnOffButton::enableOnColourId, juce::Colour (0xffe04040));
        laf.setColour (OnOffButton::enableOffColourId, juce::Colour (0xff505050));
        laf.setColour (2000, juce::Colours::white);
    }
};

TEST_F (SoundDesignPagesSnapshotTest, BothPagesDrawTheirControlsAtBothScales)
{
    auto& laf = processor->state.getLookAndFeel();
    EnvComponent env;
    env.setLookAndFeel (&laf);
    env.bindToState (processor->state, nullptr);
    auto& matrix = *processor->state.matrixState;
    matrix.setRow (0, 1, 7, "ADSR 1", matrix.destinationNames[7]);
    matrix.setRow (5, 2, 21, "ADSR 2", matrix.destinationNames[21]);
    // The rows were written straight into the matrix and not through the page, which has to be
    // told to read them again.
    env.updateDestinations();

    GestraComponent gestra;
    gestra.setLookAndFeel (&laf);
    gestra.bindPluginState (processor->state);
    auto* shape = processor->state.getEnvelope (EXPRESSION2_SHAPE);
    // The four arrays describe the same three stages and must keep the same length. Here the value
    // falls from 1 to 0.3 at time 0.4 and to 0 at the end.
    shape->times = { 0.0f, 0.4f, 1.0f };
    shape->amps = { 1.0f, 0.3f, 0.0f };
    shape->curveTypes = { 2, 0, 0 };
    shape->curves = { 0.6f, 0.8f, 0.5f };
    shape->polarity = 2;
    gestra.destToggles[2]->setToggleState (true, juce::sendNotificationSync);
    // Lets work queued on the message thread finish before anything is painted.
    pumpMessages (20);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto envImage = paintAtScale (env, scale, pageBackground);
        // The test gives the page no bounds, so this also checks the size it takes by itself: 1456
        // pixels wide at scale 1 and 2912 at scale 2.
        ASSERT_EQ (envImage.getWidth(), juce::roundToInt (1456 * scale));
        // The routed row's text, the captions and a switch that is on.
        EXPECT_GT (inked (envImage, env.destinationButton (0).getBounds().reduced (20, 8), scale), 30);
        EXPECT_GT (inked (envImage, env.title (0).getBounds(), scale), 30);
        // Row 5 was routed above, and its switch must show the colour for on.
        const auto sw = env.onOffButton (5).getBounds().getCentre().toFloat() * scale;
        EXPECT_EQ (envImage.getPixelAt ((int) sw.x, (int) sw.y), juce::Colour (0xffe04040));
        saveSnapshot (envImage, "envelope-page-" + juce::String ((int) scale) + "x");

        const auto gestraImage = paintAtScale (gestra, scale, pageBackground);
        // The second editor is the one that shows EXPRESSION2_SHAPE, the shape filled in above.
        EXPECT_GT (inked (gestraImage, gestra.envelopeEditors[1]->getBounds(), scale), 300);
        EXPECT_GT (inked (gestraImage, gestra.destinationButtons[8]->getBounds().reduced (30, 4), scale), 10);
        saveSnapshot (gestraImage, "gestra-page-" + juce::String ((int) scale) + "x");
    }
    env.setLookAndFeel (nullptr);
    gestra.setLookAndFeel (nullptr);
}

TEST_F (SoundDesignPagesSnapshotTest, TheLfoPageAndItsWaveEditorDrawAtBothScales)
{
    auto& laf = processor->state.getLookAndFeel();
    LFOComponent page;
    page.setLookAndFeel (&laf);
    page.bindToState (processor->state, nullptr);
    page.buttonClicked (&page.oscModeButton1);
    page.buttonClicked (&page.oscModeButton2);
    auto& matrix = *processor->state.matrixState;
    // This page's first row is matrix row 8, so row 8 appears on destination button 0 and row 13
    // on row switch 5.
    matrix.setRow (8, 3, 7, "LFO 1", matrix.destinationNames[7]);
    matrix.setRow (13, 4, 21, "LFO 2", matrix.destinationNames[21]);
    page.updateDestinations();
    page.bipolarButton2.setToggleState (true, juce::sendNotificationSync);
    pumpMessages (20);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintAtScale (page, scale, pageBackground);
        EXPECT_GT (inked (image, page.destinationButtons[0].getBounds().reduced (30, 8), scale), 30);
        EXPECT_GT (inked (image, page.lfoLabel2.getBounds(), scale), 30);
        EXPECT_GT (inked (image, page.waveSelector1.getBounds(), scale), 200) << "the selector's curve";
        const auto sw = page.rowSwitches[5].getBounds().getCentre().toFloat() * scale;
        EXPECT_EQ (image.getPixelAt ((int) sw.x, (int) sw.y), juce::Colour (0xffe04040));
        saveSnapshot (image, "lfo-page-" + juce::String ((int) scale) + "x");
    }

    // The editor over the page, with a drawn waveform and the bump selected.
    page.editClicked (&page.waveSelector1);
    ASSERT_NE (page.editor, nullptr);
    pumpMessages (30);
    auto& drawing = page.editor->drawing;
    drawing.shapeType = 3;
    // Adds four shapes, at 0, 2, 4 and 6, so that the drawing is not empty when it is counted.
    for (int c = 0; c < 8; c += 2)
        drawing.insertShape (c, c / 2, 1.0f, 0.2f, 0.0f);
    page.editor->shapeSelector.selectedShape = 5;
    // No mouse is over the selector in this test, so the hovered state is set directly.
    page.editor->shapeSelector.hoveredShape = 9;
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintAtScale (page, scale, pageBackground);
        EXPECT_GT (inked (image, page.editor->drawing.getBounds().withTrimmedTop (40), scale), 2000);
        EXPECT_GT (inked (image, page.editor->shapeSelector.getBounds(), scale), 500);
        // The editor's veil lets the page show faintly through.
        const auto sw = page.rowSwitches[5].getBounds().getCentre().toFloat() * scale;
        const auto under = image.getPixelAt ((int) sw.x, (int) sw.y);
        // The switch underneath has a red of 0xe0. Through the veil it must be clearly darker than
        // that, yet not gone to black.
        EXPECT_GT (under.getRed(), 0x08);
        EXPECT_LT (under.getRed(), 0xa0);
        saveSnapshot (image, "lfo-editor-" + juce::String ((int) scale) + "x");
    }
    page.setLookAndFeel (nullptr);
}

TEST_F (SoundDesignPagesSnapshotTest, AtmosphereSequencerAndFilterPagesDrawAtBothScales)
{
    auto& state = processor->state;
    auto& laf = state.getLookAndFeel();
    state.dataFolder.getChildFile ("Samples/Pads").createDirectory();
    // The content is not audio: the file just has to be there under its name when the atmosphere
    // page below is created and lists the folder.
    state.dataFolder.getChildFile ("Samples/Pads/Air.wav").replaceWithText ("x");
    state.setStringParameter (SAMPLE_NAME, "Air");
    setNormalised (SAMPLE_ON, 1.0f);
    AtmosphereComponent atmosphere (&state);
    atmosphere.setLookAndFeel (&laf);
    atmosphere.setBounds (0, 0, 1456, 312);

    StepSequencerUI sequencer;
    sequencer.setLookAndFeel (&laf);
    // The sequencer page is wired by hand, and its grid needs the same steps and state as the page
    // itself.
    sequencer.state = &state;
    sequencer.processor = processor.get();
    sequencer.steps = &state.sequencerSteps;
    sequencer.display.steps = &state.sequencerSteps;
    sequencer.display.state = &state;
    sequencer.display.stepsSlider = &sequencer.stepsKnob;
    state.bind (SEQ_ON, &sequencer.sequencerOnButton);
    state.bind (SEQ_STEPS, &sequencer.stepsKnob);
    state.bind (SEQ_ARP_MODE, &sequencer.arpModeBox);
    setNormalised (SEQ_ON, 1.0f);
    setRanged (SEQ_STEPS, 16.0f);
    // Places eight notes in the even columns 0 to 14, with rows 24, 21, 18 and 15 taken in turn.
    // The fourth note is given 2.0 in place of 1.0, and the sixth has its last argument set to
    // true, so both variants are drawn.
    for (int i = 0; i < 8; ++i)
        state.sequencerSteps.addStep (i * 2, 24 - (i % 4) * 3, i == 3 ? 2.0f : 1.0f, i == 5);
    state.currentSequencerStep = 4;
    sequencer.setBounds (0, 0, 880, 600);

    FilterComponent filter;
    filter.setLookAndFeel (&laf);
    state.bind (FILTER_CUTOFF, &filter.cutoffKnob);
    state.bind (FILTER_RES, &filter.resonanceKnob);
    state.bind (FILTER_TYPE, &filter.typeKnob);
    state.bind (FILTER_ENV_AMOUNT, &filter.envAmountKnob);
    state.bind (FILTER_ATTACK, &filter.attackKnob);
    pumpMessages (50);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto atmosphereImage = paintAtScale (atmosphere, scale, pageBackground);
        EXPECT_GT (inked (atmosphereImage, atmosphere.sampleTitleLabel.getBounds(), scale), 100);
        EXPECT_GT (inked (atmosphereImage, atmosphere.sampleCombo.getBounds().reduced (20, 10), scale), 30);
        EXPECT_GT (inked (atmosphereImage, atmosphere.levelKnob.getBounds(), scale), 100);
        saveSnapshot (atmosphereImage, "atmosphere-page-" + juce::String ((int) scale) + "x");

        const auto sequencerImage = paintAtScale (sequencer, scale, pageBackground);
        // The notes in the visible rows and the control strip's captions.
        const auto shown = sequencer.viewport->getViewArea();
        const auto& d = sequencer.display;
        // Column 2 and row 21 hold the second of the notes added above, where i is 1.
        const auto noteCell =
            juce::Rectangle<int> ((int) (2 * d.columnWidth), (int) (21 * d.rowHeight) - shown.getY(),
                                  (int) d.columnWidth, (int) d.rowHeight);
        // If the cell were scrolled out of view, the count below would look at other pixels than
        // the note's.
        ASSERT_TRUE (shown.withZeroOrigin().contains (noteCell));
        EXPECT_GT (inked (sequencerImage, noteCell.reduced (2), scale), 10);
        EXPECT_GT (inked (sequencerImage, sequencer.presetButton.getBounds(), scale), 30);
        EXPECT_GT (inked (sequencerImage, sequencer.sequencerOnButton.getBounds(), scale), 30);
        saveSnapshot (sequencerImage, "sequencer-page-" + juce::String ((int) scale) + "x");

        const auto filterImage = paintAtScale (filter, scale, pageBackground);
        EXPECT_GT (inked (filterImage, filter.cutoffKnob.getBounds(), scale), 200);
        // Apart from its lowest 70 units, the display's area must stay empty, without a single
        // bright pixel.
        EXPECT_EQ (inked (filterImage, filter.display.getBounds().withTrimmedBottom (70), scale), 0);
        saveSnapshot (filterImage, "filter-panel-" + juce::String ((int) scale) + "x");
    }
    // The widgets bound above are locals, while the parameters live on in the fixture's processor,
    // so the bindings are released before the widgets are destroyed.
    for (auto* p : state.parameters)
        p->unbindComponents();
    atmosphere.setLookAndFeel (nullptr);
    sequencer.setLookAndFeel (nullptr);
    filter.setLookAndFeel (nullptr);
}
