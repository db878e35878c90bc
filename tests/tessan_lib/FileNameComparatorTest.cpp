/*
 * Checks the order of files by name: digits compare as numbers, while case, folder and extension
 * do not count.
 */
#include "ui/FileNameComparator.h"

#include <gtest/gtest.h>

namespace
{
juce::File file (const char* path)
{
    return juce::File ("/lib").getChildFile (path);
}

// Only the sign of a comparison is tested, as its size carries no meaning.
int sign (int v)
{
    return (v > 0) - (v < 0);
}

TEST (FileNameComparatorTest, NamesCompareAsPeopleReadThem)
{
    struct Case
    {
        const char* first;
        const char* second;
        int expected;
    };
    // Only the last extension is dropped: "Strings.1.wav" keeps its 1 and so sorts before
    // "Strings.2.wav".
    for (const auto& c : { Case{ "Wave 9.wav", "Wave 10.wav", -1 }, Case{ "Wave 10.wav", "Wave 9.wav", 1 },
                           Case{ "bass.wav", "Bass.aif", 0 }, Case{ "a/Pad.wav", "b/c/Pad.wav", 0 },
                           Case{ "Pad.wav", "Pad 2.wav", -1 }, Case{ "Pad 2.wav", "Pad 10.wav", -1 },
                           Case{ "Lead.wav", "bass.wav", 1 }, Case{ "Strings.1.wav", "Strings.2.wav", -1 } })
        EXPECT_EQ (sign (tessan::FileNameComparator::compareElements (file (c.first), file (c.second))),
                   c.expected)
            << c.first << " / " << c.second;
}

TEST (FileNameComparatorTest, AStableSortKeepsEqualNamesInTheirOrder)
{
    juce::Array<juce::File> files{ file ("Wave 10.wav"), file ("bass.wav"),  file ("x/Wave 9.wav"),
                                   file ("Bass.aif"),    file ("Pad 2.wav"), file ("Pad.wav") };
    tessan::FileNameComparator comparator;
    // The true asks for a stable sort. "bass.wav" and "Bass.aif" compare equal, so only stability
    // keeps them in this order.
    files.sort (comparator, true);
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString ("|"), "bass.wav|Bass.aif|Pad.wav|Pad 2.wav|Wave 9.wav|Wave 10.wav");
}
} // namespace
