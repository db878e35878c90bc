#pragma once

#include "dsp/Wavetable.h"

#include <vector>

namespace tessan
{
// Turns every waveform it is given into 48 band-limited copies, one for every
// second note from 24 to 118, each holding only the harmonics below 22050 Hz
// for its note. Table t starts at data + t x (size + 1) and ends in a guard
// sample equal to its first. A new set is built aside and then published
// whole, so oscillators never read a half-written table.
class BandlimitedWavetable : public Wavetable
{
public:
    BandlimitedWavetable (juce::String newName, int unused);

    // Rebuilds all tables; runs on the message thread (48 FFTs of 4096 points).
    void updateTableWithWaveform (float const* samples, int length) override;

    static constexpr int numberOfTables = 48;
    static constexpr int tableLength = 4096;

    // Bins 1 .. limit - 1 are the harmonics the table of a note keeps.
    static int harmonicBinLimit (int note);
    static float gainForNote (int note);

    juce::int32 bufferLength = 397413;
    juce::int32 lastNote = 120;
    juce::int32 firstNote = 24;
    std::vector<double> spectrumRe, spectrumIm;

private:
    std::shared_ptr<Storage> makeTableStorage() const;

    // The previous set, reused for the next build once no reader or sharer holds it.
    std::shared_ptr<Storage> spare;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandlimitedWavetable)
};
} // namespace tessan
