/*
 * Keeps an editable list of steps and hands copies of it to the player through three preallocated
 * slots. Edits and loads change the list under the lock, then publish it by swapping the filled
 * slot into the middle; the player swaps that slot out when its fresh flag is set. The same list
 * is written to and read from XML as one comma-separated attribute, with the other settings beside
 * it. Loading replaces the whole list, publishes once and then calls the listeners.
 */
#include "state/SequencerSteps.h"

#include "platform/SafeFileReplacement.h"
#include "state/ListenerCalls.h"
#include "state/SafeXmlParser.h"

#include "state/TextNumbers.h"

#include <cmath>

namespace tessan
{
namespace
{
// Lengths are fractions of a step; the player turns them into sample counts.
constexpr float maxStepLength = 32.0f;
// The player transposes by the row; keep that sum far from overflowing.
constexpr int maxRowMagnitude = std::numeric_limits<int>::max() / 2;
} // namespace

SequencerSteps::SequencerSteps()
{
    // Allocated once at full capacity, so publishing only copies records and the arrays never move
    // while the player reads them.
    for (auto& slot : slots)
        slot.data = std::make_unique<SequencerStep[]> ((size_t) maxPlayableSteps);
}

SequencerSteps::~SequencerSteps() = default;

void SequencerSteps::appendStep (int step, int row, float length, bool reverse)
{
    auto* s = new SequencerStep();
    s->step = step;
    s->row = juce::jlimit (-maxRowMagnitude, maxRowMagnitude, row);
    // Not-a-number would pass through a plain clamp, so any non-finite length becomes 0.
    s->length = std::isfinite (length) ? juce::jlimit (0.0f, maxStepLength, length) : 0.0f;
    s->reverse = reverse;
    steps.add (s);
}

void SequencerSteps::addStep (int step, int row, float length, bool reverse)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    appendStep (step, row, length, reverse);
    publishSteps();
}

void SequencerSteps::deleteStep (int index)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    if (!juce::isPositiveAndBelow (index, steps.size()))
        return;
    steps.remove (index);
    publishSteps();
}

void SequencerSteps::publishSteps()
{
    // The lock is recursive, so callers that already hold it can publish.
    const std::lock_guard<std::recursive_mutex> sl (lock);
    auto& back = slots[(size_t) writerSlot];
    back.numSteps = juce::jmin (steps.size(), maxPlayableSteps);
    for (int i = 0; i < back.numSteps; ++i)
        back.data[(size_t) i] = *steps.getUnchecked (i);

    // The slots start as reader 0, middle 1, writer 2. The first publish stores 2 | 4 = 6 in the
    // middle and gets 1 back as the next slot to fill. If the player has not taken the previous
    // copy, that slot comes back with its flag, which the mask removes, and is overwritten next
    // time. The release half of the exchange makes the copied steps visible before the slot's
    // index.
    writerSlot = middleSlot.exchange (writerSlot | freshFlag, std::memory_order_acq_rel) & slotMask;
}

SequencerSteps::PlayingSteps& SequencerSteps::acquireStepsForBlock() noexcept
{
    // The slot given back carries no fresh flag, so the same copy is not taken twice. A publish
    // between the load and the exchange does no harm: the flag stays set and the exchange takes
    // the newer copy.
    if ((middleSlot.load (std::memory_order_acquire) & freshFlag) != 0)
        readerSlot = middleSlot.exchange (readerSlot, std::memory_order_acq_rel) & slotMask;
    return slots[(size_t) readerSlot];
}

std::unique_ptr<juce::XmlElement> SequencerSteps::getStateAsXML()
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    // Must match the four values per step written below, since the reader picks its group size
    // from the version.
    version = 2;

    juce::StringArray values;
    values.ensureStorageAllocated (steps.size() * 4);
    for (auto* s : steps)
    {
        values.add (juce::String (s->step));
        values.add (juce::String (s->row));
        values.add (juce::String ((double) s->length, 5));
        values.add (s->reverse ? "1" : "0");
    }

    auto element = std::make_unique<juce::XmlElement> ("SeqPreset");
    element->setAttribute ("Version", 2);
    element->setAttribute ("Seq", values.joinIntoString (","));
    element->setAttribute ("Speed", speed);
    element->setAttribute ("Steps", numSteps);
    element->setAttribute ("ArpMode", arpMode);
    element->setAttribute ("Name", name);
    element->setAttribute ("Human", human ? 1 : 0);
    return element;
}

void SequencerSteps::setStateFromXML (const juce::XmlElement* element)
{
    if (element == nullptr || !element->getTagName().equalsIgnoreCase ("SeqPreset"))
        return;

    {
        const std::lock_guard<std::recursive_mutex> sl (lock);
        // A missing version means 1, whose steps have three values and no reverse mark.
        version = element->hasAttribute ("Version") ? parseInt (element->getStringAttribute ("Version")) : 1;

        steps.clear();
        juce::StringArray tokens;
        tokens.addTokens (element->getStringAttribute ("Seq"), ",", "");
        const int groupSize = version == 2 ? 4 : 3;
        steps.ensureStorageAllocated (tokens.size() / groupSize);
        // An incomplete last group is dropped: ten values in groups of four give two steps.
        for (int i = 0; i + groupSize <= tokens.size(); i += groupSize)
        {
            const bool reverse = groupSize == 4 && parseInt (tokens[i + 3]) != 0;
            appendStep (parseInt (tokens[i]), parseInt (tokens[i + 1]), parseFiniteFloat (tokens[i + 2]),
                        reverse);
        }

        // Unlike the steps, which are cleared even without a "Seq" attribute, a setting whose
        // attribute is missing keeps its current value.
        if (element->hasAttribute ("Speed"))
            speed = parseFiniteDouble (element->getStringAttribute ("Speed"));
        if (element->hasAttribute ("Steps"))
            numSteps = parseInt (element->getStringAttribute ("Steps"));
        if (element->hasAttribute ("ArpMode"))
            arpMode = parseInt (element->getStringAttribute ("ArpMode"));
        if (element->hasAttribute ("Name"))
            name = element->getStringAttribute ("Name");
        if (element->hasAttribute ("Human"))
            human = parseInt (element->getStringAttribute ("Human")) != 0;

        // Published once after all steps are in, so the player never gets a half-loaded pattern.
        publishSteps();
    }

    // This method's own hold on the lock has ended here, but when loadSequence is the caller its
    // hold still covers the listeners.
    callListeners();
}

bool SequencerSteps::loadSequence (const juce::File& file)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    // Parsed before anything changes, so a damaged file keeps the pattern in use.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return false;

    const auto document = std::move (SafeXmlParser::parse (file, SafeXmlParser::maxSmallFileBytes).element);
    if (document == nullptr || !document->getTagName().equalsIgnoreCase ("SeqPreset"))
        return false;

    setStateFromXML (document.get());
    return true;
}

bool SequencerSteps::saveSequence (const juce::File& file)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    if (file.getFullPathName().isEmpty())
        return false;
    return SafeFileReplacement::writeXml (file, *getStateAsXML()).wasOk();
}

void SequencerSteps::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void SequencerSteps::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void SequencerSteps::callListeners()
{
    callLastFirst (listeners, [] (Listener& l) { l.stepsChanged(); });
}
} // namespace tessan
