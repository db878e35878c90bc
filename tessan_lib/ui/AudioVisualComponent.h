#pragma once

#include "audio/AudioListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tessan
{
// Base of the components that picture the instrument's output. The audio
// thread collects blocks of 512 samples per channel and passes a full one over
// through a one-slot buffer guarded by blockReady; the 50 ms timer draws the
// waiting block into the off-screen image through drawVisual and repaints.
//
// Threads: audioCallback on the audio thread (collect arrays and collectIndex
// are its own; it writes the published arrays only after loading blockReady
// clear and sets it once the copy is done). Everything else on the message
// thread, which reads the published arrays only after loading blockReady set
// and clears it after drawing. Whoever registered the component with the
// processor removes it before deleting it.
class AudioVisualComponent : public juce::Component, public AudioListener, public juce::Timer
{
public:
    static constexpr int blockLength = 512;
    static constexpr int timerIntervalMs = 50;

    AudioVisualComponent();
    ~AudioVisualComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Audio thread: no allocation, no lock. A block of one channel feeds both sides.
    void audioCallback (const juce::AudioBuffer<float>& buffer) override;
    void timerCallback() override;
    // Draws publishedLeft and publishedRight into image; called by the timer only
    // while a block waits and the image exists. The base draws the left channel.
    virtual void drawVisual();

    juce::Image image;
    int visualWidth = 0;
    float collectLeft[blockLength] = {};
    float publishedLeft[blockLength] = {};
    float collectRight[blockLength] = {};
    float publishedRight[blockLength] = {};
    int collectIndex = 0;
    std::atomic<bool> blockReady{ false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualComponent)
};
} // namespace tessan
