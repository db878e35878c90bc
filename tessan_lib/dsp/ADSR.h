#pragma once

#include "dsp/AudioComponent.h"

namespace tessan
{
// Exponential attack/hold/decay/sustain/release envelope. Each curve is a
// one-pole approach to a target beyond its end point, so it ends in finite
// time: attack aims at 1 + targetRatioA, decay and release a little below
// their end. Rates are times in samples.
class ADSR : public AudioComponent
{
public:
    enum Stage
    {
        idle = 0,
        attack,
        hold,
        decay,
        sustain,
        release
    };

    ADSR();

    using AudioComponent::process;
    float process() override;

    void setAttackRate (float samples);
    void setDecayRate (float samples);
    void setSustainLevel (float level);
    void setReleaseRate (float samples);
    void gateOn();
    void gateOff();
    void reset();

    // exp(-ln((1 + ratio) / ratio) / rate) in double precision; a rate of 0
    // gives 0 through IEEE infinities, so that stage ends on its first sample.
    static float curveCoef (float rate, float ratio);

    bool used = false;
    bool stageChanged = false;
    juce::int32 previousStage = idle;
    juce::int32 stage = attack;
    float lastOutput = 0.0f;
    float output = 0.0f;
    float attackRate = 4.41f;
    float holdSamples = 0.0f;
    float decayRate = 4.41f;
    float releaseRate = 4.41f;
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float releaseCoef = 0.0f;
    float sustainLevel = 1.0f;
    float targetRatioA = 0.3f;
    float targetRatioDR = 0.0001f;
    float attackBase = 0.0f;
    float decayBase = 0.0f;
    float releaseBase = 0.0f;
    float holdCounter = 0.0f;
};

// In the header: the voices step their envelopes every sample.
inline float ADSR::process()
{
    switch (stage)
    {
        case attack:
            output = attackBase + output * attackCoef;
            if (output >= 1.0f)
            {
                output = 1.0f;
                stage = hold;
            }
            break;

        case hold:
            holdCounter += 1.0f;
            if (holdCounter > holdSamples)
                stage = decay;
            break;

        case decay:
            holdCounter = 0.0f;
            output = decayBase + output * decayCoef;
            if (output <= sustainLevel)
            {
                output = sustainLevel;
                stage = sustain;
            }
            break;

        case release:
            output = releaseBase + output * releaseCoef;
            if (output <= 0.0f)
            {
                output = 0.0f;
                stage = idle;
            }
            break;

        default:
            break;
    }

    stageChanged = previousStage != stage;
    previousStage = stage;
    lastOutput = output;
    return output;
}
} // namespace tessan
