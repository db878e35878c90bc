#include "TavoriExpansionInstaller.h"

#include <gtest/gtest.h>

TEST (TavoriExpansionInstaller, ConstructedIdleWithItsOwnPool)
{
    TavoriExpansionInstaller installer;
    EXPECT_EQ (installer.getJobName(), "Expansion Install TA3");
    EXPECT_EQ (installer.packageFile, juce::File());
    EXPECT_EQ (installer.dataFolder, juce::File());
    EXPECT_EQ (installer.instrumentFolder, juce::File());
    EXPECT_TRUE (installer.errors.isEmpty());
    EXPECT_EQ (installer.getPool().getNumThreads(), 1);
    EXPECT_EQ (installer.getPool().getNumJobs(), 0);
    EXPECT_FALSE (installer.isRunning());
}

TEST (TavoriExpansionInstaller, AJobWithoutAPackageDoesNothing)
{
    TavoriExpansionInstaller installer;
    installer.getPool().addJob (&installer, false);
    ASSERT_TRUE (installer.getPool().waitForJobToFinish (&installer, -1));
    EXPECT_TRUE (installer.errors.isEmpty());
    EXPECT_EQ (installer.packageFile, juce::File());
    EXPECT_EQ (installer.getPool().getNumJobs(), 0);
}
