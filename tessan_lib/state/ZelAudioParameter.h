/*
 * Declares the parameter that joins a host's automation value to the engine and to the editor's
 * widgets. The stored value stays normalised, and getRangedValue() turns it into engine units
 * through the ParameterType, if there is one, or else through the range. Callbacks serve the
 * engine and run on the thread that changes the value, while a Listener is told on registration
 * and then from the async refresh. Widget pointers are borrowed from bind() until
 * unbindComponents(); the type and the value bubble are owned.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tessan
{
class ModulationMatrixState;
class ParameterType;
class PopupDisplayComponent;

// The framework's host parameter: a normalised value 0..1 mapped to its range
// (or by an owned ParameterType), carried to the engine through bound float
// callbacks and kept in step with up to two widgets of each kind.
class ZelAudioParameter : public juce::AudioProcessorParameter,
                          public juce::Slider::Listener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public juce::MouseListener,
                          public juce::Value::Listener,
                          public juce::AsyncUpdater
{
public:
    // Changes that follow each other quickly may arrive as one parameterChanged() call, so read
    // the current value from the parameter and do not count calls.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (ZelAudioParameter&) = 0;
        virtual void popupMenuResult (ZelAudioParameter&, int) {}
    };

    ZelAudioParameter (const juce::String& parameterID, const juce::String& name, float defaultValue,
                       float minimum, float maximum, float interval, float skew);
    // Takes ownership of the type.
    ZelAudioParameter (const juce::String& parameterID, const juce::String& name, ParameterType* type);
    // Defined in the source file, because deleting the two unique_ptr members needs the full types
    // that are only declared above.
    ~ZelAudioParameter() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;

    void handleAsyncUpdate() override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonStateChanged (juce::Button*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void valueChanged (juce::Value&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    virtual float getRangedValue() const;
    // A derived class that overrides this hides the other bind() overloads unless it adds a using
    // declaration.
    virtual void bind (juce::ComboBox* box, bool refreshAsync);
    virtual void bindLinked (juce::ComboBox* box);

    void bind (juce::Slider* s);
    void bind (juce::Button* b);
    void bindLinked (juce::Slider* s);
    void bindLinked (juce::Button* b);
    void unbindComponents();

    // "name: text", shown in the value bubble.
    juce::String getDisplayText() const;

    void setRange (float start, float end, float interval, float skew);
    // Takes ownership and deletes the previous type, so a pointer got earlier from
    // getParameterType() is no longer valid.
    void setParameterType (ParameterType* type);
    ParameterType* getParameterType() const { return parameterType.get(); }

    void updateAudioSection();
    void updateComponent();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The callback receives the ranged value. It is not called on registration;
    // updateAudioSection() sends it the current value.
    void addCallback (const std::function<void (float)>& callback);
    void clearCallbacks();
    int getNumCallbacks() const { return callbacks.size(); }

    const juce::NormalisableRange<float>& getRange() const { return range; }
    juce::String getParameterID() const { return parameterID; }

    juce::String parameterID;
    bool silentLoad = false;
    bool showValuePopup = true;
    juce::Label* label = nullptr;
    ModulationMatrixState* modulationState = nullptr;
    juce::int32 destinationIndex = 0;
    // The slider, button and combo box form one group and the linked ones another. The async
    // refresh moves at most one widget in each.
    juce::Slider* slider = nullptr;
    juce::Slider* linkedSlider = nullptr;
    juce::Button* button = nullptr;
    juce::Button* linkedButton = nullptr;
    juce::ComboBox* comboBox = nullptr;
    juce::ComboBox* linkedComboBox = nullptr;
    std::unique_ptr<PopupDisplayComponent> valuePopup;
    juce::StringArray valueStrings;
    bool hasValueStrings = false;
    // Makes item IDs positions plus one, since JUCE keeps ID 0 for "nothing selected" and a range
    // may start at 0.
    bool comboIdOffset = false;
    bool valueLocked = false;

protected:
    std::unique_ptr<ParameterType> parameterType;

public:
    // Raised by setValue() and during a refresh. It covers one widget event, as the handler that
    // meets it clears it.
    bool setByCode = false;
    bool asyncRefresh = true;
    // Normalised like the stored value, so it needs the range before a slider can show it.
    float defaultValue = 0.0f;
    juce::String name;
    juce::Value value;

protected:
    juce::CriticalSection audioSectionLock;
    // With a type set this starts as a copy of the type's range, and widget positions are still
    // converted with it.
    juce::NormalisableRange<float> range;
    juce::ListenerList<Listener> listeners;
    juce::Array<std::function<void (float)>> callbacks;

    // Sets the stored normalised value directly (used by the kinds' constructors).
    void initialiseNormalisedDefault (float normalised);
    // The combo-box item ID that stands for the current value.
    int getComboItemId() const;
    void callCallbacks();
    void moveWidgets (juce::Slider* s, juce::Button* b, juce::ComboBox* c);
    void showValuePopupFor (juce::Slider& s);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAudioParameter)
};
} // namespace tessan
