#pragma once

#include "Wave.h"
#include "WaveChannels.h"

// Plays one Wave - a single sample or a multi-sample instrument - at a
// pitch-dependent speed with linear interpolation, optional looping, reverse
// playback (instrument only) and a crossfade when a sounding note restarts.
// Audio thread only; the owner starts, repitches and resets it through the
// fields below.
class WavePlayer
{
public:
    WavePlayer() = default;

    // Adds nothing to left and right when it plays nothing (loading, no
    // sample, past the end): callers pass zeros.
    void process (float& left, float& right);
    // As process(), for a caller that holds a ScopedRead of wave that can
    // read, so that a block of frames takes one read instead of one a frame.
    void processWhileReading (float& left, float& right);

    // For a block under one ScopedRead of wave that can read: a single sound
    // with no restart pending (none can start within a block) has its
    // channels taken once, and processDirect() then does what
    // processWhileReading() does for it, frame by frame. False for anything
    // else, which goes through processWhileReading().
    bool beginDirectBlock() noexcept;
    void processDirect (float& outLeft, float& outRight) noexcept
    {
        processDirectRun (&outLeft, &outRight, 1, directStep());
    }
    // processDirect() for count frames that all take the same step: a voice
    // splits its block where the pitch moves. Frames it plays nothing for keep
    // what they held (callers pass zeros).
    void processDirectRun (float* outLeft, float* outRight, int count, double step) noexcept
    {
        if (wave->isLoading.load (std::memory_order_acquire))
            return;
        left = blockChannels.left;
        right = blockChannels.right;
        // Kept in a register for the run: the member is written back once.
        double pos = position;
        const double last = (double) (blockChannels.length - 1);
        // The positions first (a serial sum), then the frames at them. A wrap
        // starts again at 0, which a sample of two frames or more can read.
        constexpr int span = 64;
        double at[span];
        int k = 0;
        while (k < count)
        {
            const int m = count - k < span ? count - k : span;
            const int j = WaveChannels::positions (pos, step, false, last, at, m);
            blockChannels.readAtEach (at, outLeft + k, outRight + k, j);
            k += j;
            if (j < m)
            {
                if (!loop)
                    break;
                pos = 0.0;
            }
        }
        position = pos;
        if (k > 0)
            lastRetrigger = false;
    }
    // The step of a direct frame at the current pitch factor.
    double directStep() const noexcept { return followPitch ? baseRatio * pitchFactor : blockOwnStep; }

    // Host rate: the 20 ms fade-out and the 6 ms fade-in follow it.
    void setHostSampleRate (double newRate);
    // Start from the beginning (or from reverseStart when reversed), no crossfade.
    void restart();

    // 440 x 2^((x - 69) / 12) in double precision.
    static double noteToHz (double note) noexcept;

    //==============================================================================
    float* pitchBuffer = nullptr;
    bool reverse = false;
    juce::int32 reverseStart = -1;
    // This player's own restart request: a voice gives each of its players
    // its own, so one player ending its crossfade never ends another's.
    bool* retriggerFlag = nullptr;
    bool lastRetrigger = false;
    float fadeOutGain = 1.0f;
    float fadeOutStep = 1.0f / 882.0f;
    float fadeInGain = 0.0f;
    float fadeInStep = (float) (166.66666666666666 / 44100.0);
    juce::int32 note = 60;
    juce::int32 previousNote = 60;
    // Off: the sample plays at its own pitch, stepping by its rate / the host rate.
    bool followPitch = true;
    bool loop = false;
    Wave* wave = nullptr;
    const float* left = nullptr;
    const float* right = nullptr;
    double hostSampleRate = 44100.0;
    double baseRatio = 1.0;
    double pitchFactor = 2.0 * 261.6255653005986 / 44100.0;
    double position = 1.0e10;
    double fadePosition = 0.0;

private:
    WaveChannels blockChannels;
    double blockOwnStep = 1.0;

    bool retriggerRequested() const noexcept { return retriggerFlag != nullptr && *retriggerFlag; }
    void clearRetrigger() noexcept
    {
        if (retriggerFlag != nullptr)
            *retriggerFlag = false;
    }
    void processSingle (const Wave& w, float& outLeft, float& outRight);
    void processMulti (const Wave& w, float& outLeft, float& outRight);
    // The main head's output, crossfaded with the new head while a restart runs.
    void mixHeads (bool request, const WaveChannels& newHead, float mainLeft, float mainRight,
                   double fadeStep, double mainStep, float& outLeft, float& outRight);
};
