/*
 * Turns the owner's 0..1 value into an index and the table entry there into a label or a rate.
 * getText and getRangedValue both go through getIndex, so the same value gives a matching label
 * and rate. The notifier is held twice: the plain pointer reads the tempo and needs a living
 * notifier, while the weak reference serves to unsubscribe even after the notifier has gone.
 */
#include "state/BeatFractionParameterType.h"

#include "state/ZelAudioParameter.h"

namespace tessan
{
namespace
{
struct NoteLength
{
    const char* name;
    double wholeNotes;
};

// Longest first; "D" is dotted (1.5 times), "T" triplet (2/3 times).
const NoteLength noteLengthTable[BeatFractionParameterType::numNoteLengths] = {
    { "8/1D", 12.0 },        { "8/1", 8.0 },           { "4/1D", 6.0 },         { "8/1T", 16.0 / 3.0 },
    { "4/1", 4.0 },          { "2/1D", 3.0 },          { "4/1T", 8.0 / 3.0 },   { "2/1", 2.0 },
    { "1/1D", 1.5 },         { "2/1T", 4.0 / 3.0 },    { "1/1", 1.0 },          { "1/2D", 0.75 },
    { "1/1T", 2.0 / 3.0 },   { "1/2", 0.5 },           { "1/4D", 0.375 },       { "1/2T", 1.0 / 3.0 },
    { "1/4", 0.25 },         { "1/8D", 0.1875 },       { "1/4T", 1.0 / 6.0 },   { "1/8", 0.125 },
    { "1/16D", 0.09375 },    { "1/8T", 1.0 / 12.0 },   { "1/16", 0.0625 },      { "1/32D", 0.046875 },
    { "1/16T", 1.0 / 24.0 }, { "1/32", 0.03125 },      { "1/64D", 0.0234375 },  { "1/32T", 1.0 / 48.0 },
    { "1/64", 0.015625 },    { "1/128D", 0.01171875 }, { "1/64T", 1.0 / 96.0 }, { "1/128", 0.0078125 },
    { "1/256", 0.00390625 },
};
} // namespace

BeatFractionParameterType::BeatFractionParameterType (int typeMode, BPMAndTimeSignature& notifier,
                                                      float defaultVal, bool listen)
    : tempo (&notifier)
    , mode (typeMode)
    , tempoAlive (&notifier)
{
    for (const auto& length : noteLengthTable)
    {
        noteLengths.add (length.wholeNotes);
        noteLengthNames.add (length.name);
    }

    if (defaultVal != -1.0f)
        defaultValue = defaultVal;

    if (listen && !notifier.isListening (this))
        notifier.addListener (this);
}

BeatFractionParameterType::~BeatFractionParameterType()
{
    if (tempoAlive != nullptr)
        tempoAlive->removeListener (this);
}

int BeatFractionParameterType::getIndex() const
{
    const float n = getOwnerValue();
    switch (mode)
    {
        case 0:
            // Rounds to the nearest of 21 steps starting at index 8: n = 0 gives 8 ("1/1D"), 0.5
            // gives 18 ("1/4T") and 1 gives 28 ("1/64"). Adding .4999 instead of .5 sends an exact
            // half step down.
            return (int) (n * 20.0f + 8.4999f);
        case 1:
            // Covers the whole table: n = 1 gives 32.4999, cut to 32, the last entry.
            return (int) (n * 32.0f + 0.4999f);
        default:
            return -1;
    }
}

juce::String BeatFractionParameterType::getText()
{
    const int index = getIndex();
    return juce::isPositiveAndBelow (index, noteLengthNames.size()) ? noteLengthNames[index] : juce::String();
}

float BeatFractionParameterType::getRangedValue()
{
    const int index = getIndex();
    if (!juce::isPositiveAndBelow (index, noteLengths.size()))
        return 0.0f;

    // One snapshot, so tempo and time signature always belong together.
    const auto now = tempo->getSnapshot();
    // The tempo counts beats of 1/denominator of a whole note, so dividing by denominator * 60
    // gives whole notes per second. At 120 in 4/4 a "1/4" gives 120 / (4 * 60 * 0.25) = 2 cycles
    // per second; in 6/8 it gives 1. The numerator plays no part.
    return (float) (now.bpm / ((double) now.denominator * 60.0 * noteLengths.getUnchecked (index)));
}

void BeatFractionParameterType::removeAnyListeners()
{
    if (tempoAlive != nullptr)
        tempoAlive->removeListener (this);
}

void BeatFractionParameterType::BPMOrTimeSigChanged (double, int, int)
{
    if (parameter != nullptr)
        parameter->updateAudioSection();
}
} // namespace tessan
