#pragma once

#include "state/FloatArrayParameter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tessan
{
// A named list of float arrays of one length (the frames of a drawn
// wavetable), saved in the state XML as a child of its name: "size" (the
// number of arrays) and one attribute per array, named by the array's name.
class MultiFloatArrayParameter : public FloatArrayParameter::Listener
{
public:
    MultiFloatArrayParameter (const juce::String& name, int arraySize);
    ~MultiFloatArrayParameter() override;

    int getNumArrays() const { return arrays.size(); }
    FloatArrayParameter* getArray (int index) const { return arrays[index]; }

    std::unique_ptr<juce::XmlElement> getStateAsXml() const;
    // Reads the first child of the state whose tag is this list's name in
    // any letter case, and only when the case matches too; any other state
    // leaves the list as it is. An absent or non-positive "size" empties
    // the list; one beyond maxArrays, or that would take more than
    // maxValues floats, is damaged and changes nothing. True when the child
    // was read.
    bool setStateFromXml (const juce::XmlElement& state);

    void floatArrayChanged (FloatArrayParameter&) override {}

    static constexpr int maxArrays = 1 << 16;
    static constexpr juce::int64 maxValues = 1 << 24;

    const juce::String name;
    const int arraySize;

private:
    void clear();

    juce::OwnedArray<FloatArrayParameter> arrays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFloatArrayParameter)
};
} // namespace tessan
