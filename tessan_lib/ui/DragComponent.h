#pragma once

namespace juce
{
class Component;
}

namespace tessan
{
// Mix-in of the framework's draggable widgets (knobs and image toggles): a
// way back to the widget and two flags its owner sets at construction.
class DragComponent
{
public:
    DragComponent (juce::Component* ownerComponent, bool firstFlag, bool secondFlag) noexcept
        : component (ownerComponent)
        , flag1 (firstFlag)
        , flag2 (secondFlag)
    {
    }

    juce::Component* component = nullptr;
    bool flag1 = false;
    bool flag2 = false;
};
} // namespace tessan
