#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A choice among texts. Value v (1 .. number of items) stands for item v, counted
// from 1, and is combo-box item ID v; value 0 selects nothing and shows an empty text.
// With comboIdOffset, value v stands for item v + 1 (ID v + 1), so value 0 is the first.
class StringListParameter : public ZelAudioParameter
{
public:
    // The default is a ranged value. A highest value of -1 means the number of items minus 1.
    StringListParameter (const juce::String& parameterID, const juce::String& name, float defaultValue,
                         const juce::StringArray& items, int highestValue);

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    // Fill the combo box with the items (IDs 1 ..) and show the current one, then bind as the base does.
    void bind (juce::ComboBox* box, bool refreshAsync) override;
    void bindLinked (juce::ComboBox* box) override;

    using ZelAudioParameter::bind;
    using ZelAudioParameter::bindLinked;

    juce::StringArray items;

private:
    void fill (juce::ComboBox& box) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringListParameter)
};
} // namespace tessan
