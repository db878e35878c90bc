/*
 * Gives effect page tests their links to the processor's state: parameter bindings, modulation
 * destinations, preset files and painted images.
 */
#include "ui/EffectPageFixture.h"

#include "state/ModulationMatrixState.h"

namespace tavori::test
{
void EffectPageFixture::unbindAll() const
{
    // A test may have reset the processor before TearDown runs.
    if (processor != nullptr)
        for (auto* p : processor->state.parameters)
            p->unbindComponents();
}

const float* EffectPageFixture::destination (int index) const
{
    // Points at the live value, so it must not outlive the processor.
    return &processor->state.matrixState->destinationValues[index];
}

juce::File EffectPageFixture::savePresetAs (const juce::String& name) const
{
    auto file = dataFolder().getChildFile ("Presets").getChildFile (name + ".tavoriPreset");
    file.getParentDirectory().createDirectory();
    processor->state.savePreset (file);
    return file;
}

juce::Image EffectPageFixture::render (juce::Component& page, float scale)
{
    return paintAtScale (page, scale, juce::Colour (0xff202124));
}
} // namespace tavori::test
