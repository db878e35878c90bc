#pragma once

#include "SkinStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::skins
{
// Writes the generated skins into a settings root's data folder "Skins":
// a skin only where its folder is missing, so a second run and the user's own
// skins are left alone; force rewrites the generator's own files and no others.
class SkinWriter
{
public:
    // The styles default to the three skins; tests may write fewer.
    explicit SkinWriter (juce::File settingsRoot, std::vector<SkinStyle> styles = SkinStyle::all());

    struct Report
    {
        juce::StringArray written; // skin names
        juce::StringArray kept;
        juce::StringArray failures;
        bool ok() const { return failures.isEmpty(); }
    };

    Report write (bool force) const;
    juce::File getSkinsFolder() const;

    // Writes every file of one skin into its folder; false when one failed.
    static bool writeSkin (const SkinStyle& style, const juce::File& folder);
    // The relative path of every file a generated skin holds.
    static juce::StringArray skinFiles();
    static std::unique_ptr<juce::XmlElement> createSkinSettings (const SkinStyle& style);

    static constexpr int topKnobSize = 120;
    static constexpr int bottomKnobSize = 72;
    static constexpr int favouritesSize = 28;

private:
    juce::File settingsRoot;
    std::vector<SkinStyle> styles;
};
} // namespace tavori::skins
