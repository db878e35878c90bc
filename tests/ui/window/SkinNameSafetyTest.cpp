#include "ui/EditorFixture.h"

#include "support/MessageLoop.h"

using namespace tavori::test;

namespace
{
class SkinNameSafetyTest : public EditorFixture
{
};

// A skin name from the settings file that would lead out of "Skins" is a
// skin that is not there: nothing is read or written through it.
TEST_F (SkinNameSafetyTest, ANameLeadingOutOfSkinsReadsAndWritesNothingThere)
{
    const auto outside = dataFolder().getChildFile ("Elsewhere");
    outside.createDirectory();
    outside.getChildFile ("Positions.txt").replaceWithText ("<Positions WindowSize=\"0 0 640 480\"/>");
    dataFolder().getChildFile ("Skins").createDirectory();
    dataFolder()
        .getChildFile ("Settings.txt")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Settings SkinName=\"../Elsewhere\" Rainbow=\"0\" Voices=\"24\"/>\n");

    build();
    EXPECT_EQ (processor->state.positions, nullptr);
    openEditor();
    pumpMessages (5);
    EXPECT_EQ (editor->getBaseWidth(), 1800);
    closeEditor();

    EXPECT_FALSE (outside.getChildFile ("Positions Debug.txt").exists());
    EXPECT_FALSE (outside.getChildFile ("Skin Settings.txt").exists());
    EXPECT_EQ (outside.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}
} // namespace
