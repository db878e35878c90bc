#include "validation/ValidationFixture.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
// +6 dBFS
constexpr float ceiling = 2.0f;

// A normalised value with the ends and their neighbours over-represented.
float fuzzValue (juce::Random& random)
{
    switch (random.nextInt (10))
    {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return std::nextafter (0.0f, 1.0f);
        case 3:
            return std::nextafter (1.0f, 0.0f);
        case 4:
            return 0.001f * random.nextFloat();
        case 5:
            return 1.0f - 0.001f * random.nextFloat();
        default:
            return random.nextFloat();
    }
}

class ProcessorValidationFuzz : public ValidationFixture
{
protected:
    // A few blocks of 256 with a chord that starts and ends in them.
    static void playBlocks (ValidationHost& h, int block)
    {
        juce::MidiBuffer midi;
        const int note = 48 + block % 24;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::noteOn (1, note + 7, (juce::uint8) 80), 40);
        h.processBlock (256, midi);
        h.processBlock (256, midi);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, note + 7), 200);
        h.processBlock (256, midi);
    }

    juce::AudioBuffer<float> phrase (ValidationHost& h)
    {
        auto events = chord ({ 48, 55, 60 }, 100, 30000);
        for (const auto& e : chord ({ 67 }, 9000, 12000))
            events.push_back (e);
        return h.render (events, 30000 + (int) (44100 * (releaseSecondsOf (*processor) + 0.2)), 256);
    }

    static void setAllToDefaults (TavoriAudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValue (parameter->getDefaultValue());
    }
};
} // namespace

// Every host parameter set to fuzzed values between blocks, then from a
// second thread during blocks: the output stays finite and below +6 dBFS and
// nothing hangs. Back at their defaults, the parameters give what a fresh
// processor at its defaults gives.
TEST_F (ProcessorValidationFuzz, EveryParameterFuzzedWhilePlaying)
{
    const auto& sound = findValidationSound ("Soft Tines");
    buildWith (sound, 44100.0, 256);
    const auto parameters = processor->getParameters();
    ASSERT_GT (parameters.size(), 100);
    juce::Random random (20260101);

    for (int round = 0; round < rounds (40, 6); ++round)
    {
        for (auto* parameter : parameters)
            parameter->setValue (fuzzValue (random));
        playBlocks (*host, round);
        pumpMessages (1);
    }
    EXPECT_EQ (host->checks.nonFinite, 0);
    EXPECT_LT (host->checks.peak, ceiling);

    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            for (int block = 0; !stop.load(); ++block)
            {
                playBlocks (*host, block);
                ++blocks;
            }
        });
    std::atomic<bool> fuzzDone{ false };
    std::thread automation (
        [&]
        {
            juce::Random threadRandom (99);
            for (int round = 0; round < rounds (40, 4); ++round)
                for (auto* parameter : parameters)
                    parameter->setValue (fuzzValue (threadRandom));
            fuzzDone = true;
        });
    // The message thread waits meanwhile: its asynchronous refresh of a
    // parameter reads what the automation thread writes (the stored value,
    // a range or type that another parameter's callback replaces), a race
    // still open; this test is about automation against the audio thread.
    automation.join();
    EXPECT_TRUE (fuzzDone.load());
    pumpMessages (20);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return blocks.load() > 20; }, 20000));
    stop = true;
    audio.join();
    EXPECT_EQ (host->checks.nonFinite, 0);
    EXPECT_LT (host->checks.peak, ceiling);

    // Everything back to its default, the tails and loads run out, and the
    // master limiter's gain back at unity. It releases with a two-second
    // time constant, so after a fuzzed setting drove it far over the ceiling
    // 20 s leave it short of unity (30 dB over still holds it 0.01 dB down):
    // silence runs on until its envelope is within 1e-7 of the ceiling.
    setAllToDefaults (*processor);
    juce::MidiBuffer allOff;
    for (int channel = 1; channel <= 16; ++channel)
        allOff.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
    host->processBlock (256, allOff);
    pumpMessages (50);
    host->render ({}, 44100 * 20, 256);
    for (int second = 0;
         second < 600 && processor->limiter.envelope > processor->limiter.ceiling * (1.0 + 1.0e-7); ++second)
        host->render ({}, 44100, 256);
    EXPECT_LE (processor->limiter.envelope, processor->limiter.ceiling * (1.0 + 1.0e-7))
        << "the limiter releases back to unity";
    processor->synth.setRandomSeed (0x5eed);
    processor->stepSequencer.setRandomSeed (0x5eed);
    const auto fuzzed = phrase (*host);

    auto fuzzedProcessor = std::move (processor);
    auto fuzzedHost = std::move (host);
    buildWith (sound, 44100.0, 256);
    setAllToDefaults (*processor);
    host->render ({}, 44100 * 20, 256);
    processor->synth.setRandomSeed (0x5eed);
    processor->stepSequencer.setRandomSeed (0x5eed);
    const auto fresh = phrase (*host);

    ASSERT_GT (peakFrom (fresh, 0), 0.01f);
    EXPECT_LT (differenceDecibels (fuzzed, fresh), -100.0);
    fuzzedHost.reset();
    fuzzedProcessor.reset();
}
