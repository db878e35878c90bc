/*
 * Forwards drawing to a software renderer while keeping its own copy of the transform, fill and
 * layer opacity. paintRecording walks a component tree through a juce::Graphics on this context
 * and sets `drawer` as it goes. Text then arrives in drawGlyph, which combines that drawer, the
 * renderer's font and the copied state into one record. The copy is right only while each save,
 * restore and layer call changes both it and the renderer.
 */
#include "ui/TextRecordingContext.h"

namespace tavori::test
{
TextRecordingContext::TextRecordingContext (juce::Image& target, Glyphs glyphMode)
    : renderer (std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (target))
    , mode (glyphMode)
{
}

TextRecordingContext::~TextRecordingContext() = default;

void TextRecordingContext::setOrigin (juce::Point<int> o)
{
    renderer->setOrigin (o);
    // The new origin applies before the transform already in force: under a scale of 2, an origin
    // of (10, 5) moves the output by (20, 10) pixels.
    state.transform =
        juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
}

void TextRecordingContext::addTransform (const juce::AffineTransform& t)
{
    renderer->addTransform (t);
    state.transform = t.followedBy (state.transform);
}

void TextRecordingContext::saveState()
{
    renderer->saveState();
    stack.push_back (state);
}

void TextRecordingContext::restoreState()
{
    renderer->restoreState();
    if (!stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }
}

void TextRecordingContext::beginTransparencyLayer (float opacity)
{
    renderer->beginTransparencyLayer (opacity);
    // Layers share the stack with saveState, so the two kinds must nest properly. The push comes
    // before the multiplication, so ending the layer brings back the outer opacity; layers of 0.5
    // inside 0.5 record 0.25.
    stack.push_back (state);
    state.layerOpacity *= opacity;
}

void TextRecordingContext::endTransparencyLayer()
{
    renderer->endTransparencyLayer();
    if (!stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }
}

void TextRecordingContext::setFill (const juce::FillType& f)
{
    renderer->setFill (f);
    state.fill = f;
}

void TextRecordingContext::setOpacity (float o)
{
    renderer->setOpacity (o);
    state.fill.setOpacity (o);
}

void TextRecordingContext::setFont (const juce::Font& f)
{
    renderer->setFont (f);
}

juce::Rectangle<int> TextRecordingContext::deviceClip() const
{
    // The renderer reports its clip in the current local coordinates, so it is mapped to image
    // pixels here. Under a rotation the result is the enclosing box.
    return renderer->getClipBounds().toFloat().transformedBy (state.transform).getSmallestIntegerContainer();
}

juce::juce_wchar TextRecordingContext::characterOf (const juce::Font& font, int glyphNumber)
{
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return 0;
    const auto key = typeface->getName() + "/" + typeface->getStyle();
    auto& table = characters[key];
    // Glyph numbers belong to a typeface, so its reverse table is built once, on first use, by
    // asking which glyph each candidate character gives.
    if (table.empty())
    {
        juce::String all;
        for (juce::juce_wchar c = 32; c < 127; ++c)
            all += juce::String::charToString (c);
        all += juce::String (juce::CharPointer_UTF8 ("\xc2\xb0\xe2\x80\xa6\xe2\x80\x93"));
        for (int i = 0; i < all.length(); ++i)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (juce::String::charToString (all[i]), numbers, offsets);
            // When characters share a glyph, the first one tried keeps it.
            if (!numbers.isEmpty() && table.count (numbers[0]) == 0)
                table[numbers[0]] = all[i];
        }
    }
    const auto found = table.find (glyphNumber);
    return found != table.end() ? found->second : (juce::juce_wchar) '?';
}

void TextRecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    const auto& font = renderer->getFont();
    Glyph g;
    g.drawer = drawer;
    g.character = characterOf (font, glyphNumber);
    g.font = font;
    const auto toDevice = t.followedBy (state.transform);
    // The determinant is an area scale, so its root is the length scale: a uniform scale of 2
    // gives 4, then 2, and a 15 high font counts as 30 pixels.
    g.pixelHeight = font.getHeight() * std::sqrt (std::abs (toDevice.getDeterminant()));
    const float width = font.getStringWidthFloat (juce::String::charToString (g.character));
    // A glyph's origin lies on the baseline, so the box starts one ascent above it.
    g.box =
        juce::Rectangle<float> (0.0f, -font.getAscent(), width, font.getHeight()).transformedBy (toDevice);
    g.clip = deviceClip();
    // One colour has to stand for the whole fill: a gradient gives its first colour, an image fill
    // gives white.
    auto colour = state.fill.isColour() ? state.fill.colour
                  : state.fill.isGradient()
                      ? state.fill.gradient->getColour (0).withMultipliedAlpha (state.fill.getOpacity())
                      : juce::Colours::white;
    g.colour = colour.withMultipliedAlpha (state.layerOpacity);
    if (!g.clip.isEmpty())
        glyphs.push_back (g);
    if (mode == Glyphs::drawn)
        renderer->drawGlyph (glyphNumber, t);
    else if (mode == Glyphs::probed)
    {
        // These calls go to the renderer and not through this context, so the copied fill keeps
        // the real colour for the next record.
        renderer->saveState();
        renderer->setFill (juce::Colour (probeColour));
        renderer->drawGlyph (glyphNumber, t);
        renderer->restoreState();
    }
}

namespace
{
void paintTree (TextRecordingContext& context, juce::Graphics& g, juce::Component& c,
                juce::AffineTransform toDevice)
{
    const auto bounds = c.getLocalBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
    const auto clip = g.getClipBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
    context.painted.push_back ({ &c, bounds, bounds.getIntersection (clip) });
    context.drawer = &c;
    {
        juce::Graphics::ScopedSaveState saved (g);
        c.paint (g);
    }
    for (int i = 0; i < c.getNumChildComponents(); ++i)
    {
        auto& child = *c.getChildComponent (i);
        if (!child.isVisible())
            continue;
        // Saved per child, so the transform, clip and origin are undone before the next sibling,
        // also when an empty clip leaves the loop body early.
        juce::Graphics::ScopedSaveState saved (g);
        auto childToDevice = toDevice;
        if (child.isTransformed())
        {
            g.addTransform (child.getTransform());
            childToDevice = child.getTransform().followedBy (toDevice);
        }
        // The child's bounds are in its parent's coordinates, so the clip has to be cut before the
        // origin moves to the child.
        if (!g.reduceClipRegion (child.getBounds()))
            continue;
        g.setOrigin (child.getPosition());
        childToDevice = juce::AffineTransform::translation ((float) child.getX(), (float) child.getY())
                            .followedBy (childToDevice);
        const bool layer = child.getAlpha() < 1.0f;
        if (layer)
            g.beginTransparencyLayer (child.getAlpha());
        paintTree (context, g, child, childToDevice);
        if (layer)
            g.endTransparencyLayer();
    }
    // The children have changed the drawer by now, so it is set back for what this component draws
    // over them.
    context.drawer = &c;
    c.paintOverChildren (g);
}
} // namespace

void TextRecordingContext::paintRecording (juce::Component& component)
{
    juce::Graphics g (*this);
    paintTree (*this, g, component, state.transform);
}
} // namespace tavori::test
