#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace tessan
{
// Carries the output level from the audio thread to the user interface. The
// audio thread fills a capture window of absolute sample values; each full
// window is handed over to displayBuffer, and a 40 ms timer on the message
// thread reports its peak per channel to the listeners.
//
// Threads: levelsReady is the only synchronisation. The audio thread writes
// displayBuffer only while it is clear and then sets it (release); the timer
// reads displayBuffer only after seeing it set (acquire) and then clears it.
// Windows completed while the previous one is unreported are dropped.
class LevelMeter : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Message thread: linear peak levels of one window.
        virtual void updateLevelMetersUI (float left, float right) = 0;
    };

    static constexpr int displayLength = 128;
    static constexpr int timerIntervalMs = 40;

    // Starts the timer at once.
    LevelMeter (const juce::String& meterName, int windowLength);
    ~LevelMeter() override;

    // Message thread.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Audio thread: captures one stereo stretch of samples.
    void capture (const float* left, const float* right, int numSamples) noexcept;

    void timerCallback() override;

    const juce::String name;
    const int blockLength;
    juce::AudioBuffer<float> displayBuffer;
    juce::AudioBuffer<float> captureBuffer;
    int captureIndex = 0;
    std::atomic<bool> levelsReady{ false };

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace tessan
