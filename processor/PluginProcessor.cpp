/*
 * Builds the instrument, keeps it in step with its parameters and presets, and renders its audio.
 * Construction goes from folders to parameters to bindings, then applies the start-up preset once
 * everything it reaches exists. A preset load is bracketed by beforePresetLoaded and presetLoaded,
 * which silence the engine, reload the samples and rebuild the voices. On the audio thread,
 * processBlock reads the host position, splits long blocks into chunks and sends each through step
 * sequencer, synthesiser, effect rack and master chain. Bound callbacks write settings that the
 * audio code picks up, and whatever destroys or replaces voices holds the callback lock.
 */
#include "PluginProcessor.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "PresetFilePaths.h"
#include "StartupFolders.h"

#include "platform/RelativePath.h"
#include "state/BeatFractionParameterType.h"
#include "state/FrequencyParameterType.h"
#include "state/ListenerCalls.h"
#include "state/RangeParameterType.h"
#include "state/Rounding.h"
#include "ui/DravikLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
// These are positions in the list that ParameterTables::createListOfDestinations returns, so
// inserting or moving a name there means changing the numbers here. The two LFO speeds sit just
// below the first global destination.
constexpr int lfo1SpeedDestination = 17;
constexpr int lfo2SpeedDestination = 18;
constexpr int firstGlobalDestination = 19;
// Only rows 1 to 16 have amount parameters.
constexpr int lastRowWithAmount = 15;
// In semitones, for the member channels of the MPE zone; the master channel takes its range from
// the pitch-wheel range parameter instead.
constexpr int perNotePitchbendRange = 48;
// Fifteen members plus the master channel use up all sixteen MIDI channels, so the lower zone
// leaves no room for an upper one.
constexpr int memberChannels = 15;
// Both lie at or above firstGlobalDestination, which is why applyMasterChain reads them from the
// synthesiser's matrix and not from a voice.
constexpr int masterDriveDestination = 19;
constexpr int masterPanDestination = 22;
// Room for a long device block's MIDI without allocating on the audio thread.
constexpr int chunkMidiBytes = 32768;

// The parameters bound by the voices (and the synthesiser's voice settings);
// their callbacks go when the voices are rebuilt.
const juce::String* const voiceParameterIds[] = {
    &SAMPLE_ON,
    &SAMPLE_LEVEL,
    &SAMPLE_KEYTRACK,
    &SAMPLE_LOOP,
    &SAMPLE_PITCH,
    &SAMPLE_ATTACK,
    &SAMPLE_DECAY,
    &SAMPLE_SUSTAIN,
    &SAMPLE_RELEASE,
    &SAMPLE_BYPASS_FILTER,
    &RELEASE_SAMPLE_ALWAYS,
    &RELEASE_SAMPLE_LEVEL,
    &RELEASE_SAMPLE_ON,
    &SEQ_ON,
    &ENV_ATTACK,
    &ENV_DECAY,
    &ENV_SUSTAIN,
    &ENV_RELEASE,
    &ENV1_ATTACK,
    &ENV1_DECAY,
    &ENV1_SUSTAIN,
    &ENV1_RELEASE,
    &ENV2_ATTACK,
    &ENV2_DECAY,
    &ENV2_SUSTAIN,
    &ENV2_RELEASE,
    &LFO1_SPEED,
    &LFO1_GAIN,
    &LFO1_RETRIG,
    &LFO1_PHASE,
    &LFO1_BIPOLAR,
    &LFO1_OCTAVE,
    &LFO1_SMOOTH,
    &LFO1_OSC,
    &LFO2_SPEED,
    &LFO2_GAIN,
    &LFO2_RETRIG,
    &LFO2_BIPOLAR,
    &LFO2_PHASE,
    &LFO2_OCTAVE,
    &LFO2_SMOOTH,
    &LFO2_OSC,
    &FILTER_DRIVE,
    &FILTER_CUTOFF,
    &FILTER_RES,
    &FILTER_TYPE,
    &FILTER_SLOPE,
    &FILTER_ENV_AMOUNT,
    &FILTER_ATTACK,
    &FILTER_DECAY,
    &FILTER_SUSTAIN,
    &FILTER_RELEASE,
    &VELOCITY,
    &VEL_CURVE,
    &VOLUME,
};

// Locked across a preset load while the sequencer page's lock is on.
const juce::String* const sequencerParameterIds[] = { &SEQ_ARP_MODE, &SEQ_STEPS, &SEQ_ON, &SEQ_SPEED,
                                                      &SPARE_6 };

// Any value other than exactly zero counts as on, so a switch needs no threshold.
bool isOn (float v)
{
    return v != 0.0f;
}
} // namespace

//==============================================================================
TavoriAudioProcessor::TavoriAudioProcessor()
    : tessan::ZelAudioProcessor (BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , stepSequencer (state.sequencerSteps)
{
    // The master limiter is on for good.
    limiter.isOn = true;

    // Folders, the start-up preset and the library. Nothing is registered
    // yet, so the preset sets only the names and the step pattern; the end of
    // the construction applies it again.
    StartupFolders::setUpFolders (state);
    // Both folders must be set before the downloader is considered, because it is constructed with
    // instrumentFolder.
    const auto library = StartupFolders::locateLibrary (state);
    defaultInstrumentFolder = library.defaultInstrumentFolder;
    instrumentFolder = library.instrumentFolder;
    setUpLibraryDownloader (library.downloadComplete);

    // The program's look and feel replaces the state's default one.
    state.setLookAndFeel (std::make_unique<DravikLookAndFeel>());

    synth.mainWindowOpen = &mainWindowOpen;
    synth.setMinimumRenderingSubdivisionSize (128, false);
    // Legacy MIDI until the voice count or the pitch-wheel range applies the saved mode.
    synth.instrument.enableLegacyMode (48, juce::Range<int> (1, 17));
    synth.setVoiceStealingEnabled (true);
    synth.portamentoTime = 0.5f;
    synth.instrument.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    synth.instrument.setPressureTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    synth.instrument.setTimbreTrackingMode (juce::MPEInstrument::allNotesOnChannel);
    // The on-screen MPE keyboard plays between blocks, never during one.
    synth.instrument.setBlockLock (&getCallbackLock());
    releaseSampleWave.setOwner (this);
    synth.setReleaseWave (&releaseSampleWave);
    sampleLayerWave.setOwner (this);
    // Instrument loads never suspend processing: the old instrument plays on.
    instrumentWave.addListener (this);

    // Passing this object makes it the listener of the two "LFO was edited" strings, which arrive
    // in StringChanged; the destructor takes it off again.
    parameterTables = std::make_unique<ParameterTables> (state, this);

    {
        // createListOfDestinations hands over a raw pointer, so the list is owned here and freed
        // when this block ends.
        std::unique_ptr<juce::StringArray> destinations (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *destinations);
        state.matrixState->firstGlobalDestination = firstGlobalDestination;
    }
    // Switching on again resets the limiter's running state for the current rate.
    limiter.isOn = true;
    limiter.specificSwitch (true);

    // The voice parameters come before the global ones because the order of registration fixes the
    // host indices and the order of the state XML. Swapping these calls would break saved
    // automation. The matrix listener is added in between, and rowUpdated therefore has to cope
    // with parameters that are not there yet.
    parameterTables->addVoiceParameters (LAYERALL);
    state.matrixState->addListener (this);
    parameterTables->addGlobalParameters();

    // Bindings go by parameter ID, so they follow the registration above. The matrix state has to
    // exist too, since the LFO oscillator callbacks look up its rows.
    bindGlobalParameters();
    bindLFOSync();

    bindLFOOscMode();
    effectRack.order = state.getEffectRackOrder (EFFECT_RACK);
    effectRack.bindParameters (state, EFFECT_RACK);

    StartupFolders::loadDefaultLfoShape (state);

    state.values.set ("bottomTab", 0);
    state.values.set ("centerTab", 2);
    state.values.set ("effectTab", 0);
    state.values.set ("effect2Tab", 0);
    state.values.set ("currentEffectRackTab", 0);

    // This only stores the mode. enableGlobalMPEMode puts it into the instrument and the voices,
    // and the next setNumberOfVoices calls that, as presetLoaded does.
    mpeMode = StartupFolders::applySavedSettings (state);

    // The start-up preset arrived above before any parameter existed, so only
    // its names did. Now that everything it reaches is built, it is applied as
    // any preset load applies one: a fresh start plays its sound. A state
    // restored afterwards (the host's, the stand-alone wrapper's) replaces it.
    if (state.loadPreset (state.presetsFolder.getChildFile ("Init." + state.presetExtension)))
        state.presetName = "Init";
}

// The downloader goes first because it holds a pointer to downloadProgress, a field of this
// object. After that, every object that was given this one as its listener lets go of it.
TavoriAudioProcessor::~TavoriAudioProcessor()
{
    // Stops a running download and waits for it.
    libraryDownloader.reset();

    instrumentWave.removeListener (this);
    if (state.matrixState != nullptr)
        state.matrixState->removeListener (this);
    for (auto* name : { &LFO1_WAS_EDITED, &LFO2_WAS_EDITED })
        if (auto* s = state.getStringParameter (*name))
            s->removeListener (this);
}

// Leaves a downloader behind only when there is still something to fetch: none is made for a
// complete library, and one that reports itself done at once is dropped. A null libraryDownloader
// is thus a normal state that the other methods test for.
void TavoriAudioProcessor::setUpLibraryDownloader (bool downloadComplete)
{
    if (downloadComplete)
        return;

    libraryDownloader.reset();
    libraryDownloader = std::make_unique<LibraryDownloader> (instrumentFolder, state.dataFolder,
                                                             state.libraryFound.load(), true);
    libraryDownloader->setProgressTarget (&downloadProgress);
    if (libraryDownloader->done.load())
        libraryDownloader.reset();
}

void TavoriAudioProcessor::startDownloadLibrary()
{
    if (libraryDownloader != nullptr)
    {
        // The downloader received its folder when it was built, so the current one is handed over
        // again in case it was changed since.
        libraryDownloader->instrumentFolder = instrumentFolder;
        libraryDownloader->startDownloadLibrary();
        return;
    }
    libraryDownloader.reset();
    libraryDownloader = std::make_unique<LibraryDownloader> (instrumentFolder, state.dataFolder,
                                                             state.libraryFound.load(), true);
    libraryDownloader->setProgressTarget (&downloadProgress);
}

// Without a downloader the call has no effect and the listener is not remembered, so a caller has
// to add it again once a downloader exists.
void TavoriAudioProcessor::addDownloadManagerListener (ostr::DownloadManager::Listener* listener)
{
    if (libraryDownloader != nullptr && listener != nullptr)
        libraryDownloader->manager.addListener (listener);
}

//==============================================================================
void TavoriAudioProcessor::bindGlobalParameters()
{
    // Turns decibels into a linear factor: 0 dB gives 1, -20 dB gives 10^-1 = 0.1, and +6 dB about
    // 2. applyMasterChain loads the result once per chunk.
    state.bindToFunction (
        MAKEUP_GAIN, [this] (float v) { outputGain = (float) std::pow (10.0, 0.05 * (double) v); }, true);
    bindSequencerSwitch();
    state.bindToFunction (
        SEQ_SPEED, [this] (float v) { stepSequencer.setSpeed ((double) v); }, true);
    state.bindToFunction (
        SEQ_STEPS, [this] (float v) { stepSequencer.setNumSteps (v); }, true);
    // The mode goes to the running sequencer and, as a whole number, into the step data held by
    // the state; both must change together.
    state.bindToFunction (
        SEQ_ARP_MODE,
        [this] (float v)
        {
            stepSequencer.setArpMode (v);
            state.sequencerSteps.arpMode = tessan::roundHalfToEven ((double) v);
        },
        true);
    state.bindToFunction (
        SEQ_RETRIG, [this] (float v) { stepSequencer.setRetrigger (isOn (v)); }, true);
    state.bindToFunction (
        SEQ_HUMANIZE,
        [this] (float v)
        {
            stepSequencer.setHumanize (isOn (v));
            state.sequencerSteps.human = isOn (v);
        },
        true);

    // The synthesiser's own bindings come between, and the rack shares its
    // global matrix, whose buffers the rack hands to its effects.
    synth.bindState (state);
    synth.bindVoiceParameters (&state);
    effectRack.modulationMatrix = synth.modulationMatrix.get();

    // The mode itself is applied by enableGlobalMPEMode and the synthesiser's binding.
    state.bindToFunction (
        MPE_MODE, [] (float) {}, true);
    state.bindToFunction (
        NUMBER_OF_VOICES,
        [this] (float v)
        {
            // While mono is on, the voice count is left alone so that moving this knob cannot
            // bring back polyphony. With mono on and the knob moved to 8, one voice stays;
            // switching mono off then reads the 8 from the parameter.
            auto* monoPoly = state.getParameter (MONO_POLY);
            if (monoPoly == nullptr || monoPoly->getValue() == 0.0f)
                setNumberOfVoices (tessan::roundHalfToEven ((double) v));
        },
        true);
    state.bindToFunction (
        PORTAMENTO, [this] (float v) { synth.portamentoTime = v; }, true);
    // Scales the knob to the MIDI controller range. A position of 0.5 gives 63.5, which rounds to
    // the even neighbour 64.
    state.bindToFunction (
        MOD_WHEEL, [this] (float v) { synth.modWheel (tessan::roundHalfToEven ((double) v * 127.0), 0); },
        true);
    state.bindToFunction (
        PITCH_WHEEL,
        [this] (float v)
        {
            // Each voice is fetched under the voice lock alone: holding the
            // voice-choice lock around it would take the two locks in the
            // opposite order to a note-on on the audio thread.
            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (auto* voice = synth.getZelVoice (i))
                    voice->setPitchWheel (v);
        },
        true);
    state.bindToFunction (
        PITCH_WHEEL_RANGE,
        [this] (float v)
        {
            const int r = tessan::roundHalfToEven ((double) v);
            // Releases every note, then takes the range and tells the
            // instrument's listeners when it changed.
            synth.instrument.setLegacyModePitchbendRange (r);

            if (auto* wheel = state.getParameter (PITCH_WHEEL))
            {
                // The wheel's range follows the new limit, so a range of 2 makes it run from -2 to
                // 2. The value set next is a normalised position: 0.5 is the middle, which means
                // no bend whatever the range.
                wheel->setParameterType (new tessan::RangeParameterType (-v, v, 0.01f, 1.0f));
                wheel->setValue (0.5f);
            }
            // In MPE mode the master channel's range is part of the zone layout, so the layout has
            // to be set again; the legacy range set above does not reach it.
            if (mpeMode)
                setMpeZoneLayout (r);
        },
        true);
    state.bindToFunction (
        GLIDE_ALWAYS, [this] (float v) { synth.glideAlways = isOn (v); }, true);
    state.bindToFunction (
        MONO_POLY,
        [this] (float v)
        {
            // Both directions rebuild the voices. Going back to poly takes the count from the
            // parameter, which may have been moved while mono held it at one.
            if (isOn (v))
                setNumberOfVoices (1);
            else if (auto* voices = state.getParameter (NUMBER_OF_VOICES))
                setNumberOfVoices (tessan::roundHalfToEven ((double) voices->getRangedValue()));
        },
        true);
    // Maps the knob's 0 to 1 onto a drive of 1 to 6; the middle gives 1 + 5 * 0.5 = 3.5.
    state.bindToFunction (
        MASTER_DRIVE, [this] (float v) { masterDistortion.setDrive (1.0f + 5.0f * v); }, true);
    state.bindToFunction (
        LEGATO, [this] (float v) { synth.legato = isOn (v); }, true);
    // Only the target is stored. applyMasterChain ramps towards it sample by sample, so a quick
    // turn of the knob does not click.
    state.bindToFunction (
        PAN, [this] (float v) { balanceTarget = v; }, true);
}

// Kept apart from the other global bindings because SEQ_ON is also among the voice parameters:
// setNumberOfVoices unbinds everything on that ID and then calls this method to restore the
// callback.
void TavoriAudioProcessor::bindSequencerSwitch()
{
    state.bindToFunction (
        SEQ_ON,
        [this] (float v)
        {
            // Also empties the sequencer's held notes.
            stepSequencer.setEnabled (isOn (v));
            // Cuts the notes without a release tail. The sequencer has just forgotten what was
            // held, so notes sounding at the switch might otherwise never be ended.
            synth.turnOffAllVoices (false);
        },
        true);
}

// The sync switch does not change the LFO speed parameter's value but its type: beat fractions
// that follow the tempo when on, a free frequency from 0.04 to 120 on a logarithmic scale when
// off. The same knob position therefore stands for a different speed after the switch.
void TavoriAudioProcessor::bindLFOSync()
{
    const auto bindSync = [this] (const juce::String& syncId, const juce::String& speedId)
    {
        // The callback outlives this method, so it keeps its own copy of the speed ID and looks
        // the parameter up on every call.
        state.bindToFunction (
            syncId,
            [this, speedId] (float v)
            {
                auto* speed = state.getParameter (speedId);
                if (speed == nullptr)
                    return;
                if (isOn (v))
                    speed->setParameterType (
                        new tessan::BeatFractionParameterType (1, state.tempo, -1.0f, true));
                else
                    speed->setParameterType (new tessan::FrequencyParameterType (
                        tessan::FrequencyParameterType::logOf (0.04f),
                        tessan::FrequencyParameterType::logOf (120.0f), 0.0f));
                // The knob keeps its position; the LFOs follow what it now means.
                speed->updateAudioSection();
            },
            true);
    };
    bindSync (LFO1_SYNC, LFO1_SPEED);
    bindSync (LFO2_SYNC, LFO2_SPEED);
}

// Also called at the end of a voice rebuild, because the LFO oscillator switches are in
// voiceParameterIds and lose their callbacks there.
void TavoriAudioProcessor::bindLFOOscMode()
{
    state.bindToFunction (
        LFO1_OSC, [this] (float v) { setLfoSpeedRowRanges (lfo1SpeedDestination, isOn (v)); }, true);
    state.bindToFunction (
        LFO2_OSC, [this] (float v) { setLfoSpeedRowRanges (lfo2SpeedDestination, isOn (v)); }, true);
}

//==============================================================================
void TavoriAudioProcessor::setLfoSpeedRowRanges (int lfoSpeedDestination, bool oscillatorMode)
{
    if (state.matrixState == nullptr || parameterTables == nullptr)
        return;

    // Applies to every row routed to this LFO's speed, since the oscillator switch changes what an
    // amount means: whole semitones up to 24 either way in oscillator mode, a plain -1 to 1
    // otherwise.
    for (auto* row : state.matrixState->getListOfRowsRoutedToDestination (lfoSpeedDestination))
    {
        if (row->index > lastRowWithAmount)
            continue;
        auto* amount = state.getParameter (parameterTables->rowAmountIds[row->index]);
        if (amount == nullptr)
            continue;
        if (oscillatorMode)
            amount->setRange (-24.0f, 24.0f, 1.0f, 1.0f);
        else
            amount->setRange (-1.0f, 1.0f, 0.0f, 1.0f);
        // The row carries its own copy of the amount, which must be read again after the range has
        // changed. A knob at three quarters reads 0.5 in the plain range but 12 in the semitone
        // range.
        row->modAmt = amount->getRangedValue();
    }
}

// Chooses the amount range from the row's destination: 48 semitones either way for master pitch,
// 24 for the speed of an LFO in oscillator mode, and -1 to 1 for the rest. The caller must have
// checked that matrixState exists, as rowUpdated does.
void TavoriAudioProcessor::updateRowAmountRange (tessan::MatrixRow& row, bool lfo1Oscillator,
                                                 bool lfo2Oscillator)
{
    if (!juce::isPositiveAndNotGreaterThan (row.index, lastRowWithAmount) || parameterTables == nullptr)
        return;
    auto* amount = state.getParameter (parameterTables->rowAmountIds[row.index]);
    if (amount == nullptr)
        return;

    // Destinations are matched by name here but by index in setLfoSpeedRowRanges. Renaming an LFO
    // speed or the master pitch in the destination list would silently give its rows the plain
    // range.
    const auto destination = state.matrixState->destinationNames[row.dest];
    const bool semitones =
        (destination == "LFO 1 Speed" && lfo1Oscillator) || (destination == "LFO 2 Speed" && lfo2Oscillator);
    if (destination == "Master Pitch")
        amount->setRange (-48.0f, 48.0f, 1.0f, 1.0f);
    else if (semitones)
        amount->setRange (-24.0f, 24.0f, 1.0f, 1.0f);
    else
        amount->setRange (-1.0f, 1.0f, 0.0f, 1.0f);
    row.modAmt = amount->getRangedValue();
}

// Reached when the matrix reports a changed row, and called directly by presetLoaded for each row
// with an amount. The second argument makes no difference.
void TavoriAudioProcessor::rowUpdated (tessan::MatrixRow* row, bool)
{
    if (row == nullptr || state.matrixState == nullptr)
        return;
    const auto oscillatorMode = [this] (const juce::String& id)
    {
        auto* p = state.getParameter (id);
        // A switch that is not registered counts as off, so a row update that comes early in the
        // construction gets the plain range.
        return p != nullptr && p->getValue() == 1.0f;
    };
    updateRowAmountRange (*row, oscillatorMode (LFO1_OSC), oscillatorMode (LFO2_OSC));
}

//==============================================================================
void TavoriAudioProcessor::createVoices (int n)
{
    const auto rate = synth.getSampleRate();
    for (int i = 0; i < n; ++i)
    {
        // addVoice takes ownership of the new voice, and clearVoices later deletes it. A voice
        // also binds callbacks to the state's parameters, which is why these have to be removed
        // before the voice goes.
        auto* voice = new DravikVoice (state, sampleLayerWave, instrumentWave, releaseSampleWave);
        // Voices made after prepareToPlay play at the device's rate at once.
        if (rate > 0.0)
            voice->setCurrentSampleRate (rate);
        synth.addVoice (voice);
    }
}

// Replaces all voices, even when the count stays the same, so sounding notes end. The first call
// finds no voices and only creates them. Later ones unbind, delete, create and bind again, in that
// order, and both paths finish by giving the new voices the current MPE mode.
void TavoriAudioProcessor::setNumberOfVoices (int n)
{
    n = juce::jmax (0, n);

    if (synth.getNumVoices() == 0)
    {
        createVoices (n);
    }
    else
    {
        // Keeps the audio thread from rendering voices while they are being deleted. The lock is
        // recursive, so presetLoaded can call this method while holding it.
        const juce::ScopedLock sl (getCallbackLock());

        for (auto* id : voiceParameterIds)
        {
            // Removes every callback on the ID, not just those of the voices. Anything else bound
            // to one of these parameters must be bound again in this method, as happens for the
            // sequencer switch, the synthesiser's settings and the LFO oscillator switches. A
            // parameter newly bound by a voice belongs in voiceParameterIds, or its callback would
            // outlive the voice.
            state.unbindFunctions (*id);
            if (id == &SEQ_ON)
                bindSequencerSwitch();
        }
        synth.bindVoiceParameters (&state);

        // Runs after the unbinding, so no callback can reach a deleted voice. The instrument's
        // note tracking is reset as well, because the tracked notes no longer have voices to play
        // them.
        synth.clearVoices();
        synth.instrument.resetNoteTracking();

        createVoices (n);
        bindLFOOscMode();
    }

    enableGlobalMPEMode (mpeMode);
}

// Sets a single lower zone: channel 1 is the master and channels 2 to 16 each carry a note. The
// layout also takes the instrument out of legacy mode.
void TavoriAudioProcessor::setMpeZoneLayout (int masterPitchbendRange)
{
    juce::MPEZoneLayout layout;
    layout.setLowerZone (memberChannels, perNotePitchbendRange, masterPitchbendRange);
    synth.instrument.setZoneLayout (layout);
    // Each member channel normally carries one note at a time, so bend, pressure and timbre go to
    // the newest note on it and leave one still being released alone.
    synth.instrument.setPitchbendTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
    synth.instrument.setPressureTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
    synth.instrument.setTimbreTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
}

// Switches instrument, synthesiser and voices together. It is also the way to bring freshly
// created voices into the current mode, so calling it with the mode unchanged is normal.
void TavoriAudioProcessor::enableGlobalMPEMode (bool on)
{
    mpeMode = on;

    auto* range = state.getParameter (PITCH_WHEEL_RANGE);
    const int r = range != nullptr ? tessan::roundHalfToEven ((double) range->getRangedValue()) : 48;

    if (on)
    {
        setMpeZoneLayout (r);
    }
    else
    {
        // The end of a juce::Range is exclusive, so 1 to 17 covers channels 1 to 16.
        synth.instrument.enableLegacyMode (r, juce::Range<int> (1, 17));
        synth.instrument.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        synth.instrument.setTimbreTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        synth.instrument.setPressureTrackingMode (juce::MPEInstrument::lastNotePlayedOnChannel);
    }

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getZelVoice (i))
            voice->mpeMode = on;
    synth.mpeMode = on;

    // Makes the parameter show the mode. The callback bound to MPE_MODE does nothing, so this does
    // not lead back into this method.
    if (auto* mode = state.getParameter (MPE_MODE))
        mode->setValue (on ? 1.0f : 0.0f);
}

// Does nothing unless the rack's reverb is present and set to its convolver, and in that case
// leaves the stored location and name untouched as well.
void TavoriAudioProcessor::loadImpulseIntoReverb (const juce::File& file, bool keepInPreset)
{
    auto* reverb = dynamic_cast<tessan::MultiReverb*> (effectRack.findEffect ("Reverb"));
    if (reverb == nullptr || reverb->getSelectedAlgorithm() != tessan::MultiReverb::convolver)
        return;

    // The suspension is taken before the callback lock and given back after it, so it spans the
    // whole load.
    impulseSuspension.hold();
    {
        const juce::ScopedLock sl (getCallbackLock());
        for (auto* algorithm : reverb->algorithms)
            algorithm->loadImpulseResponse (file, false, 0);
    }
    impulseSuspension.release();

    // A response loaded by sampleFinishedLoading comes from the name already stored, so it passes
    // false and nothing is written back.
    if (keepInPreset)
    {
        const auto folder = state.dataFolder.getChildFile ("Impulse Responses").getFullPathName();
        state.setStringParameter (REVERB_IR_LOCATION, file.getFullPathName().substring (folder.length() + 1));
        state.setStringParameter (REVERB_IR_NAME, file.getFileNameWithoutExtension());
    }
}

//==============================================================================
bool TavoriAudioProcessor::engineBuilt() const
{
    // The start-up preset arrives while the constructor has registered
    // nothing yet; the constructor itself then applies what it set.
    return state.matrixState != nullptr && parameterTables != nullptr;
}

// First half of a preset load: silences the voices, clears what still rings in the effects, and
// locks the sequencer's parameters if the user asked for that. presetLoaded is its counterpart and
// always lifts those locks once it gets past the same engineBuilt test.
void TavoriAudioProcessor::beforePresetLoaded()
{
    if (!engineBuilt())
        return;

    synth.turnOffAllVoices (false);

    const juce::ScopedLock sl (getCallbackLock());
    {
        // The lock is recursive; the second hold covers the effects' reset.
        const juce::ScopedLock again (getCallbackLock());
        effectRack.clearRunningState();
    }

    // While the sequencer page's lock is on, the preset's sequencer settings are ignored.
    for (auto* id : sequencerParameterIds)
        if (auto* p = state.getParameter (*id))
            p->valueLocked = sequencerLocked;
}

// Returns false and leaves the stored strings alone for a file outside the data folder. Otherwise
// it stores the location relative to that folder, plus the bare name: Kick.wav is kept as Kick.
// loadPresetSample reads the same pair back.
bool TavoriAudioProcessor::saveRelativepathForSample (const juce::File& file, bool isRelease)
{
    // Only a file inside the data folder: cutting the folder's length off any
    // path would store a wrong location for a sibling that merely starts alike.
    const auto location = tessan::RelativePath::below (state.dataFolder, file);
    if (location.isEmpty())
        return false;
    state.setStringParameter (isRelease ? RELEASE_SAMPLE_LOCATION : SAMPLE_LOCATION, location);
    state.setStringParameter (isRelease ? RELEASE_SAMPLE_NAME : SAMPLE_NAME,
                              file.getFileNameWithoutExtension());
    return true;
}

// The name "---" stands for no sample and empties the wave. Otherwise the location decides: an
// existing file is loaded, a missing one is noted on the wave, and one that resolves to no file at
// all leaves the wave as it was.
void TavoriAudioProcessor::loadPresetSample (Wave& wave, const juce::String& nameId,
                                             const juce::String& locationId)
{
    if (stringValue (nameId) == "---")
    {
        wave.clear();
        return;
    }
    const auto file = PresetFilePaths::resolveInside (state.dataFolder, stringValue (locationId));
    if (file.existsAsFile())
        wave.loadSound (file);
    else if (file != juce::File())
        wave.noteMissingFile (file);
}

// The name is stored in scrambled form and must be descrambled before use. The user's instrument
// folder is searched before the default one, so an instrument found in both comes from the former.
void TavoriAudioProcessor::loadPresetInstrument()
{
    const auto name = InstrumentNameScramble::descramble (stringValue (INSTRUMENT_NAME));

    juce::File folder;
    // The name is about to be appended to a folder, so only a plain one is looked up. Any other
    // keeps the folder empty and is handled like an instrument that was not found.
    if (PresetFilePaths::isPlainName (name))
    {
        if (instrumentFolder.getChildFile (name).exists())
            folder = instrumentFolder.getChildFile (name);
        else if (defaultInstrumentFolder.getChildFile (name).exists())
            folder = defaultInstrumentFolder.getChildFile (name);
    }
    if (folder == juce::File())
    {
        // The previous instrument keeps playing.
        {
            const juce::ScopedLock sl (missingInstrumentLock);
            missingInstrumentName = name;
        }
        // Set after the name, so whoever sees the flag finds the name that belongs to it.
        state.instrumentMissing = true;
        return;
    }
    instrumentWave.loadMultiSample (folder, instrumentInfo());
}

// The copy is made while the lock is held, so a preset load on another thread cannot change the
// string halfway through.
juce::String TavoriAudioProcessor::getMissingInstrumentName() const
{
    const juce::ScopedLock sl (missingInstrumentLock);
    return missingInstrumentName;
}

// Turns the two normalised parameters into whole numbers, 0 to 60 for the first note and 0 to 12
// for the step. A parameter that does not exist counts as 0.
MultiSampleInfo TavoriAudioProcessor::instrumentInfo() const
{
    const auto normalised = [this] (const juce::String& id)
    {
        auto* p = state.getParameter (id);
        return p != nullptr ? p->getValue() : 0.0f;
    };
    // Added before the cast cuts off the fraction, this rounds to the nearest whole number, with
    // exact halves going down: 24.5 becomes 24.9999 and then 24, while 24.6 becomes 25.
    constexpr float half = 0.4999f;
    MultiSampleInfo info;
    info.firstNote = (juce::int32) (normalised (INSTRUMENT_START_NOTE) * 60.0f + half);
    info.noteStep = (juce::int32) (normalised (INSTRUMENT_RANGE) * 12.0f + half);
    return info;
}

// Second half of a preset load: the parameters already hold the preset's values, and this brings
// over what they alone do not carry. Samples and instrument come first, then the voices, matrix
// ranges, sequencer, wheel and drawn LFO shapes. The callback lock is held throughout, so no block
// is rendered from a half-applied preset.
void TavoriAudioProcessor::presetLoaded()
{
    if (!engineBuilt())
        return;

    const juce::ScopedLock sl (getCallbackLock());

    loadPresetSample (sampleLayerWave, SAMPLE_NAME, SAMPLE_LOCATION);
    loadPresetSample (releaseSampleWave, RELEASE_SAMPLE_NAME, RELEASE_SAMPLE_LOCATION);
    loadPresetInstrument();

    {
        auto* voices = state.getParameter (NUMBER_OF_VOICES);
        auto* monoPoly = state.getParameter (MONO_POLY);
        // Repeats the choice made by the voice-count and mono callbacks: mono forces one voice
        // whatever the count says. Without a count parameter there is also one voice.
        int n = voices != nullptr ? tessan::roundHalfToEven ((double) voices->getRangedValue()) : 1;
        if (monoPoly != nullptr && monoPoly->getValue() != 0.0f)
            n = 1;
        setNumberOfVoices (n);
    }

    if (state.matrixState != nullptr)
        for (int i = 0; i <= lastRowWithAmount && i < state.matrixState->getNumRows(); ++i)
            if (auto* row = state.matrixState->getRow (i))
            {
                // A row that was never routed still holds index 0, and would
                // otherwise set the first row's amount range.
                row->index = i;
                rowUpdated (row, false);
            }

    // The rebuild has ended all notes, so the sequencer must not go on stepping through keys held
    // before the load.
    stepSequencer.clearHeldNotes();

    for (auto* id : { &EQ_BAND1_BANDWIDTH, &EQ_BAND2_BANDWIDTH, &EQ_BAND3_BANDWIDTH, &EQ_BAND4_BANDWIDTH,
                      &DELAY_LEFT_SPEED, &DELAY_RIGHT_SPEED })
        if (auto* p = state.getParameter (*id))
            p->updateAudioSection();
    for (auto* id : { &DELAY_LEFT_SPEED, &DELAY_RIGHT_SPEED, &EQ_BAND1_TYPE, &EQ_BAND2_TYPE, &EQ_BAND3_TYPE,
                      &EQ_BAND4_TYPE })
        if (auto* p = state.getParameter (*id))
            p->updateComponent();

    // Centres the wheel whatever position the preset brought, so that a stored bend does not leave
    // the instrument out of tune.
    if (auto* wheel = state.getParameter (PITCH_WHEEL))
        wheel->setValue (0.5f);

    // Undoes what StringChanged set while the preset's strings came in. If it stayed on, table
    // files chosen later would be skipped as well.
    for (auto* id : { &LFO1_WAVETABLE, &LFO2_WAVETABLE })
        if (auto* table = state.getWavetable (*id))
            table->skipFileLoads = false;

    // A drawn LFO shape replaces whatever table file the preset named.
    const auto rebuildEditedTable =
        [this] (const juce::String& editedId, const juce::String& tableId, const juce::String& waveformId)
    {
        // An empty string or "0" means that no shape was drawn, the same test StringChanged uses.
        // In that case the table loaded from the file stays.
        const auto edited = stringValue (editedId);
        auto* table = state.getWavetable (tableId);
        auto* waveform = state.getFloatArray (waveformId);
        if (edited.isEmpty() || edited == "0" || table == nullptr || waveform == nullptr)
            return;
        // Held while the table is computed, so that drawing in the window cannot change the points
        // in the middle of it.
        const std::lock_guard<std::recursive_mutex> guard (waveform->getLock());
        table->updateTableWithWaveform (waveform->getData(), waveform->getSize());
    };
    rebuildEditedTable (LFO1_WAS_EDITED, LFO1_WAVETABLE, LFO1_EDIT_WAVEFORM);
    rebuildEditedTable (LFO2_WAS_EDITED, LFO2_WAVETABLE, LFO2_EDIT_WAVEFORM);

    // Lifts the locks from beforePresetLoaded now that the preset has been applied; otherwise the
    // sequencer's controls would stay frozen.
    for (auto* id : sequencerParameterIds)
        if (auto* p = state.getParameter (*id))
            p->valueLocked = false;

    if (auto* editor = getActiveEditor())
        editor->repaint();
}

// Values from older presets are taken over unconverted.
float TavoriAudioProcessor::LoadingOldParameterValueFromPreset (juce::String, float value)
{
    return value;
}

// Hears the two "LFO was edited" strings while a preset is being read and marks the matching
// wavetable as drawn. The table itself is rebuilt later, in presetLoaded, when the waveform's
// points are there too. Other keys, and values that mean "not edited", are ignored.
void TavoriAudioProcessor::StringChanged (juce::String key, juce::String value)
{
    if (value.isEmpty() || value == "0")
        return;

    const juce::String* tableId = key == LFO1_WAS_EDITED   ? &LFO1_WAVETABLE
                                  : key == LFO2_WAS_EDITED ? &LFO2_WAVETABLE
                                                           : nullptr;
    if (tableId == nullptr)
        return;
    // The drawn shape stands in for the table file a preset names, so that
    // file is not read.
    if (auto* table = state.getWavetable (*tableId))
    {
        table->skipFileLoads = true;
        table->loaded = table->loaded2 = false;
    }
}

void TavoriAudioProcessor::sampleFinishedLoading()
{
    const auto name = stringValue (REVERB_IR_NAME);
    // A name that is not a plain file name leaves the built-in response.
    const auto file = PresetFilePaths::isPlainName (name)
                          ? state.dataFolder.getChildFile ("Impulse Responses").getChildFile (name + ".wav")
                          : juce::File();
    loadImpulseIntoReverb (file, false);
}

// Returns each set of warnings once, so it can be polled. The joined text is compared with what
// was returned last. A load without warnings resets that text to empty, so the same warning is
// reported again if it comes back later.
juce::StringArray TavoriAudioProcessor::takeNewSampleWarnings()
{
    const Wave* waves[] = { &instrumentWave, &sampleLayerWave, &releaseSampleWave };
    juce::StringArray warnings;
    for (const auto* wave : waves)
    {
        // Waits until all three waves are idle, so that warnings from one preset load arrive
        // together and not piecemeal.
        if (wave->isBusy())
            return {};
        warnings.addArray (wave->getLoadWarnings());
    }
    const auto text = warnings.joinIntoString ("\n");
    if (text == shownSampleWarnings)
        return {};
    shownSampleWarnings = text;
    return warnings;
}

// A string that is not registered reads as empty, which callers treat like one that was never set.
juce::String TavoriAudioProcessor::stringValue (const juce::String& name) const
{
    auto* s = state.getStringParameter (name);
    return s != nullptr ? s->value : juce::String();
}

std::string TavoriAudioProcessor::decrypt (const std::string& text, const std::string& key)
{
    return InstrumentNameScramble::apply (text, key);
}

// Copies the pointers, not the strings; they refer to the global identifiers and compare by
// address, as setNumberOfVoices does for SEQ_ON.
juce::Array<const juce::String*> TavoriAudioProcessor::getVoiceParameterIds()
{
    return { voiceParameterIds, (int) std::size (voiceParameterIds) };
}

//==============================================================================
void TavoriAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // These pointers refer to a record that exists only during processBlock, so none may be left
    // over when playback starts.
    synth.hostPosition = nullptr;
    effectRack.panner->hostPosition = nullptr;
    effectRack.tranceGate->hostPosition = nullptr;
    effectRack.reverse->hostPosition = nullptr;

    limiter.setSampleRate ((double) (float) sampleRate);
    limiter.inputGain.setLength (0.04, limiter.sampleRate);
    // A release time constant of two seconds.
    limiter.releaseCoefficient = std::exp (-0.5 / limiter.sampleRate);

    synth.setCurrentPlaybackSampleRate (sampleRate);
    stepSequencer.prepareToPlay (sampleRate);

    for (auto* effect : effectRack.effects)
        effect->prepare (sampleRate, samplesPerBlock, 2);

    // The balance takes 20 ms to reach a new target, which is 960 samples at 48 kHz. Setting
    // current value and target together makes playback start at the knob's position without a
    // ramp.
    balance.rampLength = (juce::int32) std::floor (0.02 * sampleRate);
    balance.setCurrentAndTarget (balanceTarget.load());

    masterDistortion.prepare (sampleRate, samplesPerBlock, 2);

    // Existing voices learn the rate here, and those made later take it from the synthesiser in
    // createVoices.
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getVoice (i))
            voice->setCurrentSampleRate (sampleRate);

    // The chunk buffer and the sequencer's output trade storage with every
    // chunk, so both get room for a long block's MIDI.
    chunkMidi.ensureSize (chunkMidiBytes);
    {
        const std::lock_guard<std::recursive_mutex> sequencerLock (stepSequencer.getLock());
        stepSequencer.getOutputMidi().ensureSize (chunkMidiBytes);
    }
    preparedForPlayback = true;
}

// The output must be stereo, since rendering writes two channels. The input may be stereo or
// disabled; its audio is not used, because processBlock clears the buffer before rendering.
bool TavoriAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::stereo();
}

void TavoriAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // Does nothing when the buffer is already marked clear.
    buffer.clear();
    juce::ScopedNoDenormals noDenormals;

    // Adds the notes played on the on-screen keyboard to the host's MIDI and updates the keyboard
    // from it. It has to run before the block is split, so that each chunk gets its share of both.
    state.keyboardState.processNextMidiBuffer (midi, 0, n, true);

    juce::AudioPlayHead::CurrentPositionInfo position;
    updateHostPosition (position);

    // With fewer than two channels nothing is rendered and the buffer stays silent, but the
    // clean-up below still runs.
    if (buffer.getNumChannels() >= 2)
    {
        if (n <= maximumChunkSize)
        {
            processChunk (buffer, midi, 0, n, position);
        }
        else
        {
            for (int offset = 0; offset < n; offset += maximumChunkSize)
            {
                // With a chunk size of 512, for example, a block of 1200 samples is rendered as
                // 512, 512 and 176.
                const int length = juce::jmin (maximumChunkSize, n - offset);
                const bool lastChunk = offset + length >= n;
                chunkMidi.clear();
                // Events before the block go with the first chunk and events
                // at or after its end with the last, as in a single block.
                for (const auto metadata : midi)
                {
                    const int p = metadata.samplePosition;
                    // Positions become relative to the chunk. With chunks of 512, an event at 600
                    // belongs to the second one and lands at 600 - 512 = 88.
                    if ((p >= offset || offset == 0) && (p < offset + length || lastChunk))
                        chunkMidi.addEvent (metadata.data, metadata.numBytes, p - offset);
                }
                processChunk (buffer, chunkMidi, offset, length, position);
                // The synthesiser and the effects point at this very record, so moving it on tells
                // them where the next chunk begins.
                position.timeInSamples += length;
            }
            chunkMidi.clear();
        }

        // Listeners get the finished block in one piece, after the master chain, however many
        // chunks it took.
        callAudioListeners (buffer);
    }

    // The record lives only during this call.
    synth.hostPosition = nullptr;
    effectRack.panner->hostPosition = nullptr;
    effectRack.tranceGate->hostPosition = nullptr;
    effectRack.reverse->hostPosition = nullptr;

    // The events have been consumed here; left in the buffer, they would be passed on as MIDI
    // output.
    midi.clear();
}

// Fills the caller's record from the host and, only once it is complete, points the synthesiser
// and three effects at it. Without a play head or a position the pointers stay null, which tells
// them that there is no host timeline.
void TavoriAudioProcessor::updateHostPosition (juce::AudioPlayHead::CurrentPositionInfo& position)
{
    position = juce::AudioPlayHead::CurrentPositionInfo{};

    synth.hostPosition = nullptr;
    effectRack.panner->hostPosition = nullptr;
    effectRack.tranceGate->hostPosition = nullptr;
    effectRack.reverse->hostPosition = nullptr;

    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto info = head->getPosition();
    if (!info.hasValue())
        return;

    // A host may leave out any of these values, and the ones it does not supply keep the record's
    // defaults.
    if (const auto bpm = info->getBpm())
        position.bpm = *bpm;
    if (const auto signature = info->getTimeSignature())
    {
        position.timeSigNumerator = signature->numerator;
        position.timeSigDenominator = signature->denominator;
    }
    if (const auto samples = info->getTimeInSamples())
        position.timeInSamples = *samples;
    if (const auto seconds = info->getTimeInSeconds())
        position.timeInSeconds = *seconds;
    if (const auto origin = info->getEditOriginTime())
        position.editOriginTime = *origin;
    if (const auto ppq = info->getPpqPosition())
        position.ppqPosition = *ppq;
    if (const auto barStart = info->getPpqPositionOfLastBarStart())
        position.ppqPositionOfLastBarStart = *barStart;
    if (const auto frameRate = info->getFrameRate())
        position.frameRate = *frameRate;
    if (const auto loop = info->getLoopPoints())
    {
        position.ppqLoopStart = loop->ppqStart;
        position.ppqLoopEnd = loop->ppqEnd;
    }
    position.isPlaying = info->getIsPlaying();
    position.isRecording = info->getIsRecording();
    position.isLooping = info->getIsLooping();

    // Flags the notifier only when tempo or time signature differ.
    state.tempo.setFromHost (position.bpm, position.timeSigNumerator, position.timeSigDenominator);

    synth.hostPosition = &position;
    effectRack.panner->hostPosition = &position;
    effectRack.tranceGate->hostPosition = &position;
    effectRack.reverse->hostPosition = &position;
}

// Renders one chunk from MIDI to finished output. The order matters: the sequencer rewrites the
// MIDI that the synthesiser then plays, the gate looks at the notes that result, and rack and
// master chain work on the rendered sound.
void TavoriAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offset,
                                         int numSamples,
                                         const juce::AudioPlayHead::CurrentPositionInfo& position)
{
    float* const channels[2] = { buffer.getWritePointer (0) + offset, buffer.getWritePointer (1) + offset };
    // A view on the device buffer: no allocation.
    juce::AudioBuffer<float> chunk (channels, 2, numSamples);

    if (stepSequencer.isEnabled())
        stepSequencer.processMidiBlock (midi, position, numSamples);
    // The sequencer reports the step that comes next, so the one before it is published as the
    // current one.
    state.currentSequencerStep = stepSequencer.getNextStep() - 1;

    // Under the note-state lock, in sub-blocks of at least 128 samples (the
    // first may be shorter); events at or after the end are not handled.
    synth.renderNextBlock (chunk, midi, 0, numSamples);

    auto& gate = *effectRack.tranceGate;
    // Read after rendering, because that is where this chunk's note events take effect.
    const bool held = synth.instrument.noteHeld;
    // Retriggers only when a held note follows a chunk without one. Over three chunks with no
    // note, a note, and the same note still held, the flag is true in the second and false in the
    // third.
    if (held)
        gate.retrigger = !gate.noteHeldLastBlock;
    gate.noteHeldLastBlock = held;

    auto& panner = *effectRack.panner;
    // While the host plays, the pan phase follows the song position, so the same bar sounds the
    // same every time. When it is stopped or absent, the phase is not touched here.
    if (panner.hostPosition != nullptr && panner.hostPosition->isPlaying)
        panner.lockPhaseToHost (panner.hostPosition->timeInSamples);

    if (numSamples > 0)
        effectRack.process (channels[0], channels[1], numSamples);

    applyMasterChain (channels[0], channels[1], numSamples);
}

// Applies make-up gain, meter, limiter, drive and balance in that order. The meter reads the
// signal before the limiter and so shows levels that the limiter then holds down; the drive comes
// after the limiter and works on its output.
void TavoriAudioProcessor::applyMasterChain (float* left, float* right, int numSamples)
{
    const float gain = outputGain.load();
    juce::FloatVectorOperations::multiply (left, gain, numSamples);
    juce::FloatVectorOperations::multiply (right, gain, numSamples);

    levelMeter->capture (left, right, numSamples);

    if (limiter.isOn.load())
        limiter.limitBlock (left, right, numSamples);

    auto* matrix = synth.modulationMatrix.get();
    // The modulation buffer is fetched again for every chunk, and null means that the drive is not
    // modulated.
    masterDistortion.modulation =
        matrix != nullptr ? matrix->getDestinationBuffer (masterDriveDestination) : nullptr;
    if (numSamples > 0)
        masterDistortion.process (left, right, numSamples);

    const float* panModulation =
        matrix != nullptr ? matrix->getDestinationBuffer (masterPanDestination) : nullptr;
    balance.setTarget (balanceTarget.load());
    for (int j = 0; j < numSamples; ++j)
    {
        float v = balance.getNextValue();
        // A modulation value that is not finite counts as none.
        if (panModulation != nullptr && std::isfinite (panModulation[j]))
            v += panModulation[j];
        // Limits the sum of knob and modulation, so neither side's gain can go below 0 or above 1.
        v = juce::jlimit (0.0f, 1.0f, v);
        // In the centre both sides keep full level: 2 * 0.5 = 1. Moving away from it lowers only
        // the opposite side: at 0.75 the left gets 2 * 0.25 = 0.5 and the right stays at 1, and at
        // 1 the left is silent.
        left[j] *= 2.0f * std::min (1.0f - v, 0.5f);
        right[j] *= 2.0f * std::min (v, 0.5f);
    }
}

void TavoriAudioProcessor::callAudioListeners (const juce::AudioBuffer<float>& buffer)
{
    // The callbacks run on the audio thread as part of the block, so a listener must return
    // quickly and must not wait for anything.
    if (!audioListenersEnabled.load())
        return;
    tessan::callLastFirst (audioListeners,
                           [&buffer] (tessan::AudioListener& l) { l.audioCallback (buffer); });
}
