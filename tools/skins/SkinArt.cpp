/*
 * Paints the bitmaps of one skin from the colours of a SkinStyle: strips of frames for knobs,
 * filter display, wheels and meters, single images for buttons, switches and keys, and the window
 * background. Numbered frames run from value 0 in the first to 1 in the last. Knob and filter
 * strips stack their frames downwards, wheel and meter strips side by side, and code that cuts
 * them has to follow that. The background takes most positions from SkinLayout and shares its
 * screen drawing with the filter strip. The drawing methods only read the style, so they can be
 * called in any order.
 */
#include "SkinArt.h"

#include "window/SkinLayout.h"

#include <cmath>

namespace tavori::skins
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Angles start at the top and grow clockwise, as in JUCE's addCentredArc(), so pointer and arc
// agree. Angle 0 gives the point straight above the centre, a quarter turn the point to its right.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// Strokes the arc between two angles given in either order; a bipolar knob left of its middle
// passes the larger one first.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                float thickness)
{
    // A knob at its origin has no arc to show, and the rounded end caps should not leave a dot
    // there.
    if (std::abs (to - from) < 1.0e-4f)
        return;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, std::min (from, to), std::max (from, to),
                       true);
    g.strokePath (
        arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The magnitude curve of one filter type over the display, y in 0..1 (1 = top).
float filterResponse (int type, float x)
{
    // All curves share this centre, a little right of the middle. With x in 0..1, d runs from
    // -3.85 to 3.15 and is 0 at the cutoff.
    const float cutoff = 0.55f;
    const float d = (x - cutoff) * 7.0f;
    switch (type)
    {
        case 0: // notch
            // Falls from about 0.72 far from the cutoff to 0.72 - 0.62 = 0.10 at it.
            return 0.72f - 0.62f * std::exp (-d * d * 3.0f);
        case 1: // band-pass
            // Rises from a floor of 0.12 to 0.84 at the cutoff.
            return 0.12f + 0.72f * std::exp (-d * d * 1.4f);
        case 2: // high-pass
            // A smooth step from 0.1 to 0.65 plus a resonance bump of up to 0.3 around the cutoff.
            // At d = 0 the step gives about 0.40, so the curve stands near 0.80 there. The sum
            // cannot exceed 0.95, which keeps it inside the plot.
            return 0.1f + 0.55f / (1.0f + std::exp ((-d - 0.4f) * 2.5f)) + 0.3f * std::exp (-d * d * 2.5f);
        case 3: // low-pass
            // The high-pass curve with the sign of d turned round, so the two mirror each other
            // about the cutoff.
            return 0.1f + 0.55f / (1.0f + std::exp ((d - 0.4f) * 2.5f)) + 0.3f * std::exp (-d * d * 2.5f);
        default:
            return 0.5f;
    }
}

// Indexed by the same type number as filterResponse(). The last entry, 4, has no case there and
// gets the flat default line. A new or moved type has to change both, and the count of five in
// filterStrip().
const char* const filterNames[]{ "NOTCH", "BAND-PASS", "HIGH-PASS", "LOW-PASS", "OFF" };
} // namespace

SkinArt::SkinArt (SkinStyle s)
    : style (std::move (s))
{
}

// The angle drawKnob() gives the pointer in that frame of knobStrip(): both spread the frames
// evenly, so the last one lands exactly on endAngle. In a strip of 101 frames, frame 50 stands
// halfway. A single frame counts as the start position instead of dividing by zero.
float SkinArt::pointerAngle (int frame, int frames)
{
    const float p = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    return startAngle + p * (endAngle - startAngle);
}

juce::Font SkinArt::captionFont() const
{
    return juce::Font ("DejaVu Sans Condensed", 20.0f, juce::Font::plain);
}

juce::Font SkinArt::titleFont() const
{
    // The kerning factor is a share of the font height: 0.12 at 22 pixels adds about 2.6 pixels
    // after each letter.
    return juce::Font ("DejaVu Sans Condensed", 22.0f, juce::Font::bold).withExtraKerningFactor (0.12f);
}

juce::Font SkinArt::buttonFont (float height) const
{
    return juce::Font ("DejaVu Sans Condensed", height, juce::Font::bold).withExtraKerningFactor (0.06f);
}

// Draws one knob into a square at the origin, with every radius a share of the size so that the
// parts keep clear of each other. At size 100 the value arc covers radius 37 to 43, the body ends
// at 32 and the pointer's round tip at about 31. Painting goes from back to front: arcs, shadow,
// body, rim, pointer.
void SkinArt::drawKnob (juce::Graphics& g, float size, float proportion, bool bipolar) const
{
    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    const float angle = startAngle + proportion * (endAngle - startAngle);
    const float arcRadius = size * 0.40f;
    const float arcThickness = size * 0.055f;

    g.setColour (style.track);
    strokeArc (g, centre, arcRadius, startAngle, endAngle, arcThickness);
    g.setColour (style.accent);
    // twoPi points straight up, like 0, so a bipolar knob fills its arc from the top to the
    // pointer on either side. Other knobs fill it from the start of the track.
    strokeArc (g, centre, arcRadius, bipolar ? twoPi : startAngle, angle, arcThickness);

    // Body: a soft shadow, a lit top and a darker foot, a thin rim.
    const float body = size * 0.32f;
    const auto bodyArea = juce::Rectangle<float> (body * 2.0f, body * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (style.isLight ? 0.18f : 0.45f));
    // Slightly larger than the body and shifted down, so it shows mostly below once the body
    // covers its middle.
    g.fillEllipse (bodyArea.translated (0.0f, size * 0.02f).expanded (size * 0.02f));
    g.setGradientFill (juce::ColourGradient (style.knobTop, centre.x, bodyArea.getY(), style.knobBottom,
                                             centre.x, bodyArea.getBottom(), false));
    g.fillEllipse (bodyArea);
    g.setColour (style.knobEdge);
    g.drawEllipse (bodyArea.reduced (0.5f), std::max (1.0f, size * 0.01f));

    g.setColour (style.pointer);
    const juce::Line<float> pointer (onCircle (centre, size * 0.09f, angle),
                                     onCircle (centre, size * 0.29f, angle));
    g.drawLine (pointer, std::max (2.0f, size * 0.045f));
    // A dot as wide as the line usually is, set on its outer end to round it off.
    g.fillEllipse (juce::Rectangle<float> (size * 0.045f, size * 0.045f).withCentre (pointer.getEnd()));
}

juce::Image SkinArt::knobStrip (int size, int frames, bool bipolar) const
{
    juce::Image strip (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        const juce::Graphics::ScopedSaveState save (g);
        // setOrigin() adds to the current origin, so the saved state has to be restored after
        // every frame; otherwise the offsets would pile up. The clip comes after it because it is
        // given in the frame's own coordinates.
        g.setOrigin (0, k * size);
        g.reduceClipRegion (0, 0, size, size);
        drawKnob (g, (float) size, frames > 1 ? (float) k / (float) (frames - 1) : 0.0f, bipolar);
    }
    return strip;
}

// One frame per filter type, in the order of filterNames, the last being the switched-off state.
// Text and marks take the left 36 % of the width, the plot starts at 38 %.
juce::Image SkinArt::filterStrip (int width, int height) const
{
    juce::Image strip (juce::Image::ARGB, width, height * 5, true);
    juce::Graphics g (strip);
    for (int type = 0; type < 5; ++type)
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (0, type * height);
        g.reduceClipRegion (0, 0, width, height);
        const auto area = juce::Rectangle<float> ((float) width, (float) height);
        drawScreen (g, area.reduced (1.0f));

        // The name and five marks on the left, the curve on the right.
        const auto text = area.withWidth ((float) width * 0.36f).reduced (14.0f, 10.0f);
        g.setColour (type == 4 ? style.caption.withAlpha (0.75f) : style.accent);
        g.setFont (buttonFont (22.0f));
        g.drawFittedText (filterNames[type], text.withTrimmedBottom (text.getHeight() * 0.35f).toNearestInt(),
                          juce::Justification::centredLeft, 1);
        for (int i = 0; i < 5; ++i)
        {
            // Five marks of 10 pixels at a pitch of 16 take 74 pixels; the one matching the type
            // is lit, so the marks show the position among the five.
            const auto mark = juce::Rectangle<float> (text.getX() + (float) i * 16.0f,
                                                      text.getBottom() - 12.0f, 10.0f, 10.0f);
            g.setColour (i == type ? style.accent : style.track);
            g.fillRoundedRectangle (mark, 2.0f);
        }

        const auto plot = area.withTrimmedLeft ((float) width * 0.38f).reduced (12.0f, 12.0f);
        g.setColour (style.screenEdge.withAlpha (0.6f));
        // Three lines at a quarter, half and three quarters of the plot's width.
        for (int i = 1; i < 4; ++i)
            g.fillRect (plot.getX() + plot.getWidth() * (float) i / 4.0f, plot.getY(), 1.0f,
                        plot.getHeight());
        juce::Path curve;
        const int steps = 120;
        for (int i = 0; i <= steps; ++i)
        {
            const float x = (float) i / (float) steps;
            // Image coordinates grow downwards, so the response is measured up from the bottom
            // edge.
            const float y = plot.getBottom() - filterResponse (type, x) * plot.getHeight();
            const float px = plot.getX() + x * plot.getWidth();
            if (i == 0)
                curve.startNewSubPath (px, y);
            else
                curve.lineTo (px, y);
        }
        const auto line = type == 4 ? style.caption.withAlpha (0.5f) : style.accent;
        // A copy is closed along the bottom for the fill. The curve itself stays open, or the
        // stroke would also outline the plot's sides and foot.
        juce::Path fill (curve);
        fill.lineTo (plot.getRight(), plot.getBottom());
        fill.lineTo (plot.getX(), plot.getBottom());
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (line.withAlpha (0.35f), 0.0f, plot.getY(),
                                                 line.withAlpha (0.02f), 0.0f, plot.getBottom(), false));
        g.fillPath (fill);
        g.setColour (line);
        g.strokePath (curve, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved));
    }
    return strip;
}

// Frames lie side by side, from the wheel's lowest position in the first to its highest in the
// last. The height has to exceed 42 pixels, since the margins take 18 and the marker's end stops
// 24; below that the travel would turn negative.
juce::Image SkinArt::wheelStrip (int width, int height, int frames) const
{
    juce::Image strip (juce::Image::ARGB, width * frames, height, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (k * width, 0);
        g.reduceClipRegion (0, 0, width, height);
        const float p = frames > 1 ? (float) k / (float) (frames - 1) : 0.0f;
        const auto area = juce::Rectangle<float> ((float) width, (float) height);

        // The slot, then the wheel's cylinder with ridges that roll with it.
        g.setColour (style.screen);
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (style.screenEdge);
        g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
        const auto wheel = area.reduced (7.0f, 9.0f);
        juce::ColourGradient shade (style.knobBottom, 0.0f, wheel.getY(), style.knobBottom, 0.0f,
                                    wheel.getBottom(), false);
        shade.addColour (0.5, style.knobTop);
        g.setGradientFill (shade);
        g.fillRoundedRectangle (wheel, 5.0f);

        const float travel = wheel.getHeight() - 24.0f;
        // The marker keeps 12 pixels from both ends of the wheel. At height 120 the wheel spans 9
        // to 111, the travel is 78, and the marker goes from 99 at p = 0 to 21 at p = 1.
        const float markerY = wheel.getBottom() - 12.0f - p * travel;
        const float spacing = 9.0f;
        // The remainder places the ridges so that one always falls on the marker, which makes them
        // move along with it from frame to frame. In the same example with p = 0.5 the marker is
        // at 60, the phase is 6, and the ridges lie at 15, 24 and so on through 60.
        const float phase = std::fmod (markerY - wheel.getY(), spacing);
        g.setColour (juce::Colours::black.withAlpha (style.isLight ? 0.16f : 0.35f));
        for (float y = wheel.getY() + phase; y < wheel.getBottom(); y += spacing)
        {
            // Ridges crowd together towards the cylinder's top and bottom.
            const float t = (y - wheel.getCentreY()) / (wheel.getHeight() * 0.5f);
            // The ridge is 2 pixels thick at the wheel's middle and thins to 1 pixel halfway out,
            // where the lower limit takes over so that the outer ones stay visible.
            g.fillRect (wheel.getX() + 2.0f, y, wheel.getWidth() - 4.0f,
                        std::max (1.0f, 2.0f * (1.0f - std::abs (t))));
        }
        g.setColour (style.accent);
        g.fillRoundedRectangle (wheel.getX() + 3.0f, markerY - 3.0f, wheel.getWidth() - 6.0f, 6.0f, 2.0f);
    }
    return strip;
}

// Frames lie side by side, from a dark meter to a fully lit one.
juce::Image SkinArt::ledStrip (int width, int height, int frames) const
{
    juce::Image strip (juce::Image::ARGB, width * frames, height, true);
    juce::Graphics g (strip);
    const int segments = 36;
    const float gap = 3.0f;
    for (int k = 0; k < frames; ++k)
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (k * width, 0);
        const auto area = juce::Rectangle<float> ((float) width, (float) height);
        g.setColour (style.screen);
        g.fillRoundedRectangle (area, 4.0f);
        const float p = frames > 1 ? (float) k / (float) (frames - 1) : 0.0f;
        const auto inner = area.reduced (4.0f);
        // This is the pitch, a segment and its gap together. One gap is added to the height
        // because the topmost segment needs none above it, so 36 segments fill the area exactly.
        // The pitch has to be larger than the gap, which takes a strip more than 113 pixels high.
        const float segment = (inner.getHeight() + gap) / (float) segments;
        for (int i = 0; i < segments; ++i)
        {
            // The segment's middle decides its colour: counted from the bottom, 25 segments are
            // low, the next 7 middle and the top 4 high.
            const float level = ((float) i + 0.5f) / (float) segments;
            const auto colour = level > 0.88f  ? style.meterHigh
                                : level > 0.7f ? style.meterMid
                                               : style.meterLow;
            const float y = inner.getBottom() - (float) (i + 1) * segment + gap;
            // The lit count is rounded up: p = 0 lights nothing, the smallest value above it
            // lights the lowest segment, 0.5 lights 18 and 1 lights all 36.
            g.setColour ((float) i < p * (float) segments ? colour : style.meterUnlit);
            g.fillRoundedRectangle (inner.getX(), y, inner.getWidth(), segment - gap, 1.5f);
        }
    }
    return strip;
}

juce::Image SkinArt::favouritesIcon (int size) const
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    juce::Path star;
    // The star's upper point reaches higher above its centre than the lower points reach below it,
    // so the centre sits a little under the middle. The star spans about 5 % to 90 % of the
    // height.
    star.addStar ({ size * 0.5f, size * 0.52f }, 5, size * 0.2f, size * 0.47f, 0.0f);
    g.setColour (style.modColour);
    g.fillPath (star);
    return image;
}

// Looks up the text for a button family, with exact case. A family not in the table shows its own
// name in capitals; "Prev" and "Next" have no text because button() draws an arrow for them.
juce::String SkinArt::buttonCaption (const juce::String& family)
{
    static const std::pair<const char*, const char*> captions[]{
        { "Mono", "MONO" },       { "Always", "ALWAYS" },
        { "Keys", "KEYS" },       { "Gestra", "EXPRESSION" },
        { "ADSR", "ENVELOPES" },  { "LFO", "LFO" },
        { "Sample", "SAMPLE" },   { "Scope", "SCOPE" },
        { "Seq", "SEQUENCER" },   { "Browser", "BROWSER" },
        { "Effects", "EFFECTS" }, { "Settings", "SETTINGS" },
        { "Prev", "" },           { "Next", "" },
        { "Save", "SAVE" },       { "Velocity", "VELOCITY" },
    };
    for (const auto& c : captions)
        if (family == c.first)
            return c.second;
    return family.toUpperCase();
}

// State 3 draws the button lit and 2 draws it under the mouse; any other number gives the resting
// look, so no state is refused.
juce::Image SkinArt::button (const juce::String& family, int width, int height, int state) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f);
    // Corners shrink with low buttons: a height of 30 gives 6.6 pixels, and from about 37 upwards
    // the radius stays at 8.
    const float corner = std::min (8.0f, (float) height * 0.22f);
    const bool on = state == 3;
    const bool over = state == 2;

    const auto fill = on ? style.buttonOn : over ? style.buttonOver : style.buttonOff;
    g.setGradientFill (juce::ColourGradient (fill.brighter (on ? 0.12f : 0.06f), 0.0f, area.getY(),
                                             fill.darker (on ? 0.08f : 0.04f), 0.0f, area.getBottom(),
                                             false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (on ? style.accent : style.panelEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, on ? 2.0f : 1.0f);
    if (on && style.isLight)
    {
        // A light skin lights its tab white with an accent bar along the foot.
        g.setColour (style.accent);
        g.fillRoundedRectangle (area.getX() + 6.0f, area.getBottom() - 5.0f, area.getWidth() - 12.0f, 3.0f,
                                1.5f);
    }

    const auto text = on ? style.onText : over ? style.buttonOverText : style.buttonOffText;
    g.setColour (text);
    if (family == "Prev" || family == "Next")
    {
        const float s = (float) height * 0.2f;
        const auto c = area.getCentre();
        juce::Path chevron;
        // The sign mirrors the arrow: with -1 the tip lies left of the centre and the open side
        // right.
        const float dir = family == "Prev" ? -1.0f : 1.0f;
        chevron.startNewSubPath (c.x - dir * s * 0.6f, c.y - s);
        chevron.lineTo (c.x + dir * s * 0.6f, c.y);
        chevron.lineTo (c.x - dir * s * 0.6f, c.y + s);
        g.strokePath (chevron, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::rounded));
        return image;
    }
    g.setFont (buttonFont (std::min (20.0f, (float) height * 0.5f)));
    // One line only; a long caption may be squeezed to 80 % of its width before it is cut short.
    g.drawFittedText (buttonCaption (family), area.reduced (6.0f, 2.0f).toNearestInt(),
                      juce::Justification::centred, 1, 0.8f);
    return image;
}

juce::Image SkinArt::effectSwitch (int width, int height, bool on) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (1.0f);
    // Half the height as corner radius makes both ends semicircles. The lamp is then placed from
    // this radius, so that it sits inside the left one.
    const float corner = area.getHeight() * 0.5f;
    g.setColour (on ? style.buttonOver : style.buttonOff);
    g.fillRoundedRectangle (area, corner);
    g.setColour (on ? style.accent : style.panelEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, on ? 2.0f : 1.0f);

    const float led = area.getHeight() * 0.36f;
    const auto ledArea =
        juce::Rectangle<float> (led, led).withCentre ({ area.getX() + corner + 2.0f, area.getCentreY() });
    if (on)
    {
        g.setColour (style.accent.withAlpha (0.35f));
        // The glow goes under the lamp, so it has to be painted first.
        g.fillEllipse (ledArea.expanded (4.0f));
    }
    g.setColour (on ? style.accent.brighter (0.3f) : style.track);
    g.fillEllipse (ledArea);

    g.setColour (on ? (style.isLight ? style.accent : style.buttonOverText) : style.buttonOffText);
    g.setFont (buttonFont (std::min (18.0f, area.getHeight() * 0.55f)));
    // The text is centred in what remains right of the lamp, not in the whole switch.
    g.drawFittedText (on ? "ON" : "OFF", area.withTrimmedLeft (corner + led).toNearestInt(),
                      juce::Justification::centred, 1);
    return image;
}

// The shadow is the same shape two pixels lower, so only its foot shows once the panel is painted
// over it.
void SkinArt::drawPanel (juce::Graphics& g, juce::Rectangle<float> r) const
{
    g.setColour (juce::Colours::black.withAlpha (style.isLight ? 0.08f : 0.35f));
    g.fillRoundedRectangle (r.translated (0.0f, 2.0f), 10.0f);
    g.setGradientFill (juce::ColourGradient (style.panel.brighter (0.03f), 0.0f, r.getY(),
                                             style.panel.darker (0.03f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (style.panelEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), 10.0f, 1.0f);
}

void SkinArt::drawScreen (juce::Graphics& g, juce::Rectangle<float> r) const
{
    g.setColour (style.screen);
    g.fillRoundedRectangle (r, 6.0f);
    // An inner shadow along the top edge makes it sit below the panel.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (style.isLight ? 0.10f : 0.4f),
                                             0.0f, r.getY(), juce::Colours::transparentBlack, 0.0f,
                                             r.getY() + 10.0f, false));
    // The band is a little taller than the 10-pixel gradient, which is fully transparent by its
    // end, so no lower edge shows. It uses the screen's corner radius to follow its top corners,
    // and the height limit keeps it inside a very low screen.
    g.fillRoundedRectangle (r.withHeight (std::min (r.getHeight(), 12.0f)), 6.0f);
    g.setColour (style.screenEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
}

// Paints everything that does not move, from back to front. The size sets the image and the base
// gradient only: panels, texts and screens stand at unscaled layout coordinates, so the image has
// to match the layout's size.
juce::Image SkinArt::background (int width, int height) const
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (
        juce::ColourGradient (style.base, 0.0f, 0.0f, style.baseLow, 0.0f, (float) height, false));
    g.fillAll();

    for (const auto& panel : SkinLayout::panels())
    {
        drawPanel (g, panel.bounds.toFloat());
        if (juce::String (panel.title).isNotEmpty())
        {
            g.setColour (style.title);
            g.setFont (titleFont());
            // Strip titles sit after the section's switch, the others at the top left.
            const auto titleArea = SkinLayout::titleAreaOf (panel);
            g.drawText (panel.title, titleArea, juce::Justification::centredLeft);
        }
    }

    // Sub-headings inside the filter and master panels, with a rule.
    const auto subHeading = [&] (const char* text, juce::Rectangle<int> r)
    {
        g.setColour (style.title.withAlpha (0.9f));
        g.setFont (titleFont().withHeight (20.0f));
        g.drawText (text, r, juce::Justification::centredLeft);
        // Measured after the font is set, because the rule starts 12 pixels behind the text. A
        // text 80 wide in a heading 300 wide leaves a rule of 208 that ends at the heading's right
        // edge.
        const int textWidth = g.getCurrentFont().getStringWidth (text);
        g.setColour (style.panelEdge);
        g.fillRect (r.getX() + textWidth + 12, r.getCentreY(), r.getWidth() - textWidth - 12, 1);
    };
    for (const auto& h : SkinLayout::headings())
        subHeading (h.text, h.bounds);

    // Screens behind the pages, the preset field and the wells of the keyboard.
    drawScreen (g, SkinLayout::boundsOf ("CenterScreen").toFloat());
    drawScreen (g, SkinLayout::boundsOf ("BottomScreen").toFloat());
    // Two pixels larger on each side, so that the screen's edge frames the field.
    drawScreen (g, SkinLayout::boundsOf ("Preset").expanded (2).toFloat());

    // The name, top right beside the output gain.
    g.setFont (juce::Font ("DejaVu Sans", 40.0f, juce::Font::bold).withExtraKerningFactor (0.18f));
    const juce::Rectangle<int> logo (1462, 30, 250, 60);
    g.setColour (style.logoColour);
    // Right-aligned against a trimmed edge, while the digit is left-aligned from its own: the name
    // ends at x = 1668 and the digit starts at 1674, whatever the width of the letters. Moving the
    // logo rectangle moves both.
    g.drawText ("TAVORI", logo.withTrimmedRight (44), juce::Justification::centredRight);
    g.setColour (style.accent);
    g.drawText ("3", logo.withTrimmedLeft (logo.getWidth() - 38), juce::Justification::centredLeft);
    g.setColour (style.caption);
    g.setFont (captionFont().withHeight (20.0f));
    g.drawText ("GAIN", juce::Rectangle<int> (1720, 78, 80, 24), juce::Justification::centred);

    // Captions under their controls.
    g.setFont (captionFont());
    for (const auto& c : SkinLayout::controls())
    {
        const juce::String caption (c.caption);
        if (caption.isEmpty())
            continue;
        g.setColour (style.caption);
        g.drawText (caption, SkinLayout::captionAreaUnder (c.bounds), juce::Justification::centred);
    }
    return image;
}

// Left edge of the i-th white key on a page 28 white keys wide. Each edge is rounded from the
// start of the whole keyboard, not by adding up rounded widths, so errors do not grow along the
// page. The 21 is three octaves of seven white keys. For a page of 1000 pixels the edges are 1, 37
// and 72: keys differ by a pixel.
int SkinArt::whiteKeyEdge (int pageWidth, int i)
{
    // The keyboard sits one pixel right and starts at the C of octave 3.
    const float kw = (float) pageWidth / 28.0f;
    return 1 + juce::roundToInt ((float) (21 + i) * kw) - juce::roundToInt (21.0f * kw);
}

juce::Image SkinArt::keyboardBackground (int width, int height) const
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (style.keySeparator);
    for (int i = 0; i < 28; ++i)
    {
        const int x0 = whiteKeyEdge (width, i);
        // The one-pixel shift puts the last key's right edge at 1001 on a page of 1000, so it is
        // held to the image.
        const int x1 = std::min (width, whiteKeyEdge (width, i + 1));
        const auto key =
            juce::Rectangle<float> ((float) x0 + 1.0f, 0.0f, (float) (x1 - x0) - 2.0f, (float) height - 1.0f);
        juce::ColourGradient shade (style.keyWhiteLow, 0.0f, 0.0f, style.keyWhiteLow, 0.0f, (float) height,
                                    false);
        shade.addColour (0.06, style.keyWhite);
        shade.addColour (0.88, style.keyWhite);
        g.setGradientFill (shade);
        g.fillRoundedRectangle (key, 3.0f);
        // Squares off the top corners again, so only the foot of the key stays rounded. The
        // gradient is still set, so the colours match.
        g.fillRect (key.withHeight (6.0f));
    }
    // A felt strip along the top.
    g.setColour (style.accent.withAlpha (0.85f));
    // Strip and shadow come last because they lie over the tops of the keys.
    g.fillRect (0, 0, width, 3);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRect (0, 3, width, 3);
    return image;
}

juce::Image SkinArt::blackKey (int width, int height) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> ((float) width, (float) height);
    // The image is drawn two pixels wider on each side than the key: a soft shadow there.
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // Starting 4 pixels above the image pushes the rounded top corners out of sight, so the key
    // meets the felt with a square edge. The two fills below do the same.
    g.fillRoundedRectangle (area.withTrimmedTop (-4.0f), 4.0f);
    const auto key = area.reduced (2.0f, 0.0f).withTrimmedBottom (2.0f);
    g.setGradientFill (juce::ColourGradient (style.keyBlack.brighter (0.15f), key.getX(), 0.0f,
                                             style.keyBlack, key.getRight(), 0.0f, false));
    g.fillRoundedRectangle (key.withTrimmedTop (-4.0f), 3.0f);
    // The raised top face is narrower and ends a tenth above the key's foot, which leaves the
    // front edge visible. For an image of 24 by 100 the key is 20 by 98 and the top face 14 by
    // about 88.
    const auto top = key.reduced (3.0f, 0.0f).withTrimmedBottom (key.getHeight() * 0.1f);
    g.setGradientFill (juce::ColourGradient (style.keyBlack, 0.0f, top.getY(), style.keyBlackHighlight, 0.0f,
                                             top.getBottom(), false));
    g.fillRoundedRectangle (top.withTrimmedTop (-4.0f), 2.0f);
    return image;
}
} // namespace tavori::skins
