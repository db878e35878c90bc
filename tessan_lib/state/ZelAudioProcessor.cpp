#include "state/ZelAudioProcessor.h"

namespace tessan
{
ZelAudioProcessor::ZelAudioProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
    , state (*this)
{
    state.addListener (this);
}

ZelAudioProcessor::~ZelAudioProcessor()
{
    state.removeListener (this);
}

const juce::String ZelAudioProcessor::getName() const
{
    return "Tavori 3";
}

double ZelAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool ZelAudioProcessor::acceptsMidi() const
{
    return true;
}

bool ZelAudioProcessor::producesMidi() const
{
    return false;
}

bool ZelAudioProcessor::hasEditor() const
{
    return true;
}

int ZelAudioProcessor::getNumPrograms()
{
    return 1;
}

int ZelAudioProcessor::getCurrentProgram()
{
    return 0;
}

void ZelAudioProcessor::setCurrentProgram (int) {}

const juce::String ZelAudioProcessor::getProgramName (int)
{
    return state.presetName;
}

void ZelAudioProcessor::changeProgramName (int, const juce::String&) {}

const juce::String ZelAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String ZelAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool ZelAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}

bool ZelAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

bool ZelAudioProcessor::silenceInProducesSilenceOut() const
{
    return false;
}

void ZelAudioProcessor::presetLoaded() {}

float ZelAudioProcessor::LoadingOldParameterValueFromPreset (juce::String, float value)
{
    return value;
}
} // namespace tessan
