#include "validation/ValidationFixture.h"

#include "Identifiers.h"

#include <cmath>

using namespace tavori::test;

namespace
{
// The rack's settings (its twelve switches apart).
const juce::String* const effectSettings[] = {
    &REVERB_PRE_DELAY,
    &REVERB_SIZE,
    &REVERB_DAMPING,
    &REVERB_HIGHCUT,
    &REVERB_MODULATION,
    &REVERB_MIX,
    &REVERB_ALGORITHM,
    &REVERB_WIDTH,
    &COMPRESSOR_ANALOG_DIGITAL,
    &COMPRESSOR_KNEE,
    &COMPRESSOR_INPUT_GAIN,
    &COMPRESSOR_MAKEUP_GAIN,
    &COMPRESSOR_THRESHOLD,
    &COMPRESSOR_RATIO,
    &COMPRESSOR_ATTACK,
    &COMPRESSOR_RELEASE,
    &COMPRESSOR_SATURATION,
    &COMPRESSOR_LOOK_AHEAD,
    &PHASER_SPEED,
    &PHASER_FEEDBACK,
    &PHASER_DEPTH,
    &CHORUS_RATE,
    &CHORUS_PREDELAY,
    &CHORUS_DEPTH,
    &CHORUS_MIX,
    &CHORUS_VOICES,
    &CHORUS_WIDTH,
    &CHORUS_DETUNE,
    &CHORUS_FEEDBACK,
    &CHORUS_LOWPASS,
    &DELAY_DAMPING,
    &DELAY_SPEED,
    &DELAY_LEFT_SPEED,
    &DELAY_RIGHT_SPEED,
    &DELAY_LEFT_FEED,
    &DELAY_RIGHT_FEED,
    &DELAY_FEED,
    &DELAY_MIX,
    &DELAY_MODULATION,
    &DELAY_LOWCUT,
    &PANNER_SPEED,
    &PANNER_DEPTH,
    &TRANCE_GATE_SPEED,
    &TRANCE_GATE_SMOOTH,
    &TRANCE_GATE_STEPS,
    &EQ_BAND1_FREQ,
    &EQ_BAND1_BANDWIDTH,
    &EQ_BAND1_GAIN,
    &EQ_BAND1_TYPE,
    &EQ_BAND2_FREQ,
    &EQ_BAND2_BANDWIDTH,
    &EQ_BAND2_GAIN,
    &EQ_BAND2_TYPE,
    &EQ_BAND3_FREQ,
    &EQ_BAND3_BANDWIDTH,
    &EQ_BAND3_GAIN,
    &EQ_BAND3_TYPE,
    &EQ_BAND4_FREQ,
    &EQ_BAND4_BANDWIDTH,
    &EQ_BAND4_GAIN,
    &EQ_BAND4_TYPE,
    &DISTORTION_TYPE,
    &DISTORTION_AMOUNT,
    &DISTORTION_DRY_WET,
    &VIBRATO_SPEED,
    &VIBRATO_DEPTH,
    &TREMOLO_SPEED,
    &TREMOLO_DEPTH,
    &REVERSE_SPEED,
    &REVERSE_FADE,
};

const juce::String* const effectSwitches[] = {
    &REVERB_ONOFF,  &COMPRESSOR_ONOFF,  &PHASER_ONOFF,  &CHORUS_ONOFF,           &DELAY_ONOFF,
    &PANNER_ONOFF,  &TRANCE_GATE_ONOFF, &MULTIEQ_ONOFF, &MULTI_DISTORTION_ONOFF, &VIBRATO_ONOFF,
    &TREMOLO_ONOFF, &REVERSE_ON,
};

enum class Corner
{
    minimum,
    maximum,
    byDefault
};

struct Device
{
    double rate;
    int blockSize;
};

class ProcessorEffectCorners : public ValidationFixture
{
protected:
    void setCorner (Corner corner)
    {
        for (auto* id : effectSwitches)
            parameter (*id).setValue (1.0f);
        for (auto* id : effectSettings)
        {
            auto& p = parameter (*id);
            p.setValue (corner == Corner::minimum   ? 0.0f
                        : corner == Corner::maximum ? 1.0f
                                                    : p.getDefaultValue());
        }
    }

    // Rows 0 to 19 from LFO 1 at full speed, amount +1 or -1, on one half of
    // the rack's destinations 23 to 62.
    void modulate (int half, float amount)
    {
        auto& matrix = *processor->state.matrixState;
        const int source = matrix.sourceNames.indexOf ("LFO 1");
        ASSERT_GT (source, 0);
        parameter (LFO1_SPEED).setValue (1.0f);
        for (int row = 0; row < 20; ++row)
        {
            const int destination = 23 + 20 * half + row;
            matrix.setRow (row, source, destination, "LFO 1", matrix.destinationNames[destination]);
            matrix.setRowEnabled (row, true);
            if (row < processor->parameterTables->rowAmountIds.size())
                parameter (processor->parameterTables->rowAmountIds[row])
                    .setValue (parameter (processor->parameterTables->rowAmountIds[row])
                                   .getRange()
                                   .convertTo0to1 (amount));
            matrix.getRow (row)->modAmt = amount;
        }
    }
};
} // namespace

// All twelve effects on, every setting at its minimum, its maximum and its
// default, with modulation of +1 and -1 on every effect destination, at
// three rates and blocks from 1 sample to more than the engine's chunk. The
// limiter is switched off so that it cannot hide what the rack puts out.
TEST_F (ProcessorEffectCorners, EveryEffectAtItsCornersStaysFinite)
{
#if defined(__SANITIZE_THREAD__)
    // One thread: nothing for the thread sanitizer to find, and its pass is
    // the slowest; the address-sanitizer pass runs the table.
    GTEST_SKIP() << "single-threaded; run in the normal and address-sanitizer passes";
#endif
    buildWith (findValidationSound ("Soft Tines"));
    processor->limiter.isOn = false;

    const Device devices[] = { { 44100.0, 1 },    { 44100.0, 64 },   { 44100.0, 4096 }, { 44100.0, 5000 },
                               { 48000.0, 5000 }, { 48000.0, 1 },    { 48000.0, 64 },   { 48000.0, 4096 },
                               { 96000.0, 4096 }, { 96000.0, 5000 }, { 96000.0, 1 },    { 96000.0, 64 } };
    const Corner corners[] = { Corner::minimum, Corner::maximum, Corner::byDefault };
    int run = 0;
    for (const auto& device : devices)
    {
        bool prepared = false;
        for (const auto corner : corners)
        {
            // The sanitizer pass takes one corner per device, in turn.
            const int deviceIndex = (int) (&device - devices);
            const bool skipped = rounds (0, 1) == 1 && corner != corners[deviceIndex % 3];
            if (skipped)
            {
                ++run;
                continue;
            }
            if (!prepared)
                host->prepare (device.rate, juce::jmin (device.blockSize, 4096));
            prepared = true;
            SCOPED_TRACE (juce::String (device.rate) + " Hz, blocks of " + juce::String (device.blockSize) +
                          ", corner " + juce::String ((int) corner) + ", run " + juce::String (run));
            setCorner (corner);
            modulate (run % 2, (run / 2) % 2 == 0 ? 1.0f : -1.0f);
            host->checks = {};
            // At least one block longer than the engine's chunk where it is one.
            const int length = device.blockSize == 1
                                   ? rounds (2048, 256)
                                   : juce::jmax (rounds (2, 1) * device.blockSize, rounds (8192, 1024));
            host->render (chord ({ 36, 48, 55, 60, 64 }, 0, length), length, device.blockSize);
            EXPECT_EQ (host->checks.nonFinite, 0);
            ++run;
        }
    }
}
