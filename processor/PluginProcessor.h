#pragma once

#include "Distortion.h"
#include "DravikEffectRack.h"
#include "DravikMPESynthesiser.h"
#include "LibraryDownloader.h"
#include "OstrelLimiter.h"
#include "ParameterTables.h"
#include "TavoriExpansionInstaller.h"
#include "Wave.h"

#include "audio/AudioListener.h"
#include "audio/LevelMeter.h"
#include "dsp/LinearRamp.h"
#include "dsp/StepSequencer.h"
#include "state/ModulationMatrixState.h"
#include "state/StringParameter.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioProcessor.h"

#include <atomic>
#include <memory>
#include <string>

// The instrument's one audio processor. Its constructor builds the whole
// engine (synthesiser, master chain, sample holders, step sequencer, effect
// rack, library downloader), registers every parameter and binds the engine
// to them; afterwards it only reacts to the host, the parameters and preset
// loads.
//
// Threads: built and reconfigured on the message thread; processBlock runs
// on the audio thread under the callback lock. Rebuilding the voices holds
// the callback lock, so no block sees a partial voice list.
class TavoriAudioProcessor : public tessan::ZelAudioProcessor,
                             public tessan::ModulationMatrixState::Listener,
                             public tessan::StringParameter::Listener,
                             public Wave::Listener
{
public:
    TavoriAudioProcessor();
    ~TavoriAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { preparedForPlayback = false; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool supportsMPE() const override { return true; }
    // The declared layout only: a stereo output, with a stereo input or none.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Defined with the editor in the ui layer, which links this one.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    //==============================================================================
    void presetLoaded() override;
    void rowUpdated (tessan::MatrixRow* row, bool apply) override;
    void matrixStateChanged (bool) override {}
    void sourceEnabled (int, bool, bool) override {}
    void beforePresetLoaded() override;
    void StringChanged (juce::String key, juce::String value) override;
    void sampleFinishedLoading() override;
    float LoadingOldParameterValueFromPreset (juce::String parameterID, float value) override;

    // Message thread. Points an existing downloader at the current
    // instrument folder and starts it again, or creates one that starts at
    // once with its progress on downloadProgress.
    void startDownloadLibrary();
    // Adds the listener to the downloader's manager, once; null or no
    // downloader: nothing.
    void addDownloadManagerListener (ostr::DownloadManager::Listener* listener);

    // Message thread. Once the instrument, atmosphere and release-sample loads
    // have ended: their warnings (each naming a damaged or missing file) when
    // they differ from the last ones returned; otherwise nothing.
    juce::StringArray takeNewSampleWarnings();

    // Repeating-key exclusive-or of the text's bytes: the same call scrambles
    // and descrambles. Instrument names use InstrumentNameScramble's key.
    static std::string decrypt (const std::string& text, const std::string& key);
    // The parameters bound by the voices (and the synthesiser's voice
    // settings): their callbacks go when the voices are rebuilt.
    static juce::Array<const juce::String*> getVoiceParameterIds();

    //==============================================================================
    // Replaces all voices by n new ones (none for n <= 0); every sounding note
    // stops. The voices' parameter callbacks are bound again for the new
    // voices, and the current MPE mode is applied to them.
    void setNumberOfVoices (int n);
    // Switches between MPE (lower zone of 15 member channels) and legacy MIDI.
    void enableGlobalMPEMode (bool on);
    // Binds LFO1_OSC and LFO2_OSC to the range switch of the rows that
    // modulate that LFO's speed.
    void bindLFOOscMode();
    // Loads an impulse response into the reverb, only while the convolver is
    // selected; with keepInPreset the file is recorded in the preset.
    void loadImpulseIntoReverb (const juce::File& file, bool keepInPreset);
    // Message thread. Records a sample file in the preset: its location below
    // the data folder and its name without extension, in the release sample's
    // string parameters or the atmosphere layer's. A file outside the data
    // folder records nothing and gives false.
    bool saveRelativepathForSample (const juce::File& file, bool isRelease);

    //==============================================================================
    // Set by the main window while it exists; the synthesiser reads it.
    std::atomic<bool> mainWindowOpen{ false };
    DravikMPESynthesiser synth;
    juce::File instrumentFolder;
    // The instrument the last preset named but no library folder holds, as
    // named in the preset; set before state.instrumentMissing is raised. A
    // preset may load on the host's thread while the window reads it.
    juce::String getMissingInstrumentName() const;
    // Written by the downloader's download thread, read by the main window.
    std::atomic<double> downloadProgress{ 0.0 };
    // Null once the library is complete.
    std::unique_ptr<LibraryDownloader> libraryDownloader;
    TavoriExpansionInstaller expansionInstaller;
    // Receivers of every finished block, called last registered first while
    // audioListenersEnabled is set. The main window changes both under the
    // callback lock: it registers before it sets the flag and clears the
    // flag before it unregisters.
    juce::Array<tessan::AudioListener*> audioListeners;
    std::atomic<bool> audioListenersEnabled{ false };
    // Between prepareToPlay and releaseResources: in the stand-alone
    // application, while an audio device runs.
    std::atomic<bool> preparedForPlayback{ false };
    bool mpeMode = false;
    OstrelLimiter limiter;
    bool openGLEnabled = false;
    bool sequencerLocked = false;
    Wave sampleLayerWave;
    Wave releaseSampleWave;
    Wave instrumentWave;
    // The parameter tables with their choice lists and the row amount IDs.
    std::unique_ptr<ParameterTables> parameterTables;
    // MAKEUP_GAIN as a linear gain.
    std::atomic<float> outputGain{ 1.0f };
    tessan::StepSequencer stepSequencer;
    Distortion masterDistortion;
    DravikEffectRack effectRack;
    // The pan position 0..1; the audio thread takes balanceTarget over into
    // the ramp, so only the audio thread moves the ramp.
    tessan::LinearRamp balance;
    std::atomic<float> balanceTarget{ 0.0f };
    juce::File defaultInstrumentFolder;
    // The output meter, owned by the state's list.
    tessan::LevelMeter* levelMeter = state.levelMeters.add (new tessan::LevelMeter ("Meter", 128));

    // The longest stretch the engine renders at once: its per-sample buffers
    // hold this many samples. Longer device blocks run in chunks.
    static constexpr int maximumChunkSize = 4096;

    // Audio thread, inside processBlock: the master stages on one stretch of
    // at most maximumChunkSize samples (output gain, level capture, peak
    // limiter, overdrive, balance), in place.
    void applyMasterChain (float* left, float* right, int numSamples);

private:
    juce::String shownSampleWarnings;

    juce::CriticalSection missingInstrumentLock;
    juce::String missingInstrumentName;
    // One chunk of at most maximumChunkSize samples at `offset` in the device block.
    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offset, int numSamples,
                       const juce::AudioPlayHead::CurrentPositionInfo& position);
    // Fills the block's record (120 BPM, 4/4, stopped where the host says
    // nothing) and points the four readers at it when the host gives one.
    void updateHostPosition (juce::AudioPlayHead::CurrentPositionInfo& position);
    void callAudioListeners (const juce::AudioBuffer<float>& buffer);

    void bindGlobalParameters();
    void bindLFOSync();
    void bindSequencerSwitch();
    // Sets the amount range of a matrix row (rows 1 to 16) for its destination.
    void updateRowAmountRange (tessan::MatrixRow& row, bool lfo1Oscillator, bool lfo2Oscillator);
    void setLfoSpeedRowRanges (int lfoSpeedDestination, bool oscillatorMode);
    void setMpeZoneLayout (int masterPitchbendRange);
    void createVoices (int n);
    void setUpLibraryDownloader (bool downloadComplete);
    // Preset-load steps: a sample file below the data folder (or "---" to
    // clear), and the instrument the preset names.
    void loadPresetSample (Wave& wave, const juce::String& nameId, const juce::String& locationId);
    void loadPresetInstrument();
    MultiSampleInfo instrumentInfo() const;
    bool engineBuilt() const;
    juce::String stringValue (const juce::String& name) const;

    // Held while an impulse response loads.
    tessan::SuspensionHolder impulseSuspension{ getSuspension() };
    // A long device block's MIDI, one chunk at a time; sized in prepareToPlay.
    juce::MidiBuffer chunkMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriAudioProcessor)
};
