/*
 * Covers the window with a notice that an instrument is missing and lets the user point to the
 * library again. The locate button opens a folder chooser whose answer goes to useFolder. That
 * records the folder, takes the page off its parent, and then updates the processor and the plugin
 * state before starting the download. The close button just removes the page and leaves the
 * library folder as it is.
 */
#include "pages/library/InstrumentNotFoundComponent.h"

#include "ContentSettings.h"
#include "PluginProcessor.h"
#include "pages/library/LibraryLocationFile.h"
#include "window/FileChooserPresenter.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// Scales shares of the page to whole pixels. On a 1700 by 1100 page the locate button's 0.2729,
// 0.5964, 0.4612, 0.0654 becomes 464, 656, 784, 72.
juce::Rectangle<int> fraction (int w, int h, double x, double y, double width, double height)
{
    return { juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (width * w),
             juce::roundToInt (height * h) };
}
} // namespace

InstrumentNotFoundComponent::InstrumentNotFoundComponent (tessan::PluginState* s)
    : state (s)
{
    locateButton = std::make_unique<juce::TextButton> ("new button");
    locateButton->setButtonText (juce::translate ("Locate the folder containing the Library..."));
    locateButton->addListener (this);
    addAndMakeVisible (locateButton.get());

    closeButton = std::make_unique<juce::TextButton> ("new button");
    closeButton->setButtonText (juce::translate ("Close"));
    closeButton->addListener (this);
    addAndMakeVisible (closeButton.get());
    // Placed in pixels for the 1700 by 1100 page, where it ends 68 short of the right edge.
    // resized() does not move it.
    closeButton->setBounds (1400, 72, 232, 88);
    // The page draws its own dark ground whatever the skin.
    for (auto* b : { locateButton.get(), closeButton.get() })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        b->setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colours::white);
    }

    // The page can be built without a state. The settings are then read with an empty folder.
    const auto settings = ContentSettings::read (state != nullptr ? state->dataFolder : juce::File());
    // The address from the settings is both the text shown and the link that is opened.
    supportLink =
        std::make_unique<SupportLinkButton> (settings.supportPage, juce::URL (settings.supportPage));
    supportLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff34b1f7));
    addAndMakeVisible (supportLink.get());

    // Calls resized(), which uses the locate button and the support link, so both must have been
    // created by now.
    setSize (1700, 1100);
}

InstrumentNotFoundComponent::~InstrumentNotFoundComponent()
{
    locateButton = nullptr;
    closeButton = nullptr;
    supportLink = nullptr;
}

void InstrumentNotFoundComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The alpha of 0xf6 is 246 of 255, about 96 percent, so whatever lies behind the page still
    // shows through faintly.
    g.fillAll (juce::Colour (0xf6111111));
    g.setColour (juce::Colours::white);

    struct Line
    {
        const char* text;
        float height;
        double x, y, width, lineHeight;
    };
    // The table holds the untranslated texts, which are looked up at each paint. The button texts
    // are translated just once, in the constructor.
    static const Line lines[] = {
        { "Instrument was not found!", 60.0f, 0.1365, 0.1236, 0.7341, 0.0727 },
        { "There could be two reasons for this... ", 44.0f, 0.0, 0.2473, 0.9929, 0.0436 },
        { "1: You incorrectly set the library folder. Try setting it again by clicking the button below.",
          44.0f, 0.0, 0.3345, 0.9929, 0.0436 },
        { "2: Some instruments are missing. Try reinstalling the library.", 44.0f, 0.0, 0.4364, 0.9929,
          0.0436 },
        { "If you have tried both suggestions and you still get this error then please contact support.",
          44.0f, -0.0047, 0.7782, 0.9929, 0.0436 },
    };
    // The name fits between the heading and the reasons: on a page 1100 high it takes 216 to 264,
    // with the heading ending at 216 and the next line starting at 272. Without a name the gap
    // stays empty. A long name is squeezed into the one line.
    if (missingInstrument.isNotEmpty())
    {
        g.setFont (juce::Font (44.0f, juce::Font::bold));
        g.drawFittedText (juce::translate ("Missing instrument:") + " \"" + missingInstrument + "\"",
                          fraction (w, h, 0.0, 0.1963, 0.9929, 0.0436), juce::Justification::centred, 1);
    }
    for (const auto& line : lines)
    {
        g.setFont (juce::Font (line.height, juce::Font::plain));
        g.drawText (juce::translate (line.text), fraction (w, h, line.x, line.y, line.width, line.lineHeight),
                    juce::Justification::centred, true);
    }
}

void InstrumentNotFoundComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    locateButton->setBounds (fraction (w, h, 0.2729, 0.5964, 0.4612, 0.0654));
    supportLink->setBounds (fraction (w, h, 0.1929, 0.8727, 0.6212, 0.0582));
}

void InstrumentNotFoundComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        removeFromParent();
        return;
    }
    if (button != locateButton.get())
        return;

    // The page may be closed and deleted while the chooser is open, so the answer is used only if
    // the page still exists and a folder was really chosen.
    juce::Component::SafePointer<InstrumentNotFoundComponent> self (this);
    FileChooserPresenter::get().chooseFolder (juce::translate ("Locate Library..."), juce::File(),
                                              [self] (const juce::File& chosen)
                                              {
                                                  if (self != nullptr && chosen != juce::File())
                                                      self->useFolder (chosen);
                                              });
}

// Takes the chosen folder exactly as given and adds no subfolder, unlike the first-start page,
// because the library should already be there. If recording fails, the page stays up and nothing
// else changes.
void InstrumentNotFoundComponent::useFolder (const juce::File& folder)
{
    // Only an existing, readable location file is changed.
    if (state == nullptr || !LibraryLocationFile::record (*state, folder, false))
        return;
    removeFromParent();
    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    processor.instrumentFolder = folder;
    state->libraryFound = true;
    processor.startDownloadLibrary();
}

void InstrumentNotFoundComponent::removeFromParent()
{
    // A page without a parent is left alone, so a second call does nothing. The parent only lets
    // go of the page and does not delete it.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
