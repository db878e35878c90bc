#pragma once

#include "DravikVoice.h"
#include "ExpressionSlot.h"
#include "SSEBandlimitedWavetableOsc.h"
#include "Wave.h"
#include "WavePlayer.h"

#include "dsp/ADSR.h"
#include "dsp/LinearRamp.h"
#include "dsp/ModulationMatrix.h"
#include "state/PluginState.h"
#include "synth/ZelMPESynthesiser.h"

#include <array>
#include <atomic>
#include <memory>

// The program's MPE synthesiser: the voices, plus the global modulation
// sources every voice shares (two modulation envelopes, two wavetable LFOs,
// four expression slots), the global matrix sums and one shared release
// sample played at random note ends.
//
// Threads: MIDI and rendering run on the audio thread under the note-state
// lock. Parameter callbacks (bindState, bindVoiceParameters) only store into
// the atomic settings below; the audio thread takes them over at the start
// of each sub-block. The matrix-listener calls and sample-rate changes run
// under the processor's callback lock, never during a block.
class DravikMPESynthesiser : public tessan::ZelMPESynthesiser, public tessan::ModulationMatrixState::Listener
{
public:
    static constexpr int bufferSize = 4096;
    static constexpr int numExpressionSlots = 4;
    static constexpr int numLfos = 2;
    // Lanes of lfoOscillator: LFO 1 plays lane 3, LFO 2 lane 2.
    static constexpr int lfoLanes[numLfos] = { 3, 2 };

    DravikMPESynthesiser();
    ~DravikMPESynthesiser() override;

    void setCurrentPlaybackSampleRate (double newRate) override;
    void handleController (int midiChannel, int controllerNumber, int value) override;
    void pitchWheelUpdated (int value) override;
    void noteStarted (int numHeldNotes) override;
    void noteEnded (int numHeldNotes) override;

    void rowUpdated (tessan::MatrixRow*, bool) override {}
    void sourceEnabled (int source, bool used, bool rowEnabled) override;
    void matrixStateChanged (bool rebuild) override;
    void rowEnabled (tessan::MatrixRow*) override;

    void bindState (tessan::PluginState& state);
    void bindVoiceParameters (tessan::PluginState* state);
    void addVoice (DravikVoice* voice);

    // The processor's release-sample Wave, which the shared release player plays.
    void setReleaseWave (Wave* wave);
    // Makes the random release choices repeatable.
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    bool isReleasePlayerPlaying() const;

    //==============================================================================
    std::atomic<float> portamentoTime{ 0.5f };
    std::atomic<bool> glideAlways{ false };
    std::atomic<bool> legato{ false };

    float noteNumberBuffer[bufferSize] = {};
    float lfo1Buffer[bufferSize] = {};
    float lfo2Buffer[bufferSize] = {};
    float envelope1Buffer[bufferSize] = {};
    float envelope2Buffer[bufferSize] = {};
    float expressionBuffers[numExpressionSlots][bufferSize] = {};
    ExpressionSlot expressionSlots[numExpressionSlots];
    std::unique_ptr<tessan::ModulationMatrix> modulationMatrix;

    // Set by the processor for each block; valid only during it.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;
    // The processor's flag: true while the main window exists.
    const std::atomic<bool>* mainWindowOpen = nullptr;

    // Wheel positions 0..1 for the main window, which clears the flags.
    std::atomic<bool> pitchWheelMoved{ false };
    std::atomic<float> pitchWheelPosition{ 0.5f };
    std::atomic<bool> modWheelMoved{ false };
    std::atomic<float> modWheelPosition{ 0.0f };

    WavePlayer releasePlayer;
    std::atomic<bool> randomRelease{ true };
    tessan::ADSR releaseEnvelope;
    tessan::LinearRamp releaseLevel{ 1.0f, 2205 };
    float releaseRandomGain = 1.0f;
    std::atomic<bool> releaseSampleOn{ false };
    bool lfo1LevelModulated = false;
    bool lfo2LevelModulated = false;
    tessan::ZelAudioParameter* modWheelParameter = nullptr;
    tessan::ZelAudioParameter* pitchWheelParameter = nullptr;

    // Per LFO (index 0 is LFO 1).
    std::atomic<float> lfoPhaseOffset[numLfos] = { 0.0f, 0.0f };
    std::atomic<float> lfoRateHz[numLfos] = { 1.0f, 1.0f };
    std::atomic<bool> lfoRetrigger[numLfos] = { true, true };
    std::atomic<float> lfoOctaveOffset[numLfos] = { 0.0f, 0.0f };
    std::atomic<bool> lfoOscillatorMode[numLfos] = { false, false };
    std::atomic<float> lfoRatePitch[numLfos] = { 69.0f, 69.0f };
    // Lane settings, taken over at the start of each sub-block.
    std::atomic<float> lfoGain[numLfos] = { 1.0f, 1.0f };
    std::atomic<float> lfoBipolar[numLfos] = { 0.0f, 0.0f };
    std::atomic<float> lfoSmoothing[numLfos] = { 1.0f, 1.0f };

    tessan::ADSR envelope1;
    tessan::ADSR envelope2;
    SSEBandlimitedWavetableOsc lfoOscillator;
    bool lfoUsed = false;
    tessan::PluginState* state = nullptr;
    // Recursive, priority-inheriting.
    juce::CriticalSection controllerLock;

    // Seconds (and sustain level) of an envelope as the parameters set them.
    struct EnvelopeSettings
    {
        std::atomic<float> attack{ 0.0f };
        std::atomic<float> decay{ 0.0f };
        std::atomic<float> sustain{ 1.0f };
        std::atomic<float> release{ 0.0f };
    };
    EnvelopeSettings envelope1Settings;
    EnvelopeSettings envelope2Settings;
    EnvelopeSettings releaseEnvelopeSettings;

protected:
    using juce::MPESynthesiser::renderNextSubBlock;
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

private:
    void bindEnvelope (tessan::PluginState& s, EnvelopeSettings& settings, const juce::String& attackId,
                       const juce::String& decayId, const juce::String& sustainId,
                       const juce::String& releaseId);
    void bindLfo (tessan::PluginState& s, int lfo, const juce::String& speedId, const juce::String& gainId,
                  const juce::String& retrigId, const juce::String& phaseId, const juce::String& bipolarId,
                  const juce::String& octaveId, const juce::String& smoothId, const juce::String& oscId,
                  bool bipolarBeforePhase);
    // Audio thread (or while no block runs): takes the parameter settings over.
    void applySettings();
    void applyLfoPhases();
    // Rates in samples from the stored seconds at the current rate.
    void applyEnvelopeSettings();
    void updateLevelFlags();
    bool hasEnabledRow (int source, int dest) const;
    void syncLfosToHost();
    void renderGlobalSources (int first, int end);
    void sumGlobalDestinations (int first, int end, int numSamples);
    void renderReleaseSample (juce::AudioBuffer<float>& output, int first, int end);
    int lfoLevelDestination (int lfo) const;
    int lfoSpeedDestination (int lfo) const;
    float* sourceBuffer (int source) const;

    float* sources[9] = {};
    Wave* releaseWave = nullptr;
    juce::Random random;
    double currentRate = 44100.0;
    bool listening = false;

    // Change counters: a callback bumps one after storing, the audio thread
    // compares with the value it took over last.
    std::atomic<juce::uint32> envelopeVersion{ 1 };
    juce::uint32 appliedEnvelopeVersion = 0;
    std::atomic<juce::uint32> lfoPhaseVersion[numLfos] = { 1, 1 };
    juce::uint32 appliedLfoPhaseVersion[numLfos] = { 0, 0 };
    std::atomic<float> lfoStartPhase[numLfos] = { 0.0f, 0.0f };
    std::atomic<float> releaseLevelGain{ 1.0f };

    // The connections summed per sample (LFO destinations) and per block
    // (global destinations), gathered at the start of each sub-block.
    std::array<tessan::MatrixRow*, 64> lfoRows{};
    int numLfoRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikMPESynthesiser)
};
