/*
 * Draws an overlay whose positions are fractions of the page's current size, so it scales with the
 * bounds it is given. The logo is painted by code, encoded as PNG and decoded through the image
 * cache in the constructor; paint then just draws the result. A click on the button detaches the
 * page from its parent without deleting it.
 */
#include "pages/presets/AboutPage.h"

const char* const AboutPage::versionText = "Version " TAVORI_VERSION;

namespace
{
juce::Image drawLogo()
{
    // A ring with a stylised "T" and a sound wave through it.
    constexpr int size = 360;
    // The last argument clears the pixels, so the area around the ring stays transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (10.0f, 10.0f, size - 20.0f, size - 20.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcb1717), area.getX(), area.getY(),
                                             juce::Colour (0xff5a0a0a), area.getRight(), area.getBottom(),
                                             false));
    g.drawEllipse (area.reduced (8.0f), 16.0f);
    g.setColour (juce::Colours::azure);
    g.fillRect (juce::Rectangle<float> (100.0f, 95.0f, 160.0f, 26.0f));
    g.fillRect (juce::Rectangle<float> (167.0f, 95.0f, 26.0f, 170.0f));
    juce::Path wave;
    wave.startNewSubPath (70.0f, 220.0f);
    // Steps of 2 pixels take x from 70 to 290 while the exponential damps the wave: its envelope
    // falls from 28 pixels at the start to about 7.5 at i = 110.
    for (int i = 0; i <= 110; ++i)
    {
        const float x = 70.0f + (float) i * 2.0f;
        wave.lineTo (x, 220.0f + 28.0f * std::sin ((float) i * 0.18f) * std::exp (-(float) i * 0.012f));
    }
    g.setColour (juce::Colour (0xffcb1717));
    g.strokePath (wave,
                  juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

// Turns a fraction of the page's width or height into whole pixels: near (0.0642f, 1200) is 77.04,
// rounded to 77.
int near (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}
} // namespace

const juce::MemoryBlock& AboutPage::logoPng()
{
    // Built on the first call and kept until the program ends. The image cache identifies the
    // picture by the address of its data, so the block must not move or be rebuilt.
    static const juce::MemoryBlock block = []
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (drawLogo(), out);
        return out.getMemoryBlock();
    }();
    return block;
}

AboutPage::AboutPage()
{
    closeButton = std::make_unique<juce::TextButton> ("new button");
    closeButton->setButtonText ("X");
    closeButton->addListener (this);
    addAndMakeVisible (closeButton.get());

    const auto& png = logoPng();
    logo = juce::ImageCache::getFromMemory (png.getData(), (int) png.getSize());
    // Must follow the creation of the button, because setSize calls resized, which places it.
    setSize (defaultWidth, defaultHeight);
}

AboutPage::~AboutPage()
{
    closeButton->removeListener (this);
}

void AboutPage::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (juce::Colour (0xd8000000));

    // At the default 2000 by 1200 the panel starts at (210, 98) and measures 1580 by 900.
    const juce::Rectangle<float> panel ((float) near (0.105f, w), (float) near (0.0817f, h),
                                        (float) near (0.79f, w), (float) near (0.75f, h));
    g.setColour (juce::Colour (0xff202020));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xffcb1717));
    g.drawRoundedRectangle (panel, 10.0f, 2.0f);

    g.setColour (juce::Colours::azure);
    auto text = [&] (const char* s, float fontHeight, float x, float y, float tw, float th)
    {
        g.setFont (juce::Font (fontHeight).withTypefaceStyle ("Regular"));
        g.drawText (s, near (x, w), near (y, h), near (tw, w), near (th, h), juce::Justification::centred,
                    true);
    };
    text (versionText, 36.0f, 0.376f, 0.2333f, 0.452f, 0.0333f);
    text (creditsTitle, 24.0f, 0.312f, 0.3333f, 0.576f, 0.03f);
    text (creditsLine1, 18.0f, 0.32f, 0.4f, 0.572f, 0.03f);
    text (creditsLine2, 18.0f, 0.264f, 0.5f, 0.676f, 0.03f);
    text (creditsLine3, 18.0f, 0.336f, 0.6f, 0.548f, 0.03f);

    if (logo.isValid())
    {
        g.setOpacity (1.0f);
        // The picture shrinks to fit but is not enlarged: at the default size the box is 500
        // pixels wide and the logo keeps its 360, while a page 1000 wide reduces it to 250.
        g.drawImageWithin (logo, near (0.12f, w), near (0.1667f, h), near (0.25f, w), near (0.5683f, h),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                           false);
    }
}

void AboutPage::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    closeButton->setBounds (near (0.832f, w), near (0.1133f, h), near (0.04f, w), near (0.0642f, h));
}

void AboutPage::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
}
