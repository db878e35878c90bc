#pragma once

#include "DravikVoice.h"
#include "ParameterTables.h"
#include "Wave.h"

#include "support/TestProcessor.h"

#include <memory>
#include <vector>

namespace tavori::test
{
// Fills a Wave with a generated stereo sample; both channels hold fn(frame).
template <typename Fn>
void fillWave (Wave& wave, int numFrames, double sampleRate, double rootNote, Fn&& fn)
{
    wave.buffer = std::make_unique<juce::AudioBuffer<float>> (2, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto v = (float) fn (i);
        wave.buffer->setSample (0, i, v);
        wave.buffer->setSample (1, i, v);
    }
    wave.sampleRate = sampleRate;
    wave.rootNote = rootNote;
    wave.numSamples = numFrames;
}

// A sine of the root note's own pitch, amplitude 0.5.
void fillRootSine (Wave& wave, int numFrames, double sampleRate, double rootNote);

// Turns a Wave into a multi-sample instrument of the given children.
void makeInstrument (Wave& wave, int firstNote, int noteStep, std::vector<std::unique_ptr<Wave>> children);

// Frequency of a steady periodic signal from its rising zero crossings.
double measureFrequency (const std::vector<float>& signal, double sampleRate);
double rms (const std::vector<float>& signal, size_t from = 0);

// Everything a voice is built on, as the processor builds it: the state with
// every parameter, envelope and wavetable registered, the three Waves and the
// flags and buffers the synthesiser hands over.
struct VoiceRig : TestProcessor
{
    VoiceRig();
    ~VoiceRig() override;

    // Sets a parameter to a ranged value (found by bisection over 0..1).
    void set (const juce::String& id, float rangedValue);
    // Routes row to source -> dest, enabled, with the amount.
    void route (int row, int source, int dest, float amount = 1.0f);

    struct Listener : tessan::StringParameter::Listener
    {
        void StringChanged (juce::String, juce::String) override {}
    } listener;
    std::unique_ptr<ParameterTables> tables;

    Wave sampleLayer, instrument, release;

    std::atomic<float> portamento{ 0.5f };
    bool mono = false;
    bool noteHeld = false;
    std::atomic<bool> glideAlways{ false };
    std::atomic<bool> legato{ false };
    int glideFromNote = 0;
    float synthLfo1[DravikVoice::bufferSize] = {};
    float synthLfo2[DravikVoice::bufferSize] = {};
    float synthEnvelopes[2][DravikVoice::bufferSize] = {};
    ExpressionSlot synthSlots[DravikVoice::numExpressionSlots];

    struct Voice : DravikVoice
    {
        using DravikVoice::DravikVoice;

        void start (int note, int velocity14 = 16383, int pitchbend14 = 8192, int pressure14 = 0,
                    int timbre14 = 8192);
        void stop (int offVelocity14, bool tail = true);
        juce::MPENote& note() { return currentlyPlayingNote; }
    };

    // Built after the rest, at the given host rate, connected like addVoice does.
    Voice& makeVoice (double sampleRate = 44100.0);
    void dropVoice();
    // Renders numSamples in blocks of block; returns the left channel.
    std::vector<float> render (int numSamples, int block = 512, std::vector<float>* rightOut = nullptr);

    std::unique_ptr<Voice> voice;
};
} // namespace tavori::test
