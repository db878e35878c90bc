#include "state/ZelAudioParameter.h"

#include <gtest/gtest.h>

TEST (ZelAudioParameterBuild, Constructs)
{
    tessan::ZelAudioParameter p ("id", "Name", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);
}
