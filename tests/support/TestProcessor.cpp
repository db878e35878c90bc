/*
 * Sets up the base processor with one stereo input and one stereo output, both enabled from the
 * start.
 */
#include "support/TestProcessor.h"

namespace tavori::test
{
TestProcessor::TestProcessor()
    : tessan::ZelAudioProcessor (BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}
} // namespace tavori::test
