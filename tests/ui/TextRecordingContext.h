#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace tavori::test
{
// A software renderer into an image that also notes every glyph drawn, with
// the component that drew it (set by paintRecording), its box and clip in
// image pixels, its font and its colour. It draws the glyphs as asked, leaves
// them out (the pixels under each text) or draws them all in one probe colour
// (which of them are seen at all).
class TextRecordingContext : public juce::LowLevelGraphicsContext
{
public:
    struct Glyph
    {
        const juce::Component* drawer = nullptr;
        juce::juce_wchar character = 0;
        juce::Font font;
        // Font height in image pixels.
        float pixelHeight = 0.0f;
        juce::Colour colour;
        juce::Rectangle<float> box;
        juce::Rectangle<int> clip;
    };

    // A component painted, in paint order, with its bounds and visible area in image pixels.
    struct Painted
    {
        const juce::Component* component = nullptr;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> visible;
    };

    enum class Glyphs
    {
        drawn,
        left,
        probed
    };
    static constexpr juce::uint32 probeColour = 0xffff00ff;

    TextRecordingContext (juce::Image& target, Glyphs glyphs);
    ~TextRecordingContext() override;

    std::vector<Glyph> glyphs;
    std::vector<Painted> painted;
    const juce::Component* drawer = nullptr;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return renderer->getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer->clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override
    {
        return renderer->clipToRectangleList (r);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer->excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        renderer->clipToPath (p, t);
    }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        renderer->clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        return renderer->clipRegionIntersects (r);
    }
    juce::Rectangle<int> getClipBounds() const override { return renderer->getClipBounds(); }
    bool isClipEmpty() const override { return renderer->isClipEmpty(); }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType& f) override;
    void setOpacity (float o) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        renderer->setInterpolationQuality (q);
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { renderer->fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { renderer->fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { renderer->fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        renderer->fillPath (p, t);
    }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        renderer->drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override { renderer->drawLine (l); }
    void setFont (const juce::Font& f) override;
    const juce::Font& getFont() override { return renderer->getFont(); }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

    // Paints the component and its visible children as JUCE does (clip,
    // origin, transform, alpha), noting each component before its paint.
    void paintRecording (juce::Component& component);

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float layerOpacity = 1.0f;
    };
    juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber);
    juce::Rectangle<int> deviceClip() const;

    std::unique_ptr<juce::LowLevelGraphicsSoftwareRenderer> renderer;
    Glyphs mode;
    State state;
    std::vector<State> stack;
    std::map<juce::String, std::map<int, juce::juce_wchar>> characters;
};
} // namespace tavori::test
