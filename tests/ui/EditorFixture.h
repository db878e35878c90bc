#pragma once

#include "processor/ProcessorFixture.h"

#include "support/MessageLoop.h"
#include "window/MainUI.h"
#include "window/PluginEditor.h"

#include <memory>

namespace tavori::test
{
// A real processor with its editor made the way the stand-alone wrapper
// makes it (createEditor); the editor goes before the processor.
class EditorFixture : public ProcessorFixture
{
protected:
    ~EditorFixture() override;

    // Builds the processor first when there is none.
    TavoriAudioProcessorEditor& openEditor();
    void closeEditor();

    MainUI& mainUI() const { return *editor->mainUI; }
    // Writes the skin "Test" with this positions root and selects it in the settings.
    static void writeSkinPositions (const juce::String& positionsXml);

    std::unique_ptr<TavoriAudioProcessorEditor> editor;
};
} // namespace tavori::test
