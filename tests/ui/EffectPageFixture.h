#pragma once

#include "processor/ProcessorFixture.h"
#include "support/Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::test
{
// A real processor for the effect pages. Pages a test builds are bound to
// its parameters; unbindAll runs before they go, as the main window does.
class EffectPageFixture : public ProcessorFixture
{
protected:
    void SetUp() override { build(); }
    void TearDown() override { unbindAll(); }

    tessan::PluginState& state() const { return processor->state; }
    void unbindAll() const;
    const float* destination (int index) const;
    // A preset file written from the current state, then loaded back later.
    juce::File savePresetAs (const juce::String& name) const;

    // The page painted over the window's dark grey at a scale.
    static juce::Image render (juce::Component& page, float scale);
};
} // namespace tavori::test
