#pragma once

#include "window/FileChooserPresenter.h"

namespace tavori::test
{
// Stands in for the file chooser while it lives: answers every file request
// with `answer`, later, as the native chooser does, and records the patterns
// asked for. A folder request is a test failure.
struct PackageChooser : FileChooserPresenter
{
    PackageChooser();
    ~PackageChooser() override;
    void chooseFolder (const juce::String&, const juce::File&,
                       std::function<void (const juce::File&)>) override;
    void chooseFile (const juce::String&, const juce::File&, const juce::String& patterns,
                     std::function<void (const juce::File&)> done) override;

    juce::File answer;
    juce::StringArray patternsAsked;
};
} // namespace tavori::test
