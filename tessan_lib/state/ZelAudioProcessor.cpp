#include "state/ZelAudioProcessor.h"

#include "state/SafeXmlParser.h"
#include "state/TextNumbers.h"

namespace tessan
{
namespace
{
// The state XML of a host chunk: min(stored length, size - 8) bytes after the
// header. A chunk of 8 bytes or fewer, a wrong magic, a zero length or text
// that does not parse gives no element. The length is read unsigned, as written.
std::unique_ptr<juce::XmlElement> parseChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356) // "VC2!"
        return nullptr;

    const auto storedLength = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength == 0)
        return nullptr;

    const auto length = (int) juce::jmin (storedLength, (juce::uint64) (sizeInBytes - 8));
    return std::move (SafeXmlParser::parse (bytes + 8, (size_t) length).element);
}
} // namespace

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

void ZelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // "VC2!", the text length, the state XML on one line, a zero byte.
    copyXmlToBinary (*state.convertStateToXml(), destData);

    // The editor size travels in the next chunk, one save late.
    if (editorWidth >= 1)
    {
        for (auto [name, size] :
             { std::pair<const char*, int>{ "UIWidth", editorWidth }, { "UIHeight", editorHeight } })
        {
            if (state.getStringParameter (name) == nullptr)
                state.addStringParameter (name, juce::String (size));
            else
                state.setStringParameter (name, juce::String (size));
        }
    }
}

void ZelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    {
        const juce::ScopedLock sl (getCallbackLock());
        const auto xml = parseChunk (data, sizeInBytes);
        state.updateStateFromXML (xml.get());
        state.callListeners ([] (PluginState::Listener& l) { l.afterHostHasLoadedState(); });
    }

    const auto readSize = [this] (const char* name)
    {
        const auto* s = state.getStringParameter (name);
        return s != nullptr ? parseInt (s->value) : 0;
    };
    editorWidth = readSize ("UIWidth");
    editorHeight = readSize ("UIHeight");
}

void ZelAudioProcessor::presetLoaded() {}

float ZelAudioProcessor::LoadingOldParameterValueFromPreset (juce::String, float value)
{
    return value;
}
} // namespace tessan
