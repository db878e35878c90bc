#include "ExpressionSlot.h"

#include "state/EnvelopeStages.h"

#include <gtest/gtest.h>

#include <vector>

// A block of outputs is the run of single outputs, whatever the shape's
// polarity, with or without smoothing, with a ramp starting or ending inside
// a block, with no shape and with the source none.
TEST (ExpressionSlot, BlockOutputsMatchSingleOutputs)
{
    for (const int polarity : { 0, 1, 2 })
        for (const bool smooth : { false, true })
            for (const int source : { (int) ExpressionSlot::none, (int) ExpressionSlot::pressure })
            {
                tessan::EnvelopeStages shape ("shape");
                for (int k = 0; k < tessan::EnvelopeStages::tableSize; ++k)
                    shape.table[(size_t) k] = (float) k / 300.0f + 0.01f;
                shape.polarity = polarity;
                shape.source = source;

                ExpressionSlot single, block;
                for (auto* slot : { &single, &block })
                {
                    slot->attach (&shape);
                    slot->setSampleRate (48000.0);
                }

                std::vector<float> expected, rendered;
                int n = 0;
                for (const int length : { 300, 1, 700, 64, 960, 2000 })
                {
                    // A new input every other block, some while a ramp runs.
                    if (n % 2 == 0)
                        for (auto* slot : { &single, &block })
                            slot->setInput (1000.0 + 3000.0 * (n % 5), 16383.0, smooth);
                    ++n;
                    for (int i = 0; i < length; ++i)
                        expected.push_back (single.getNextOutput());
                    const auto at = rendered.size();
                    rendered.resize (at + (size_t) length);
                    block.renderOutput (rendered.data() + at, length);
                }
                ASSERT_EQ (rendered, expected)
                    << "polarity " << polarity << " smooth " << smooth << " source " << source;
            }

    ExpressionSlot detached;
    std::vector<float> out (16, 1.0f);
    detached.renderOutput (out.data(), 16);
    EXPECT_EQ (out, std::vector<float> (16, 0.0f));
}
