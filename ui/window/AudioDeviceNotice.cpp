/*
 * Paints a translated message as centred lines on a rounded field. The text is split at its line
 * breaks, and fittedFont sizes it to textArea; resized stores that font in the label, while paint
 * works it out again from the current bounds and text.
 */
#include "window/AudioDeviceNotice.h"

AudioDeviceNotice::AudioDeviceNotice()
    : juce::Label (
          "audioDeviceNotice",
          juce::translate ("No audio device could be opened, so nothing can be heard.") + "\n" +
              juce::translate ("Choose one in Options > Audio/MIDI Settings... at the window's top left."))
{
    setInterceptsMouseClicks (false, false);
    // Colours set on the component itself take precedence over the look and feel's when paint
    // looks them up.
    setColour (juce::Label::backgroundColourId, fieldColour);
    setColour (juce::Label::textColourId, inkColour);
}

juce::StringArray AudioDeviceNotice::lines() const
{
    return juce::StringArray::fromLines (getText());
}

juce::Rectangle<int> AudioDeviceNotice::textArea() const
{
    // Takes 8 px off each side and 2 px off the top and bottom.
    return getLocalBounds().reduced (padding * 2, padding / 2);
}

juce::Font AudioDeviceNotice::fittedFont() const
{
    const auto area = textArea();
    const auto text = lines();
    // At least 1, so an emptied text does not divide by zero.
    const int count = juce::jmax (1, text.size());
    juce::Font font (juce::jmin (maxFontHeight, (float) area.getHeight() / (float) count));
    float widest = 0.0f;
    for (const auto& line : text)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    // Smaller rather than cut or squeezed.
    if (widest > (float) area.getWidth() && widest > 0.0f)
        font.setHeight (font.getHeight() * (float) area.getWidth() / widest);
    return font;
}

void AudioDeviceNotice::resized()
{
    juce::Label::resized();
    setFont (fittedFont());
}

void AudioDeviceNotice::paint (juce::Graphics& g)
{
    const auto field = getLocalBounds().toFloat();
    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (field, 5.0f);
    g.setColour (edgeColour);
    // Inset by half the line's width, so the 1 px edge stays inside the bounds.
    g.drawRoundedRectangle (field.reduced (0.5f), 5.0f, 1.0f);

    const auto font = fittedFont();
    const auto text = lines();
    auto area = textArea();
    const int lineHeight = (int) std::ceil (font.getHeight());
    // Centres the block of lines vertically; the loop below then cuts one line height after
    // another off its top.
    area =
        area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), lineHeight * text.size()));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);
    for (const auto& line : text)
        g.drawText (line, area.removeFromTop (lineHeight), juce::Justification::centred, false);
}
