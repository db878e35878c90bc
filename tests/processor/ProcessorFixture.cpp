/*
 * Gives processor tests an isolated settings folder and builds the processor only when a test
 * calls build(), so files can be put in place first. The parameter helpers dereference that
 * processor, so build() has to come before them.
 */
#include "processor/ProcessorFixture.h"

#include "support/TestEnvironment.h"

namespace tavori::test
{
ProcessorFixture::ProcessorFixture()
{
    settingsRoot().deleteRecursively();
}

ProcessorFixture::~ProcessorFixture()
{
    // The processor goes first, so that nothing it does while shutting down can leave files behind
    // after the folder is deleted.
    processor.reset();
    settingsRoot().deleteRecursively();
}

juce::File ProcessorFixture::settingsRoot()
{
    return TestEnvironment::getDataHome().getChildFile ("TessanVST");
}

juce::File ProcessorFixture::dataFolder()
{
    return settingsRoot().getChildFile ("Tavori3");
}

TavoriAudioProcessor& ProcessorFixture::build()
{
    processor = std::make_unique<TavoriAudioProcessor>();
    return *processor;
}

tessan::ZelAudioParameter& ProcessorFixture::parameter (const juce::String& id) const
{
    auto* p = processor->state.getParameter (id);
    // An unknown id throws and fails the test by name instead of dereferencing null.
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *p;
}

void ProcessorFixture::setRanged (const juce::String& id, float value) const
{
    auto& p = parameter (id);
    p.setValue (p.getRange().convertTo0to1 (value));
}

void ProcessorFixture::setNormalised (const juce::String& id, float value) const
{
    parameter (id).setValue (value);
}
} // namespace tavori::test
