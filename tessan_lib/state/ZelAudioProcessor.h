#pragma once

#include "state/PluginState.h"
#include "state/ProcessingSuspension.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessan
{
// The framework's base for an instrument processor: owns the state, answers the
// host's fixed questions, turns the state into the host's state chunk and back,
// and offers one suspension mechanism that every part of the program goes
// through when it needs audio processing paused.
class ZelAudioProcessor : public juce::AudioProcessor, public PluginState::Listener
{
public:
    explicit ZelAudioProcessor (const BusesProperties& buses);
    ~ZelAudioProcessor() override;

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override;
    bool isOutputChannelStereoPair (int) const override;
    bool silenceInProducesSilenceOut() const override;

    // The host chunk: JUCE's XML-in-binary framing of the state XML.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Hooks for the derived processor.
    virtual void presetLoaded() override;
    virtual float LoadingOldParameterValueFromPreset (juce::String parameterID, float value);

    ProcessingSuspension& getSuspension() { return suspension; }

private:
    ProcessingSuspension suspension{ *this };

public:
    PluginState state;
    juce::int32 editorWidth = 0;
    juce::int32 editorHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAudioProcessor)
};
} // namespace tessan
