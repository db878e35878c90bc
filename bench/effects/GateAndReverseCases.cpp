// The trance gate free-running and locked to a playing host, and the reverse
// effect with a playing host. The fake host's position advances by each block.
#include "EffectBench.h"
#include "ReverseEffect.h"
#include "TranceGate.h"

#include <memory>

namespace
{
// Keeps the gate together with the levels, step counter and host position it is given by address,
// so they all live equally long.
struct GateRun
{
    TranceGate gate;
    tessan::FloatArrayParameter levels{ "trGarr", 16, 1.0f, false };
    std::atomic<juce::int32> step{ 0 };
    juce::AudioPlayHead::CurrentPositionInfo host;
};

tavori::bench::BlockProcess makeGate (double rate, int block, bool hostLocked)
{
    auto run = std::make_shared<GateRun>();
    // Gives the pattern 1, 0, 0.5, 0 four times over the 16 steps, so the gate keeps moving
    // between open, half open and closed.
    for (int i = 0; i < 16; ++i)
        run->levels.setValue (i, i % 4 == 0 ? 1.0f : (i % 2 == 0 ? 0.5f : 0.0f));
    auto& gate = run->gate;
    gate.prepare (rate, block, 2);
    gate.isOn = true;
    gate.setLevelSource (&run->levels);
    gate.stepOutput = &run->step;
    gate.setSpeed (8.0f);
    gate.setSmooth (0.3f);
    gate.setSteps (16.0f);
    run->host.isPlaying = hostLocked;
    // Starts before the song's zero, as a host's pre-roll can. With blocks of 512 the second one
    // runs from -488 to 23 and so crosses zero.
    run->host.timeInSamples = -1000;
    return [run] (float* l, float* r, int n)
    {
        run->gate.hostPosition = &run->host;
        run->gate.process (l, r, n);
        // Advanced after process, so each block sees the position of its own first sample. The
        // free-running case counts on too, but with isPlaying false.
        run->host.timeInSamples += n;
    };
}
} // namespace

TAVORI_EFFECT_BENCH_CASE (gateFree, "trance gate free-running", 0.5,
                          [] (double rate, int block) { return makeGate (rate, block, false); })

TAVORI_EFFECT_BENCH_CASE (gateHost, "trance gate host-locked", 0.5,
                          [] (double rate, int block) { return makeGate (rate, block, true); })

TAVORI_EFFECT_BENCH_CASE (reverse, "reverse with playing host", 0.5,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              // The effect gets the address of host, so both sit in one object
                              // that the closure below keeps alive.
                              struct Run
                              {
                                  ReverseEffect effect;
                                  juce::AudioPlayHead::CurrentPositionInfo host;
                              };
                              auto run = std::make_shared<Run>();
                              run->effect.prepare (rate, block, 2);
                              run->effect.isOn = true;
                              // A quarter note at 120 BPM.
                              run->effect.setSpeed (2.0f);
                              run->effect.setFade (0.5f);
                              run->host.isPlaying = true;
                              run->host.timeInSamples = 0;
                              return [run] (float* l, float* r, int n)
                              {
                                  run->effect.hostPosition = &run->host;
                                  run->effect.process (l, r, n);
                                  // With blocks of 512 the effect sees 0, 512, 1024 and so on, an
                                  // unbroken timeline as from a host that plays without loops or
                                  // jumps.
                                  run->host.timeInSamples += n;
                              };
                          })
