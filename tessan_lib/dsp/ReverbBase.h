#pragma once

#include "dsp/AllpassFilterDelay.h"
#include "dsp/AudioComponent.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"

#include <juce_core/juce_core.h>

namespace tessan
{
// Interface of the reverb algorithms, with what they share: the settings'
// ramps, the mix and width laws, the output gains, the seven per-sample
// modulation inputs, and the front of the plate's, room's and AR1's tanks
// (pre-delay, input filters, damping) with their setters. Setters and reset
// run on the message thread under the processor's callback lock, so they
// never overlap a block.
class ReverbBase : public AudioComponent
{
public:
    // The modulation inputs, in the order of modulationDestinations.
    enum ModulationInput
    {
        preDelayInput = 0,
        sizeInput,
        modulationInput, // read by no algorithm
        widthInput,
        mixInput,
        dampingInput,
        highCutInput,
        numModulationInputs
    };

    // The destinations the rack wires to each input.
    static constexpr int defaultDestinations[numModulationInputs] = { 23, 24, 29, 25, 26, 28, 27 };

    explicit ReverbBase (const juce::String& algorithmName = {}) { name = algorithmName; }

    using AudioComponent::process;
    // An algorithm without a sound of its own leaves the block as it is.
    void process (float*, float*, int) override {}
    // Stores the rate and sets every ramp's length to 30 ms.
    void setSampleRate (double newSampleRate) override;

    // The ramp's target, and the pre-delay line's time at once.
    virtual void setPreDelay (float milliseconds);
    // The input low-pass coefficient.
    virtual void setHighCut (float value);
    // The tank's feedback gain, the "Size" value 0..1 unchanged.
    virtual void setDecayTime (float value) { decayRamp.setTarget (value); }
    // Both damping coefficients and the ramp's target: the value squared.
    virtual void setDamping (float value);
    virtual void setMix (float value);
    virtual void setModulationDepth (double depth) { modulationDepth = depth; }
    virtual void setWidth (float value);
    virtual void loadImpulseResponse (const juce::File& file, bool flag, size_t size) {}
    virtual void reset() {}

    int modulationDestinations[numModulationInputs] = { -1, -1, -1, -1, -1, -1, -1 };
    // The modulation matrix's destination buffers; null: no modulation.
    float* const* modulationBuffers = nullptr;

    float mix = 0.0f;
    LinearRamp preDelayRamp, decayRamp, dampingRamp, dryRamp, directRamp, crossRamp;
    float width = 0.5f;
    float wetLevel = 0.5f;
    float dryLevel = 0.5f;

    // The inputs' buffers for one block (null where unwired). A block longer
    // than the destination buffers is not modulated: they hold no more.
    struct Inputs
    {
        const float* buffer[numModulationInputs] = {};
    };
    Inputs fetchInputs (int numSamples) const noexcept;

    // A one-pole {coefficient, state} pair: s = (s - x) g + x.
    struct OnePole
    {
        float coefficient = 0.0f;
        float state = 0.0f;
        inline float lowPass (float x) noexcept { return state = (state - x) * coefficient + x; }
        inline float highPass (float x) noexcept { return x - lowPass (x); }
    };

    // The tank's front in plate, room and AR1.
    double modulationDepth = 0.0;
    float highCut = 0.0f;
    float tankFeedback = 0.0f;
    InterpolatedDelay preDelay;
    OnePole inputLowPass{ 0.99f }, highPass{ 0.95f }, leftDamping{ 0.8f }, rightDamping{ 0.8f };

    // Sizes a line for bufferMs at the rate (10 samples spare) and sets its delay.
    static void prepareLine (InterpolatedDelay& line, double rate, double bufferMs, double delayMs);

    // The LFO sine of plate and room: about -sin (2 pi phase).
    static float lfoSine (float phase) noexcept;
    // Advances an inline LFO phase by one step and returns its sine.
    static inline float advanceLfo (float& phase, float increment) noexcept
    {
        float p = phase + increment;
        if (p >= 1.0f)
            p -= 1.0f;
        phase = p;
        return lfoSine (p);
    }

    // setDelay for a line moved every sample: the same read position, without
    // recomputing the line's fixed output gain.
    static inline void moveDelay (InterpolatedDelay& line, double milliseconds) noexcept
    {
        line.delayMilliseconds = milliseconds;
        line.delaySamples = milliseconds * 0.001 * line.sampleRate;
        const int whole = (int) line.delaySamples;
        line.fraction = (float) (line.delaySamples - whole);
        int r = line.writeIndex - whole;
        while (r < 0 && line.bufferLength > 0)
            r += line.bufferLength;
        line.readIndex = r;
    }

    // tap (t) for 0 <= t < the buffer's length, which every output tap of
    // the algorithms is: one wrap instead of a modulo.
    static inline float tapWithin (const InterpolatedDelay& line, float t) noexcept
    {
        const int n = (int) t;
        int i = line.writeIndex - n;
        if (i < 0)
            i += line.bufferLength;
        const float y0 = line.buffer[i];
        const float y1 = line.buffer[(i <= 0 ? line.bufferLength : i) - 1];
        return y0 + (y1 - y0) * (t - (float) n);
    }

    // A seven-tap sum of plate and room, times 0.6: two taps of a half's first
    // delay and one of its second, less its allpass and the other half's
    // first delay, allpass and second delay.
    static inline float sevenTapSum (const InterpolatedDelay& first, const InterpolatedDelay& second,
                                     const InterpolatedDelay& allpass, const InterpolatedDelay& otherFirst,
                                     const InterpolatedDelay& otherAllpass,
                                     const InterpolatedDelay& otherSecond, const float* taps) noexcept
    {
        return 0.6f * (tapWithin (first, taps[0]) + tapWithin (first, taps[1]) + tapWithin (second, taps[2]) -
                       tapWithin (allpass, taps[3]) - tapWithin (otherFirst, taps[4]) -
                       tapWithin (otherAllpass, taps[5]) - tapWithin (otherSecond, taps[6]));
    }

protected:
    // Zeroes the input low-pass and damping states and clears the lines.
    void clearTank (std::initializer_list<InterpolatedDelay*> lines);

    // The start of the plate's, room's and AR1's sample: the modulation
    // inputs, then pre-delay, input low-pass and high-pass on x, the sum of
    // the channels. Gives the tank's input and its feedback gain k.
    inline float tankInput (const Inputs& in, int i, float x, float lowestCoefficient, float& k) noexcept
    {
        k = modulatedFeedback (in, i);
        modulatePreDelay (in, i, preDelay);
        modulateMixAndWidth (in, i);
        modulateHighCutAndDamping (in, i, highCut, lowestCoefficient, inputLowPass, leftDamping);
        x = preDelay.process (x);
        return highPass.highPass (inputLowPass.lowPass (x));
    }

    // Per sample, in this order: size (returns the feedback gain), pre-delay,
    // mix and width, then high cut and damping.
    inline float modulatedFeedback (const Inputs& in, int i) noexcept
    {
        float k = decayRamp.getNextValue();
        // Size plus modulation past 1 would let the tank grow without end.
        if (in.buffer[sizeInput] != nullptr)
            k = juce::jlimit (0.0f, 1.0f, k + in.buffer[sizeInput][i]);
        return k;
    }
    inline void modulatePreDelay (const Inputs& in, int i, InterpolatedDelay& line) noexcept
    {
        if (in.buffer[preDelayInput] != nullptr)
            moveDelay (line,
                       juce::jlimit (0.0f, 499.0f,
                                     preDelayRamp.getNextValue() + 499.0f * in.buffer[preDelayInput][i]));
    }
    void modulateMixAndWidth (const Inputs& in, int i) noexcept;
    // The high cut moves the input low-pass from its set value, the damping
    // only the left half's damping from its ramp. Both stay within lowest and
    // 0.99: above 1 the one-pole diverges.
    inline void modulateHighCutAndDamping (const Inputs& in, int i, float cut, float lowest, OnePole& lowPass,
                                           OnePole& damping) noexcept
    {
        if (in.buffer[highCutInput] != nullptr)
            lowPass.coefficient = juce::jlimit (lowest, 0.99f, cut + in.buffer[highCutInput][i]);
        if (in.buffer[dampingInput] != nullptr)
            damping.coefficient =
                juce::jlimit (lowest, 0.99f, dampingRamp.getNextValue() + in.buffer[dampingInput][i]);
    }

    // The right half of plate, room and AR1: the modulated allpass moved to
    // its time for this sample, delay 1, damping, allpass and delay 2, whose
    // output feeds the left half on the next sample. The calls name their
    // classes: the lines are plain members, never anything derived.
    inline void runRightHalf (AllpassFilterDelay& modulated, double milliseconds, InterpolatedDelay& delay1,
                              AllpassFilterDelay& allpass, InterpolatedDelay& delay2, float x) noexcept
    {
        moveDelay (modulated, milliseconds);
        const float b = rightDamping.lowPass (
            delay1.InterpolatedDelay::process (modulated.AllpassFilterDelay::process (x)));
        tankFeedback = delay2.InterpolatedDelay::process (allpass.AllpassFilterDelay::process (b));
    }

    // The output stage fed by the seven-tap sums of plate and room.
    inline void writeSevenTapOutput (float* left, float* right, int i, const InterpolatedDelay& leftDelay1,
                                     const InterpolatedDelay& leftDelay2,
                                     const InterpolatedDelay& leftAllpass,
                                     const InterpolatedDelay& rightDelay1,
                                     const InterpolatedDelay& rightDelay2,
                                     const InterpolatedDelay& rightAllpass, const float* tapsA,
                                     const float* tapsB) noexcept
    {
        const float outputA =
            sevenTapSum (leftDelay1, leftDelay2, leftAllpass, rightDelay1, rightAllpass, rightDelay2, tapsA);
        const float outputB =
            sevenTapSum (rightDelay1, rightDelay2, rightAllpass, leftDelay1, leftAllpass, leftDelay2, tapsB);
        writeOutput (left, right, i, outputA, outputB);
    }

    // The output stage of plate, room and AR1.
    inline void writeOutput (float* left, float* right, int i, float outputA, float outputB) noexcept
    {
        const float dry = dryRamp.getNextValue();
        const float direct = directRamp.getNextValue();
        const float cross = crossRamp.getNextValue();
        left[i] = dry * left[i] + direct * outputA + cross * outputB;
        right[i] = dry * right[i] + direct * outputB + cross * outputA;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbBase)
};
} // namespace tessan
