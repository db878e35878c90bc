#pragma once

#include "audio/LevelMeter.h"
#include "dsp/Wavetable.h"
#include "state/BPMAndTimeSignature.h"
#include "state/EffectRackOrder.h"
#include "state/EnvelopeStages.h"
#include "state/FloatArrayParameter.h"
#include "state/ModulationMatrixState.h"
#include "state/MultiFloatArrayParameter.h"
#include "state/SequencerSteps.h"
#include "state/StringParameter.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tessan
{
class TessanDefaultLookAndFeel;
class ZelAudioProcessor;

// The single registry of everything that makes up a sound (parameters by ID,
// string parameters, effect-rack orders, envelopes, wavetables, float arrays,
// matrix rows, sequencer steps) and of the few values the whole program
// shares. Owned by its processor; it binds widgets and engine callbacks to
// parameters and tells its listeners about preset loads.
class PluginState : public ZelAudioParameter::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void beforePresetLoaded() {}
        virtual void presetLoaded() = 0;
        virtual void afterHostHasLoadedState() {}
    };

    explicit PluginState (ZelAudioProcessor& owner);
    ~PluginState() override;

    void parameterChanged (ZelAudioParameter&) override {}
    void popupMenuResult (ZelAudioParameter&, int) override {}

    //==============================================================================
    // Registration happens on the message thread while the processor is built.
    void addAudioParameter (ZelAudioParameter* parameter, bool silentLoad = false, bool unused = false);
    // The first registered parameter with exactly that ID, or null.
    ZelAudioParameter* getParameter (const juce::String& parameterID) const;

    void bind (const juce::String& parameterID, juce::Slider* slider, bool unused = false,
               juce::Label* valueLabel = nullptr, bool unused2 = false);
    void bind (const juce::String& parameterID, juce::Button* button, bool unused = false);
    void bind (const juce::String& parameterID, juce::ComboBox* comboBox, bool unused = false);

    void bindToFunction (const juce::String& parameterID, const std::function<void (float)>& callback,
                         bool callNow);
    void unbindFunctions (const juce::String& parameterID);

    void addParameterListener (const juce::String& parameterID, ZelAudioParameter::Listener* listener);
    void removeParameterListener (const juce::String& parameterID, ZelAudioParameter::Listener* listener);

    void addStringParameter (const juce::String& name, const juce::String& defaultValue);
    void setStringParameter (const juce::String& name, const juce::String& value);
    void addStringParameterListener (const juce::String& name, StringParameter::Listener* listener);
    // The first string parameter with exactly that name, or null.
    StringParameter* getStringParameter (const juce::String& name) const;

    EffectRackOrder* addEffectRackOrder (EffectRackOrder* order);
    EffectRackOrder* getEffectRackOrder (const juce::String& name) const;

    // Takes ownership and gives the envelope the state's tempo notifier.
    EnvelopeStages* addEnvelope (EnvelopeStages* envelope);
    // The first envelope with exactly that name, or null.
    EnvelopeStages* getEnvelope (const juce::String& name) const;
    // Takes ownership; the table gets copies of the folder path and name list of
    // its kind (expansion tables or LFO shapes) and a pointer to the owner.
    Wavetable* addWavetable (Wavetable* table);
    // The first wavetable with exactly that name, or null.
    Wavetable* getWavetable (const juce::String& name) const;

    FloatArrayParameter* addFloatArray (FloatArrayParameter* array);
    FloatArrayParameter* getFloatArray (const juce::String& name) const;
    // Takes ownership; this program registers none.
    MultiFloatArrayParameter* addMultiFloatArray (MultiFloatArrayParameter* array);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    // Calls op on every preset-load listener, last registered first.
    void callListeners (const std::function<void (Listener&)>& op);

    // Replaces the owned look and feel; the previous one is deleted.
    void setLookAndFeel (std::unique_ptr<TessanDefaultLookAndFeel> newLookAndFeel);
    TessanDefaultLookAndFeel& getLookAndFeel() const { return *defaultLookAndFeel; }

    ZelAudioProcessor& getProcessor() const { return *processor; }

    //==============================================================================
    // The state XML "PluginState": presets, the start-up preset and the host chunk carry it.
    std::unique_ptr<juce::XmlElement> convertStateToXml();
    // Applies an element whose tag is "PluginState" in any letter case; any other
    // element (or none) changes nothing. Processing stays suspended throughout.
    void updateStateFromXML (const juce::XmlElement* xml);

    // Presets, settings and data folders (message thread).
    bool savePreset (const juce::File& file);
    bool loadPreset (const juce::File& file);
    void updatePresetList();
    juce::File getPluginDataFolder (const juce::String& productName) const;
    // False when the file could not be written whole; the old one is kept then.
    bool saveSettingsFile (const juce::XmlElement* settings);
    std::unique_ptr<juce::XmlElement> loadSettingsFile();

    //==============================================================================
    BPMAndTimeSignature tempo;
    juce::MidiKeyboardState keyboardState;
    std::atomic<juce::int32> currentSequencerStep{ 0 };
    // The trance gate's running step: written by the gate on the audio
    // thread, read by its panel without a lock.
    std::atomic<int> tranceGateStep{ 0 };
    // The output level meters; the main window finds one by its name.
    juce::OwnedArray<LevelMeter> levelMeters;

private:
    std::unique_ptr<TessanDefaultLookAndFeel> defaultLookAndFeel;

public:
    juce::Array<ZelAudioParameter*> parameters;
    std::unique_ptr<juce::XmlElement> positions;
    juce::String skinName;
    std::atomic<bool> libraryFound{ false };
    std::atomic<bool> instrumentMissing{ false };
    juce::File settingsRoot;
    juce::File dataFolder;
    juce::String presetExtension{ "tessan" };
    bool sequenceLocked = false;
    juce::int32 presetVersion = 0;
    juce::int32 loadedPresetVersion = 0;
    juce::String productId;
    SequencerSteps sequencerSteps;
    juce::HashMap<juce::String, juce::var> values{ 101 };
    juce::Array<juce::File> presetList;
    juce::File lfoFolder;
    juce::File expansionTableFolder;
    juce::StringArray lfoNames;
    juce::StringArray expansionTableNames;
    // Created by the processor once it has the destination names.
    std::unique_ptr<ModulationMatrixState> matrixState;
    juce::String presetName{ "Init" };
    juce::String bankName{ "Arps" };
    juce::Array<Listener*> listeners;
    juce::File presetsFolder;

private:
    ZelAudioProcessor* processor = nullptr;
    // The state loader's one claim on the processor's suspension.
    SuspensionHolder loadSuspension;

public:
    juce::OwnedArray<StringParameter> stringParameters;
    juce::OwnedArray<EffectRackOrder> effectRackOrders;
    juce::OwnedArray<EnvelopeStages> envelopes;
    juce::OwnedArray<Wavetable> wavetables;
    juce::OwnedArray<FloatArrayParameter> floatArrays;
    juce::OwnedArray<MultiFloatArrayParameter> multiFloatArrays;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginState)
};
} // namespace tessan
