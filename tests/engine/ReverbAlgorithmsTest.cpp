// Plate, room and AR1: what they share and what sets each apart.
#include "AR1Reverb.h"

#include "dsp/DattorroPlateReverb.h"
#include "dsp/ModulationMatrix.h"
#include "dsp/RoomReverb.h"
#include "support/ReferenceDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Holds a factory rather than an instance, so each test starts from a freshly built reverb with no
// tail or ramp left by another one.
struct Algorithm
{
    const char* name;
    std::function<std::unique_ptr<tessan::ReverbBase>()> make;
};

// Tests that loop over this table take in a new row by themselves, except the damping test, which
// picks AR1 by its name and finds the concrete type by casts; a new type needs a branch there.
const Algorithm algorithms[] = {
    { "plate", [] { return std::make_unique<tessan::DattorroPlateReverb>(); } },
    { "room", [] { return std::make_unique<tessan::RoomReverb>(); } },
    { "AR1", [] { return std::make_unique<AR1Reverb>(); } },
};

// The destination buffers a matrix would hand over, all absent but those set.
struct Modulation
{
    // A null entry means that the destination has no modulation.
    Modulation() { table.fill (nullptr); }
    void set (int destination, float value)
    {
        // Growing the outer vector moves the inner ones, whose heap storage stays where it is, so
        // pointers already in the table remain valid. A copied Modulation would still point into
        // the original's buffers.
        buffers.push_back (std::vector<float> (tessan::ModulationMatrix::bufferSize, value));
        table[(size_t) destination] = buffers.back().data();
    }
    void wire (tessan::ReverbBase& r)
    {
        // The reverb gets a pointer to the table, not a copy. The Modulation must therefore
        // outlive the processing, and an entry changed later, such as one set back to null, is
        // seen by the next process call.
        r.modulationBuffers = table.data();
        std::copy (std::begin (tessan::ReverbBase::defaultDestinations),
                   std::end (tessan::ReverbBase::defaultDestinations), r.modulationDestinations);
    }
    std::array<float*, tessan::ModulationMatrix::numDestinations> table{};
    std::vector<std::vector<float>> buffers;
};

// Sets the mix before the width, an order that matters: the width law scales the wet share that
// the mix has set. Depth 0 does not stop the LFO, whose built-in excursion remains.
void setUp (tessan::ReverbBase& r, float size, float damping, float mix, float width)
{
    r.setPreDelay (0.0f);
    r.setHighCut (0.2f);
    r.setDecayTime (size);
    r.setDamping (damping);
    r.setMix (mix);
    r.setWidth (width);
    r.setModulationDepth (0.0);
}

// Runs silence until every ramp has arrived.
void settle (tessan::ReverbBase& r)
{
    // The tank comparison puts the same 2048 zeros before its model's input, so the two lengths
    // have to change together.
    std::vector<float> l (2048), rr (2048);
    r.process (l.data(), rr.data(), 2048);
}

struct Output
{
    std::vector<float> left, right;
};

// An impulse on the left, then silence, in blocks of 256.
Output impulse (tessan::ReverbBase& r, int numSamples)
{
    // Needs at least one sample, as the impulse is written to index 0. The buffers are processed
    // in place, and the last block takes what is left: 400 samples run as 256 and 144.
    Output out{ std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    out.left[0] = 1.0f;
    for (int start = 0; start < numSamples; start += 256)
        r.process (out.left.data() + start, out.right.data() + start, std::min (256, numSamples - start));
    return out;
}

int firstAbove (const std::vector<float>& x, float threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    // No valid index, so a silent output fails a comparison with an expected position.
    return -1;
}

double rms (const std::vector<float>& x, double fromSeconds, double toSeconds, double rate)
{
    double sum = 0.0;
    // The window runs from a up to but not including b. Its end is clamped to the signal but its
    // start is not, so it must begin inside the signal: the difference is unsigned and divides the
    // sum.
    const auto a = (size_t) (fromSeconds * rate), b = std::min (x.size(), (size_t) (toSeconds * rate));
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (b - a));
}

void noise (std::vector<float>& l, std::vector<float>& r, juce::Random& random)
{
    // Draws alternate between left and right from one generator, so the channels differ while the
    // same seed gives the same pair again. Values lie from -0.5 up to, but not including, 0.5.
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = random.nextFloat() - 0.5f;
        r[i] = random.nextFloat() - 0.5f;
    }
}
} // namespace

TEST (ReverbAlgorithms, SilentUntilTheSettersRun)
{
    for (const auto& a : algorithms)
    {
        auto r = a.make();
        juce::Random random (7);
        std::vector<float> l (512), rr (512);
        noise (l, rr, random);
        // No setter has run, so the dry path must be closed as well as the wet one; otherwise the
        // noise would show from the first samples.
        r->process (l.data(), rr.data(), 512);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ (l[i], 0.0f) << a.name;
            ASSERT_EQ (rr[i], 0.0f) << a.name;
        }
    }
}

TEST (ReverbAlgorithms, WidthZeroIsMonoAndWidthOneHasNoCrossFeed)
{
    for (const auto& a : algorithms)
    {
        auto r = a.make();
        setUp (*r, 0.5f, 0.5f, 1.0f, 0.0f);
        settle (*r);
        juce::Random random (3);
        std::vector<float> l (4096), rr (4096);
        noise (l, rr, random);
        r->process (l.data(), rr.data(), 4096);
        // At mix 1 the dry gain is 0, and at width 0 direct and cross are both (1 +- 0) * wet, so
        // each side gets the same sum of both tap outputs, bit for bit.
        EXPECT_EQ (l, rr) << a.name;
        r->setWidth (1.0f);
        EXPECT_EQ (r->crossRamp.target, 0.0f) << a.name;
        // The wet share at mix 1 is 0.5 * 0.5 * 1.5 = 0.375, and width 1 doubles it to 0.75.
        // Targets are read straight after the setter, with no processing between.
        EXPECT_EQ (r->directRamp.target, 0.75f) << a.name;
    }
}

TEST (ReverbAlgorithms, ModulatedSizeNeverTakesTheTankPastUnity)
{
    // Size 1, no damping and +0.5 on the size input: unclamped the tail grows
    // without end; clamped to 1 it only sustains.
    for (const auto& a : algorithms)
    {
        auto r = a.make();
        setUp (*r, 1.0f, 0.0f, 1.0f, 1.0f);
        Modulation m;
        // Size 1 plus 0.5 would be 1.5 if unclamped. The size scales the signal twice on its way
        // round the tank, so each round would grow by 1.5 * 1.5 = 2.25.
        m.set (24, 0.5f);
        m.wire (*r);
        settle (*r);
        const auto out = impulse (*r, 44100 * 4);
        // The factor of two leaves room for a sustained tail that fluctuates between the windows,
        // while the check on the early level keeps a silent output from passing.
        const double early = rms (out.left, 0.1, 0.6, 44100.0), late = rms (out.left, 3.5, 4.0, 44100.0);
        EXPECT_GT (early, 0.0) << a.name;
        EXPECT_LT (late, 2.0 * early) << a.name;
    }
}

TEST (ReverbAlgorithms, DampingModulationActsOnTheLeftHalfAndCoefficientsStayBelowOne)
{
    struct Case
    {
        float m;
        // Modulation is added to the squared damping: 0.5 * 0.5 + 0.3 = 0.55, while 0.25 + 0.9 =
        // 1.15 is held at 0.99.
        float leftCoefficient;  // the right one keeps 0.25
        float inputCoefficient; // from a high cut of 0.955 (plate, room) or its square (AR1)
    };
    for (const auto& a : algorithms)
    {
        for (const auto& c : { Case{ 0.3f, 0.55f, 0.99f }, Case{ 0.9f, 0.99f, 0.99f } })
        {
            auto r = a.make();
            setUp (*r, 0.5f, 0.5f, 1.0f, 1.0f);
            // AR1 squares what its setter gets, so it is handed the root and all three algorithms
            // start from a coefficient of 0.955.
            r->setHighCut (std::string (a.name) == "AR1" ? std::sqrt (0.955f) : 0.955f);
            Modulation m;
            m.set (28, c.m);
            // On the high cut, 0.955 + 0.05 = 1.005, past the point where a one-pole filter stays
            // stable, so 0.99 is expected.
            m.set (27, 0.05f);
            m.wire (*r);
            settle (*r);

            // The room diverged here before its coefficients were clamped.
            juce::Random random (5);
            std::vector<float> l (4096), rr (4096);
            noise (l, rr, random);
            r->process (l.data(), rr.data(), 4096);
            // The bound is far above what noise within 0.5 should give; it tells divergence from a
            // bounded output and is no check of the level.
            for (float x : l)
                ASSERT_LT (std::abs (x), 100.0f) << a.name;

            // The filters are members of the concrete classes, so the lambda is generic and is
            // called once the casts below have found the type.
            const auto check = [&] (auto& algorithm)
            {
                EXPECT_NEAR (algorithm.leftDamping.coefficient, c.leftCoefficient, 1.0e-6f) << a.name;
                EXPECT_NEAR (algorithm.rightDamping.coefficient, 0.25f, 1.0e-6f) << a.name;
                EXPECT_NEAR (algorithm.inputLowPass.coefficient, c.inputCoefficient, 1.0e-6f) << a.name;
            };
            if (auto* p = dynamic_cast<tessan::DattorroPlateReverb*> (r.get()))
                check (*p);
            else if (auto* room = dynamic_cast<tessan::RoomReverb*> (r.get()))
                check (*room);
            else
                check (*dynamic_cast<AR1Reverb*> (r.get()));
        }
    }
}

TEST (ReverbAlgorithms, EveryInputIsReadPerSample)
{
    // Moving values on all inputs: full blocks must equal the same samples
    // handed over one at a time, and differ from no modulation. Four blocks,
    // so that the damped signal past the first tank delay reaches the taps.
    constexpr int block = tessan::ModulationMatrix::bufferSize, n = 4 * block;
    // Depends on the absolute sample index alone, so sample i gets the same value however the run
    // is cut into blocks. Input 0 stays within 0.05 and the others within 0.8, each moving at its
    // own speed.
    const auto value = [] (int input, int i)
    { return (input == 0 ? 0.05f : 0.8f) * std::sin (0.001f * (float) ((input + 1) * i)); };
    // Finds the buffer by the same mapping from input to destination that wire hands to the
    // reverb.
    const auto buffer = [] (Modulation& m, int input)
    { return m.table[(size_t) tessan::ReverbBase::defaultDestinations[input]]; };
    for (const auto& a : algorithms)
    {
        juce::Random random (13);
        std::vector<float> l (n), rr (n);
        noise (l, rr, random);
        // Processing is in place, so each of the three runs needs its own copy of the noise.
        auto l1 = l, r1 = rr, plainL = l, plainR = rr;

        auto whole = a.make(), single = a.make(), plain = a.make();
        // There is no settling here, so the ramps started by the setters run inside the compared
        // samples and have to agree between block sizes too.
        for (auto* r : { whole.get(), single.get(), plain.get() })
            setUp (*r, 0.7f, 0.5f, 0.6f, 0.5f);
        Modulation blockwise, samplewise;
        for (int k = 0; k < tessan::ReverbBase::numModulationInputs; ++k)
        {
            // Gives each input a buffer before the run; the zeros are overwritten ahead of each
            // process call.
            blockwise.set (tessan::ReverbBase::defaultDestinations[k], 0.0f);
            samplewise.set (tessan::ReverbBase::defaultDestinations[k], 0.0f);
        }
        blockwise.wire (*whole);
        samplewise.wire (*single);

        for (int start = 0; start < n; start += block)
        {
            for (int k = 0; k < tessan::ReverbBase::numModulationInputs; ++k)
                for (int i = 0; i < block; ++i)
                    buffer (blockwise, k)[i] = value (k, start + i);
            whole->process (l.data() + start, rr.data() + start, block);
        }
        for (int i = 0; i < n; ++i)
        {
            // A block of one sample reads entry 0, so the value for sample i goes there each time.
            for (int k = 0; k < tessan::ReverbBase::numModulationInputs; ++k)
                buffer (samplewise, k)[0] = value (k, i);
            single->process (l1.data() + i, r1.data() + i, 1);
        }
        for (int start = 0; start < n; start += block)
            plain->process (plainL.data() + start, plainR.data() + start, block);
        EXPECT_EQ (l, l1) << a.name;
        EXPECT_EQ (rr, r1) << a.name;
        // Guards the two equalities above, which would also hold if the modulation were ignored
        // altogether.
        EXPECT_NE (l, plainL) << a.name;
    }
}

TEST (ReverbAlgorithms, TheModulationDestinationChangesNothing)
{
    for (const auto& a : algorithms)
    {
        auto plain = a.make();
        auto modulated = a.make();
        for (auto* r : { plain.get(), modulated.get() })
            setUp (*r, 0.7f, 0.5f, 0.5f, 0.5f);
        Modulation m;
        // A large constant on destination 29, with the other entries null, against a reverb that
        // was never wired: the outputs must agree to the last bit.
        m.set (29, 0.8f);
        m.wire (*modulated);

        juce::Random random (11);
        std::vector<float> l (4096), rr (4096);
        noise (l, rr, random);
        auto l2 = l, r2 = rr;
        plain->process (l.data(), rr.data(), 4096);
        modulated->process (l2.data(), r2.data(), 4096);
        EXPECT_EQ (l, l2) << a.name;
        EXPECT_EQ (rr, r2) << a.name;
    }
}

TEST (ReverbAlgorithms, ModulatedMixAndWidthTargetsStayUntilTheNextSetter)
{
    for (const auto& a : algorithms)
    {
        auto r = a.make();
        setUp (*r, 0.5f, 0.5f, 0.2f, 0.5f);
        Modulation m;
        // Mix 0.2 + 0.3 = 0.5 keeps the dry gain at 2 * 0.5 = 1 and makes the wet share 0.5 * 0.5
        // * 1.5 = 0.375, which width 0.5 scales to 1.5 * 0.375 = 0.5625.
        m.set (26, 0.3f); // mix 0.5
        m.wire (*r);
        std::vector<float> l (64), rr (64);
        r->process (l.data(), rr.data(), 64);
        EXPECT_FLOAT_EQ (r->dryRamp.target, 1.0f) << a.name;
        EXPECT_FLOAT_EQ (r->directRamp.target, 1.5f * 0.5f * 0.75f) << a.name;

        // With the mix buffer gone the modulated mix still counts: the next direct target, 2 *
        // 0.375 = 0.75, is built on mix 0.5 and not on the 0.2 that was set.
        m.table[26] = nullptr;
        m.set (25, 0.5f); // width 1
        r->process (l.data(), rr.data(), 64);
        EXPECT_FLOAT_EQ (r->directRamp.target, 2.0f * 0.25f * 1.5f) << a.name;
        EXPECT_FLOAT_EQ (r->crossRamp.target, 0.0f) << a.name;

        // No modulation is left, yet the cross gain stays at 0, its value for width 1, instead of
        // going back to that of the set width 0.5.
        m.table[25] = nullptr;
        r->process (l.data(), rr.data(), 64);
        EXPECT_FLOAT_EQ (r->crossRamp.target, 0.0f) << a.name;
        r->setMix (0.2f);
        EXPECT_FLOAT_EQ (r->dryRamp.target, 1.0f) << a.name;
        // The setter alone leaves 0.15 here, while mix followed by width 0.5 would give 1.5 * 0.15
        // = 0.225. A width therefore has to be set after a mix to take effect on it.
        EXPECT_FLOAT_EQ (r->directRamp.target, 1.5f * 0.1f) << a.name;
    }
}

TEST (DattorroPlateReverb, FirstWetSamplesComeFromTheFirstTapsAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        tessan::DattorroPlateReverb plate;
        plate.setSampleRate (rate);
        setUp (plate, 0.5f, 0.5f, 1.0f, 1.0f);
        settle (plate);
        const auto out = impulse (plate, 1024);
        const int left = firstAbove (out.left, 1.0e-3f), right = firstAbove (out.right, 1.0e-3f);
        if (rate == 44100.0)
        {
            // One less than the first taps at 394 and 522 samples, since indices count from 0. The
            // diffusers and allpasses let part of the impulse through undelayed, so the taps alone
            // set the time.
            EXPECT_EQ (left, 393);
            EXPECT_EQ (right, 521);
        }
        // At 48 kHz the left position is 393 * 48000 / 44100 = 427.8, between two samples, hence
        // the tolerance of one.
        EXPECT_NEAR (left, 393.0 * rate / 44100.0, 1.0) << rate;
        EXPECT_NEAR (right, 521.0 * rate / 44100.0, 1.0) << rate;
    }
}

TEST (DattorroPlateReverb, SizeSetsHowLongTheTankRecirculates)
{
    struct Case
    {
        float size, damping;
        // Bounds on the level between 2.5 and 3 s divided by that of the first half second, which
        // makes them independent of the output gain. Size 0.5 acts twice a round, so each round
        // keeps at most a quarter.
        double lateOverEarlyAtLeast, lateOverEarlyAtMost;
    };
    // Size 0: a single pass through both halves, gone after a few allpass rings.
    // Size 1 without damping sustains; 0.5 dies away.
    for (const auto& c :
         { Case{ 0.0f, 0.5f, 0.0, 1.0e-4 }, Case{ 1.0f, 0.0f, 0.3, 2.0 }, Case{ 0.5f, 0.0f, 0.0, 0.02 } })
    {
        tessan::DattorroPlateReverb plate;
        setUp (plate, c.size, c.damping, 1.0f, 1.0f);
        settle (plate);
        const auto out = impulse (plate, 44100 * 3);
        const double ratio = rms (out.left, 2.5, 3.0, 44100.0) / rms (out.left, 0.0, 0.5, 44100.0);
        EXPECT_GE (ratio, c.lateOverEarlyAtLeast) << c.size;
        EXPECT_LE (ratio, c.lateOverEarlyAtMost) << c.size;
    }
}

TEST (ReverbAlgorithms, TheLfoMovesTheModulatedAllpassesEvenAtDepthZero)
{
    // Plate 12/44.1 ms at 0.8 Hz and AR1 24/44.1 ms at 0.5 Hz, positive half
    // only; the room's 6/44.1 ms swing goes both ways.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<tessan::ReverbBase>()> make;
        // Reads the current length of one modulated allpass. The static_cast holds because make in
        // the same row builds that very type.
        std::function<double (tessan::ReverbBase&)> delay;
        double nominal, excursion;
        // Samples in one LFO period at 44.1 kHz: 44100 / 0.8 = 55125 and 44100 / 0.5 = 88200.
        int cycle;
        bool bothWays;
    };
    const Case cases[] = {
        { "plate", [] { return std::make_unique<tessan::DattorroPlateReverb>(); },
          [] (auto& r)
          { return static_cast<tessan::DattorroPlateReverb&> (r).leftModulated.delayMilliseconds; },
          30.453514739229025, 12.0 / 44.1, 55125, false },
        { "AR1", [] { return std::make_unique<AR1Reverb>(); },
          [] (auto& r) { return static_cast<AR1Reverb&> (r).rightModulated.delayMilliseconds; },
          22.56235827664399, 24.0 / 44.1, 88200, false },
        { "room", [] { return std::make_unique<tessan::RoomReverb>(); },
          [] (auto& r) { return static_cast<tessan::RoomReverb&> (r).rightModulated.delayMilliseconds; },
          22.56235827664399, 6.0 / 44.1, 55125, true },
    };
    for (const auto& c : cases)
    {
        auto r = c.make();
        setUp (*r, 0.5f, 0.5f, 0.5f, 0.5f);
        double low = 1.0e9, high = -1.0e9;
        int atNominal = 0;
        float l = 0.0f, rr = 0.0f;
        for (int i = 0; i < c.cycle; ++i)
        {
            // One sample per call, so the delay can be read after each LFO step. The outputs come
            // back as the next inputs, which is harmless because an empty tank fed with zeros
            // gives zeros.
            r->process (&l, &rr, 1);
            const double d = c.delay (*r);
            low = std::min (low, d);
            high = std::max (high, d);
            // Exact equality is meant: where the negative half of the sine is clamped, the offset
            // is 0 and the delay is the nominal one itself, for about half of the period.
            atNominal += d == c.nominal ? 1 : 0;
        }
        EXPECT_NEAR (high, c.nominal + c.excursion, 1.0e-4) << c.name;
        if (c.bothWays)
            EXPECT_NEAR (low, c.nominal - c.excursion, 1.0e-4) << c.name;
        else
        {
            EXPECT_EQ (low, c.nominal) << c.name;
            EXPECT_NEAR ((double) atNominal / c.cycle, 0.5, 0.01) << c.name;
        }
    }
}

TEST (RoomReverb, TapsAtHalfThePlatesPositions)
{
    tessan::RoomReverb room;
    setUp (room, 0.5f, 0.5f, 1.0f, 1.0f);
    settle (room);
    // The plate's first taps at 394 and 522 samples halve to 197 and 261, found at indices 196 and
    // 260 because counting starts from 0.
    const auto out = impulse (room, 1024);
    // Left delay 1 at 197 samples, right delay 1 at 261.
    EXPECT_EQ (firstAbove (out.left, 1.0e-3f), 196);
    EXPECT_EQ (firstAbove (out.right, 1.0e-3f), 260);
}

TEST (RoomReverb, ResetEmptiesTheTankButThePreDelayReleasesItsInput)
{
    tessan::RoomReverb room;
    setUp (room, 0.5f, 0.5f, 1.0f, 1.0f);
    // 100 ms are 4410 samples, so the 8820 samples of noise below fill the pre-delay completely
    // before the reset.
    room.setPreDelay (100.0f);
    settle (room);
    juce::Random random (9);
    std::vector<float> l (8820), rr (8820);
    noise (l, rr, random);
    room.process (l.data(), rr.data(), 8820);

    room.reset();
    // Checks the first line of the left half and the last of the right half over their whole
    // buffers, not just the part in use.
    for (auto* line : { &room.leftDelay1, &room.rightDelay2 })
        for (int i = 0; i < line->bufferLength; ++i)
            ASSERT_EQ (line->buffer[i], 0.0f);

    // With silent input from here on, whatever is heard must come out of the pre-delay.
    std::fill (l.begin(), l.end(), 0.0f);
    std::fill (rr.begin(), rr.end(), 0.0f);
    room.process (l.data(), rr.data(), 8820);
    // The last 100 ms of input enter the emptied tank and reach the taps.
    EXPECT_GT (rms (l, 0.0, 0.2, 44100.0), 1.0e-3);
}

TEST (AR1Reverb, SquaresTheHighCutAndSmoothsEachTapSum)
{
    AR1Reverb ar1;
    ar1.setHighCut (0.5f);
    EXPECT_FLOAT_EQ (ar1.inputLowPass.coefficient, 0.25f);
    EXPECT_FLOAT_EQ (ar1.highCut, 0.25f);

    setUp (ar1, 0.5f, 0.5f, 1.0f, 1.0f);
    settle (ar1);
    // The slot that the next sample will be written to, noted before the impulse. The line delays
    // by 6241 samples, so the 400 processed ones do not come round to overwrite it.
    const int at = ar1.leftDelay1.writeIndex;
    const auto out = impulse (ar1, 400);
    // The step written into left delay 1 at the impulse reaches the left at
    // its 394-sample tap, through 0.6, the low-pass (0.4 of it) and direct 0.75.
    const float written = ar1.leftDelay1.buffer[at];
    ASSERT_NE (written, 0.0f);
    // The output low-pass starts from 0, so its first step gives (0 - x) * 0.6 + x = 0.4 x. In all
    // the tap shows 0.75 * 0.6 * 0.4 = 0.18 of the written step, and the sample before it next to
    // nothing.
    EXPECT_NEAR (out.left[393], 0.75f * 0.6f * 0.4f * written, 1.0e-3f * std::abs (written));
    EXPECT_LT (std::abs (out.left[392]), 1.0e-3f * std::abs (written));
}

TEST (AR1Reverb, ResetKeepsTheLastDiffusersFiltersAndFeedback)
{
    AR1Reverb ar1;
    setUp (ar1, 0.8f, 0.5f, 0.5f, 0.5f);
    juce::Random random (2);
    // One second of noise charges the filters, lines and feedback, so that a value kept by the
    // reset can be told from a cleared one.
    std::vector<float> l (44100), rr (44100);
    noise (l, rr, random);
    ar1.process (l.data(), rr.data(), 44100);

    const float feedback = ar1.tankFeedback, highPass = ar1.highPass.state, outA = ar1.outputLowPassA.state,
                outB = ar1.outputLowPassB.state;
    // Copied out, since a pointer would show the buffer as it is after the reset. Index 4 is the
    // fifth diffuser.
    const std::vector<float> diffuser5 (ar1.diffusers[4].buffer.get(),
                                        ar1.diffusers[4].buffer.get() + ar1.diffusers[4].bufferLength);
    ar1.reset();

    // If the feedback were 0, the equality below would hold for a cleared value as well.
    EXPECT_NE (feedback, 0.0f);
    EXPECT_EQ (ar1.tankFeedback, feedback);
    EXPECT_EQ (ar1.highPass.state, highPass);
    EXPECT_EQ (ar1.outputLowPassA.state, outA);
    EXPECT_EQ (ar1.outputLowPassB.state, outB);
    EXPECT_EQ (std::vector<float> (ar1.diffusers[4].buffer.get(),
                                   ar1.diffusers[4].buffer.get() + ar1.diffusers[4].bufferLength),
               diffuser5);
    // From here on the parts that do go back to their start: the input filter, the LFO phase and
    // the first diffuser.
    EXPECT_EQ (ar1.inputLowPass.state, 0.0f);
    EXPECT_EQ (ar1.lfo.phase, 0.0f);
    for (int i = 0; i < ar1.diffusers[0].bufferLength; ++i)
        ASSERT_EQ (ar1.diffusers[0].buffer[i], 0.0f);
}

namespace
{
// The figure-of-eight tank of plate, room and AR1 as their design describes
// it, one table per algorithm: a slow model with the whole history per line.
enum TankLine
{
    // These values index both the model's lines and the times in TankDesign, so the order here
    // must match the order of the six times in each design row. The count has to stay last.
    leftDelay1,
    leftAllpass,
    leftDelay2,
    rightDelay1,
    rightAllpass,
    rightDelay2,
    numTankLines
};

// The position is in samples at 44.1 kHz. It is turned into milliseconds and then into samples at
// the running rate, so one table serves each rate.
struct TankTap
{
    TankLine line;
    float sign;
    int samplesAt44k;
};

// The rows below fill this by position, so moving a field means moving its value in each row.
struct TankDesign
{
    const char* name;
    std::function<std::unique_ptr<tessan::ReverbBase>()> make;
    std::vector<std::pair<double, float>> diffusers; // ms, coefficient
    double leftModulatedMs;                          // 0: no modulated allpass on the left
    double rightModulatedMs;
    float modulatedCoefficient;
    double times[numTankLines]; // ms
    float allpassCoefficient;
    float highPass;
    float lfoRate;
    // Milliseconds added to the set modulation depth, which is why the delays move even at depth
    // 0.
    double lfoExcursion;
    bool offsetAtLeastZero;
    bool squaredHighCut;
    // 0.5 for the room, which reads the plate's tap table at half the positions.
    float tapScale;
    std::vector<TankTap> tapsA, tapsB;
    float outputLowPass; // 0: none
};

// Sum A goes directly to the left output and B to the right, each crossing over according to the
// width. Taps from the opposite half of the tank enter with a minus sign.
const std::vector<TankTap> plateTapsA = { { leftDelay1, 1, 394 },    { leftDelay1, 1, 4401 },
                                          { leftDelay2, 1, 2954 },   { leftAllpass, -1, 2831 },
                                          { rightDelay1, -1, 2945 }, { rightAllpass, -1, 277 },
                                          { rightDelay2, -1, 1578 } };
const std::vector<TankTap> plateTapsB = { { rightDelay1, 1, 522 },  { rightDelay1, 1, 5368 },
                                          { rightDelay2, 1, 3956 }, { rightAllpass, -1, 1817 },
                                          { leftDelay1, -1, 3124 }, { leftAllpass, -1, 496 },
                                          { leftDelay2, -1, 179 } };

// Takes the table by value, so the shared plate taps stay as they are. Position 3 puts the extra
// tap right after the first one on the same line; the place affects the order of the float
// additions, not which taps are summed.
std::vector<TankTap> withTap (std::vector<TankTap> taps, size_t position, TankTap extra)
{
    taps.insert (taps.begin() + (long) position, extra);
    return taps;
}

const TankDesign tankDesigns[] = {
    { "plate",
      [] { return std::make_unique<tessan::DattorroPlateReverb>(); },
      { { 210 / 44.1, 0.75f }, { 158 / 44.1, 0.75f }, { 561 / 44.1, 0.625f }, { 410 / 44.1, 0.625f } },
      1343 / 44.1,
      995 / 44.1,
      0.7f,
      { 6241 / 44.1, 3931 / 44.1, 4641 / 44.1, 6590 / 44.1, 2664 / 44.1, 5505 / 44.1 },
      0.5f,
      0.9f,
      0.8f,
      12.0 / 44.1,
      true,
      false,
      1.0f,
      plateTapsA,
      plateTapsB,
      0.0f },
    { "room",
      [] { return std::make_unique<tessan::RoomReverb>(); },
      { { 0.5 * (210 / 44.1), 0.7f }, { 158 / 44.1, 0.7f } },
      0.0,
      995 / 44.1,
      0.5f,
      { 0.5 * (6241 / 44.1), 0.5 * (3931 / 44.1), 0.5 * (4641 / 44.1), 0.75 * (6590 / 44.1),
        0.5 * (2664 / 44.1), 0.75 * (5505 / 44.1) },
      0.4f,
      0.95f,
      0.8f,
      6.0 / 44.1,
      false,
      false,
      0.5f,
      plateTapsA,
      plateTapsB,
      0.0f },
    { "AR1",
      [] { return std::make_unique<AR1Reverb>(); },
      { { 210 / 44.1, 0.75f },
        { 158 / 44.1, 0.75f },
        { 561 / 44.1, 0.625f },
        { 410 / 44.1, 0.625f },
        { 105 / 44.1, 0.35f },
        { 77 / 44.1, 0.35f } },
      1343 / 44.1,
      995 / 44.1,
      0.6f,
      { 6241 / 44.1, 3931 / 44.1, 4641 / 44.1, 6590 / 44.1, 2664 / 44.1, 5505 / 44.1 },
      0.5f,
      0.95f,
      0.5f,
      24.0 / 44.1,
      true,
      true,
      1.0f,
      withTap (plateTapsA, 3, { leftDelay2, 1, 2253 }),
      withTap (plateTapsB, 3, { rightDelay2, 1, 3753 }),
      0.6f },
};

// Values away from the ends of their ranges, so that an ignored or swapped setting shows in the
// comparison. The size keeps the tail alive to the end of the run.
struct TankSettings
{
    float preDelayMs = 7.0f, highCut = 0.3f, size = 0.75f, damping = 0.6f, mix = 0.4f, width = 0.7f;
    double modulationDepth = 0.4;
};

// Computes one sample at a time: pre-delay, input filters, diffusers, left half, right half, taps,
// output mix. Its state starts from silence, and both inputs must have the same length.
Output referenceTank (const TankDesign& design, const TankSettings& set, double rate,
                      const std::vector<float>& inLeft, const std::vector<float>& inRight)
{
    const auto samples = [rate] (double ms) { return ms * 0.001 * rate; };
    ReferenceDelayLine preDelay, leftModulated, rightModulated, lines[numTankLines];
    std::vector<ReferenceDelayLine> diffusers (design.diffusers.size());
    float lowPassState = 0.0f, highPassState = 0.0f, leftDamping = 0.0f, rightDamping = 0.0f;
    float outputStateA = 0.0f, outputStateB = 0.0f, tankFeedback = 0.0f, lfoPhase = 0.0f;
    // The squared high cut is particular to AR1, whereas the damping is squared for each design.
    const float lowPass = design.squaredHighCut ? set.highCut * set.highCut : set.highCut;
    const float damping = set.damping * set.damping;
    const float increment = design.lfoRate / (float) rate;
    const double depth = set.modulationDepth + design.lfoExcursion;

    // The mix law, then the width law, with the wet share of 1.5.
    const float m = juce::jlimit (0.0f, 1.0f, set.mix);
    // Up to mix 0.5 the dry gain stays at 1 while the wet share rises; beyond that the wet share
    // stays and the dry gain falls to 0. The default mix 0.4 gives dry 1 and wet 0.4 * 0.5 * 1.5 =
    // 0.3, so width 0.7 gives direct 0.51 and cross 0.09.
    const float dry = 2.0f * std::min (1.0f - m, 0.5f);
    const float wet = std::min (m, 0.5f) * 0.5f * 1.5f;
    const float direct = (1.0f + set.width) * wet, cross = (1.0f - set.width) * wet;

    const auto tapSum = [&] (const std::vector<TankTap>& taps)
    {
        float sum = 0.0f;
        for (const auto& t : taps)
        {
            // Rounded to float in these steps because the position may fall between samples, where
            // a small difference in the tap time changes the value read.
            const auto ms = (float) (design.tapScale * t.samplesAt44k / 44.1);
            sum += t.sign * lines[t.line].tap (ms * (float) rate * 0.001f);
        }
        return 0.6f * sum;
    };

    Output out{ inLeft, inRight };
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        float x = preDelay.delay (inLeft[i] + inRight[i], samples (set.preDelayMs));
        lowPassState = (lowPassState - x) * lowPass + x;
        // A second, slower low-pass follows the first; subtracting it in the next line leaves the
        // band between the two and removes any constant offset.
        highPassState = (highPassState - lowPassState) * design.highPass + lowPassState;
        x = lowPassState - highPassState;
        for (size_t d = 0; d < diffusers.size(); ++d)
            x = diffusers[d].allpass (x, samples (design.diffusers[d].first), design.diffusers[d].second);

        // One LFO step per sample drives both modulated allpasses, so they lengthen together.
        double offset = depth * referenceSine (referenceLfoStep (lfoPhase, increment));
        if (design.offsetAtLeastZero)
            offset = std::max (0.0, offset);

        // Holds the right half's output from the previous sample, which closes the figure of eight
        // without needing a value that is not computed yet.
        float a = x + set.size * tankFeedback;
        if (design.leftModulatedMs > 0.0)
            a = leftModulated.allpass (a, samples (design.leftModulatedMs + offset),
                                       design.modulatedCoefficient);
        a = lines[leftDelay1].delay (a, samples (design.times[leftDelay1]));
        // The filtered value becomes the signal and the filter's state in one go. At a damping of
        // 0 this passes the input unchanged.
        a = leftDamping = (leftDamping - a) * damping + a;
        a = lines[leftAllpass].allpass (a, samples (design.times[leftAllpass]), design.allpassCoefficient);
        const float y = lines[leftDelay2].delay (a, samples (design.times[leftDelay2]));

        // The right half takes the left half's output from this same sample; the one-sample step
        // lies just in the feedback to the left.
        float b = rightModulated.allpass (x + set.size * y, samples (design.rightModulatedMs + offset),
                                          design.modulatedCoefficient);
        b = lines[rightDelay1].delay (b, samples (design.times[rightDelay1]));
        b = rightDamping = (rightDamping - b) * damping + b;
        b = lines[rightAllpass].allpass (b, samples (design.times[rightAllpass]), design.allpassCoefficient);
        tankFeedback = lines[rightDelay2].delay (b, samples (design.times[rightDelay2]));

        // Read after both halves have run, so the taps see the lines with the current sample
        // already written.
        float outputA = tapSum (design.tapsA), outputB = tapSum (design.tapsB);
        if (design.outputLowPass > 0.0f)
        {
            outputA = outputStateA = (outputStateA - outputA) * design.outputLowPass + outputA;
            outputB = outputStateB = (outputStateB - outputB) * design.outputLowPass + outputB;
        }
        out.left[i] = dry * inLeft[i] + direct * outputA + cross * outputB;
        out.right[i] = dry * inRight[i] + direct * outputB + cross * outputA;
    }
    return out;
}
} // namespace

TEST (ReverbAlgorithms, MatchAModelOfTheirTanksAtEveryRate)
{
    for (const auto& design : tankDesigns)
        for (const double rate : { 44100.0, 48000.0 })
        {
            const TankSettings set;
            auto r = design.make();
            // The remaining settings are given by setters after the rate, then settled, so that
            // the ramps are over before the comparison starts.
            r->setSampleRate (rate);
            r->setPreDelay (set.preDelayMs);
            r->setHighCut (set.highCut);
            r->setDecayTime (set.size);
            r->setDamping (set.damping);
            r->setMix (set.mix);
            r->setWidth (set.width);
            r->setModulationDepth (set.modulationDepth);
            settle (*r);

            // An impulse on the left, a burst on the right, then 1.5 s of tail.
            const auto n = (size_t) (1.6 * rate);
            std::vector<float> left (n), right (n);
            left[0] = 1.0f;
            juce::Random random (5);
            // 200 samples of noise on the right, once the impulse is well under way, so that both
            // inputs take part.
            for (size_t i = 3000; i < 3200; ++i)
                right[i] = random.nextFloat() - 0.5f;

            // The model starts from the same silence the reverb settled in.
            std::vector<float> modelLeft (2048 + n), modelRight (2048 + n);
            std::copy (left.begin(), left.end(), modelLeft.begin() + 2048);
            std::copy (right.begin(), right.end(), modelRight.begin() + 2048);
            const auto expected = referenceTank (design, set, rate, modelLeft, modelRight);

            // At 44.1 kHz the run is 70560 samples: 275 blocks of 256 and a last one of 160.
            for (size_t start = 0; start < n; start += 256)
                r->process (left.data() + start, right.data() + start,
                            (int) std::min ((size_t) 256, n - start));

            float worst = 0.0f, tail = 0.0f;
            for (size_t i = 0; i < n; ++i)
            {
                // The model's output still has the settling samples in front, hence the shift by
                // 2048.
                worst = std::max ({ worst, std::abs (left[i] - expected.left[2048 + i]),
                                    std::abs (right[i] - expected.right[2048 + i]) });
                if (i > n / 2)
                    tail = std::max (tail, std::abs (expected.left[2048 + i]));
            }
            EXPECT_LT (worst, 1.0e-5f) << design.name << " at " << rate;
            // A tail that has not died: the comparison covers the whole second.
            EXPECT_GT (tail, 1.0e-3f) << design.name << " at " << rate;
        }
}
