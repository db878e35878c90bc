#pragma once

#include "pages/sound/TessanKeyboard.h"

#include "ui/OstrelMPEKeyboardComponent.h"

#include <memory>

class TavoriAudioProcessor;

// The keyboard page: the ordinary keyboard on the state's keyboard state or,
// in MPE mode, the MPE keyboard on the processor's MPE instrument, over the
// skin's keyboard background. Both cover notes 36 to 83 with the 28 white
// keys filling the page's width. Key events go to the keyboard shown.
//
// Threads: message thread. The ordinary keyboard is a keyboard-state
// listener, called by the audio thread inside the block, so it is made and
// deleted under the processor's callback lock. The MPE keyboard plays through
// an instrument of its own on the message thread and shows incoming notes
// from the MPE instrument's display FIFO; the audio thread never calls it.
class Keys : public juce::Component
{
public:
    explicit Keys (TavoriAudioProcessor& processor);
    ~Keys() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    // Shows the MPE keyboard when on, the ordinary one when off.
    void setMPEMode (bool on);

    bool showsMPEKeyboard = false;
    juce::Image background;
    std::unique_ptr<TessanKeyboard> keyboard;
    std::unique_ptr<tessan::OstrelMPEKeyboardComponent> mpeKeyboard;

    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 83;

private:
    void layOut (juce::KeyboardComponentBase& k);
    // A new MPE keyboard, so that it takes the instrument's current zone layout.
    void rebuildMPEKeyboard();
    void deleteMPEKeyboard();

    TavoriAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keys)
};
