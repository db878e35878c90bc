/*
 * Applies two global switches and stores them in the settings file. Setup hands over the state and
 * window and reads the file. After that a click goes through buttonClicked to a handler, which
 * changes the running processor and any open window first and then saves the one attribute.
 */
#include "GeneralTab.h"

#include "Keys.h"
#include "MainUI.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

GeneralTab::GeneralTab()
{
    mpeToggle.setTooltip ("MPE (Multidimensional Polyphonic Expression) is a new midi standard which Tavori "
                          "supports. Turn this ON if "
                          "you have an MPE keyboard or controller to get the most out of it. If you don't "
                          "have such a keyboard leave "
                          "this feature off. This setting is global and will affect every instrument. Some "
                          "DAWs might not support "
                          "MPE, or might need extra steps to get working correctly.");
    gpuToggle.setTooltip (
        "Turn this off if you have an underpowered GPU or if you are experiencing Graphical issues.");

    for (auto* b : { &mpeToggle, &gpuToggle })
    {
        b->setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
        b->setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::grey);
        addAndMakeVisible (b);
        b->addListener (this);
    }
}

GeneralTab::~GeneralTab()
{
    mpeToggle.removeListener (this);
    gpuToggle.removeListener (this);
}

void GeneralTab::setPluginStateAndMainUI (tessan::PluginState& s, MainUI* window)
{
    state = &s;
    mainUI = window;
    settings = state->loadSettingsFile();

    // Without a settings file the page falls back to the Light skin with GPU rendering on.
    if (settings != nullptr)
    {
        skinName = settings->getStringAttribute ("SkinName");
        // A missing attribute counts as on. No notification is sent, so showing the stored value
        // does not run the click handler and write the file again.
        gpuToggle.setToggleState (settings->getBoolAttribute ("EnableGUIRenderer", true),
                                  juce::dontSendNotification);
    }
    else
    {
        skinName = "Light";
        gpuToggle.setToggleState (true, juce::dontSendNotification);
    }
}

void GeneralTab::buttonClicked (juce::Button* button)
{
    // The click handlers and saveSetting use state without checking it, so this test has to come
    // first.
    if (state == nullptr)
        return;
    if (button == &mpeToggle)
        mpeClicked();
    else if (button == &gpuToggle)
        gpuClicked();
}

void GeneralTab::saveSetting (const juce::String& name, bool on)
{
    // Loading again keeps attributes that were changed in the file since the page last read it,
    // which saving the older copy would overwrite.
    settings = state->loadSettingsFile();
    if (settings == nullptr)
        return;
    settings->setAttribute (name, on ? 1 : 0);
    state->saveSettingsFile (settings.get());
}

void GeneralTab::mpeClicked()
{
    const bool on = mpeToggle.getToggleState();
    // The cast is unchecked, so the state must belong to a TavoriAudioProcessor.
    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    processor.enableGlobalMPEMode (on);
    // The keyboard is updated just when the whole chain down to it exists; the processor's mode
    // and the saved setting do not depend on it.
    if (mainUI != nullptr && mainUI->bottomScreen != nullptr && mainUI->bottomScreen->keys != nullptr)
        mainUI->bottomScreen->keys->setMPEMode (on);
    saveSetting ("MPEMode", on);
}

void GeneralTab::gpuClicked()
{
    const bool on = gpuToggle.getToggleState();
    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    // The flag is set on the processor even when no editor can be reached, and the choice is still
    // saved below.
    processor.openGLEnabled = on;

    // Without a window or an editor there is no renderer to attach or detach.
    if (auto* editor = mainUI != nullptr ? mainUI->editor : nullptr)
    {
        if (on)
        {
            editor->openGLRender.attachOpenGL (*editor);
            editor->repaint();
        }
        else
        {
            editor->openGLRender.detachOpenGL();
        }
    }
    saveSetting ("EnableGUIRenderer", on);
}

void GeneralTab::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Positions are fractions of the page, so the toggles scale with it. At 800 by 600 the MPE
    // toggle lands at 40, 240 with a size of 320 by 42.
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch)
    {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (cw * w),
                     juce::roundToInt (ch * h));
    };
    place (mpeToggle, 0.05f, 0.4f, 0.4f, 0.07f);
    place (gpuToggle, 0.05f, 0.6f, 0.4f, 0.07f);
}
