#pragma once

#include "audio/LevelMeter.h"

class MainUI;

namespace tessan
{
class PluginState;
}

// The main window's level meters, and the colour cycling ("Rainbow" on the
// settings page's general tab) that turns the accent and modulation colours'
// hue by the output level.
//
// Threads: message thread only; the audio thread only fills the meter.
class LevelMeterDisplay : public tessan::LevelMeter::Listener
{
public:
    LevelMeterDisplay (MainUI& window, tessan::PluginState& state);

    // Listens to the processor's meter, or stops.
    void attach();
    void detach();

    // The level meter's linear peaks, shown in decibels from -46 to 0.
    void updateLevelMetersUI (float left, float right) override;
    // The window's timer: the colours follow the latest level while cycling.
    void updateRainbow();

    // The RMS of both channels of the meter's latest handed-over block,
    // averaged; false (level untouched) while no block waits. Reads only
    // while the meter's hand-over flag is set, so the audio thread is not
    // writing the block then.
    static bool readMeterLevel (const tessan::LevelMeter& meter, double& level);
    // Decibels shown for a linear level: -46 for silence and anything quieter.
    static double meterDecibels (float level);

    // The modulation-ring colour knobs draw with.
    static constexpr int modulationColourId = 34;
    static constexpr double meterFloorDb = -46.0;

private:
    tessan::LevelMeter* findMeter() const;

    MainUI& window;
    tessan::PluginState& state;
    // The level the rainbow last turned the colours by.
    double rainbowLevel = 0.0;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterDisplay)
};
