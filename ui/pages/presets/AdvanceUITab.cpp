/*
 * Keeps a skin's colours in step between the colour fields, the selectors and the look and feel.
 * Loading runs from the file to the fields and selectors, then through applyAllColours to the look
 * and feel. A selector change runs through changeListenerCallback into its field and then to the
 * ids that depend on it. Saving writes the fields back into the element that was loaded. The
 * pointers to the state, the skin name and the window start as null and are checked before use;
 * without a state and a skin name there is no file to load or save.
 */
#include "pages/presets/AdvanceUITab.h"

#include "SkinPositions.h"

#include "pages/presets/BrowserSection.h"
#include "window/MainUI.h"

#include "platform/SafeFileReplacement.h"
#include "state/PluginState.h"
#include "state/SafeXmlParser.h"
#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
using LAF = tessan::TessanDefaultLookAndFeel;

// Colours read from the file or picked in a selector pass through here, so an alpha value given
// there has no effect. Where a widget needs transparency, the apply methods set it themselves.
juce::Colour opaque (juce::Colour c)
{
    return c.withAlpha ((juce::uint8) 0xFF);
}

// Writes alpha, red, green and blue in that order, so opaque green-yellow becomes "ffadff2f".
// readColour takes the same form back.
juce::String hex (juce::Colour c)
{
    return juce::String::toHexString ((int) c.getARGB());
}

// A missing attribute reads as zero and so becomes opaque black, not the default colour that is
// used when the whole file cannot be read.
juce::Colour readColour (const juce::XmlElement& e, const char* name)
{
    return opaque (juce::Colour ((juce::uint32) e.getStringAttribute (name).getHexValue32()));
}
} // namespace

AdvanceUITab::AdvanceUITab()
{
    // The start colour is set silently and before the listener is added, so building the page does
    // not count as a colour change.
    auto make = [this] (juce::Colour c)
    {
        auto s = std::make_unique<juce::ColourSelector> (
            juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourspace, 4, 7);
        s->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
        s->setCurrentColour (c, juce::dontSendNotification);
        s->addChangeListener (this);
        return s;
    };
    mainSelector = make (mainColour);
    logoSelector = make (logoColour);
    popupBackSelector = make (popupBackColour);
    popupTextSelector = make (popupTextColour);
    keysSelector = make (keysColour);
    keysOutlineSelector = make (keysOutlineColour);
    envPointSelector = make (envPointColour);
    enableOnSelector = make (enableOnColour);
    enableOffSelector = make (enableOffColour);
    guiSelector = make (guiColour);
    modSelector = make (modColour);

    colourTabs = std::make_unique<TabbedScreen>();
    colourTabs->layout = TabbedScreen::listOnLeft;
    colourTabs->barRatio = 0.08f;
    colourTabs->sideMargin = 0.02f;
    addAndMakeVisible (colourTabs.get());
    // The logo, keys, keys outline and env point selectors get no tab. They still exist because
    // loading writes to them and colourFor compares against them.
    colourTabs->addTab ("Main Screen Colour", mainSelector.get(), false);
    colourTabs->addTab ("Modulation Colour", modSelector.get(), false);
    colourTabs->addTab ("Popup Background Colour", popupBackSelector.get(), false);
    colourTabs->addTab ("Popup Text Colour", popupTextSelector.get(), false);
    colourTabs->addTab ("Enable button On Colour", enableOnSelector.get(), false);
    colourTabs->addTab ("Enable button Off Colour", enableOffSelector.get(), false);
    colourTabs->addTab ("GUI Colour", guiSelector.get(), false);
    colourTabs->setTabToShow (0);
}

AdvanceUITab::~AdvanceUITab()
{
    // Saving still reads the state and the skin name, so both must outlive this page.
    saveSkinSettings();
    for (auto* s : { mainSelector.get(), logoSelector.get(), popupBackSelector.get(), popupTextSelector.get(),
                     keysSelector.get(), keysOutlineSelector.get(), envPointSelector.get(),
                     enableOnSelector.get(), enableOffSelector.get(), guiSelector.get(), modSelector.get() })
        s->removeChangeListener (this);
    // The tab screen goes first, while the selectors it shows still exist.
    colourTabs.reset();
}

// An empty File means that there is no colour file; saveSkinSettings tests for it before it
// touches the disk. The skin name is read through its pointer at each call, so the result follows
// a change of skin.
juce::File AdvanceUITab::getSkinSettingsFile() const
{
    if (state == nullptr || skinName == nullptr)
        return {};
    // A name that could leave "Skins" has no colour file to read or write.
    const auto folder = SkinPositions::skinFolder (state->dataFolder, *skinName);
    return folder == juce::File() ? juce::File() : folder.getChildFile (fileName);
}

void AdvanceUITab::saveSkinSettings()
{
    const auto file = getSkinSettingsFile();
    if (file == juce::File())
        return;
    // This covers a file that exists but did not parse. A file that was merely absent does not set
    // unreadableFile, so the defaults are written for a skin that had no colour file.
    if (unreadableFile && !colourChangedSinceLoad)
        return;

    // The loaded element is reused, so attributes this page does not know survive the save. A new
    // one is made when nothing was loaded.
    if (skinSettings == nullptr)
        skinSettings = std::make_unique<juce::XmlElement> ("SkinSettings");
    skinSettings->setAttribute ("Colour", hex (mainColour));
    skinSettings->setAttribute ("LogoColour", hex (logoColour));
    skinSettings->setAttribute ("PopupBackColour", hex (popupBackColour));
    skinSettings->setAttribute ("PopupTextColour", hex (popupTextColour));
    skinSettings->setAttribute ("KeysColour", hex (keysColour));
    skinSettings->setAttribute ("KeysOutlineColour", hex (keysOutlineColour));
    skinSettings->setAttribute ("EnvPointColour", hex (envPointColour));
    skinSettings->setAttribute ("EnableOn", hex (enableOnColour));
    skinSettings->setAttribute ("EnableOff", hex (enableOffColour));
    skinSettings->setAttribute ("ModColour", hex (modColour));
    skinSettings->setAttribute ("GUIColour", hex (guiColour));

    // Only an existing skin folder takes the file; a failed write leaves the old file whole.
    if (file.getParentDirectory().isDirectory())
        tessan::SafeFileReplacement::writeXml (file, *skinSettings);
}

// Replaces the fields without saving them first. To keep the colours of the skin being left, call
// saveSkinSettings while skinName still holds the old name.
void AdvanceUITab::loadSkinSettingsAndSetColourSelectors (bool repaintWholeWindow)
{
    const auto file = getSkinSettingsFile();
    auto parsed = tessan::SafeXmlParser::parse (file);

    // This runs whenever no element came back, so a skin without a colour file also leaves a
    // message in the debug file, as long as the data folder is known.
    if (parsed.element == nullptr && state != nullptr && state->dataFolder != juce::File())
    {
        auto message = parsed.error;
        if (message.isEmpty())
            message = "Unable to read " + file.getFullPathName();
        const auto debug = state->dataFolder.getChildFile (debugFileName);
        debug.getParentDirectory().createDirectory();
        tessan::SafeFileReplacement::writeText (debug, message);
    }

    // Tells a file that is present but unreadable from one that is absent; only the first needs
    // protection in saveSkinSettings.
    unreadableFile = parsed.element == nullptr && file.existsAsFile();
    colourChangedSinceLoad = false;
    // Drops the previous skin's element even when the read failed, so its extra attributes cannot
    // end up in this skin's file.
    skinSettings = std::move (parsed.element);

    // Silent by default: the fields are already set and applyAllColours pushes them together
    // below, so a callback for each selector would repeat that work and repaint the window each
    // time.
    auto show = [] (juce::ColourSelector& s, juce::Colour c,
                    juce::NotificationType n = juce::dontSendNotification) { s.setCurrentColour (c, n); };

    if (skinSettings != nullptr)
    {
        const auto& e = *skinSettings;
        logoColour = readColour (e, "LogoColour");
        show (*logoSelector, logoColour);
        popupBackColour = readColour (e, "PopupBackColour");
        show (*popupBackSelector, popupBackColour);
        popupTextColour = readColour (e, "PopupTextColour");
        show (*popupTextSelector, popupTextColour);
        mainColour = readColour (e, "Colour");
        show (*mainSelector, mainColour);
        keysColour = readColour (e, "KeysColour");
        show (*keysSelector, keysColour);
        keysOutlineColour = readColour (e, "KeysOutlineColour");
        show (*keysOutlineSelector, keysOutlineColour);
        envPointColour = readColour (e, "EnvPointColour");
        show (*envPointSelector, envPointColour);
        enableOnColour = readColour (e, "EnableOn");
        show (*enableOnSelector, enableOnColour);
        enableOffColour = readColour (e, "EnableOff");
        show (*enableOffSelector, enableOffColour);
        modColour = readColour (e, "ModColour");
        show (*modSelector, modColour);
        guiColour = readColour (e, "GUIColour");
        show (*guiSelector, guiColour);
    }
    else
    {
        // The defaults set all eleven fields, so no colour of the previous skin remains.
        mainColour = defaultMainColour;
        show (*mainSelector, mainColour);
        logoColour = juce::Colours::black;
        show (*logoSelector, logoColour);
        // Brightness 0.2 of black is a grey of 51 in each channel, made opaque here because
        // readColour also yields opaque colours.
        popupBackColour = opaque (juce::Colours::black.withBrightness (0.2f));
        show (*popupBackSelector, popupBackColour);
        popupTextColour = juce::Colours::white;
        show (*popupTextSelector, popupTextColour);
        // When the callback arrives, the selector's colour equals keysColour, so
        // colourChangedSinceLoad stays false and an unreadable file remains protected.
        keysColour = juce::Colours::ivory;
        // Notifies, so the keyboard refreshes its colours later.
        show (*keysSelector, keysColour, juce::sendNotification);
        keysOutlineColour = juce::Colours::black.withBrightness (0.1f);
        show (*keysOutlineSelector, keysOutlineColour);
        envPointColour = juce::Colours::lightgrey;
        show (*envPointSelector, envPointColour);
        enableOnColour = juce::Colours::lightgreen;
        show (*enableOnSelector, enableOnColour);
        enableOffColour = juce::Colours::black.withBrightness (0.2f);
        show (*enableOffSelector, enableOffColour);
        // Copies the main colour, so mainColour must have its default by this point.
        modColour = mainColour;
        show (*modSelector, modColour);
        guiColour = juce::Colours::orange;
        show (*guiSelector, guiColour);
    }

    applyAllColours();

    // The preset box is repainted on each load; the rest of the window waits for the caller's
    // request, which spares a full repaint when the caller does that itself.
    if (mainUI != nullptr)
    {
        if (mainUI->presetBox != nullptr)
            mainUI->presetBox->repaint();
        if (repaintWholeWindow)
            mainUI->repaint();
    }
}

// Does nothing without a state. Setting a colour in the look and feel does not redraw any widget,
// so callers have to repaint afterwards.
void AdvanceUITab::setLookAndFeelColour (int id, juce::Colour colour)
{
    if (state != nullptr)
        state->getLookAndFeel().setColour (id, colour);
}

// Gives the widgets that follow the main colour their shades of it. The alpha values are fixed
// here: 0xB2 is about 70 percent, 0x66 is 40, 0xCC is 80 and 0x80 about 50. Toggle button text
// takes black or white by contrast instead, so the default green-yellow gives black.
void AdvanceUITab::applyMainRows()
{
    const auto m = mainColour;
    setLookAndFeelColour (LAF::mainColourId, m);
    setLookAndFeelColour (juce::ScrollBar::thumbColourId, m.withAlpha ((juce::uint8) 0xB2));
    setLookAndFeelColour (juce::ScrollBar::backgroundColourId, m.withAlpha ((juce::uint8) 0x66));
    setLookAndFeelColour (juce::TextEditor::textColourId, m);
    setLookAndFeelColour (juce::TextEditor::highlightedTextColourId, m);
    setLookAndFeelColour (juce::TextEditor::focusedOutlineColourId, m);
    setLookAndFeelColour (juce::Slider::rotarySliderFillColourId, m);
    setLookAndFeelColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, m);
    setLookAndFeelColour (juce::TextButton::buttonOnColourId, m);
    setLookAndFeelColour (juce::ToggleButton::textColourId, BrowserSection::textColourOn (m));
    setLookAndFeelColour (juce::ComboBox::textColourId, m);
    setLookAndFeelColour (juce::Label::textColourId, m.withAlpha ((juce::uint8) 0xCC));
    setLookAndFeelColour (juce::Slider::rotarySliderOutlineColourId, m);
    setLookAndFeelColour (juce::MPEKeyboardComponent::noteCircleFillColourId,
                          m.withAlpha ((juce::uint8) 0x80));
}

// The outlines are derived from the background, so they stay visible on light and dark colours
// alike: the default grey of 51 is mixed half with white and gives about 153.
void AdvanceUITab::applyPopupBackRows()
{
    const auto b = popupBackColour;
    for (int id :
         { (int) juce::BubbleComponent::backgroundColourId, (int) juce::PopupMenu::backgroundColourId,
           (int) juce::TooltipWindow::backgroundColourId, (int) juce::AlertWindow::backgroundColourId })
        setLookAndFeelColour (id, b);
    for (int id : { (int) juce::TooltipWindow::outlineColourId, (int) juce::BubbleComponent::outlineColourId,
                    (int) juce::AlertWindow::outlineColourId })
        setLookAndFeelColour (id, b.contrasting (0.5f));
}

// Highlighted menu text is chosen to be readable on the popup text colour itself: white popup text
// gives black highlighted text.
void AdvanceUITab::applyPopupTextRows()
{
    const auto t = popupTextColour;
    for (int id : { (int) juce::PopupMenu::textColourId, (int) juce::PopupMenu::headerTextColourId,
                    (int) juce::TooltipWindow::textColourId, (int) juce::AlertWindow::textColourId })
        setLookAndFeelColour (id, t);
    setLookAndFeelColour (juce::PopupMenu::highlightedTextColourId, BrowserSection::textColourOn (t));
}

// Reads just the fields, so they must be up to date before the call. The logo colour has no id in
// the look and feel and is therefore not pushed here.
void AdvanceUITab::applyAllColours()
{
    applyMainRows();
    setLookAndFeelColour (LAF::secondColourId, guiColour);
    applyPopupBackRows();
    applyPopupTextRows();
    setLookAndFeelColour (juce::MidiKeyboardComponent::whiteNoteColourId, keysColour);
    setLookAndFeelColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, keysOutlineColour);
    setLookAndFeelColour (juce::MPEKeyboardComponent::noteCircleOutlineColourId, opaque (modColour));
    setLookAndFeelColour (LAF::envPointColourId, envPointColour);
    setLookAndFeelColour (LAF::enableOnColourId, enableOnColour);
    setLookAndFeelColour (LAF::enableOffColourId, enableOffColour);
    setLookAndFeelColour (LAF::modulationColourId, modColour);
}

// Maps a selector to the field it edits, so the callback can compare and store without a case for
// each colour. Null, which a failed cast yields, matches no selector and returns null. A new
// selector needs an entry here, or its changes are ignored.
juce::Colour* AdvanceUITab::colourFor (juce::ColourSelector* s)
{
    if (s == mainSelector.get())
        return &mainColour;
    if (s == logoSelector.get())
        return &logoColour;
    if (s == popupBackSelector.get())
        return &popupBackColour;
    if (s == popupTextSelector.get())
        return &popupTextColour;
    if (s == keysSelector.get())
        return &keysColour;
    if (s == keysOutlineSelector.get())
        return &keysOutlineColour;
    if (s == envPointSelector.get())
        return &envPointColour;
    if (s == enableOnSelector.get())
        return &enableOnColour;
    if (s == enableOffSelector.get())
        return &enableOffColour;
    if (s == guiSelector.get())
        return &guiColour;
    if (s == modSelector.get())
        return &modColour;
    return nullptr;
}

void AdvanceUITab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);
    auto* colour = colourFor (selector);
    if (colour == nullptr)
        return;

    // Alpha is removed before the comparison, so moving just the alpha of an opaque colour does
    // not count as a change and does not lift the protection of an unreadable file.
    const auto picked = opaque (selector->getCurrentColour());
    if (picked != *colour)
        colourChangedSinceLoad = true;
    *colour = picked;

    if (selector == mainSelector.get())
    {
        applyMainRows();
        setLookAndFeelColour (juce::MPEKeyboardComponent::noteCircleOutlineColourId,
                              modColour.withAlpha ((juce::uint8) 0xCC));
    }
    else if (selector == modSelector.get())
    {
        setLookAndFeelColour (juce::MPEKeyboardComponent::noteCircleOutlineColourId, modColour);
        setLookAndFeelColour (LAF::modulationColourId, modColour);
    }
    else if (selector == logoSelector.get())
    {
        // Both images are needed; with one missing, the new colour is still stored in logoColour
        // and saved, but no image is changed.
        if (logoImage1 != nullptr && logoImage2 != nullptr)
        {
            applyColourToImage (*logoImage1, logoColour);
            applyColourToImage (*logoImage2, logoColour);
        }
    }
    else if (selector == popupBackSelector.get())
        applyPopupBackRows();
    else if (selector == popupTextSelector.get())
        applyPopupTextRows();
    else if (selector == keysSelector.get())
        setLookAndFeelColour (juce::MidiKeyboardComponent::whiteNoteColourId, keysColour);
    else if (selector == keysOutlineSelector.get())
        setLookAndFeelColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, keysOutlineColour);
    else if (selector == envPointSelector.get())
        setLookAndFeelColour (LAF::envPointColourId, envPointColour);
    else if (selector == enableOffSelector.get())
        setLookAndFeelColour (LAF::enableOffColourId, enableOffColour);
    else if (selector == enableOnSelector.get())
        setLookAndFeelColour (LAF::enableOnColourId, enableOnColour);
    else if (selector == guiSelector.get())
        setLookAndFeelColour (LAF::secondColourId, guiColour);

    repaintWindow();
}

void AdvanceUITab::repaintWindow()
{
    // Keyboards and every other page read their colours when they paint.
    if (mainUI != nullptr)
        mainUI->repaint();
}

// A half-transparent black pixel recoloured with red becomes red at the same half alpha, so soft
// edges survive. An image without an alpha channel reads as opaque and is filled completely.
// Copies of a juce::Image share their pixels, so they change as well.
void AdvanceUITab::applyColourToImage (juce::Image& image, juce::Colour colour)
{
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            image.setPixelAt (x, y, colour.withAlpha (image.getPixelAt (x, y).getAlpha()));
}

void AdvanceUITab::resized()
{
    // Leaves a margin of 10 pixels on each side: a page of 800 by 600 gives the tabs 780 by 580.
    colourTabs->setBounds (10, 10, getWidth() - 20, getHeight() - 20);
}
