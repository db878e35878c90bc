// The rack's multi-mode distortion in each of its shapers and the four-band
// EQ with four peak bands.
#include "EffectBench.h"
#include "MultiDistortion.h"
#include "MultiEQ.h"

#include <memory>

namespace
{
// Builds one prepared distortion for the cases below, which differ only in the shaper, so their
// costs can be compared directly.
tavori::bench::BlockProcess makeDistortion (double rate, int block, int type)
{
    // Shared ownership lets the returned function keep the effect alive after this returns.
    // std::function also needs a callable it can copy.
    auto distortion = std::make_shared<MultiDistortion>();
    distortion->prepare (rate, block, 2);
    distortion->isOn = true;
    // The shaper is passed as a float one above its enumerator, so an enumerator of 2 becomes 3.0.
    distortion->setType ((float) (type + 1));
    distortion->setAmount (0.6f);
    distortion->setDryWet (0.7f);
    return [distortion] (float* l, float* r, int n) { distortion->process (l, r, n); };
}
} // namespace

// The first argument becomes part of a static variable's name and must be unique within this file.
// The 0.5 is the target in percent of one core.
TAVORI_EFFECT_BENCH_CASE (bitCrusher, "distortion bit crusher", 0.5,
                          [] (double rate, int block)
                          { return makeDistortion (rate, block, MultiDistortion::bitCrusher); })

TAVORI_EFFECT_BENCH_CASE (hardClip, "distortion hard clip", 0.5,
                          [] (double rate, int block)
                          { return makeDistortion (rate, block, MultiDistortion::hardClip); })

TAVORI_EFFECT_BENCH_CASE (overdrive, "distortion overdrive", 0.5,
                          [] (double rate, int block)
                          { return makeDistortion (rate, block, MultiDistortion::overdrive); })

TAVORI_EFFECT_BENCH_CASE (eqFourPeaks, "EQ four peak bands", 0.5,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto eq = std::make_shared<MultiEQ>();
                              eq->prepare (rate, block, 2);
                              eq->isOn = true;
                              // Indexed by band in the loop below, so both arrays need at least
                              // numBands entries.
                              const float hertz[] = { 120.0f, 600.0f, 2500.0f, 9000.0f };
                              const float decibels[] = { 2.0f, -1.5f, 1.0f, -2.5f };
                              for (int b = 0; b < MultiEQ::numBands; ++b)
                              {
                                  eq->setFrequency (b, hertz[b]);
                                  eq->setBandwidth (b, 0.5f);
                                  eq->setGain (b, decibels[b]);
                                  eq->setType (b, 3.0f);
                              }
                              return [eq] (float* l, float* r, int n) { eq->process (l, r, n); };
                          })
