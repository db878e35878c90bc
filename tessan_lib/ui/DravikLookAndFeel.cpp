#include "ui/DravikLookAndFeel.h"

DravikLookAndFeel::DravikLookAndFeel()
{
    namespace Colours = juce::Colours;
    const auto azure = Colours::azure;

    setColour (mainColourId, azure);
    setColour (secondColourId, azure);
    setColour (0x1005700, Colours::black.withBrightness (0.08f));
    setColour (0x1000700, Colours::black.brighter (0.2f));
    setColour (0x1000400, azure.withAlpha ((juce::uint8) 0xB2));
    setColour (0x1000300, azure.withAlpha ((juce::uint8) 0x66));
    setColour (0x1001C00, azure);
    setColour (0x1001B00, Colours::black.brighter (0.4f));
    setColour (0x1000AF0, Colours::black.brighter (0.4f));
    setColour (0x1000AF1, Colours::black);
    setColour (0x1001312, Colours::grey);
    setColour (0x1000101, azure);
    setColour (0x1000100, Colours::grey);
    setColour (0x1006501, azure.contrasting());
    setColour (0x1000281, azure.withAlpha ((juce::uint8) 0xCC));
    setColour (0x1005000, Colours::ivory);
    setColour (0x22, azure);
    setColour (0x1001700, Colours::transparentBlack);
    setColour (0x1006003, azure);
    setColour (0x1006004, azure.withRotatedHue (0.1f));
    setColour (0x1006000, Colours::black.brighter (0.2f));
}
