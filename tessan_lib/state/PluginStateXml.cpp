// The state XML half of PluginState: what a sound is, as one element.
#include "state/PluginState.h"
#include "state/TextNumbers.h"
#include "state/ZelAudioProcessor.h"

#include <cmath>
#include <limits>

namespace tessan
{
namespace
{
const juce::String rootTag ("PluginState");

// A saved value, clamped to 0..1; malformed and non-finite text reads as 0.
float readNormalised (const juce::XmlElement& xml, const juce::String& id, float fallback)
{
    // The fallback serves an absent attribute only. Text that is present but malformed gives 0,
    // not the parameter's default.
    if (!xml.hasAttribute (id))
        return fallback;
    // For example "1.7" gives 1, "-3" gives 0 and "1e-20" ends as 0.
    const auto v = juce::jlimit (0.0f, 1.0f, parseFiniteFloat (xml.getStringAttribute (id)));
    // As ZelAudioParameter::setValue: closer to 0 than the stored value can tell is 0.
    return v < (float) std::numeric_limits<double>::epsilon() ? 0.0f : v;
}

// The quiet path: store the value and move bound widgets, without callbacks,
// listeners or an asynchronous refresh.
void applySilently (ZelAudioParameter& p, float v)
{
    // A locked parameter keeps its value through a load.
    if (p.valueLocked)
        return;
    if (juce::var ((double) v) == p.value.getValue())
        return;

    p.value = (double) v;
    // The slider works in the parameter's own units: 0.25 on a linear range of 0 to 200 sets it to
    // 50.
    if (p.slider != nullptr)
        p.slider->setValue (p.getRange().convertFrom0to1 (v), juce::dontSendNotification);
    if (p.button != nullptr)
        p.button->setToggleState (v != 0.0f, juce::sendNotification);
}
} // namespace

// Parameters, strings, rack orders, table paths and float arrays share the root's attributes, so
// IDs and names must differ across these kinds: a repeated one overwrites the earlier value.
// Envelopes, matrix, sequencer and multi-arrays become child elements.
std::unique_ptr<juce::XmlElement> PluginState::convertStateToXml()
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);

    if (presetName.isNotEmpty())
        xml->setAttribute ("preset", presetName);
    if (bankName.isNotEmpty())
        xml->setAttribute ("bank", bankName);
    xml->setAttribute ("PresetVersion", presetVersion);

    for (auto* p : parameters)
        xml->setAttribute (p->parameterID, (double) p->getValue());

    for (auto* e : envelopes)
        xml->addChildElement (e->getStateAsXml().release());

    for (auto* s : stringParameters)
        xml->setAttribute (s->name, s->value);

    for (auto* order : effectRackOrders)
        xml->setAttribute (order->name, order->getAsText());

    // The path is stored relative; loading resolves it under dataFolder.
    for (auto* table : wavetables)
        xml->setAttribute (table->name, table->relativePath);

    if (matrixState != nullptr)
        xml->addChildElement (matrixState->getStateAsXml().release());
    xml->addChildElement (sequencerSteps.getStateAsXML().release());

    for (auto* a : floatArrays)
        xml->setAttribute (a->name, a->getAsString());

    for (auto* m : multiFloatArrays)
        xml->addChildElement (m->getStateAsXml().release());

    return xml;
}

void PluginState::updateStateFromXML (const juce::XmlElement* xml)
{
    if (xml == nullptr || !xml->hasTagName (rootTag))
        return;

    // Nothing may return between this and release() at the end, or the claim on the suspension
    // would stay held.
    loadSuspension.hold();
    callListeners ([] (Listener& l) { l.beforePresetLoaded(); });

    // When loadPreset is the caller, it replaces both names with those of the file and its folder
    // afterwards.
    presetName = xml->getStringAttribute ("preset");
    bankName = xml->getStringAttribute ("bank");
    // An absent version counts as 0, which marks the preset as old for the parameter loop below.
    loadedPresetVersion =
        xml->hasAttribute ("PresetVersion") ? parseInt (xml->getStringAttribute ("PresetVersion")) : 0;

    for (auto* e : envelopes)
        e->setStateFromXml (*xml);

    for (auto* s : stringParameters)
    {
        // A missing string goes back to its default, so no text of the previous sound remains.
        const auto v = xml->hasAttribute (s->name) ? xml->getStringAttribute (s->name) : s->defaultValue;
        s->setValue (v);
    }

    for (auto* order : effectRackOrders)
    {
        order->setFromText (xml->getStringAttribute (order->name));
        order->notifyListeners();
    }

    if (matrixState != nullptr)
        matrixState->setStateFromXml (*xml);

    for (auto* p : parameters)
    {
        auto v = readNormalised (*xml, p->parameterID, p->getDefaultValue());
        // Silent parameters leave the loop before the conversion of old values, so theirs are
        // applied as saved.
        if (p->silentLoad)
        {
            applySilently (*p, v);
            continue;
        }
        if (loadedPresetVersion == 0)
        {
            // The hook also sees the default value when the attribute is absent. Its result may be
            // non-finite, hence the check that follows.
            v = processor->LoadingOldParameterValueFromPreset (p->parameterID, v);
            if (!std::isfinite (v))
                v = 0.0f;
        }
        p->setValue (v);
    }

    // A locked sequence survives the load. Otherwise a preset without the child passes null on.
    if (!sequenceLocked)
        sequencerSteps.setStateFromXML (xml->getChildByName ("SeqPreset"));

    // Paths come from files: one that would leave its folder counts as missing.
    for (auto* table : wavetables)
    {
        // Backslashes are unified first, so "Bass\Saw" and "Bass/Saw" name the same table.
        const auto path = xml->getStringAttribute (table->name).replaceCharacter ('\\', '/');
        const auto root = dataFolder.getChildFile (table->isExpansionTable ? "Expansions" : "LFOs");
        table->updateTableFromRelativePath (root, path, true);
    }

    for (auto* a : floatArrays)
        a->setFromString (xml->getStringAttribute (a->name));

    // A list whose child is absent keeps its arrays.
    for (auto* m : multiFloatArrays)
        m->setStateFromXml (*xml);

    // Listeners run once the parts above are loaded but before the release, so they can rebuild
    // while processing is still suspended.
    callListeners ([] (Listener& l) { l.presetLoaded(); });
    processor->updateHostDisplay();
    loadSuspension.release();
}
} // namespace tessan
