#pragma once

#include "state/PluginState.h"

// Creates and registers every item of a sound with the state: the voice
// parameters (with the effect rack's inside them) and the global parameters.
// The registration order is a contract: it fixes each parameter's host index
// and the order of the state XML. Works on any state, so it can run without
// the rest of the processor.
class ParameterTables
{
public:
    // The listener hears the two "LFO was edited" string parameters.
    ParameterTables (tessan::PluginState& state, tessan::StringParameter::Listener* editedListener);

    void addVoiceParameters (juce::String layer);
    void addParametersForEffectRack (juce::String rackName);
    void addGlobalParameters();

    // The 63 modulation destination names in index order; the caller owns the list.
    static juce::StringArray* createListOfDestinations();
    // The component ID of each destination's control in the window, in the
    // same order; empty for the first ("---").
    static juce::StringArray destinationControlIds();

    // Choice lists, filled at construction; the parameters copy their items.
    juce::StringArray rowAmountIds;
    juce::StringArray filterSlopeNames;
    juce::StringArray arpModeNames;
    juce::StringArray reverbTypeNames;
    juce::StringArray compressorModeNames;
    juce::StringArray compressorKneeNames;
    juce::StringArray eqTypeNames;
    juce::StringArray distortionTypeNames;

private:
    void addDecibels (const juce::String& id, const juce::String& name, float defaultValue, float minimum,
                      float maximum, float interval, float skew, float floorDb);
    void linkToDestination (const juce::String& id, int destinationIndex);

    tessan::PluginState& state;
    tessan::StringParameter::Listener* editedListener;

    JUCE_DECLARE_NON_COPYABLE (ParameterTables)
};
