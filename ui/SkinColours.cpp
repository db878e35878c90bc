/*
 * Turns a skin's settings file into a set of opaque colours and spreads them over the colour IDs
 * of a look-and-feel. The two halves are separate: load reads the disk and returns a plain value,
 * and applyTo only sets colours, so one loaded set can be applied to several look-and-feels. A
 * failed load still returns a usable set, so a caller that needs to know passes the parsed
 * pointer.
 */
#include "SkinColours.h"

#include "SkinPositions.h"

#include "state/SafeXmlParser.h"
#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// The alpha in the text is dropped: "80FF0000" and "FF0000" both give opaque red. A missing
// attribute reads as an empty string, which converts to 0 and so to black.
juce::Colour readColour (const juce::XmlElement& xml, const char* name)
{
    return juce::Colour ((juce::uint32) xml.getStringAttribute (name).getHexValue32())
        .withAlpha ((juce::uint8) 0xff);
}

// The juce::uint8 parameter selects the 0 to 255 overload of withAlpha rather than the float one,
// which takes 0 to 1.
juce::Colour rgbWithAlpha (juce::Colour c, juce::uint8 alpha)
{
    return c.withAlpha (alpha);
}
} // namespace

SkinColours SkinColours::load (const juce::File& dataFolder, const juce::String& skinName, bool* parsed)
{
    SkinColours c;
    const auto folder = SkinPositions::skinFolder (dataFolder, skinName);
    tessan::SafeXmlParser::Result result;
    if (folder != juce::File())
        result = tessan::SafeXmlParser::parse (folder.getChildFile ("Skin Settings.txt"));
    // Set before the branch below, so the caller gets an answer on success and on failure alike.
    if (parsed != nullptr)
        *parsed = result.element != nullptr;

    // Covers both a skin folder that was not found, where parse is never called, and a file that
    // gave no XML element.
    if (result.element == nullptr)
    {
        if (dataFolder != juce::File() && dataFolder.isDirectory())
            dataFolder.getChildFile ("Skin Settings Debug.txt")
                .replaceWithText (result.error.isNotEmpty() ? result.error : juce::String ("no skin folder"),
                                  false, false, "\r\n");
        c.popupBack = c.popupBack.withAlpha ((juce::uint8) 0xff);
        // Modulation follows the main colour here, so changing the default of main changes both.
        c.modulation = c.main;
        return c;
    }

    // The reference points into result, which must stay alive until the last colour is read.
    const auto& xml = *result.element;
    c.logo = readColour (xml, "LogoColour");
    c.popupBack = readColour (xml, "PopupBackColour");
    c.popupText = readColour (xml, "PopupTextColour");
    c.main = readColour (xml, "Colour");
    c.keys = readColour (xml, "KeysColour");
    c.keysOutline = readColour (xml, "KeysOutlineColour");
    c.envPoint = readColour (xml, "EnvPointColour");
    c.enableOn = readColour (xml, "EnableOn");
    c.enableOff = readColour (xml, "EnableOff");
    c.modulation = readColour (xml, "ModColour");
    c.gui = readColour (xml, "GUIColour");
    return c;
}

// Setting colours on a look-and-feel repaints nothing by itself, and a colour set directly on a
// component still wins over these.
void SkinColours::applyTo (juce::LookAndFeel& lf) const
{
    using L = tessan::TessanDefaultLookAndFeel;
    const auto m = main;
    const auto contrast = [] (juce::Colour x) { return L::contrastColour (x); };

    lf.setColour (L::mainColourId, m);
    lf.setColour (L::secondColourId, gui);
    // The alphas are out of 255: 0xb2 is about 70%, 0x66 is 40%, 0xcc further down is 80% and 0x80
    // about half.
    lf.setColour (juce::ScrollBar::thumbColourId, rgbWithAlpha (m, 0xb2));
    lf.setColour (juce::ScrollBar::backgroundColourId, rgbWithAlpha (m, 0x66));
    lf.setColour (juce::TextEditor::textColourId, m);
    lf.setColour (juce::TextEditor::highlightedTextColourId, m);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, m);
    lf.setColour (juce::Slider::rotarySliderFillColourId, m);
    lf.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, m);
    lf.setColour (juce::TextButton::buttonOnColourId, m);
    lf.setColour (juce::ToggleButton::textColourId, contrast (m));
    lf.setColour (juce::ComboBox::textColourId, m);
    lf.setColour (juce::Label::textColourId, rgbWithAlpha (m, 0xcc));
    lf.setColour (juce::Slider::rotarySliderOutlineColourId, m);
    // The IDs come from different enum types, so each is cast to int to give the list a single
    // element type.
    for (int id :
         { (int) juce::BubbleComponent::backgroundColourId, (int) juce::PopupMenu::backgroundColourId,
           (int) juce::TooltipWindow::backgroundColourId, (int) juce::AlertWindow::backgroundColourId })
        lf.setColour (id, popupBack);
    // The outline is derived from the background: a dark popup gets a lighter edge and a light one
    // a darker edge, so it stays visible whatever the skin picks.
    for (int id : { (int) juce::TooltipWindow::outlineColourId, (int) juce::BubbleComponent::outlineColourId,
                    (int) juce::AlertWindow::outlineColourId })
        lf.setColour (id, popupBack.contrasting (0.5f));
    for (int id : { (int) juce::PopupMenu::textColourId, (int) juce::PopupMenu::headerTextColourId,
                    (int) juce::TooltipWindow::textColourId, (int) juce::AlertWindow::textColourId })
        lf.setColour (id, popupText);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, contrast (popupText));
    lf.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, keys);
    lf.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, keysOutline);
    lf.setColour (juce::MPEKeyboardComponent::noteCircleFillColourId, rgbWithAlpha (m, 0x80));
    lf.setColour (juce::MPEKeyboardComponent::noteCircleOutlineColourId,
                  modulation.withAlpha ((juce::uint8) 0xff));
    lf.setColour (envelopePointColourId, envPoint);
    lf.setColour (enableOnColourId, enableOn);
    lf.setColour (enableOffColourId, enableOff);
    lf.setColour (L::modulationColourId, modulation);
}
