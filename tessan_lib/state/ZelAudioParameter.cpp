/*
 * Holds one host parameter's normalised value and carries changes between the host, the engine
 * callbacks and the bound widgets. setValue() clamps and stores a value and runs the callbacks on
 * the calling thread, then an async update moves the widgets on the message thread. User input
 * comes back through the JUCE listener methods, which convert it to 0..1, call setValue() and
 * inform the host. These paths share the setByCode flag: while it is set, a widget handler stores
 * nothing, and the handler clears it when it ends.
 */
#include "state/ZelAudioParameter.h"

#include "state/ParameterType.h"
#include "state/Rounding.h"
#include "state/TextNumbers.h"
#include "ui/PopupDisplayComponent.h"

#include <cmath>
#include <limits>

namespace tessan
{
namespace
{
// The result is finite and is either 0 or at least the double epsilon: -0.2 and nan give 0, and
// 1.5 gives 1.
float clampNormalised (float v)
{
    // A preset can carry "nan", which JUCE's number reader accepts.
    if (std::isnan (v))
        return 0.0f;
    // The stored juce::Value takes doubles closer than its epsilon for equal,
    // so a change from such a value to 0 would be dropped.
    if (v < (float) std::numeric_limits<double>::epsilon())
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

ZelAudioParameter::ZelAudioParameter (const juce::String& id, const juce::String& displayName,
                                      float defaultVal, float minimum, float maximum, float interval,
                                      float skew)
    : parameterID (id)
    , name (displayName)
    , value (juce::var (0.0))
{
    callbacks.ensureStorageAllocated (32);
    // The range comes before the default, which is given in range units and converted with it: 5
    // in 0..10 without skew is stored as 0.5.
    setRange (minimum, maximum, interval, skew);
    initialiseNormalisedDefault (range.convertTo0to1 (defaultVal));
    value.addListener (this);
}

ZelAudioParameter::ZelAudioParameter (const juce::String& id, const juce::String& displayName,
                                      ParameterType* type)
    : parameterID (id)
    , name (displayName)
    , value (juce::var (0.0))
{
    callbacks.ensureStorageAllocated (32);
    setParameterType (type);
    // Unlike the other constructor's default, the type's default is taken as already normalised.
    // The pointer is still valid here because setParameterType() keeps the object.
    initialiseNormalisedDefault (type != nullptr ? type->defaultValue : 0.0f);
    value.addListener (this);
}

ZelAudioParameter::~ZelAudioParameter()
{
    // A refresh still in the queue must not reach a destroyed parameter.
    cancelPendingUpdate();
    value.removeListener (this);
    // The type's removeAnyListeners() is not called here: the tempo notifier it
    // listens to lives in the state, which is destroyed before the parameters.
}

void ZelAudioParameter::initialiseNormalisedDefault (float normalised)
{
    defaultValue = clampNormalised (normalised);
    // Written directly, so no callback runs and no refresh is queued. The engine gets the default
    // only when something later runs the callbacks.
    value = (double) defaultValue;
}

float ZelAudioParameter::getValue() const
{
    return (float) (double) value.getValue();
}

float ZelAudioParameter::getDefaultValue() const
{
    return defaultValue;
}

void ZelAudioParameter::setValue (float newValue)
{
    // The lock drops changes from the host as well as those from the widgets.
    if (valueLocked)
        return;

    newValue = clampNormalised (newValue);
    // An unchanged value stops here, so it runs no callbacks and queues no refresh.
    if (juce::var ((double) newValue) == value.getValue())
        return;

    setByCode = true;
    value = (double) newValue;
    // The value must be stored first, because without a type the callbacks' argument is computed
    // from it.
    callCallbacks();

    // The host may call from a thread that must not touch components, so the widgets are moved
    // later on the message thread. Several changes before that collapse into one refresh.
    if (asyncRefresh)
        triggerAsyncUpdate();
}

void ZelAudioParameter::callCallbacks()
{
    for (int i = 0; i < callbacks.size(); ++i)
    {
        // The copy keeps the running function alive, and the size is read again on each pass, so a
        // callback may add or clear callbacks.
        auto callback = callbacks.getReference (i);
        callback (getRangedValue());
    }
}

juce::String ZelAudioParameter::getName (int) const
{
    return name;
}

juce::String ZelAudioParameter::getLabel() const
{
    return {};
}

// Describes the current value whatever the arguments are. The first source that applies wins: a
// disabled slider, the type, the combo box, the value strings, then the number with two decimals.
juce::String ZelAudioParameter::getText (float, int) const
{
    if (slider != nullptr && !slider->isEnabled())
        return "Disabled";
    if (parameterType != nullptr)
        return parameterType->getText();
    if (comboBox != nullptr)
        return comboBox->getText();
    if (hasValueStrings)
    {
        // The rounded ranged value is itself the index, so 2.0 picks the third string. An index
        // outside the list gives an empty text.
        const auto index = roundHalfToEven (getRangedValue());
        return juce::isPositiveAndBelow (index, valueStrings.size()) ? valueStrings[index] : juce::String();
    }
    return juce::String (getRangedValue(), 2);
}

float ZelAudioParameter::getValueForText (const juce::String& text) const
{
    return parseFiniteFloat (text);
}

bool ZelAudioParameter::isMetaParameter() const
{
    return true;
}

float ZelAudioParameter::getRangedValue() const
{
    if (parameterType != nullptr)
        return parameterType->getRangedValue();
    return range.convertFrom0to1 (getValue());
}

juce::String ZelAudioParameter::getDisplayText() const
{
    if (comboBox != nullptr)
        return name + ": " + comboBox->getText();
    return name + ": " + getText (getRangedValue(), 2);
}

// With a range of 0..4 and a stored 0.5 the position is 2, so the ID is 2, or 3 with
// comboIdOffset.
int ZelAudioParameter::getComboItemId() const
{
    // The inverse of comboBoxChanged: item IDs count positions of the range.
    // A type's own value (a beat fraction's rate) is no item, and choosing
    // the item it gave would store another value.
    return roundHalfToEven (range.convertFrom0to1 (getValue())) + (comboIdOffset ? 1 : 0);
}

// The normalised value stays, so the ranged value moves with the limits: a stored 0.5 means 5 in
// 0..10 and 10 in 0..20. With a main slider bound, the callbacks are run again for that reason.
void ZelAudioParameter::setRange (float start, float end, float interval, float skew)
{
    range = juce::NormalisableRange<float> (start, end, interval, skew, false);

    if (slider != nullptr)
    {
        // The limits go first, because a slider clamps a new value to the limits it has.
        slider->setRange (start, end, interval);
        slider->setValue (range.convertFrom0to1 (getValue()), juce::dontSendNotification);
        callCallbacks();
    }
    if (linkedSlider != nullptr)
    {
        linkedSlider->setRange (start, end, interval);
        linkedSlider->setValue (range.convertFrom0to1 (getValue()), juce::dontSendNotification);
    }
}

// Null removes the type and leaves the last range in use. The current type must not be passed
// again, since two owners would then hold one object.
void ZelAudioParameter::setParameterType (ParameterType* type)
{
    std::unique_ptr<ParameterType> incoming (type);
    if (incoming != nullptr)
    {
        incoming->parameter = this;
        range = incoming->range;
    }
    // The assignment below deletes the old type, so it has to leave what it listens to first.
    if (parameterType != nullptr)
        parameterType->removeAnyListeners();
    parameterType = std::move (incoming);
}

// Sends the current value to the engine even when it has not changed, a case setValue() skips. The
// callbacks are called in place, so they must not add to or clear the list.
void ZelAudioParameter::updateAudioSection()
{
    const juce::ScopedLock sl (audioSectionLock);
    for (int i = 0; i < callbacks.size(); ++i)
        callbacks.getReference (i) (getRangedValue());
}

// Moves at most one widget, trying slider, button and combo box in that order. The position comes
// from the range even when a type supplies the engine value.
void ZelAudioParameter::moveWidgets (juce::Slider* s, juce::Button* b, juce::ComboBox* c)
{
    const auto ranged = range.convertFrom0to1 (getValue());
    if (s != nullptr)
        s->setValue (ranged, juce::dontSendNotification);
    else if (b != nullptr)
        b->setToggleState (ranged != 0.0f, juce::sendNotification);
    else if (c != nullptr)
        c->setSelectedId (roundHalfToEven (ranged) + (comboIdOffset ? 1 : 0), juce::sendNotification);
}

void ZelAudioParameter::handleAsyncUpdate()
{
    setByCode = true;
    listeners.call ([this] (Listener& l) { l.parameterChanged (*this); });
    moveWidgets (slider, button, comboBox);
    moveWidgets (linkedSlider, linkedButton, linkedComboBox);
    setByCode = false;

    if (label != nullptr)
        label->setText (getText (getRangedValue(), 2), juce::dontSendNotification);
}

// Moves all bound widgets at once on the calling thread, so it belongs on the message thread.
// Sliders get the type's value when there is one, while buttons and boxes follow the stored value.
void ZelAudioParameter::updateComponent()
{
    const auto ranged = getRangedValue();
    const auto on = getValue() != 0.0f;
    const auto itemId = getComboItemId();

    for (auto* s : { slider, linkedSlider })
        if (s != nullptr)
            s->setValue (ranged, juce::dontSendNotification);
    for (auto* b : { button, linkedButton })
        if (b != nullptr)
            b->setToggleState (on, juce::sendNotification);
    for (auto* c : { comboBox, linkedComboBox })
        if (c != nullptr)
            c->setSelectedId (itemId, juce::sendNotification);
}

void ZelAudioParameter::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;
    listeners.add (listener);
    // The immediate call brings a new listener in step without waiting for the next change.
    listener->parameterChanged (*this);
}

void ZelAudioParameter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ZelAudioParameter::addCallback (const std::function<void (float)>& callback)
{
    callbacks.add (callback);
}

void ZelAudioParameter::clearCallbacks()
{
    callbacks.clear();
}

//==============================================================================
void ZelAudioParameter::bind (juce::Slider* s)
{
    // Binding drops the label, so a label for the new slider has to be assigned after this call.
    label = nullptr;
    showValuePopup = true;
    asyncRefresh = true;
    slider = s;
    s->addListener (this);
    s->setName (name);
    // The mouse events drive the value bubble and the double-click reset.
    s->addMouseListener (this, false);
    s->setRange (range.start, range.end, range.interval);
    s->setSkewFactor (range.skew, false);
    s->setValue (range.convertFrom0to1 (getValue()), juce::dontSendNotification);
}

void ZelAudioParameter::bind (juce::Button* b)
{
    asyncRefresh = true;
    button = b;
    b->setName (name);
    b->addMouseListener (this, false);
    // Set before the listener is added below, so this first notification does not come back as a
    // click.
    b->setToggleState (getValue() != 0.0f, juce::sendNotification);
    b->addListener (this);
}

void ZelAudioParameter::bind (juce::ComboBox* box, bool refreshAsync)
{
    asyncRefresh = refreshAsync;
    comboBox = box;
    box->setName (name);
    // Without refreshAsync the box keeps the selection it has, and setValue() queues no refresh
    // for it.
    if (refreshAsync)
    {
        box->addMouseListener (this, false);
        box->setSelectedId (getComboItemId(), juce::sendNotification);
    }
    box->addListener (this);
}

void ZelAudioParameter::bindLinked (juce::Slider* s)
{
    // A linked slider leaves the label and the refresh and bubble settings as they are.
    linkedSlider = s;
    s->addListener (this);
    s->setName (name);
    s->addMouseListener (this, false);
    s->setRange (range.start, range.end, range.interval);
    s->setSkewFactor (range.skew, false);
    s->setValue (range.convertFrom0to1 (getValue()), juce::dontSendNotification);
}

void ZelAudioParameter::bindLinked (juce::Button* b)
{
    linkedButton = b;
    b->setName (name);
    b->addMouseListener (this, false);
    b->setToggleState (getValue() != 0.0f, juce::sendNotification);
    b->addListener (this);
}

void ZelAudioParameter::bindLinked (juce::ComboBox* box)
{
    linkedComboBox = box;
    box->setName (name);
    box->addMouseListener (this, false);
    box->setSelectedId (getComboItemId(), juce::sendNotification);
    box->addListener (this);
}

// Must run before a bound widget or this parameter goes away while the other lives on, since each
// keeps a raw pointer to the other.
void ZelAudioParameter::unbindComponents()
{
    label = nullptr;
    // The loops go over the addresses of the members, so that the members themselves are set to
    // null.
    for (auto** s : { &slider, &linkedSlider })
    {
        if (*s != nullptr)
        {
            (*s)->removeListener (this);
            (*s)->removeMouseListener (this);
            *s = nullptr;
        }
    }
    for (auto** b : { &button, &linkedButton })
    {
        if (*b != nullptr)
        {
            (*b)->removeListener (this);
            (*b)->removeMouseListener (this);
            *b = nullptr;
        }
    }
    for (auto** c : { &comboBox, &linkedComboBox })
    {
        if (*c != nullptr)
        {
            (*c)->removeListener (this);
            (*c)->removeMouseListener (this);
            *c = nullptr;
        }
    }
    valuePopup.reset();
}

//==============================================================================
void ZelAudioParameter::sliderDragStarted (juce::Slider*)
{
    // The host takes everything up to endChangeGesture() as one user action, so the two calls must
    // pair up.
    beginChangeGesture();
}

void ZelAudioParameter::sliderDragEnded (juce::Slider*)
{
    endChangeGesture();
}

void ZelAudioParameter::sliderValueChanged (juce::Slider* s)
{
    if (!setByCode)
    {
        const auto normalised = range.convertTo0to1 ((float) s->getValue());
        // The message to the listeners does not store anything, so the value is set here first. A
        // slider at 5 in 0..10 without skew stores and reports 0.5.
        setValue (normalised);
        sendValueChangedMessageToListeners (normalised);

        if (valuePopup != nullptr)
            valuePopup->updateText (getDisplayText());
    }

    // Queued even when asyncRefresh is off, so the linked slider and the label follow a drag.
    triggerAsyncUpdate();
    // setValue() above has raised the flag; left set, it would make the next drag step be ignored.
    setByCode = false;
}

void ZelAudioParameter::buttonStateChanged (juce::Button*) {}

void ZelAudioParameter::buttonClicked (juce::Button* b)
{
    if (!setByCode)
    {
        // A click has no duration, so the whole gesture is opened and closed around the one
        // change.
        beginChangeGesture();
        const auto normalised = range.convertTo0to1 (b->getToggleState() ? 1.0f : 0.0f);
        setValue (normalised);
        sendValueChangedMessageToListeners (normalised);
        endChangeGesture();
    }
    setByCode = false;
}

void ZelAudioParameter::comboBoxChanged (juce::ComboBox* box)
{
    if (!setByCode)
    {
        beginChangeGesture();
        // Undoes the ID offset: with comboIdOffset, ID 3 is position 2, which in 0..4 without skew
        // is stored as 0.5.
        const auto normalised =
            range.convertTo0to1 ((float) (box->getSelectedId() - (comboIdOffset ? 1 : 0)));
        setValue (normalised);
        sendValueChangedMessageToListeners (normalised);
        endChangeGesture();
    }
    setByCode = false;
}

// Does nothing, so a write straight to the juce::Value reaches neither the callbacks nor the
// widgets from here.
void ZelAudioParameter::valueChanged (juce::Value&) {}

void ZelAudioParameter::showValuePopupFor (juce::Slider& s)
{
    // This parameter owns the bubble even when it is a child of the editor; deleting it also takes
    // it off its parent.
    valuePopup.reset();
    valuePopup = std::make_unique<PopupDisplayComponent> (s);

    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        valuePopup->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }
    else if (auto* top = s.getTopLevelComponent(); top != nullptr && top->getNumChildComponents() > 0)
    {
        // In a plug-in the bubble lives in the editor's content, which the
        // slider's window holds as its first child.
        top->getChildComponent (0)->addChildComponent (valuePopup.get());
        valuePopup->toFront (false);
    }

    valuePopup->updateText (getDisplayText());
    valuePopup->setVisible (true);
}

void ZelAudioParameter::mouseEnter (const juce::MouseEvent& e)
{
    if (!showValuePopup)
        return;
    // Buttons and combo boxes report the mouse here too, but only the two sliders get a bubble.
    if (e.eventComponent == slider && slider != nullptr)
        showValuePopupFor (*slider);
    else if (e.eventComponent == linkedSlider && linkedSlider != nullptr)
        showValuePopupFor (*linkedSlider);
}

void ZelAudioParameter::mouseExit (const juce::MouseEvent&)
{
    if (slider != nullptr)
        valuePopup.reset();
}

void ZelAudioParameter::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
        return;
    if (e.getNumberOfClicks() != 2)
        return;

    const auto ranged = range.convertFrom0to1 (defaultValue);
    // The main slider's notification takes the default through sliderValueChanged() to the engine
    // and the host. The linked slider is moved silently, so the reset is not reported twice.
    if (slider != nullptr)
        slider->setValue (ranged, juce::sendNotificationAsync);
    if (linkedSlider != nullptr)
        linkedSlider->setValue (ranged, juce::dontSendNotification);
}
} // namespace tessan
