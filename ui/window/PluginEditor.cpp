/*
 * Builds the plugin's editor around a MainUI and connects it to the processor's state. The
 * constructor sets up rendering and look and feel, fills in the MPE controls, hands the window
 * over as content, then sizes the editor and starts listening for keys. The destructor undoes the
 * key and look-and-feel links.
 */
#include "window/PluginEditor.h"

#include "PluginProcessor.h"
#include "window/MainUI.h"

#include "state/TextNumbers.h"
#include "ui/TessanDefaultLookAndFeel.h"

juce::AudioProcessorEditor* TavoriAudioProcessor::createEditor()
{
    return new TavoriAudioProcessorEditor (*this);
}

TavoriAudioProcessorEditor::TavoriAudioProcessorEditor (TavoriAudioProcessor& p)
    : tessan::ZelAudioProcessorEditor (p)
    , tooltipWindow (this, tooltipDelayMs)
    , state (p.state)
    , audioProcessor (p)
{
    // Tells JUCE that paint covers the whole area, which the black fill there ensures.
    setOpaque (true);

    if (audioProcessor.openGLEnabled)
        openGLRender.attachOpenGL (*this);

    tooltipWindow.setLookAndFeel (&state.getLookAndFeel());
    tooltipWindow.setOpaque (false);
    tooltipWindow.setAlwaysOnTop (true);
    setLookAndFeel (&state.getLookAndFeel());

    auto window = std::make_unique<MainUI> (state);
    // The raw pointer is taken before ownership moves to setContent, because later steps and the
    // destructor still use the window.
    mainUI = window.get();
    mainUI->editor = this;

    mainUI->bottomScreen->keys->setMPEMode (audioProcessor.mpeMode);
    mainUI->settingsPage->generalTab.mpeToggle.setToggleState (audioProcessor.mpeMode,
                                                               juce::dontSendNotification);

    setContent (std::move (window));
    createResizer();

    const auto size = readWindowSize (state);
    initializeEditor (size.getWidth(), size.getHeight(), true, true);

    // Remembered because the top-level component can change once the editor is placed in a host
    // window; the listener must be removed from the component it was added to.
    keyTarget = getTopLevelComponent();
    keyTarget->addKeyListener (&mainUI->keyHandler);
}

TavoriAudioProcessorEditor::~TavoriAudioProcessorEditor()
{
    // The key handler is part of mainUI, so it is unregistered while that still exists.
    if (keyTarget != nullptr)
        keyTarget->removeKeyListener (&mainUI->keyHandler);
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> TavoriAudioProcessorEditor::readWindowSize (const tessan::PluginState& s)
{
    const juce::Rectangle<int> fallback (0, 0, 1800, 1300);
    if (s.positions == nullptr || !s.positions->hasAttribute ("WindowSize"))
        return fallback;

    const auto tokens =
        juce::StringArray::fromTokens (s.positions->getStringAttribute ("WindowSize"), " ", "");
    // The attribute holds x, y, width and height: "0 0 1200 800" opens the editor at 1200 by 800,
    // as the constructor uses only the last two.
    const juce::Rectangle<int> size (tessan::parseInt (tokens[0]), tessan::parseInt (tokens[1]),
                                     tessan::parseInt (tokens[2]), tessan::parseInt (tokens[3]));
    // A malformed or empty size would give a window of nothing and a zero aspect ratio.
    if (size.getWidth() < 1 || size.getHeight() < 1)
        return fallback;
    return size;
}

void TavoriAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Asked again on later paints until the check has run through an OpenGL context and cleared
    // firstPaint.
    if (audioProcessor.openGLEnabled && openGLRender.firstPaint)
        openGLRender.checkVersionOnFirstPaint();
    g.fillAll (juce::Colours::black);
}

void TavoriAudioProcessorEditor::resized()
{
    tessan::ZelAudioProcessorEditor::resized();
}
