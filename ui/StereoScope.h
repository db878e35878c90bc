#pragma once

#include "audio/AudioListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The main window's scope: the latest output block's first 512 samples as a
// left and a right trace. The audio thread hands a block over only while the
// previous one has been taken (blockWaiting clear, then set with release);
// the 50 ms timer takes it after seeing the flag set (acquire) and clears it.
class StereoScope : public juce::Component, public tessan::AudioListener, private juce::Timer
{
public:
    StereoScope();
    ~StereoScope() override;

    // Audio thread: copies, never allocates or waits.
    void audioCallback (const juce::AudioBuffer<float>& buffer) override;

    void paint (juce::Graphics& g) override;

    // Message thread: takes a waiting block; true when there was one.
    bool takeWaitingBlock();

    static constexpr int blockLength = 512;
    static constexpr int timerIntervalMs = 50;

    std::array<float, blockLength> shownLeft{};
    std::array<float, blockLength> shownRight{};
    int shownLength = 0;

private:
    void timerCallback() override;

    std::array<float, blockLength> incomingLeft{};
    std::array<float, blockLength> incomingRight{};
    int incomingLength = 0;
    std::atomic<bool> blockWaiting{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoScope)
};
