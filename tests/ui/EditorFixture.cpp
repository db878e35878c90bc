/*
 * Opens and closes the instrument's editor on the fixture's processor and writes the skin and
 * settings files that a test wants read on the next build.
 */
#include "ui/EditorFixture.h"

namespace tavori::test
{
EditorFixture::~EditorFixture()
{
    editor.reset();
}

TavoriAudioProcessorEditor& EditorFixture::openEditor()
{
    if (processor == nullptr)
        build();
    auto* created = processor->createEditor();
    // A failed cast leaves the new editor without an owner, so it is deleted before the throw.
    editor.reset (dynamic_cast<TavoriAudioProcessorEditor*> (created));
    if (editor == nullptr)
    {
        delete created;
        throw std::runtime_error ("createEditor did not make the instrument's editor");
    }
    return *editor;
}

void EditorFixture::closeEditor()
{
    editor.reset();
}

void EditorFixture::writeSkinPositions (const juce::String& positionsXml)
{
    // Call this before build(), as the tests do, so that the processor starts with these files.
    const auto data = dataFolder();
    const auto skin = data.getChildFile ("Skins").getChildFile ("Test");
    skin.createDirectory();
    skin.getChildFile ("Positions.txt").replaceWithText (positionsXml);
    data.getChildFile ("Settings.txt")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Settings SkinName=\"Test\" Rainbow=\"0\" Voices=\"24\"/>\n");
}
} // namespace tavori::test
