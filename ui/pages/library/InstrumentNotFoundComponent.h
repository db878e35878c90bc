#pragma once

#include "widgets/SupportLinkButton.h"

#include "state/PluginState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The page over the whole main window shown when a preset's instrument is
// missing: the user locates the library folder, which is recorded in an
// existing library-location file, and the download fills what is missing.
// "Close" removes it. Built 1700 by 1100, then given the window's size.
// Message thread only.
class InstrumentNotFoundComponent : public juce::Component, public juce::Button::Listener
{
public:
    explicit InstrumentNotFoundComponent (tessan::PluginState* state = nullptr);
    ~InstrumentNotFoundComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // The instrument the page says is missing; empty leaves the line out.
    juce::String missingInstrument;

    tessan::PluginState* state = nullptr;
    std::unique_ptr<juce::TextButton> locateButton;
    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<SupportLinkButton> supportLink;

private:
    void useFolder (const juce::File& folder);
    void removeFromParent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentNotFoundComponent)
};
