/*
 * Drives the two level bars and the rainbow colours from one meter found by name. Peaks arrive
 * through the listener callback and are clamped to decibels, while the window's timer pulls the
 * RMS of the waiting block and turns it into a hue rotation. The window's meter knobs must exist
 * before attach, because the callback uses them unchecked.
 */
#include "window/LevelMeterDisplay.h"

#include "ui/TessanDefaultLookAndFeel.h"
#include "window/MainUI.h"

#include <cmath>

LevelMeterDisplay::LevelMeterDisplay (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

tessan::LevelMeter* LevelMeterDisplay::findMeter() const
{
    // Searched afresh on each call; with no match, attach and detach do nothing and the rainbow
    // keeps its last level.
    for (auto* meter : state.levelMeters)
        if (meter->name == "Meter")
            return meter;
    return nullptr;
}

void LevelMeterDisplay::attach()
{
    if (auto* meter = findMeter())
        meter->addListener (this);
}

void LevelMeterDisplay::detach()
{
    if (auto* meter = findMeter())
        meter->removeListener (this);
}

bool LevelMeterDisplay::readMeterLevel (const tessan::LevelMeter& meter, double& level)
{
    // The acquire load keeps the buffer reads below from moving ahead of this check.
    if (!meter.levelsReady.load (std::memory_order_acquire))
        return false;
    const auto& buffer = meter.displayBuffer;
    const int length = juce::jmin (meter.blockLength, buffer.getNumSamples());
    const auto rms = [&] (int channel)
    {
        // A missing channel counts as silence but the sum is still halved: a mono block with RMS
        // 0.5 gives 0.25.
        if (buffer.hasBeenCleared() || length <= 0 || channel >= buffer.getNumChannels())
            return 0.0;
        const auto* samples = buffer.getReadPointer (channel);
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += (double) samples[i] * (double) samples[i];
        return std::sqrt (sum / (double) length);
    };
    level = (rms (0) + rms (1)) / 2.0;
    return true;
}

void LevelMeterDisplay::updateRainbow()
{
    auto& skinLook = state.getLookAndFeel();
    auto& settingsPage = *window.settingsPage;
    const auto& colours = settingsPage.colourTab;
    if (settingsPage.generalTab.rainbowToggle.getToggleState())
    {
        settingsPage.rainbowActive = true;
        // Between two hand-overs the colours stay where the last block put them.
        if (auto* meter = findMeter())
            readMeterLevel (*meter, rainbowLevel);
        // The rotation is a fraction of the hue circle, so a level of 0.25 turns the colours by 90
        // degrees.
        const auto turn = (float) rainbowLevel;
        skinLook.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId,
                            colours.mainColour.withRotatedHue (turn));
        skinLook.setColour (modulationColourId, colours.modColour.withRotatedHue (turn));
    }
    else if (settingsPage.rainbowActive)
    {
        // Runs once after the toggle goes off; clearing rainbowActive keeps later ticks from
        // setting these colours again.
        skinLook.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, colours.mainColour);
        skinLook.setColour (modulationColourId, colours.modColour);
        settingsPage.rainbowActive = false;
        rainbowLevel = 0.0;
    }
}

double LevelMeterDisplay::meterDecibels (float level)
{
    // Zero has no logarithm, so it gets a value below the floor. 0.5 gives about -6 dB; 0.001
    // gives -60, raised to -46.
    const double db = level > 0.0f ? 20.0 * std::log10 ((double) level) : -96.0;
    return db < meterFloorDb ? meterFloorDb : db;
}

void LevelMeterDisplay::updateLevelMetersUI (float left, float right)
{
    window.leftMeter->setValue (meterDecibels (left), juce::sendNotificationAsync);
    window.rightMeter->setValue (meterDecibels (right), juce::sendNotificationAsync);
}
