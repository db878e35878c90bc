/*
 * Registers the parts of a sound, finds them by name and connects them to widgets, callbacks and
 * listeners. Parameters go to the processor and are kept here as plain pointers, while the other
 * kinds sit in owning lists. Registration also wires an object up: a parameter gets this object as
 * listener, an envelope the tempo, a wavetable its folder and names. Lookups scan in registration
 * order and compare names exactly, so an unknown name yields null or no change.
 */
#include "state/PluginState.h"

#include "platform/SettingsRoot.h"
#include "state/ListenerCalls.h"
#include "state/UIScaleRatio.h"
#include "state/ZelAudioProcessor.h"
#include "ui/TessanDefaultLookAndFeel.h"

namespace tessan
{
PluginState::PluginState (ZelAudioProcessor& owner)
    : defaultLookAndFeel (std::make_unique<TessanDefaultLookAndFeel>())
    , processor (&owner)
    , loadSuspension (owner.getSuspension())
{
    // The look and feel reaches this registry through a plain pointer, which setLookAndFeel must
    // set again on a replacement.
    defaultLookAndFeel->state = this;
    // Room for 300 pointers is reserved once, so registering up to that many does not reallocate
    // the array.
    parameters.ensureStorageAllocated (300);
    presetList.ensureStorageAllocated (500);
    lfoNames.ensureStorageAllocated (200);
    // Set here so that a lookup finds 1.0 instead of an empty var.
    values.set (UI_SCALE_RATIO, 1.0);
    settingsRoot = SettingsRoot::get();
}

// The array named parameters holds plain pointers, so nothing in it is deleted here. Envelopes
// keep the address of tempo, which is still alive while their list is emptied.
PluginState::~PluginState()
{
    // Owned lists go last to first, as OwnedArray deletes them.
    multiFloatArrays.clear();
    floatArrays.clear();
    wavetables.clear();
    envelopes.clear();
    effectRackOrders.clear();
    stringParameters.clear();
}

void PluginState::addAudioParameter (ZelAudioParameter* parameter, bool silentLoad, bool)
{
    jassert (parameter != nullptr);
    processor->addParameter (parameter);
    // The order of this array is the order in which saving writes the parameters and loading
    // applies them.
    parameters.add (parameter);
    parameter->addListener (this);
    // Chooses the branch in updateStateFromXML: true stores the value through applySilently, false
    // goes through setValue.
    parameter->silentLoad = silentLoad;
}

ZelAudioParameter* PluginState::getParameter (const juce::String& parameterID) const
{
    for (auto* p : parameters)
        if (p->parameterID == parameterID)
            return p;
    return nullptr;
}

void PluginState::bind (const juce::String& parameterID, juce::Slider* slider, bool, juce::Label*, bool)
{
    if (auto* p = getParameter (parameterID); p != nullptr && slider != nullptr)
        p->bind (slider);
}

void PluginState::bind (const juce::String& parameterID, juce::Button* button, bool)
{
    if (auto* p = getParameter (parameterID); p != nullptr && button != nullptr)
        p->bind (button);
}

void PluginState::bind (const juce::String& parameterID, juce::ComboBox* comboBox, bool)
{
    if (auto* p = getParameter (parameterID); p != nullptr && comboBox != nullptr)
        p->bind (comboBox, true);
}

void PluginState::bindToFunction (const juce::String& parameterID,
                                  const std::function<void (float)>& callback, bool callNow)
{
    auto* p = getParameter (parameterID);
    if (p == nullptr || !callback)
    {
        jassertfalse; // every caller passes a registered ID
        return;
    }
    p->addCallback (callback);
    // The callback gets the ranged value, not the normalised one. Calling it at once brings the
    // receiver in step with the parameter without waiting for the next change.
    if (callNow)
        callback (p->getRangedValue());
}

// Works on the parameter as a whole: a caller cannot name its own callback here and keep those of
// others.
void PluginState::unbindFunctions (const juce::String& parameterID)
{
    if (auto* p = getParameter (parameterID))
        p->clearCallbacks();
}

void PluginState::addParameterListener (const juce::String& parameterID,
                                        ZelAudioParameter::Listener* listener)
{
    if (auto* p = getParameter (parameterID))
        p->addListener (listener);
}

void PluginState::removeParameterListener (const juce::String& parameterID,
                                           ZelAudioParameter::Listener* listener)
{
    if (auto* p = getParameter (parameterID))
        p->removeListener (listener);
}

void PluginState::addStringParameter (const juce::String& name, const juce::String& defaultValue)
{
    stringParameters.add (new StringParameter (name, defaultValue));
}

// Sets each entry of that name, where getStringParameter stops at the first, so duplicates stay
// equal. An unknown name adds nothing.
void PluginState::setStringParameter (const juce::String& name, const juce::String& value)
{
    for (auto* s : stringParameters)
        if (s->name == name)
            s->setValue (value);
}

void PluginState::addStringParameterListener (const juce::String& name, StringParameter::Listener* listener)
{
    if (listener == nullptr)
        return;
    for (auto* s : stringParameters)
        if (s->name == name)
            s->addListener (listener);
}

StringParameter* PluginState::getStringParameter (const juce::String& name) const
{
    for (auto* s : stringParameters)
        if (s->name == name)
            return s;
    return nullptr;
}

// Takes ownership and returns the same pointer, so a caller can create an order and keep hold of
// it in one expression.
EffectRackOrder* PluginState::addEffectRackOrder (EffectRackOrder* order)
{
    return effectRackOrders.add (order);
}

EffectRackOrder* PluginState::getEffectRackOrder (const juce::String& name) const
{
    for (auto* o : effectRackOrders)
        if (o->name == name)
            return o;
    return nullptr;
}

EnvelopeStages* PluginState::addEnvelope (EnvelopeStages* envelope)
{
    if (envelope == nullptr)
        return nullptr;
    // The envelope keeps this address, so it must not outlive the registry.
    envelope->tempo = &tempo;
    return envelopes.add (envelope);
}

EnvelopeStages* PluginState::getEnvelope (const juce::String& name) const
{
    for (auto* e : envelopes)
        if (e->name == name)
            return e;
    return nullptr;
}

Wavetable* PluginState::addWavetable (Wavetable* table)
{
    if (table == nullptr)
        return nullptr;
    wavetables.add (table);
    const bool expansion = table->isExpansionTable;
    // Folder and names are taken at this moment. Fill the folder and name list of the table's kind
    // before adding it, because later changes to them are not passed on from here.
    table->folder =
        juce::File (expansion ? expansionTableFolder.getFullPathName() : lfoFolder.getFullPathName());
    table->nameList = expansion ? expansionTableNames : lfoNames;
    table->owner = processor;
    return table;
}

Wavetable* PluginState::getWavetable (const juce::String& name) const
{
    for (auto* t : wavetables)
        if (t->name == name)
            return t;
    return nullptr;
}

FloatArrayParameter* PluginState::addFloatArray (FloatArrayParameter* array)
{
    return floatArrays.add (array);
}

MultiFloatArrayParameter* PluginState::addMultiFloatArray (MultiFloatArrayParameter* array)
{
    return multiFloatArrays.add (array);
}

FloatArrayParameter* PluginState::getFloatArray (const juce::String& name) const
{
    for (auto* a : floatArrays)
        if (a->name == name)
            return a;
    return nullptr;
}

// Adding a listener twice still gives one call per event. The array does not own its listeners, so
// each must remove itself before it is deleted.
void PluginState::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PluginState::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void PluginState::callListeners (const std::function<void (Listener&)>& op)
{
    callLastFirst (listeners, op);
}

void PluginState::setLookAndFeel (std::unique_ptr<TessanDefaultLookAndFeel> newLookAndFeel)
{
    // Null is refused because getLookAndFeel dereferences the pointer without a check.
    if (newLookAndFeel == nullptr)
        return;
    newLookAndFeel->state = this;
    // The previous object is deleted here, so references obtained from getLookAndFeel before this
    // call are dead afterwards.
    defaultLookAndFeel = std::move (newLookAndFeel);
}
} // namespace tessan
