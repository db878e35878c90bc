/*
 * Presents a numeric parameter as a choice among texts, turning its ranged value into a list index
 * and filling combo boxes with the items before the base class binds them.
 */
#include "state/StringListParameter.h"

#include "state/Rounding.h"

namespace tessan
{
namespace
{
float highestOf (const juce::StringArray& texts, int highestValue)
{
    // Five texts with -1 give a highest value of 4.
    return (float) (highestValue == -1 ? texts.size() - 1 : highestValue);
}
} // namespace

StringListParameter::StringListParameter (const juce::String& id, const juce::String& displayName,
                                          float defaultVal, const juce::StringArray& texts, int highestValue)
    : ZelAudioParameter (id, displayName, defaultVal, 0.0f, highestOf (texts, highestValue), 1.0f, 1.0f)
    , items (texts)
{
}

juce::String StringListParameter::getText (float, int) const
{
    // The item at index x - 1 (x with item IDs offset by one), taken to the
    // nearest integer with halves to even.
    const float ranged = getRangedValue();
    // A ranged value of 3 gives index 2, or 3 with comboIdOffset; 0 without the offset gives -1
    // and so an empty text.
    const int index = roundHalfToEven ((double) (comboIdOffset ? ranged : ranged - 1.0f));
    return juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String();
}

void StringListParameter::fill (juce::ComboBox& box) const
{
    box.clear (juce::dontSendNotification);
    // IDs start at 1 because a JUCE combo box reserves 0 for no selection.
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    // getText ignores both arguments and reads the current value itself.
    box.setText (getText (getRangedValue(), 0), juce::dontSendNotification);
}

void StringListParameter::bind (juce::ComboBox* box, bool refreshAsync)
{
    if (box == nullptr)
        return;
    fill (*box);
    ZelAudioParameter::bind (box, refreshAsync);
}

void StringListParameter::bindLinked (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    fill (*box);
    ZelAudioParameter::bindLinked (box);
}
} // namespace tessan
