#include "pages/sound/Keys.h"

#include "PluginProcessor.h"

namespace
{
constexpr float keyWidthPerPageWidth = 0.0357142873f; // 1/28
}

Keys::Keys (TavoriAudioProcessor& p)
    : processor (p)
{
    {
        // The keyboard listens to the keyboard state, whose MIDI the audio
        // thread handles inside the block.
        const juce::ScopedLock sl (processor.getCallbackLock());
        keyboard = std::make_unique<TessanKeyboard> (processor.state.keyboardState);
    }
    addAndMakeVisible (keyboard.get());
    rebuildMPEKeyboard();
    // The main window gives it the focus on opening, so the computer keyboard plays at once.
    setWantsKeyboardFocus (true);
}

Keys::~Keys()
{
    deleteMPEKeyboard();
    const juce::ScopedLock sl (processor.getCallbackLock());
    keyboard.reset();
}

void Keys::deleteMPEKeyboard()
{
    mpeKeyboard.reset();
}

void Keys::rebuildMPEKeyboard()
{
    deleteMPEKeyboard();
    // Its own instrument passes the keys on to the synthesiser's.
    mpeKeyboard = std::make_unique<tessan::OstrelMPEKeyboardComponent> (
        static_cast<tessan::ZelFixedMPEInstrument&> (processor.synth.instrument),
        juce::KeyboardComponentBase::horizontalKeyboard);
    mpeKeyboard->setKeyWidth (25.0f);
    addChildComponent (mpeKeyboard.get());
    mpeKeyboard->setVisible (true);
    layOut (*mpeKeyboard);
}

void Keys::setMPEMode (bool on)
{
    showsMPEKeyboard = on;
    rebuildMPEKeyboard();
    mpeKeyboard->setVisible (on);
    keyboard->setVisible (!on);
    repaint();
}

void Keys::paint (juce::Graphics& g)
{
    if (background.isValid())
    {
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        // No skin: a plain key bed under the plain keys.
        g.fillAll (juce::Colour (0xff303030));
    }
}

void Keys::layOut (juce::KeyboardComponentBase& k)
{
    k.setBounds (1, 0, getWidth(), getHeight());
    k.setAvailableRange (lowestNote, highestNote);
    k.setKeyWidth ((float) getWidth() * keyWidthPerPageWidth);
}

void Keys::resized()
{
    keyboard->drawPlainWhiteKeys = !background.isValid();
    layOut (*keyboard);
    if (mpeKeyboard != nullptr)
        layOut (*mpeKeyboard);
}

bool Keys::keyPressed (const juce::KeyPress& key)
{
    if (showsMPEKeyboard)
        return mpeKeyboard->keyPressed (key);
    return keyboard->keyPressed (key);
}

bool Keys::keyStateChanged (bool isKeyDown)
{
    if (showsMPEKeyboard)
        return mpeKeyboard->keyStateChanged (isKeyDown);
    return keyboard->keyStateChanged (isKeyDown);
}
