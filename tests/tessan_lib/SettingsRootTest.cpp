/*
 * Shows that a settings folder override applies only while its object lives, and that leaving a
 * scope brings back the folder in force before it.
 */
#include "platform/SettingsRoot.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using tessan::SettingsRoot;

TEST (SettingsRootTest, AnOverrideHoldsWhileItLivesAndNestedOnesUnwindInOrder)
{
    const auto own = tavori::test::TestEnvironment::getDataHome().getChildFile ("TessanVST");
    EXPECT_EQ (SettingsRoot::get(), own);

    const juce::File outer ("/tmp/outer-root"), inner ("/tmp/inner-root");
    {
        // Needs a name: an unnamed object would end with this statement.
        const SettingsRoot::ScopedOverride first (outer);
        EXPECT_EQ (SettingsRoot::get(), outer);
        {
            const SettingsRoot::ScopedOverride second (inner);
            EXPECT_EQ (SettingsRoot::get(), inner);
        }
        EXPECT_EQ (SettingsRoot::get(), outer);
    }
    EXPECT_EQ (SettingsRoot::get(), own);
}
