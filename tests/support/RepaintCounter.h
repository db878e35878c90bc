#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::test
{
// Hears every repaint a component asks for, by standing in as its cached
// image (Component::repaint invalidates the cached image first). The
// component must be visible for repaints to happen at all.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // Installs itself on the component, which owns it from then on.
    static RepaintCounter& attachTo (juce::Component& component);

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    int count = 0;
    juce::Array<juce::Rectangle<int>> areas;
};
} // namespace tavori::test
