// The rack's LFO effects: tremolo, vibrato and auto-panner at their
// typical settings, switched on as the rack would run them.
#include "EffectBench.h"
#include "LFOPanner.h"
#include "Tremolo.h"
#include "Vibrato.h"

#include <memory>

namespace
{
// Shared by the three cases: builds the effect, prepares it, switches it on and then hands it to
// setup. The returned closure owns the effect, so its LFO phase runs on from block to block.
template <typename Effect, typename Setup>
tavori::bench::BlockProcess make (double rate, int block, Setup&& setup)
{
    auto effect = std::make_shared<Effect>();
    effect->prepare (rate, block, 2);
    effect->isOn = true;
    // Runs after prepare, so nothing that prepare resets can undo these settings. Setup receives
    // the shared object itself by reference, not a copy.
    setup (*effect);
    return [effect] (float* l, float* r, int n) { effect->process (l, r, n); };
}
} // namespace

TAVORI_EFFECT_BENCH_CASE (tremolo, "tremolo", 0.5,
                          [] (double rate, int block)
                          {
                              // The effect type has to be named because no argument reveals it;
                              // the type of the setup lambda is deduced.
                              return make<Tremolo> (rate, block,
                                                    [] (Tremolo& t)
                                                    {
                                                        t.setRate (5.0f);
                                                        t.setDepth (0.75f);
                                                    });
                          })

TAVORI_EFFECT_BENCH_CASE (vibrato, "vibrato", 0.5,
                          [] (double rate, int block)
                          {
                              return make<Vibrato> (rate, block,
                                                    [] (Vibrato& v)
                                                    {
                                                        v.setRate (5.0f);
                                                        v.setDepth (4.0f);
                                                    });
                          })

TAVORI_EFFECT_BENCH_CASE (panner, "panner", 0.5,
                          [] (double rate, int block)
                          {
                              // The rate is a tenth of the one used for the tremolo and the
                              // vibrato, so a full sweep takes ten times as many blocks to pass.
                              return make<LFOPanner> (rate, block,
                                                      [] (LFOPanner& p)
                                                      {
                                                          p.setRate (0.5f);
                                                          p.setDepth (1.0f);
                                                      });
                          })
