#pragma once

#include "pages/sound/AtmosphereComponent.h"
#include "pages/sound/EnvComponent.h"
#include "pages/sound/GestraComponent.h"
#include "pages/sound/Keys.h"
#include "pages/sound/LFOComponent.h"
#include "window/TabbedScreen.h"

#include "state/ModulationMatrixState.h"
#include "state/ZelAudioParameter.h"

#include <memory>

namespace tessan
{
class PluginState;
}
class MainUI;

// The main window's lower tab screen: the keyboard, Gestra, envelope, LFO
// and atmosphere pages behind five image tabs. bindToState builds and binds
// the pages and prepares their drag handles for the window's modulation
// drag; as a matrix listener it refreshes the modulation pages.
//
// Message thread only.
class BottomTabbedScreen : public TabbedScreen,
                           public tessan::ModulationMatrixState::Listener,
                           public juce::Slider::Listener,
                           public tessan::ZelAudioParameter::Listener
{
public:
    BottomTabbedScreen();
    ~BottomTabbedScreen() override;

    // Once, after the screen was added to the window; window may be null (tests).
    void bindToState (tessan::PluginState& state, MainUI* window);

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void rowUpdated (tessan::MatrixRow*, bool) override {}
    void sourceEnabled (int, bool, bool) override {}
    void matrixStateChanged (bool rebuild) override;
    void rowEnabled (tessan::MatrixRow* row) override;
    void parameterChanged (tessan::ZelAudioParameter&) override {}

    static constexpr float gestraMargin = 0.011f;

    tessan::PluginState* state = nullptr;
    std::unique_ptr<Keys> keys;
    std::unique_ptr<GestraComponent> gestraPage;
    std::unique_ptr<EnvComponent> envelopePage;
    std::unique_ptr<LFOComponent> lfoPage;
    std::unique_ptr<AtmosphereComponent> atmospherePage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomTabbedScreen)
};
