#pragma once

#include "ExpressionSlot.h"
#include "LfoRowSum.h"
#include "SSEBandlimitedWavetableOsc.h"
#include "VoiceLanes.h"
#include "Wave.h"
#include "WavePlayer.h"

#include "dsp/ADSR.h"
#include "dsp/LinearRamp.h"
#include "dsp/ModulationMatrix.h"
#include "dsp/Overdrive.h"
#include "state/PluginState.h"
#include "synth/ZelMPESynthesiserVoice.h"

#include <atomic>
#include <memory>

// One voice of the MPE synthesiser: the instrument multi-sample, the sample
// layer and the release sample through a state-variable filter, volume,
// velocity and amplitude envelope, modulated per sample by its own envelopes,
// LFOs, expression slots and modulation matrix.
//
// Threads: note events and rendering run on the audio thread. Parameter
// callbacks (bindParametersForLayers) run on whichever thread sets the
// parameter and only store into the atomic settings below; the audio thread
// takes them over into its DSP state at the start of each block and at note
// start. The matrix-listener calls run under the processor's callback lock.
class DravikVoice : public tessan::ZelMPESynthesiserVoice, public tessan::ModulationMatrixState::Listener
{
public:
    static constexpr int bufferSize = 4096;
    static constexpr int numExpressionSlots = 4;

    DravikVoice (tessan::PluginState& state, Wave& sampleLayerWave, Wave& instrumentWave, Wave& releaseWave);
    ~DravikVoice() override;

    //==============================================================================
    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePressureChanged() override;
    void notePitchbendChanged() override;
    void noteTimbreChanged() override;
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::MPESynthesiserVoice::renderNextBlock;
    // Renders the same sub-block of each voice (at most maxBatch), in order,
    // with their filters side by side in SIMD lanes (VoiceLanes): the output
    // is the same as each voice's renderNextBlock in turn.
    static constexpr int maxBatch = 64;
    static void renderVoices (DravikVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output,
                              int startSample, int numSamples);
    void setCurrentSampleRate (double newRate) override;
    void polyAfterTouchChanged (float) override {}
    // Safe from any thread: the value reaches the expression slots on the
    // audio thread (applyPendingModWheel).
    void modWheelChanged (float value) override;
    // Audio thread: feeds a wheel move recorded by modWheelChanged into the
    // voice's and the synthesiser's wheel slots. renderNextBlock calls it; the
    // synthesiser may call it for idle voices too.
    void applyPendingModWheel();

    //==============================================================================
    void rowUpdated (tessan::MatrixRow*, bool) override {}
    void sourceEnabled (int source, bool used, bool rowEnabled) override;
    void matrixStateChanged (bool rebuild) override;
    void rowEnabled (tessan::MatrixRow*) override;

    void bindParametersForLayers (tessan::PluginState& state);

    //==============================================================================
    // The voice's filter: a topology-preserving state-variable filter.
    struct Filter
    {
        enum Type
        {
            off = 0,
            lowPass,
            highPass,
            bandPass,
            notch
        };

        juce::int32 filterType = off;
        juce::int32 slope = 0; // 0: "12", 1: "24"
        float resonance = 0.1f;
        double normalisedFrequency = 0.0;
        double sampleRate = 44100.0;
        double q = 1.0;
        double damping = 1.0;
        double g = 0.0;
        double dampingPlusG = 1.0;
        double h = 1.0;
        // s1 and s2 of the left channel, then of the right (VoiceLanes::FilterLane::state).
        double integrators[4] = {};

        static constexpr double c1 = 16.25477937;
        static constexpr double c2 = -4.456340011;
        static constexpr double c3 = 0.104719689;
        static constexpr double c4 = 10.34811394;
        static constexpr double c5 = -11.34797665;

        // q = max(r x (6 for slope "24", else 11), 1).
        void setResonance (float r) noexcept;
        // Cutoff in Hz from the pitch x by the fast exponential, limited for the rate.
        static double cutoffForPitch (double x, double rate) noexcept;
        void setCutoff (double hz) noexcept;
        void reset() noexcept;
    };

    // Seconds and sustain level of one envelope as the parameters set them.
    struct EnvelopeSettings
    {
        std::atomic<float> attack{ 0.0001f };
        std::atomic<float> decay{ 0.0001f };
        std::atomic<float> sustain{ 1.0f };
        std::atomic<float> release{ 0.0001f };
    };

    //==============================================================================
    // Handed over by the synthesiser (addVoice).
    const float* synthLfo1Buffer = nullptr;
    const float* synthLfo2Buffer = nullptr;
    const float* synthEnvelope1Buffer = nullptr; // not read
    const float* synthEnvelope2Buffer = nullptr; // not read
    ExpressionSlot* synthExpressionSlots[numExpressionSlots] = {};

    // Matrix sources by id: 0 none, 1, 2 envelopes, 3, 4 LFOs, 5..8 expressions.
    float* sources[9] = {};

    std::atomic<bool> sequencerOn{ false };
    tessan::SequencerSteps* sequencerSteps = nullptr;
    bool lfo1LevelModulated = false;
    bool lfo2LevelModulated = false;
    std::atomic<bool> sampleBypassFilter{ true };
    std::atomic<bool> releaseSampleOn{ false };
    std::atomic<float> releaseSampleGain{ 1.0f };
    std::atomic<float> releaseSampleAlways{ 0.0f };
    tessan::ADSR sampleEnvelope;
    Wave& sampleLayerWave;
    WavePlayer sampleLayerPlayer;
    Wave& instrumentWave;
    WavePlayer instrumentPlayer;
    Wave& releaseWave;
    WavePlayer releasePlayer;
    // The players' own restart requests, set from retriggerFlag when the voice renders.
    bool sampleLayerRestart = false;
    bool instrumentRestart = false;
    bool releaseRestart = false;
    bool releaseTriggered = false;
    float keyTrack = 0.0f;
    tessan::PluginState* state = nullptr;
    const float filterKeyTrack = 0.5f;
    std::atomic<float> cutoffPitch{ 69.0f };
    std::atomic<float> volumeGain{ 1.0f };
    Filter filter;
    std::unique_ptr<tessan::ModulationMatrix> modulationMatrix;
    std::atomic<bool> sampleOn{ false };
    std::atomic<float> samplePitch{ 0.0f };
    tessan::LinearRamp sampleLevel{ 1.0f, 2205 };
    float noteNumber = 60.0f;
    EnvelopeSettings filterEnvelopeSettings;
    EnvelopeSettings ampEnvelopeSettings;
    EnvelopeSettings sampleEnvelopeSettings;
    EnvelopeSettings modEnvelope1Settings;
    EnvelopeSettings modEnvelope2Settings;
    tessan::ADSR filterEnvelope;
    std::atomic<float> filterEnvelopeAmount{ 0.0f };
    tessan::ADSR ampEnvelope;
    tessan::ADSR modEnvelope1;
    tessan::ADSR modEnvelope2;
    std::atomic<float> lfoOctave[2] = { 0.0f, 0.0f };
    std::atomic<bool> lfoOscillatorMode[2] = { false, false };
    std::atomic<float> lfoPitch[2] = { 69.0f, 69.0f };
    std::atomic<bool> lfoRetrigger[2] = { true, true };
    // Per-lane settings of the LFO oscillator, taken over at block start.
    std::atomic<float> lfoGain[2] = { 1.0f, 1.0f };
    std::atomic<float> lfoPhase[2] = { 0.0f, 0.0f };
    std::atomic<float> lfoBipolar[2] = { 0.0f, 0.0f };
    std::atomic<float> lfoSmoothing[2] = { 1.0f, 1.0f };
    SSEBandlimitedWavetableOsc lfoOscillator;
    tessan::LinearRamp mpeBend{ 0.0f, 2205 };
    std::atomic<float> modWheel{ 0.0f };
    std::atomic<bool> velocityOn{ true };
    std::atomic<float> filterDrive{ 1.0f };
    std::atomic<float> sampleLevelTarget{ 1.0f };
    std::atomic<bool> sampleKeyTrack{ false };
    std::atomic<bool> sampleLoop{ false };
    std::atomic<float> filterResonanceSetting{ 0.1f };
    std::atomic<juce::int32> filterSlopeSetting{ 0 };
    std::atomic<juce::int32> filterTypeSetting{ Filter::off };

    float pitchBuffer[bufferSize] = {};
    float lfo1Buffer[bufferSize] = {};
    float lfo2Buffer[bufferSize] = {};
    float envelope1Buffer[bufferSize] = {};
    float envelope2Buffer[bufferSize] = {};
    float mixLeft[bufferSize] = {};
    float mixRight[bufferSize] = {};
    float expressionBuffers[numExpressionSlots][bufferSize] = {};

    ExpressionSlot expressionSlots[numExpressionSlots];
    tessan::Overdrive overdrive1;
    tessan::Overdrive overdrive2;

private:
    // Audio thread: takes the parameter settings over into the DSP state.
    void applySettings();
    void applyEnvelopeSettings();
    void clearVoice();
    void restartPlayers();
    void takeRestartRequest();
    void setExpressionSlots (int kind1, int kind2, double raw, double fullScale, bool ownSmoothing,
                             bool synthSmoothing);
    void startPlayer (WavePlayer& player, Wave& wave, bool isInstrument, bool keepNote, bool reverseStep,
                      int reverseStepStart);
    // The block's stages before the LFOs, from them to the filter, and after
    // it; the first returns false when the block renders nothing (and the
    // others are not run).
    bool renderUpToLfos (juce::AudioBuffer<float>& output, int startSample, int numSamples);
    void renderUpToFilter();
    void renderAfterFilter (juce::AudioBuffer<float>& output);
    // The LFOs of voices that rendered up to them in one sub-block, side by
    // side in SIMD lanes (VoiceLanes::renderLfos); one voice's part of it.
    static void renderLfos (DravikVoice* const* voices, int numVoices);
    void beginLfoPass (VoiceLanes::LfoLane& lane);
    void endLfoPass (const VoiceLanes::LfoLane& lane);
    // The filters of voices that rendered up to their filter in one sub-block.
    static void renderFilters (DravikVoice* const* voices, int numVoices);
    // One voice's part of the filter pass: its per-sample cutoff pitch and
    // damping for a chunk (envelope, modulation), then the state left after it.
    void beginFilterPass();
    void prepareFilterChunk (int from, int to, VoiceLanes::FilterLane& lane);
    void endFilterPass();
    void renderInstrument (int start, int end);
    void renderSampleLayer (juce::AudioBuffer<float>* output, int start, int end);
    float ampEnvelopeStep (int i);
    void modulateEnvelopeTimes (tessan::ADSR& envelope, const EnvelopeSettings& settings, int firstDest,
                                int i);
    void updateLevelFlags();
    float* destination (int dest) const;

    // Change counters: a callback bumps its counter after storing, the audio
    // thread compares with the value it took over last.
    std::atomic<juce::uint32> envelopeSettingsVersion{ 1 };
    juce::uint32 appliedEnvelopeVersion = 0;
    std::atomic<juce::uint32> resonanceVersion{ 1 };
    juce::uint32 appliedResonanceVersion = 0;
    std::atomic<juce::uint32> slopeVersion{ 1 };
    juce::uint32 appliedSlopeVersion = 0;
    std::atomic<juce::uint32> lfoPhaseVersion[2] = { 1, 1 };
    juce::uint32 appliedLfoPhaseVersion[2] = { 0, 0 };
    std::atomic<bool> modWheelPending{ false };

    // Carried from renderUpToLfos to renderAfterFilter.
    struct Stage
    {
        int start = 0, end = 0;
        bool layerOn = false, bypass = false;
        bool lfosRun = false;
        bool retrigger[2] = {};
    } stage;
    // The LFO pass of the block, set up by renderUpToLfos.
    LfoRowSum lfoRowSum;
    LfoRowSum::Lfo lfoPassLfos[2];
    // The filter pass's settings for the block, taken at its start.
    struct FilterPass
    {
        const float* amountMod = nullptr;
        const float* cutoffMod = nullptr;
        const float* resonanceMod = nullptr;
        float amount = 0.0f;
        double basePitch = 0.0;
        bool envelopeRests = false;
        double lastPitch = 0.0;
    } filterPass;
    alignas (16) double filterPitch[VoiceLanes::chunk] = {};
    alignas (16) double filterDamping[VoiceLanes::chunk] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikVoice)
};
