#pragma once

#include "dsp/AudioComponent.h"

#include <mutex>

// The rack's four-band EQ, "EQ": four biquad bands in series on each channel.
// Coefficients are computed on the thread that changes a band and handed to
// each of the eight channel filters under that filter's own spin lock, which
// the audio thread holds while the filter runs.
class MultiEQ : public tessan::AudioComponent
{
public:
    static constexpr int numBands = 4;
    static constexpr int numFilters = 2 * numBands;

    enum Type
    {
        lowpass = 0,
        highpass,
        peak,
        bandpass,
        notch,
        highShelf,
        lowShelf,
        numTypes
    };

    // Normalised by a0. The default is the identity.
    struct Coefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
    };

    struct Band
    {
        float frequency = 100.0f;
        float q = 0.2f;
        float gainFactor = 1.0f;
        int type = peak;
    };

    // One channel of one band: band 1 left, band 1 right, band 2 left, ...
    struct ChannelFilter
    {
        juce::SpinLock lock;
        float b0 = 1.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
        float state1 = 0.0f;
        float state2 = 0.0f;
        // Clear until the band's coefficients first arrive; the channel then
        // passes unchanged.
        bool active = false;
    };

    MultiEQ() { name = "EQ"; }

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    // Coefficients computed at the old rate would put every band off pitch:
    // every band that has coefficients gets them again at the new rate.
    void setSampleRate (double newSampleRate) override;

    // The biquad of a type at the current sample rate. Frequencies above
    // 0.49 times the rate are taken as that limit, which keeps every type
    // stable; types outside the list give the identity, so such a band passes
    // its signal unchanged.
    Coefficients getCoeffs (int filterType, float frequency, float q, float gainFactor) const;

    // Band settings (band 0 to 3), on the thread that changes the parameter;
    // each recomputes the band and hands it to its two channel filters.
    void setFrequency (int band, float hertz);
    // The bandwidth control: q = 5 v^2 + 0.01.
    void setBandwidth (int band, float bandwidth);
    // Four times the decibels: 10^(0.2 v).
    void setGain (int band, float decibels);
    // The list's item number: "Lowpass", "Highpass", "Peak" are 1, 2, 3.
    void setType (int band, float itemNumber);

    // Zeroes each filter's state under its own lock. Never from a block.
    void clearRunningState();

    Coefficients pendingCoefficients[numBands];
    // Written only under the writers' lock.
    Band bands[numBands];
    ChannelFilter filters[numFilters];

private:
    // With the writers' lock held.
    void updateBand (int band);

    // Serialises the writers (setters and rate changes); the audio thread
    // never takes it.
    std::mutex writerLock;
    bool bandDelivered[numBands] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiEQ)
};
