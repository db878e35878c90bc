#include "ui/EffectPageFixture.h"

#include "state/ModulationMatrixState.h"

namespace tavori::test
{
void EffectPageFixture::unbindAll() const
{
    if (processor != nullptr)
        for (auto* p : processor->state.parameters)
            p->unbindComponents();
}

const float* EffectPageFixture::destination (int index) const
{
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
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * scale),
                       juce::roundToInt ((float) page.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202124));
    g.addTransform (juce::AffineTransform::scale (scale));
    page.paintEntireComponent (g, true);
    return image;
}

void EffectPageFixture::saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    juce::File file (dir + "/" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace tavori::test
