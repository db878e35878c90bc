/*
 * Keeps a breakpoint curve in four parallel arrays (times, amplitudes, curve types, bends) and
 * renders it into a fixed table. Edits change the arrays, but the table follows when
 * createShapeAsDiscretArray runs; the constructor and setStateFromXml call it themselves. The
 * state is one XML element named after the envelope, with each array as comma-separated text.
 * Loading or appending can leave the arrays with different lengths, so the renderer reads them
 * through valueAt, which gives 0 for a missing entry.
 */
#include "state/EnvelopeStages.h"

#include "state/ListenerCalls.h"
#include "state/TextNumbers.h"

#include <cmath>

namespace tessan
{
namespace
{
constexpr int reservedStages = 152;

juce::String joinValues (const juce::Array<float>& values)
{
    juce::StringArray texts;
    for (float v : values)
        texts.add (juce::String ((double) v));
    return texts.joinIntoString (",");
}

// Appends to target instead of replacing it, so setStateFromXml empties the arrays first. An
// absent attribute yields no tokens and adds nothing.
template <typename Value, typename Parse>
void readValues (const juce::XmlElement& element, const char* key, juce::Array<Value>& target, Parse parse)
{
    juce::StringArray tokens;
    tokens.addTokens (element.getStringAttribute (key), ",", "");
    target.ensureStorageAllocated (tokens.size());
    for (auto& token : tokens)
        target.add (parse (token));
}

template <typename Value>
double valueAt (const juce::Array<Value>& values, int index)
{
    return juce::isPositiveAndBelow (index, values.size()) ? (double) values.getUnchecked (index) : 0.0;
}
} // namespace

EnvelopeStages::EnvelopeStages (const juce::String& envelopeName, int, bool, int)
    : name (envelopeName)
{
    times.ensureStorageAllocated (reservedStages);
    amps.ensureStorageAllocated (reservedStages);
    curveTypes.ensureStorageAllocated (reservedStages);
    curves.ensureStorageAllocated (reservedStages);

    // The default shape is a straight ramp: table[j] becomes j / 256, so table[64] is 0.25 and the
    // last point is about 0.996, not 1.
    addStage (0.0f, 0.0f);
    addStage (1.0f, 1.0f);
    createShapeAsDiscretArray (tableSize);
}

EnvelopeStages::~EnvelopeStages() = default;

// All four arrays grow together here, so index i means the same breakpoint in each; setTime and
// setCurve can lengthen just one of them.
void EnvelopeStages::addStage (float time, float amplitude)
{
    times.add (time);
    amps.add (amplitude);
    curveTypes.add (0);
    curves.add (0.5f);
}

void EnvelopeStages::setTime (int index, float time)
{
    if (index >= times.size())
        times.add (time);
    else if (index >= 0)
        times.set (index, time);
    callListeners();
}

void EnvelopeStages::setCurve (int index, float curve)
{
    if (index >= curves.size())
        curves.add (curve);
    else if (index >= 0)
        curves.set (index, curve);
    callListeners();
}

void EnvelopeStages::createShapeAsDiscretArray (int points)
{
    if (!tableEnabled)
        return;

    jassert (points == tableSize);
    juce::ignoreUnused (points);
    constexpr int n = tableSize;
    const int numTimes = times.size();

    std::array<float, tableSize> shape{};

    if (numTimes < 2)
    {
        // No segment at all: hold the only breakpoint's level, or 0 without one.
        shape.fill (numTimes == 1 ? (float) valueAt (amps, 0) : 0.0f);
    }
    else
    {
        const int lastSegment = numTimes - 2;
        int segment = 0;
        double start = 0.0, delta = 0.0, length = 1.0, curve = 0.0;

        auto enterSegment = [&] (int s)
        {
            start = valueAt (amps, s);
            delta = valueAt (amps, s + 1) - start;
            // Length in table points: from time 0.25 to 0.75 it is 0.5 * 256 = 128. Equal,
            // reversed or NaN times give a length of 1, which keeps the division by length valid.
            const double span = (valueAt (times, s + 1) - valueAt (times, s)) * n;
            length = span >= 1.0 ? span : 1.0;
            curve = valueAt (curves, s);
        };

        enterSegment (0);
        // The first segment starts at time 0 whatever the first breakpoint says.
        const double firstSpan = valueAt (times, 1) * n;
        length = firstSpan >= 1.0 ? firstSpan : 1.0;

        double position = 0.0;
        for (int j = 0; j < n; ++j)
        {
            // t is the share of the level change reached halfway through the segment: a curve of
            // 0.5 gives a straight line, 0.8 gives t = 0.2 and a slow start. The limits keep 1 / t
            // finite and keep t off 1, where x = 0 would give 0 / 0.
            double t = 1.0 - curve;
            t = t > 0.005 ? (t < 0.999 ? t : 0.999) : 0.005;

            double x = position / length;
            // Past the last breakpoint the shape holds its level.
            if (segment >= lastSegment)
                x = juce::jmin (x, 1.0);

            const double value = start + delta * x / ((x - 1.0) * (1.0 - 1.0 / t) + x);
            shape[(size_t) j] = std::isfinite (value) ? (float) value : 0.0f;

            position += 1.0;
            // A fractional length rounds up to whole points: 25.6 lasts 26 points, since position
            // restarts at 0. After the last segment position keeps growing, and the limit on x
            // holds the end level.
            if (position >= length)
            {
                if (segment + 1 < numTimes - 1)
                {
                    enterSegment (segment + 1);
                    position = 0.0;
                }
                ++segment;
            }
        }
    }

    // Voices read the table while it is refilled; copy the finished shape over.
    std::copy (shape.begin(), shape.end(), table.begin());
}

// loopFlag and loopFlag2 are not written, because setStateFromXml derives them from Mode.
std::unique_ptr<juce::XmlElement> EnvelopeStages::getStateAsXml() const
{
    auto element = std::make_unique<juce::XmlElement> (name);
    element->setAttribute ("LoopStart", loopStart);
    element->setAttribute ("LoopEnd", loopEnd);
    element->setAttribute ("SustainOn", sustainOn ? 1 : 0);
    element->setAttribute ("Polarity", polarity);
    element->setAttribute ("Mode", mode);
    element->setAttribute ("Grid", grid);
    element->setAttribute ("Trigger", trigger);
    element->setAttribute ("PresetName", presetName);
    element->setAttribute ("times", joinValues (times));
    element->setAttribute ("amps", joinValues (amps));

    juce::StringArray types;
    for (int type : curveTypes)
        types.add (juce::String (type));
    element->setAttribute ("curveTypes", types.joinIntoString (","));
    element->setAttribute ("curves", joinValues (curves));
    element->setAttribute ("Source", source);
    return element;
}

bool EnvelopeStages::setStateFromXml (const juce::XmlElement& stateElement)
{
    const juce::XmlElement* element = nullptr;
    for (auto* child : stateElement.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (name))
        {
            element = child;
            break;
        }
    }
    if (element == nullptr)
        return false;

    times.clearQuick();
    amps.clearQuick();
    curveTypes.clearQuick();
    curves.clearQuick();

    auto readInt = [element] (const char* key) { return parseInt (element->getStringAttribute (key)); };
    loopStart = readInt ("LoopStart");
    loopEnd = readInt ("LoopEnd");
    polarity = readInt ("Polarity");
    mode = readInt ("Mode");
    grid = readInt ("Grid");
    trigger = readInt ("Trigger");
    source = readInt ("Source");
    sustainOn = element->getBoolAttribute ("SustainOn", false);
    if (element->hasAttribute ("PresetName"))
        presetName = element->getStringAttribute ("PresetName");

    auto readFloat = [] (const juce::String& text) { return parseFiniteFloat (text); };
    readValues (*element, "times", times, readFloat);
    readValues (*element, "amps", amps, readFloat);
    readValues (*element, "curveTypes", curveTypes,
                [] (const juce::String& text) { return parseInt (text); });
    readValues (*element, "curves", curves, readFloat);

    // Mode overrides the SustainOn value just read: 1 sets sustain, 2 sustain and loopFlag, 3 both
    // loop flags without sustain, 0 none. Another mode keeps SustainOn as read and the loop flags
    // from before.
    if (mode >= 0 && mode <= 3)
    {
        sustainOn = mode == 1 || mode == 2;
        loopFlag = mode == 2 || mode == 3;
        loopFlag2 = mode == 3;
    }

    // Listeners are called before the render, so a callback starts with the new breakpoints but
    // the old table.
    callListeners();
    createShapeAsDiscretArray (tableSize);
    return true;
}

// The array holds plain pointers, so a listener must be removed before it is destroyed. Adding one
// twice has no further effect.
void EnvelopeStages::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void EnvelopeStages::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void EnvelopeStages::callListeners()
{
    callLastFirst (listeners, [this] (Listener& l) { l.envelopeChanged (name); });
}
} // namespace tessan
