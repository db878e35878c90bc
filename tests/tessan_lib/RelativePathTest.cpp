/*
 * Checks the two directions between a file and its path relative to a folder: below() makes the
 * path, and resolve() turns it back into a file and refuses paths that lead outside.
 */
#include "platform/RelativePath.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>

using tessan::RelativePath;

TEST (RelativePath, BelowGivesThePathInsideTheFolderOnly)
{
    tavori::test::TemporaryFolder tmp;
    const auto folder = tmp.get().getChildFile ("LFOs");

    struct Case
    {
        juce::File file;
        juce::String expected;
    };
    // LFOs2 begins with the same letters as LFOs, so a plain comparison of path starts would take
    // it for a file inside. The folder itself also gives an empty path.
    for (const auto& c : { Case{ folder.getChildFile ("a.wav"), "a.wav" },
                           Case{ folder.getChildFile ("sub/b.wav"), "sub/b.wav" },
                           Case{ tmp.get().getChildFile ("LFOs2/c.wav"), "" },
                           Case{ tmp.get().getChildFile ("other/d.wav"), "" }, Case{ folder, "" } })
        EXPECT_EQ (RelativePath::below (folder, c.file), c.expected) << c.file.getFullPathName();

    EXPECT_EQ (RelativePath::below (juce::File(), folder.getChildFile ("a.wav")), "");
}

TEST (RelativePath, ResolveNeverLeavesTheFolder)
{
    tavori::test::TemporaryFolder tmp;
    const auto folder = tmp.get().getChildFile ("LFOs");

    struct Case
    {
        const char* path;
        juce::File expected;
    };
    // sub/../../x.wav enters sub, returns to LFOs and then leaves it, so it is refused with an
    // empty File. Backslashes count as separators as well.
    for (const auto& c : { Case{ "a.wav", folder.getChildFile ("a.wav") },
                           Case{ "sub/b.wav", folder.getChildFile ("sub/b.wav") },
                           Case{ "sub\\b.wav", folder.getChildFile ("sub/b.wav") }, Case{ "", folder },
                           Case{ "../secret.wav", juce::File() }, Case{ "sub/../../x.wav", juce::File() },
                           Case{ "..\\x.wav", juce::File() }, Case{ "/etc/passwd", juce::File() },
                           Case{ "~/x.wav", juce::File() }, Case{ "C:/x.wav", juce::File() } })
        EXPECT_EQ (RelativePath::resolve (folder, c.path), c.expected) << c.path;

    EXPECT_EQ (RelativePath::resolve (juce::File(), "a.wav"), juce::File());
}
