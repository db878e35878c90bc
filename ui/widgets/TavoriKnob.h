#pragma once

#include "ui/Knob.h"

// The program's knob: everything comes from the framework knob.
class TavoriKnob : public tessan::Knob
{
public:
    TavoriKnob() = default;
    ~TavoriKnob() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriKnob)
};
