/*
 * Saves a list of equal-length float arrays as one XML element and rebuilds it from such an
 * element. Loading checks the tag and the count before it touches the list, then replaces the
 * arrays, so pointers from getArray die with a successful load. This object listens to the arrays
 * it holds and detaches before deleting them.
 */
#include "state/MultiFloatArrayParameter.h"

#include "state/TextNumbers.h"

namespace tessan
{
MultiFloatArrayParameter::MultiFloatArrayParameter (const juce::String& n, int size)
    : name (n)
    , arraySize (juce::jmax (0, size))
{
}

MultiFloatArrayParameter::~MultiFloatArrayParameter()
{
    clear();
}

void MultiFloatArrayParameter::clear()
{
    for (auto* array : arrays)
        array->removeListener (this);
    arrays.clear();
}

std::unique_ptr<juce::XmlElement> MultiFloatArrayParameter::getStateAsXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (name);
    xml->setAttribute ("size", arrays.size());
    for (auto* array : arrays)
        xml->setAttribute (array->name, array->getAsString());
    return xml;
}

bool MultiFloatArrayParameter::setStateFromXml (const juce::XmlElement& state)
{
    const juce::XmlElement* element = nullptr;
    for (auto* child : state.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
        {
            element = child;
            break;
        }
    if (element == nullptr || element->getTagName() != name)
        return false;

    // The product is taken in 64 bits: 65536 arrays of 65536 floats would wrap to 0 in an int and
    // pass.
    const auto count = element->hasAttribute ("size") ? parseInt (element->getStringAttribute ("size")) : 0;
    // A damaged count must not take memory without end.
    if (count > maxArrays || (juce::int64) count * arraySize > maxValues)
        return false;

    clear();
    for (int i = 0; i < count; ++i)
    {
        // Names come from the index, matching the saved attributes.
        auto* array = arrays.add (new FloatArrayParameter (name + juce::String (i), arraySize, 0.0f, true));
        array->setFromString (element->getStringAttribute (array->name));
        array->addListener (this);
    }
    return true;
}
} // namespace tessan
