#pragma once

#include "window/AlertPresenter.h"

namespace tavori::test
{
// Stands in for the alert windows while it lives: records each alert's title
// and answers with the first button at once.
struct RecordingAlerts : AlertPresenter
{
    RecordingAlerts();
    ~RecordingAlerts() override;
    void show (juce::MessageBoxIconType, const juce::String& title, const juce::String&,
               const juce::StringArray&, juce::Component*, std::function<void (int)> done) override;

    juce::StringArray titles;
};
} // namespace tavori::test
