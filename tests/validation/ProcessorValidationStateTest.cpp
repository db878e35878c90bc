#include "validation/ValidationFixture.h"

#include "Identifiers.h"

#include "support/MessageLoop.h"

using namespace tavori::test;

namespace
{
class ProcessorValidationState : public ValidationFixture
{
protected:
    juce::MemoryBlock chunk() const
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    // The chunk's state XML without the rows' own indices, which the state
    // format writes as the rows were last routed.
    static juce::String withoutRowIndices (const juce::MemoryBlock& block)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return {};
        if (auto* matrix = xml->getChildByName ("Matrix"))
            for (int row = 0; row < 64; ++row)
                matrix->removeAttribute ("Row" + juce::String (row) + "index");
        return xml->toString (juce::XmlElement::TextFormat().singleLine());
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
        auto& p = *processor;
        ASSERT_TRUE (runMessageLoopUntil (
            [&p]
            {
                for (const auto* wave : { &p.instrumentWave, &p.sampleLayerWave, &p.releaseSampleWave })
                    if (wave->isBusy() || wave->isUpdatePending())
                        return false;
                return true;
            },
            60000));
    }

    // A note of 0.3 s and its release, from silence.
    juce::AudioBuffer<float> playNote (int note)
    {
        host->render ({}, 48000, 512);
        const auto hold = (juce::int64) 13230;
        return host->render (chord ({ note }, 0, hold),
                             (int) (hold + 44100 * releaseSecondsOf (*processor)) + 4410, 512);
    }
};
} // namespace

// A chunk restored and saved again gives the same bytes, for every sound of
// the table, the rows' indices aside.
TEST_F (ProcessorValidationState, ARestoredChunkSavesTheSameBytes)
{
    const auto& sounds = validationSounds();
    // The sanitizer passes take every fourth sound.
    for (size_t i = 0; i < sounds.size(); i += (size_t) rounds (1, 4))
    {
        const auto& sound = sounds[i];
        SCOPED_TRACE (sound.name);
        buildWith (sound);
        const auto saved = chunk();
        build();
        host = std::make_unique<ValidationHost> (*processor);
        restore (saved);
        const auto again = chunk();
        EXPECT_EQ (withoutRowIndices (again), withoutRowIndices (saved));
        // A second round trip on the same processor changes nothing at all.
        restore (again);
        EXPECT_TRUE (chunk() == again);
    }
}

// A state restored while a chord sounds: the processor plays the new sound
// (as a processor that started with it does), and no note of the old one hangs.
TEST_F (ProcessorValidationState, AStateRestoredWhileNotesPlayTakesOverCleanly)
{
    // The reverb's tail carries each render's past into the next: the
    // comparisons here are between sounds, so both play dry.
    buildWith (findValidationSound ("Warm Haze"));
    // The chorus's LFOs run on through a load by design, so with it on no two
    // processors play a note alike; the pad is compared without it.
    parameter (CHORUS_ONOFF).setValue (0.0f);
    processor->state.getParameter (REVERB_ONOFF)->setValue (0.0f);
    const auto pad = chunk();
    const auto expected = playNote (60);

    buildWith (findValidationSound ("808 Boom"));
    processor->state.getParameter (REVERB_ONOFF)->setValue (0.0f);
    host->render (chord ({ 36, 43, 48 }, 0, 1000000), 22050, 512);
    restore (pad);
    // The old chord's keys come up after the restore.
    host->render ({ { 0, juce::MidiMessage::noteOff (1, 36) },
                    { 0, juce::MidiMessage::noteOff (1, 43) },
                    { 0, juce::MidiMessage::noteOff (1, 48) } },
                  512, 512);
    host->render ({}, (int) (44100 * (releaseSecondsOf (*processor) + 0.5)), 512);
    EXPECT_LT (peakFrom (host->render ({}, 4096, 512), 0), 1.0e-5f) << "no note of the old sound hangs";

    processor->synth.setRandomSeed (0x5eed);
    processor->stepSequencer.setRandomSeed (0x5eed);
    const auto played = playNote (60);
    EXPECT_TRUE (host->checks.clean());
    EXPECT_GT (peakFrom (played, 0), 0.01f);
    EXPECT_LT (differenceDecibels (played, expected), -60.0) << "plays the restored sound";
}

// Random bytes and truncated chunks change nothing: the processor keeps its
// sound, and keeps playing it.
TEST_F (ProcessorValidationState, DamagedChunksLeaveThePreviousSound)
{
    buildWith (findValidationSound ("Haze And Air"));
    const auto other = chunk();
    buildWith (findValidationSound ("Soft Tines"));
    // Dry, so each render starts from the same state: a reverb tail would carry the last note's.
    processor->state.getParameter (REVERB_ONOFF)->setValue (0.0f);
    const auto before = chunk();
    const auto expected = playNote (64);

    juce::Random random (1717);
    const auto* source = static_cast<const char*> (other.getData());
    // The chunk ends with the text's zero byte: cutting only that leaves a whole state.
    const int wholeText = (int) other.getSize() - 1;
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryBlock damaged;
        if (round % 2 == 0)
        {
            // Cut anywhere, the header and the start tag included.
            const int length = round < 40 ? round : random.nextInt (wholeText);
            damaged.append (source, (size_t) length);
        }
        else
        {
            const int length = random.nextInt (4096);
            damaged.setSize ((size_t) length);
            for (int i = 0; i < length; ++i)
                static_cast<char*> (damaged.getData())[i] = (char) random.nextInt (256);
            // Half of them with a real header in front, claiming more or less text than there is.
            if (round % 4 == 1 && length >= 8)
            {
                std::memcpy (damaged.getData(), source, 4);
                const auto claimed =
                    juce::ByteOrder::swapIfBigEndian ((juce::uint32) random.nextInt (1 << 20));
                std::memcpy (static_cast<char*> (damaged.getData()) + 4, &claimed, 4);
            }
        }
        processor->setStateInformation (damaged.getData(), (int) damaged.getSize());
        ASSERT_TRUE (chunk() == before) << "round " << round << ", " << damaged.getSize() << " bytes";
        if (round % 50 == 49)
        {
            processor->synth.setRandomSeed (0x5eed);
            const auto played = playNote (64);
            EXPECT_LT (differenceDecibels (played, expected), -60.0) << "round " << round;
        }
    }
    EXPECT_TRUE (host->checks.clean());
}
