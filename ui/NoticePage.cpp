/*
 * Draws one centred message on a dark, nearly opaque sheet and hides itself when its button is
 * clicked, without being deleted, so it can be shown again.
 */
#include "NoticePage.h"

NoticePage::NoticePage (const juce::String& messageText)
    : message (messageText)
    , closeButton (juce::translate ("Close"))
{
    closeButton.setName ("new button");
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    setSize (1700, 1100);
}

NoticePage::~NoticePage()
{
    closeButton.removeListener (this);
}

void NoticePage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.9f));
    g.setColour (juce::Colours::white);
    g.setFont (40.0f);
    g.drawFittedText (message, getLocalBounds().reduced (100), juce::Justification::centred, 4);
}

void NoticePage::resized()
{
    // Fixed coordinates that rely on the constructor's 1700 by 1100 size: the right edge lies at
    // 1400 + 232 = 1632.
    closeButton.setBounds (1400, 72, 232, 88);
}

void NoticePage::buttonClicked (juce::Button*)
{
    setVisible (false);
}
