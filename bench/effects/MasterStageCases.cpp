// The master stages: the limiter's step and its block slot, and the drive.
#include "Distortion.h"
#include "EffectBench.h"
#include "OstrelLimiter.h"

#include <cmath>
#include <memory>

namespace
{
// Repeats the limiter setup of the full chain, so that its share there can be compared with these
// cases; a change to one belongs in the other too.
std::shared_ptr<OstrelLimiter> makeLimiter (double rate)
{
    auto limiter = std::make_shared<OstrelLimiter>();
    limiter->isOn = true;
    limiter->specificSwitch (true);
    // The trip through float changes nothing for whole-number rates up to 16777216, so 44100 and
    // 48000 arrive exactly.
    limiter->setSampleRate ((double) (float) rate);
    limiter->inputGain.setLength (0.04, limiter->sampleRate);
    // About 0.9999887 at 44100 Hz. Applied once per sample, it leaves exp (-0.5), about 0.61,
    // after one second at any rate.
    limiter->releaseCoefficient = std::exp (-0.5 / limiter->sampleRate);
    return limiter;
}

// The parameter's 0 to 1 becomes a drive of 1 to 6, the same mapping as in the full chain.
tavori::bench::BlockProcess makeDrive (double rate, int block, float parameter)
{
    auto drive = std::make_shared<Distortion>();
    drive->prepare (rate, block, 2);
    drive->setDrive (1.0f + 5.0f * parameter);
    return [drive] (float* l, float* r, int n) { drive->process (l, r, n); };
}
} // namespace

// The block size goes unused, since the limiter's setup needs only the rate.
TAVORI_EFFECT_BENCH_CASE (limitBlock, "limiter limitBlock", 0.5,
                          [] (double rate, int) -> tavori::bench::BlockProcess
                          {
                              auto limiter = makeLimiter (rate);
                              return [limiter] (float* l, float* r, int n) { limiter->limitBlock (l, r, n); };
                          })

TAVORI_EFFECT_BENCH_CASE (limiterSlot, "limiter block slot", 0.5,
                          [] (double rate, int) -> tavori::bench::BlockProcess
                          {
                              auto limiter = makeLimiter (rate);
                              // Same limiter and settings as the case above, entered through
                              // process instead of limitBlock, so the difference between the two
                              // is the cost of the slot.
                              return [limiter] (float* l, float* r, int n) { limiter->process (l, r, n); };
                          })

TAVORI_EFFECT_BENCH_CASE (drive0, "drive MASTER_DRIVE 0", 0.5,
                          [] (double rate, int block) { return makeDrive (rate, block, 0.0f); })

TAVORI_EFFECT_BENCH_CASE (drive05, "drive MASTER_DRIVE 0.5", 1.0,
                          [] (double rate, int block) { return makeDrive (rate, block, 0.5f); })
