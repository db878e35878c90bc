/*
 * Steps tessan::ADSR one process() call at a time and checks its levels, stage order and step
 * counts. The path runs through attack, hold, decay and sustain, then release and idle after
 * gateOff(), with stage, output and stageChanged read as public fields between steps. The attack,
 * decay and release curves are one-pole filters aimed slightly past their end level, so they cross
 * it after a finite number of steps and are clamped there. Most expected counts follow from that
 * formula, with rates given in steps.
 */
#include "dsp/ADSR.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Steps until the envelope reaches the stage, returning the number of steps; -1 if it never does.
int stepsUntilStage (tessan::ADSR& env, int stage, int limit = 100000)
{
    // Steps before it looks, so a stage that is already current still costs one step and returns
    // 1, not 0.
    for (int i = 1; i <= limit; ++i)
    {
        env.process();
        if (env.stage == stage)
            return i;
    }
    return -1;
}
} // namespace

TEST (ADSR, ConstructionValues)
{
    tessan::ADSR env;
    EXPECT_FALSE (env.used);
    EXPECT_EQ (env.stage, tessan::ADSR::attack);
    EXPECT_EQ (env.previousStage, 0);
    EXPECT_FALSE (env.stageChanged);
    EXPECT_EQ (env.output, 0.0f);
    EXPECT_FLOAT_EQ (env.attackRate, 4.41f);
    EXPECT_FLOAT_EQ (env.decayRate, 4.41f);
    EXPECT_FLOAT_EQ (env.releaseRate, 4.41f);
    EXPECT_EQ (env.sustainLevel, 1.0f);
    EXPECT_FLOAT_EQ (env.targetRatioA, 0.3f);
    EXPECT_FLOAT_EQ (env.targetRatioDR, 0.0001f);
    // The attack aims at 1.3, so after n steps the level is 1.3 * (1 - coef^n). This coefficient
    // makes coef^n equal 0.3 / 1.3 at n = 4.41, which is where the level crosses 1.
    EXPECT_FLOAT_EQ (env.attackCoef, (float) std::exp (-std::log (1.3 / 0.3) / 4.41));
    EXPECT_FLOAT_EQ (env.attackBase, 1.3f * (1.0f - env.attackCoef));
    EXPECT_FLOAT_EQ (env.decayBase, (1.0f - 0.0001f) * (1.0f - env.decayCoef));
    // Release aims at -0.0001 rather than 0, since an exponential would only approach 0 and the
    // stage would have no definite end.
    EXPECT_FLOAT_EQ (env.releaseBase, -0.0001f * (1.0f - env.releaseCoef));
}

TEST (ADSR, AttackIsOnePoleTowardsItsOvershootTarget)
{
    tessan::ADSR env;
    // A slow rate keeps all 50 steps below the clamp at 1: the last one is near 1.3 * (1 - exp
    // (-1.466 * 50 / 1000)) = 0.092.
    env.setAttackRate (1000.0f);
    float expected = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        expected = 1.3f * (1.0f - env.attackCoef) + expected * env.attackCoef;
        ASSERT_FLOAT_EQ (env.process(), expected);
    }
}

TEST (ADSR, ConstructionRateReachesFullLevelOnTheFifthStep)
{
    tessan::ADSR env;
    env.setSustainLevel (0.5f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_LT (env.process(), 1.0f) << "step " << i;
    // Unclamped, steps 4 and 5 would give about 0.956 and 1.053, so the fifth is the first to
    // reach 1 and is cut to exactly 1.
    EXPECT_EQ (env.process(), 1.0f);
    EXPECT_EQ (env.stage, tessan::ADSR::hold);
    EXPECT_EQ (env.process(), 1.0f); // hold with 0 samples lasts one step
    EXPECT_EQ (env.stage, tessan::ADSR::decay);
    EXPECT_LT (env.process(), 1.0f);
}

TEST (ADSR, AttackFromZeroAndReleaseFromOneTakeTheirRateRoundedUp)
{
    // The fractions keep the crossing away from a whole step, where float rounding could move the
    // count by one.
    for (const auto rate : { 4.41f, 10.5f, 50.5f, 200.5f, 2000.5f })
    {
        SCOPED_TRACE (rate);
        const auto expectedSteps = (int) std::ceil (rate);

        tessan::ADSR env;
        env.setAttackRate (rate);
        EXPECT_EQ (stepsUntilStage (env, tessan::ADSR::hold), expectedSteps);
        EXPECT_EQ (env.output, 1.0f);

        tessan::ADSR rel;
        rel.setAttackRate (0.0f);
        rel.setReleaseRate (rate);
        // With attack rate 0 this one step reaches 1, so the release is timed over the full range
        // from 1 to 0.
        rel.process(); // full level at once
        rel.gateOff();
        EXPECT_EQ (stepsUntilStage (rel, tessan::ADSR::idle), expectedSteps);
        EXPECT_EQ (rel.output, 0.0f);
    }
}

TEST (ADSR, HoldKeepsFullLevelForHoldSamplesPlusOneSteps)
{
    for (const auto hold : { 0.0f, 3.0f, 10.0f })
    {
        SCOPED_TRACE (hold);
        tessan::ADSR env;
        // Sustain must be below 1 here: with a sustain of 1 the output would stay at 1 and the
        // counting loop below would not end.
        env.setSustainLevel (0.2f);
        env.holdSamples = hold;
        ASSERT_GT (stepsUntilStage (env, tessan::ADSR::hold), 0);
        int stepsAtFull = 0;
        while (env.process() == 1.0f)
            ++stepsAtFull;
        // The step that entered hold was consumed by stepsUntilStage and is not counted. With
        // holdSamples 3, four more steps return 1, and the loop ends on the first decay step.
        EXPECT_EQ (stepsAtFull, (int) hold + 1);
        EXPECT_EQ (env.holdCounter, 0.0f); // reset by the decay
    }
}

TEST (ADSR, DecaySettlesOnSustainInAboutTheDecayRate)
{
    tessan::ADSR env;
    env.setSustainLevel (0.5f);
    env.setDecayRate (1000.0f);
    ASSERT_GT (stepsUntilStage (env, tessan::ADSR::decay), 0);

    const auto steps = stepsUntilStage (env, tessan::ADSR::sustain);
    // The rate describes a fall from 1 to 0. A fall to 0.5 with a target of 0.4999 needs coef^n =
    // 0.0001 / 0.5001, which comes after about 925 steps, so the range is loose on purpose.
    EXPECT_GT (steps, 800);
    EXPECT_LE (steps, 1001);
    EXPECT_EQ (env.output, 0.5f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (env.process(), 0.5f);
    EXPECT_EQ (env.stage, tessan::ADSR::sustain);
}

TEST (ADSR, SustainOfOneEndsTheDecayOnItsFirstStep)
{
    tessan::ADSR env;
    ASSERT_GT (stepsUntilStage (env, tessan::ADSR::decay), 0);
    EXPECT_EQ (env.process(), 1.0f);
    EXPECT_EQ (env.stage, tessan::ADSR::sustain);
}

TEST (ADSR, SustainChangeRetargetsARunningDecay)
{
    tessan::ADSR env;
    env.setSustainLevel (0.8f);
    env.setDecayRate (500.0f);
    ASSERT_GT (stepsUntilStage (env, tessan::ADSR::decay), 0);
    env.process();
    env.setSustainLevel (0.1f);
    stepsUntilStage (env, tessan::ADSR::sustain);
    // A decay still aimed just below 0.8 could not get down to 0.1. The exact comparison also
    // shows that the end level is the new sustain.
    EXPECT_EQ (env.output, 0.1f);
}

TEST (ADSR, ZeroRateGivesZeroCoefficientAndEndsTheStageAtOnce)
{
    EXPECT_EQ (tessan::ADSR::curveCoef (0.0f, 0.3f), 0.0f);
    EXPECT_EQ (tessan::ADSR::curveCoef (0.0f, 0.0001f), 0.0f);

    tessan::ADSR env;
    env.setAttackRate (0.0f);
    env.setDecayRate (0.0f);
    env.setReleaseRate (0.0f);
    env.setSustainLevel (0.25f);
    // With coefficient 0 the output jumps straight to the curve's target of 1.3 and is clamped to
    // 1. The next step is spent in hold, so the decay ends on the third.
    EXPECT_EQ (env.process(), 1.0f);
    EXPECT_EQ (env.stage, tessan::ADSR::hold);
    env.process();
    EXPECT_EQ (env.process(), 0.25f);
    EXPECT_EQ (env.stage, tessan::ADSR::sustain);
    env.gateOff();
    EXPECT_EQ (env.process(), 0.0f);
    EXPECT_EQ (env.stage, tessan::ADSR::idle);
}

TEST (ADSR, GateOffAndGateOn)
{
    tessan::ADSR idle;
    idle.setAttackRate (0.0f);
    idle.setReleaseRate (0.0f);
    idle.process();
    idle.gateOff();
    idle.process();
    ASSERT_EQ (idle.stage, tessan::ADSR::idle);
    // A second gateOff() on an idle envelope must not restart the release.
    idle.gateOff();
    EXPECT_EQ (idle.stage, tessan::ADSR::idle);
    EXPECT_EQ (idle.process(), 0.0f);

    // A release during the attack starts from the level reached.
    tessan::ADSR env;
    env.setAttackRate (100.0f);
    env.setReleaseRate (100.0f);
    for (int i = 0; i < 10; ++i)
        env.process();
    const auto level = env.output;
    env.gateOff();
    EXPECT_EQ (env.stage, tessan::ADSR::release);
    const auto next = env.process();
    EXPECT_LT (next, level);
    // The release coefficient at rate 100 is about exp (-9.21 / 100) = 0.912, so one step keeps a
    // little over 0.9 of the level. A jump to full level or to 0 would fail one of the two bounds.
    EXPECT_GT (next, 0.9f * level);

    // A new note rises from the current level, not from 0.
    env.gateOn();
    EXPECT_EQ (env.stage, tessan::ADSR::attack);
    // gateOn() raises the flag itself, before any process() call.
    EXPECT_TRUE (env.stageChanged);
    EXPECT_GT (env.process(), next);
}

TEST (ADSR, StageChangedMarksExactlyTheStepsThatChangeStage)
{
    tessan::ADSR env;
    env.setSustainLevel (0.5f);
    // The comma operator runs process() first and then reads the flag that this step left behind.
    EXPECT_TRUE ((env.process(), env.stageChanged)); // idle before the first step
    EXPECT_FALSE ((env.process(), env.stageChanged));
    stepsUntilStage (env, tessan::ADSR::hold);
    EXPECT_TRUE (env.stageChanged);
    // The step before reached only about 0.956, so lastOutput holds the level of the step just
    // made, not of the one before it.
    EXPECT_EQ (env.lastOutput, 1.0f);
    env.process(); // hold to decay
    EXPECT_TRUE (env.stageChanged);
    env.process();
    EXPECT_FALSE (env.stageChanged);
}

TEST (ADSR, ResetClearsLevelAndPreviousStage)
{
    tessan::ADSR env;
    env.setSustainLevel (0.5f);
    stepsUntilStage (env, tessan::ADSR::sustain);
    env.reset();
    EXPECT_EQ (env.output, 0.0f);
    EXPECT_EQ (env.previousStage, 0);
    env.gateOn();
    EXPECT_GT (env.process(), 0.0f);
    // reset() put previousStage back to 0, so the first step after gateOn() counts as a stage
    // change, as it does on a new envelope.
    EXPECT_TRUE (env.stageChanged);
}
