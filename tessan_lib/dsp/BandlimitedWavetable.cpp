/*
 * Rebuilds a whole table set from one waveform by way of its spectrum. The input is transformed
 * once, then each table copies as many low bins as its note allows, transforms them back, scales
 * them and adds the mean. The finished set is published in one step, and the replaced one is kept
 * for the next build if nobody else holds it.
 */
#include "dsp/BandlimitedWavetable.h"

#include "dsp/FFT.h"

#include <cmath>

namespace tessan
{
BandlimitedWavetable::BandlimitedWavetable (juce::String newName, int)
    : spectrumRe ((size_t) tableLength, 0.0)
    , spectrumIm ((size_t) tableLength, 0.0)
{
    size = tableLength;
    publish (makeTableStorage());
    name = newName;
}

std::shared_ptr<Wavetable::Storage> BandlimitedWavetable::makeTableStorage() const
{
    return std::make_shared<Storage> (bufferLength, tableLength, numberOfTables, tableLength + 1);
}

int BandlimitedWavetable::harmonicBinLimit (int note)
{
    // 22050 / (440 x 2^((note - 69) / 12)): the harmonics of the note below 22050 Hz.
    const auto harmonics =
        (int) (std::pow (2.0, 5.749999999999997 - 0.0833333333333333 * note) * 50.11363636363637);
    // Note 60 gives 84, so bins 1 to 83 are kept. Note 118 gives 2, the floor, which leaves just
    // the fundamental.
    const auto limit = juce::jmin (harmonics, tableLength / 2 - 1);
    return limit < 3 ? 2 : limit;
}

float BandlimitedWavetable::gainForNote (int note)
{
    // -1 dB for every 6 semitones above note 60.
    if (note <= 60)
        return 1.0f;
    const float decibels = (float) (note - 60) * -0.16666667f;
    return decibels > -100.0f ? std::pow (10.0f, (float) (note - 60) * -0.008333334f) : 0.0f;
}

void BandlimitedWavetable::updateTableWithWaveform (float const* samples, int length)
{
    if (samples == nullptr || !isPowerOfTwo (length))
        return;

    const int n = tableLength;
    std::vector<float> input ((size_t) length);
    copySanitised (input.data(), samples, length);

    float sum = 0.0f;
    for (auto v : input)
        sum += v;
    // Bin 0 is cleared below, so the offset travels separately and is added back to each table
    // sample.
    const float mean = sum / (float) length;

    // Spectrum of the new waveform only: its own harmonics up to half its
    // length (or half the table length), nothing left from the previous one.
    {
        std::vector<double> re (input.begin(), input.end()), im ((size_t) length, 0.0);
        fft (length, re.data(), im.data());
        // A 2048-sample input supplies bins below 1024. Higher bins become zero, which also keeps
        // h inside the shorter arrays.
        const int kept = juce::jmin (length, n) / 2;
        for (int h = 0; h < n; ++h)
        {
            spectrumRe[(size_t) h] = h < kept ? re[(size_t) h] : 0.0;
            spectrumIm[(size_t) h] = h < kept ? im[(size_t) h] : 0.0;
        }
    }
    for (auto bin : { 0, n / 2 - 1, n - 1 })
        spectrumRe[(size_t) bin] = spectrumIm[(size_t) bin] = 0.0;

    // A use count of 1 means that only this object still holds the old set, so it may be
    // overwritten.
    auto target = (spare != nullptr && spare.use_count() == 1) ? std::move (spare) : makeTableStorage();
    spare.reset();

    // A cosine of amplitude 1 over 2048 samples puts 1024 in its bin, and dividing by 1024
    // restores the amplitude whatever the input length.
    const double scale = length >= 2 ? (double) (length / 2) : 1.0;
    std::vector<double> workRe ((size_t) n), workIm ((size_t) n);

    for (int note = firstNote, t = 0; note < lastNote && t < numberOfTables; note += 2, ++t)
    {
        const int limit = harmonicBinLimit (note);
        std::fill (workRe.begin(), workRe.end(), 0.0);
        std::fill (workIm.begin(), workIm.end(), 0.0);
        for (int h = 0; h < limit; ++h)
        {
            workRe[(size_t) h] = spectrumRe[(size_t) h];
            workIm[(size_t) h] = spectrumIm[(size_t) h];
        }
        // The same transform applied a second time gives the wave backwards in time, which is why
        // the copy below reads from the end.
        fft (n, workRe.data(), workIm.data());

        const float gain = gainForNote (note);
        float* table = target->data + t * (n + 1);
        for (int k = 0; k < n; ++k)
            table[k] = gain * (float) (workRe[(size_t) (n - 1 - k)] / scale + (double) mean);
        table[n] = table[0];
    }

    spare = publish (std::move (target));
    if (spare != nullptr && spare.use_count() > 1)
        spare.reset();
    sharedFrom = nullptr;
    size = n;
}
} // namespace tessan
