#pragma once

#include "ui/TessanDefaultLookAndFeel.h"

// The instrument's look and feel: the framework's default with the program's
// colours. The skins recolour the two accent colours.
class DravikLookAndFeel : public tessan::TessanDefaultLookAndFeel
{
public:
    DravikLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikLookAndFeel)
};
