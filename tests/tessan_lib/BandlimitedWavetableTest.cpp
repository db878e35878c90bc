/*
 * Checks the 48 band-limited tables that tessan::BandlimitedWavetable builds from one waveform,
 * and its copying of a table to other lengths. The helpers rebuild the expected result
 * independently: a plain DFT of the source, cut at the harmonic limit of the table's note, scaled
 * by the note's gain and summed one sample ahead. Other tests go the opposite way and take the
 * spectrum of finished tables with tessan::fft. Sources come from memory or from WAV files written
 * to a temporary folder, and unusable input must leave the tables unchanged or finite.
 */
#include "dsp/BandlimitedWavetable.h"
#include "dsp/FFT.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using tessan::BandlimitedWavetable;
using namespace tavori::test;

namespace
{
constexpr int n = BandlimitedWavetable::tableLength;
constexpr int tables = BandlimitedWavetable::numberOfTables;

const float* tableStart (const BandlimitedWavetable& t, int index)
{
    // Tables lie one after another, each with one extra guard sample, so the stride is n + 1.
    // Using n would drift by one sample per table.
    return t.data + index * (n + 1);
}

int noteOf (int index)
{
    // Two semitones per table: index 0 is note 24 and index 47 is note 118.
    return 24 + 2 * index;
}

// Harmonics of a note below 22050 Hz, as the table builder is meant to keep them.
int harmonicLimit (int note)
{
    // The result is an exclusive bound. Note 24 is about 32.70 Hz and 22050 / 32.70 gives 674, so
    // harmonics 1 to 673 stay. Note 118 is about 7459 Hz and gives 2, which leaves only the
    // fundamental. The lower bound of 2 keeps that fundamental for any higher note.
    const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    return std::max (2, std::min ((int) std::floor (22050.0 / hz), n / 2 - 1));
}

double gainOf (int note)
{
    // Flat up to note 60, then 2 dB less per octave: note 72 gives 10^-0.1, about 0.794.
    return note <= 60 ? 1.0 : std::pow (10.0, -(note - 60) / 120.0);
}

std::vector<std::complex<double>> naiveSpectrum (const std::vector<float>& x, int bins)
{
    // Sums directly instead of calling tessan::fft, so an error in that function cannot cancel out
    // in the comparison.
    const auto a = (int) x.size();
    std::vector<std::complex<double>> X ((size_t) bins);
    for (int h = 0; h < bins && h < a; ++h)
        for (int m = 0; m < a; ++m)
            X[(size_t) h] += (double) x[(size_t) m] * std::polar (1.0, -2.0 * M_PI * h * m / a);
    return X;
}

// Sample k of the table for a note: the source's harmonics below the note's limit, one sample ahead.
double reference (const std::vector<std::complex<double>>& X, double mean, int a, int note, int k)
{
    double sum = 0.0;
    // A source of length a holds harmonics only below a / 2, so noise of 1024 samples stops at 511
    // although note 24 would allow 673.
    const int top = std::min (harmonicLimit (note), a / 2);
    for (int h = 1; h < top; ++h)
        sum += (X[(size_t) h] * std::polar (1.0, 2.0 * M_PI * h * (k + 1) / n)).real();
    // The factor 2 / a undoes the unscaled DFT and adds the mirrored negative frequencies. The
    // mean has no mirror image, so it is added without the 2.
    return gainOf (note) * (mean + 2.0 / a * sum);
}

std::vector<double> magnitudes (const float* table)
{
    std::vector<double> re (table, table + n), im ((size_t) n, 0.0);
    // Transforms in place and without scaling, so a sine of amplitude 1 shows as n / 2 = 2048 in
    // its bin.
    tessan::fft (n, re.data(), im.data());
    std::vector<double> m ((size_t) n / 2);
    for (int h = 0; h < n / 2; ++h)
        m[(size_t) h] = std::hypot (re[(size_t) h], im[(size_t) h]);
    return m;
}
} // namespace

TEST (BandlimitedWavetable, StartsSilentWith48TablesOf4096)
{
    BandlimitedWavetable t ("l1Wa", 0);
    EXPECT_EQ (t.name, "l1Wa");
    EXPECT_EQ (t.size, 4096);
    EXPECT_EQ (t.buffer->tables, 48);
    EXPECT_EQ (t.buffer->stride, 4097);
    EXPECT_GE (t.buffer->capacity, 397413);
    EXPECT_EQ (t.spectrumRe.size(), 4096u);
    // 97 shares no factor with the stride of 4097, so the probes land at changing positions within
    // the tables.
    for (int i = 0; i < tables * (n + 1); i += 97)
        ASSERT_EQ (t.data[i], 0.0f);
}

TEST (BandlimitedWavetable, HarmonicLimitAndGainFollowTheNote)
{
    EXPECT_EQ (BandlimitedWavetable::harmonicBinLimit (24), 674);
    EXPECT_EQ (BandlimitedWavetable::harmonicBinLimit (118), 2);
    for (int i = 0; i < tables; ++i)
        EXPECT_EQ (BandlimitedWavetable::harmonicBinLimit (noteOf (i)), harmonicLimit (noteOf (i))) << i;
    EXPECT_FLOAT_EQ (BandlimitedWavetable::gainForNote (60), 1.0f);
    EXPECT_NEAR (BandlimitedWavetable::gainForNote (118), std::pow (10.0, -58.0 / 120.0), 1e-6);
}

TEST (BandlimitedWavetable, ASineStaysTheSameSineOneSampleAheadInEveryTable)
{
    BandlimitedWavetable t ("t", 0);
    const auto sine = sineWave (n);
    t.updateTableWithWaveform (sine.data(), n);
    for (int i = 0; i < tables; ++i)
    {
        const auto* table = tableStart (t, i);
        const double g = gainOf (noteOf (i));
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR (table[k], g * std::sin (2.0 * M_PI * (k + 1) / n), 2e-6)
                << "table " << i << " k " << k;
        // The guard repeats the first sample, so interpolation after the last sample can read one
        // index further without wrapping.
        ASSERT_EQ (table[n], table[0]) << "guard of table " << i;
    }
}

TEST (BandlimitedWavetable, TablesMatchANaiveDFTReference)
{
    struct Case
    {
        const char* what;
        std::vector<float> shape;
    };
    for (const auto& c : { Case{ "saw 4096", sawWave (4096) }, Case{ "square 2048", squareWave (2048) },
                           Case{ "noise 1024", noise (1024, 3) } })
    {
        const int a = (int) c.shape.size();
        BandlimitedWavetable t ("t", 0);
        t.updateTableWithWaveform (c.shape.data(), a);

        // 674 bins, 0 to 673, are enough for the lowest note, which has the highest limit of all
        // tables.
        const auto X = naiveSpectrum (c.shape, 674);
        double mean = 0.0;
        for (auto v : c.shape)
            mean += v;
        mean /= a;

        // Checks every third table and every 61st sample to limit the cost, as each reference
        // value sums up to 673 harmonics.
        for (int i = 0; i < tables; i += 3)
        {
            const auto* table = tableStart (t, i);
            for (int k = 0; k < n; k += 61)
                ASSERT_NEAR (table[k], reference (X, mean, a, noteOf (i), k), 2e-5)
                    << c.what << " table " << i << " k " << k;
        }
    }
}

TEST (BandlimitedWavetable, NoTableHoldsHarmonicsAboveItsNotesLimit)
{
    TemporaryFolder tmp;
    const auto file = tmp.get().getChildFile ("Square.wav");
    WavFormat float32;
    // Format tag 3 is IEEE float in a WAV file, so the samples arrive without the rounding of an
    // integer format, which would add small harmonics of its own.
    float32.formatTag = 3;
    float32.bitsPerSample = 32;
    writeFile (file, makeWav (squareWave (2048), float32));

    BandlimitedWavetable t ("t", 0);
    t.updateTableFromFile (file, true);
    ASSERT_EQ (t.tableName, "Square");

    for (int i = 0; i < tables; ++i)
    {
        const int note = noteOf (i);
        const int limit = harmonicLimit (note);
        const auto m = magnitudes (tableStart (t, i));
        // Odd harmonics h of a square of 2048 samples: |X| = 2048 x 2 / (pi h) roughly; scaled to 4096
        // points.
        for (int h = 1; h < limit; h += 2)
            ASSERT_GT (m[(size_t) h], 0.5 * gainOf (note) * 2.0 * n / (M_PI * h))
                << "table " << i << " h " << h;
        // Starts at the limit itself, because that bin is already excluded. The allowance covers
        // float rounding and is tiny beside a fundamental in the hundreds or thousands.
        for (int h = limit; h < n / 2; ++h)
            ASSERT_LT (m[(size_t) h], 1e-2) << "table " << i << " h " << h;
    }

    // The top table holds only the fundamental.
    const auto top = magnitudes (tableStart (t, tables - 1));
    // The fundamental of a square wave has amplitude 4 / pi, which is 2n / pi, about 2608, in this
    // spectrum. The gain of note 118, about 0.329, brings it to roughly 857.
    EXPECT_NEAR (top[1], BandlimitedWavetable::gainForNote (118) * 2.0 * n / M_PI, 2.0);
    for (int h = 2; h < n / 2; ++h)
        ASSERT_LT (top[(size_t) h], 1e-2) << h;
}

TEST (BandlimitedWavetable, ADrawnWaveformAndAFileOfTheSameShapeGiveTheSameTables)
{
    auto shape = [] (int a)
    {
        std::vector<float> s ((size_t) a);
        for (int k = 0; k < a; ++k)
        {
            const double x = 2.0 * M_PI * k / a;
            // Harmonic 700 lies above the largest limit and must vanish from all tables. Harmonic
            // 300 survives only in the lowest ones: note 36 has limit 337, while note 38 has limit
            // 300, which already excludes it. The final 0.1 checks that the mean is kept.
            s[(size_t) k] = (float) (0.5 * std::sin (x) + 0.2 * std::cos (7 * x) +
                                     0.1 * std::sin (300 * x + 1.0) + 0.05 * std::sin (700 * x) + 0.1);
        }
        return s;
    };

    TemporaryFolder tmp;
    const auto file = tmp.get().getChildFile ("Shape.wav");
    WavFormat float32;
    float32.formatTag = 3;
    float32.bitsPerSample = 32;
    writeFile (file, makeWav (shape (4096), float32));

    BandlimitedWavetable fromFile ("a", 0), drawn ("b", 0);
    fromFile.updateTableFromFile (file, false);
    // Half the length of the file's shape but still long enough to hold harmonic 700, so both
    // sources describe the same spectrum and differ only in scaling by length.
    const auto s2048 = shape (2048);
    drawn.updateTableWithWaveform (s2048.data(), 2048);

    for (int i = 0; i < tables * (n + 1); ++i)
        ASSERT_NEAR (fromFile.data[i], drawn.data[i], 1e-5) << i;
}

TEST (BandlimitedWavetable, OddLengthsAndBadSamples)
{
    BandlimitedWavetable t ("t", 0);
    const auto sine = sineWave (n);
    t.updateTableWithWaveform (sine.data(), n);
    // A copy of all tables, guards included, because t.data itself is overwritten by later
    // updates.
    const std::vector<float> before (t.data, t.data + tables * (n + 1));

    const auto odd = sawWave (1000);
    t.updateTableWithWaveform (odd.data(), 1000);
    t.updateTableWithWaveform (nullptr, 1024);
    EXPECT_EQ (std::vector<float> (t.data, t.data + tables * (n + 1)), before)
        << "not a power of two: unchanged";

    // Longer than a table: the same period, read at its own length.
    const auto longSine = sineWave (8192);
    t.updateTableWithWaveform (longSine.data(), 8192);
    for (int i = 0; i < tables * (n + 1); i += 7)
        ASSERT_NEAR (t.data[i], before[(size_t) i], 2e-6) << i;

    // A short waveform after a rich one: nothing of the previous spectrum remains.
    const auto square = squareWave (n);
    t.updateTableWithWaveform (square.data(), n);
    const auto shortSine = sineWave (512);
    // 512 samples fill only the lowest bins. Harmonics of the square left in the bins above would
    // show up in this sine.
    t.updateTableWithWaveform (shortSine.data(), 512);
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR (t.data[k], std::sin (2.0 * M_PI * (k + 1) / n), 2e-6) << k;

    auto broken = sineWave (1024);
    broken[10] = std::numeric_limits<float>::quiet_NaN();
    broken[11] = std::numeric_limits<float>::infinity();
    broken[12] = std::numeric_limits<float>::max();
    // One NaN or infinity entering the transform would spread to the whole spectrum, so all tables
    // are checked and not just the samples near the bad ones.
    t.updateTableWithWaveform (broken.data(), 1024);
    for (int i = 0; i < tables * (n + 1); ++i)
        ASSERT_TRUE (std::isfinite (t.data[i])) << i;

    const float one = 0.25f;
    // One sample is a valid power of two and has only a mean, so the table is constant. Only table
    // 0 is compared, where the gain is 1.
    t.updateTableWithWaveform (&one, 1);
    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ (t.data[i], 0.25f);
}

TEST (BandlimitedWavetable, CopyWavetableResamplesBetweenPowerOfTwoSizes)
{
    BandlimitedWavetable t ("t", 0);
    const auto saw = sawWave (n);
    t.updateTableWithWaveform (saw.data(), n);
    auto* first = t.data; // table 0: 673 harmonics of the saw

    const auto X = naiveSpectrum (std::vector<float> (first, first + n), 674);
    double mean = 0.0;
    for (int k = 0; k < n; ++k)
        mean += first[k];
    mean /= n;

    for (int dn : { 2048, 1024, 4096, 8192 })
    {
        // The fill value of 99 makes a sample that was not written stand out.
        std::vector<float> dest ((size_t) dn, 99.0f);
        t.copyWavetable (dest.data(), dn, first, n);
        // The shorter of the two spectra decides: 1024 points give min (674, 511), so harmonics 1
        // to 510 remain, while the other lengths keep all 673.
        const int top = std::min (674, dn / 2 - 1);
        for (int i = 0; i < dn; i += 13)
        {
            double sum = 0.0;
            for (int h = 1; h < top; ++h)
                sum += (X[(size_t) h] * std::polar (1.0, 2.0 * M_PI * h * (i + 1) / dn)).real();
            // The scale uses the source length n, not dn, because X was taken from n samples. As
            // in the table build, the copy is one sample ahead, here one sample of the
            // destination.
            ASSERT_NEAR (dest[(size_t) i], mean + 2.0 / n * sum, 2e-5) << dn << " at " << i;
        }
    }

    std::vector<float> untouched (1000, 7.0f);
    t.copyWavetable (untouched.data(), 1000, first, n);
    EXPECT_EQ (untouched, std::vector<float> (1000, 7.0f));
    std::vector<float> dest2048 (2048, 7.0f);
    // Here the destination length is valid and the source length of 3000 is not, so each length is
    // shown to be checked on its own.
    t.copyWavetable (dest2048.data(), 2048, first, 3000);
    EXPECT_EQ (dest2048, std::vector<float> (2048, 7.0f));
}
