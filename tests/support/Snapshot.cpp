/*
 * Paints a component tree into an off-screen image and, on request, stores an image as a PNG.
 */
#include "support/Snapshot.h"

namespace tavori::test
{
juce::Image paintAtScale (juce::Component& component, float scale, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    if (!background.isTransparent())
        g.fillAll (background);
    // The image is already sized in scaled pixels, so the drawing must grow with it: 200 x 100 at
    // 1.5 fills 300 x 150.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    const auto file = juce::File (dir).getChildFile (name + ".png");
    // The stream would append to an existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace tavori::test
