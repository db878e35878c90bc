/*
 * Draws buttons, toggles, sliders, progress bars and tooltips from a small set of accent colours,
 * and sets the fonts of menus, boxes and labels. The constructor fills the colour table; the
 * drawing methods look colours up at paint time, so a later change shows at the next repaint.
 * Buttons and combo boxes take their accent through accentFor, which searches the parents, while
 * progress bars and the glow of text buttons use this look's main colour directly. Sizing and
 * drawing share helpers where they must agree, as the tooltip methods do.
 */
#include "ui/DravikLookAndFeel.h"

#include "state/PluginState.h"
#include "state/UIScaleRatio.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>

DravikLookAndFeel::DravikLookAndFeel()
{
    namespace Colours = juce::Colours;
    const auto azure = Colours::azure;
    const auto grey = Colours::grey;

    // Both accents start out equal, so a component that asks for the second one looks different
    // only after one of them is changed.
    setColour (mainColourId, azure);
    setColour (secondColourId, azure);
    // The grounds get lighter the nearer they lie to the user: about 20 of 255 for windows, 42 for
    // menus and 72 for tooltips and bubbles.
    setColour (juce::ResizableWindow::backgroundColourId, Colours::black.withBrightness (0.08f));
    setColour (juce::PopupMenu::backgroundColourId, Colours::black.brighter (0.2f));
    setColour (juce::ScrollBar::thumbColourId, azure.withAlpha (0.7f));
    setColour (juce::ScrollBar::backgroundColourId, azure.withAlpha (0.4f));
    setColour (juce::TooltipWindow::textColourId, azure);
    setColour (juce::TooltipWindow::backgroundColourId, Colours::black.brighter (0.4f));
    setColour (juce::BubbleComponent::backgroundColourId, Colours::black.brighter (0.4f));
    setColour (juce::BubbleComponent::outlineColourId, Colours::black);
    setColour (juce::Slider::rotarySliderOutlineColourId, grey);
    setColour (juce::TextButton::buttonOnColourId, azure);
    setColour (juce::TextButton::buttonColourId, grey);
    // Text on a switched-on toggle lies on the azure fill, so it takes a colour chosen against
    // azure.
    setColour (juce::ToggleButton::textColourId, contrastColour (azure));
    setColour (juce::Label::textColourId, azure.withAlpha (0.8f));
    setColour (juce::MidiKeyboardComponent::whiteNoteColourId, Colours::ivory);
    setColour (modulationColourId, azure);
    setColour (juce::Slider::textBoxOutlineColourId, Colours::transparentBlack);
    setColour (juce::MPEKeyboardComponent::noteCircleFillColourId, azure);
    setColour (juce::MPEKeyboardComponent::noteCircleOutlineColourId, azure.withRotatedHue (0.1f));
    setColour (juce::MPEKeyboardComponent::whiteNoteColourId, Colours::black.brighter (0.2f));
}

juce::Colour DravikLookAndFeel::accentFor (const juce::Component& c) const
{
    // A colour set on the component or a parent first (a page with a ground of
    // its own sets it), then this look's own, whichever look the component has.
    const auto id = usesSecondColour (c) ? secondColourId : mainColourId;
    // Starts at the component itself, so its own colour wins over a parent's, and a near parent's
    // over a distant one's.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (p->isColourSpecified (id))
            return p->findColour (id);
    return findColour (id);
}

namespace
{
// The soft hover glow of buttons, centred on the button.
void fillGlow (juce::Graphics& g, const juce::Component& c, juce::Colour colour)
{
    const int w = c.getWidth();
    const int h = c.getHeight();
    // A radial gradient whose second point sets the radius: for 100 x 40 it runs from (50, 20) to
    // (90, 32), about 42 pixels, so the glow has faded out before it reaches the corners.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x66), (float) (w / 2),
                                             (float) (h / 2), juce::Colours::transparentWhite,
                                             0.9f * (float) w, 0.8f * (float) h, true));
    g.fillRect (c.getLocalBounds());
}

juce::Rectangle<float> buttonFace (const juce::Component& c)
{
    // The inset of 2 pixels leaves room for the outline, half of which falls outside the face: 100
    // x 40 gives a face of 96 x 36.
    return { 2.0f, 2.0f, (float) c.getWidth() - 4.0f, (float) c.getHeight() - 4.0f };
}
} // namespace

int DravikLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar&)
{
    // In pixels, so that the thumb of a very long list can still be grabbed.
    return 30;
}

// The colour handed in is ignored in favour of the accent. The pressed state is ignored too;
// drawButtonText shows it through the text colour.
void DravikLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool)
{
    const auto colour = accentFor (button);
    // The glow is the main accent whatever the button asks for.
    if (highlighted)
        fillGlow (g, button, findColour (mainColourId));

    const auto face = buttonFace (button);
    // The same colour twice: about a tenth opaque for the face, full strength for the outline.
    g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (face, 4.0f, 1.0f);
}

juce::Font DravikLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // As large as the height allows, but no wider than the space inside the
    // button's indents (drawTextButtonText), so the text is never squeezed.
    juce::Font font (juce::jmin (40.0f, 0.8f * (float) buttonHeight));
    const auto text = button.getButtonText();
    const int corner = juce::jmin (button.getWidth(), buttonHeight) / 2;
    // Each pass takes off 5 percent. From 40 the height drops below 10 after 28 passes, so that
    // floor ends the loop before the count does, and the result can be slightly under 10. Empty
    // text or a button without width keeps the first size.
    for (int i = 0; i < 40 && text.isNotEmpty() && button.getWidth() > 0 && font.getHeight() > 10.0f; ++i)
    {
        // For a button of 120 x 30 the font starts at 24 and the corner is 15, so the indent is
        // the smaller of 17 and 9, which leaves 102 pixels for the text.
        const int indent = juce::jmin (juce::roundToInt (0.7f * font.getHeight()), 2 + corner / 2);
        if (font.getStringWidthFloat (text) <= (float) (button.getWidth() - 2 * indent))
            break;
        font.setHeight (font.getHeight() * 0.95f);
    }
    return font;
}

void DravikLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                        bool down)
{
    auto colour = accentFor (button);
    // Tested before the hover state because a pressed button can report both.
    if (down)
        colour = colour.brighter (0.6f);
    else if (highlighted)
        colour = colour.brighter (0.8f);
    drawTextButtonText (g, button, colour);
}

void DravikLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                          bool)
{
    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);
    const auto accent = accentFor (button);
    // Applied to every colour below, so a disabled toggle fades as a whole and needs no colours of
    // its own.
    const float opacity = button.isEnabled() ? 1.0f : 0.5f;
    const auto face = buttonFace (button);
    juce::Colour textColour;

    if (button.getToggleState())
    {
        g.setColour (onColour.withMultipliedAlpha (opacity));
        g.fillRoundedRectangle (face, 4.0f);
        textColour = button.findColour (juce::ToggleButton::textColourId);
    }
    else
    {
        if (highlighted)
        {
            // The gradient sets its own alpha, so a disabled toggle dims it through a transparency
            // layer. The saved state puts the previous fill back afterwards.
            juce::Graphics::ScopedSaveState saved (g);
            if (opacity < 1.0f)
                g.beginTransparencyLayer (opacity);
            fillGlow (g, button, accent);
            if (opacity < 1.0f)
                g.endTransparencyLayer();
        }
        // The two alphas multiply: a disabled toggle fills at 13 of 255 instead of 26.
        g.setColour (onColour.withAlpha ((juce::uint8) 0x1a).withMultipliedAlpha (opacity));
        g.fillRoundedRectangle (face, 4.0f);
        g.setColour (onColour.withMultipliedAlpha (opacity));
        g.drawRoundedRectangle (face, 4.0f, 1.0f);
        textColour = accent;
    }

    // The cap of 26 takes over once the button is taller than 32.5 pixels. The text may wrap onto
    // two lines.
    g.setFont (juce::jmin (0.8f * (float) button.getHeight(), 26.0f));
    g.setColour (textColour.withMultipliedAlpha (opacity));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 2);
}

// The pattern moves one pixel every 15 ms and repeats after twice the height. At height 20 that is
// 40 pixels or 600 ms, and 1000 ms gives 66 % 40 = 26. A height of zero returns 0 and so avoids a
// division by zero.
int DravikLookAndFeel::stripeOffset (juce::uint32 milliseconds, int height)
{
    const int stripeWidth = 2 * height;
    return stripeWidth > 0 ? (int) ((milliseconds / 15) % (juce::uint32) stripeWidth) : 0;
}

void DravikLookAndFeel::drawStripes (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                     int offset)
{
    const float stripe = 2.0f * (float) height;
    const float h = (float) height;
    juce::Path stripes;
    // Starts up to one period left of the bar and runs one period past its right end, so slanted
    // bands cover both edges at any offset. As the offset grows the bands move left, and its wrap
    // to 0 shifts them by a whole period, which does not show.
    for (float x = (float) -offset; x < (float) width + stripe; x += stripe)
    {
        // One band is a parallelogram half a period wide: at height 20 and x = 0 its top runs from
        // 0 to 20 and its bottom from -20 to 0.
        stripes.startNewSubPath (x, 0.0f);
        stripes.lineTo (x + 0.5f * stripe, 0.0f);
        stripes.lineTo (x, h);
        stripes.lineTo (x - 0.5f * stripe, h);
        stripes.closeSubPath();
    }

    // The bands are filled from an image of the rounded bar instead of a plain colour, so they end
    // at its round ends without a clip.
    juce::Image fill (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        juce::Graphics ig (fill);
        ig.setColour (findColour (mainColourId));
        ig.fillRoundedRectangle (bar.getLocalBounds().toFloat(), 0.5f * (float) bar.getHeight());
    }
    g.setTiledImageFill (fill, 0, 0, 0.85f);
    g.fillPath (stripes);
}

void DravikLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    // A square bar is left to the JUCE look, which draws it as a ring.
    if (width == height)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = findColour (mainColourId);
    const auto bounds = bar.getLocalBounds().toFloat();
    const float corner = 0.1f * (float) bar.getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (bounds, corner);

    // Values outside 0 to 1 mean that the progress is unknown. NaN fails both comparisons and gets
    // the stripes as well.
    if (progress >= 0.0 && progress <= 1.0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (bounds, corner);
        // Without the clip, a fill narrower than its own corners would stick out of the bar's
        // rounded left end. At 0.25 a bar of 200 pixels is filled up to 50.
        g.reduceClipRegion (outline);
        g.setColour (foreground);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) ((double) bar.getWidth() * progress),
                                (float) bar.getHeight(), corner);
    }
    else
    {
        drawStripes (g, bar, width, height, stripeOffset (juce::Time::getMillisecondCounter(), height));
    }

    if (textToShow.isNotEmpty())
    {
        // Black or white against what lies under the text's middle.
        const auto under = progress > 0.5 && progress <= 1.0 ? foreground : background;
        g.setColour (under.contrasting (1.0f));
        g.setFont (0.8f * (float) height);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

juce::Font DravikLookAndFeel::getPopupMenuFont()
{
    return juce::Font (30.0f);
}

bool DravikLookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    return true;
}

juce::Font DravikLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (22.0f);
}

void DravikLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setColour (juce::Label::textColourId, accentFor (box));
    label.setJustificationType (juce::Justification::centred);
    // The label covers the whole box, so its text is centred on the box itself and not on the
    // space beside an arrow.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font DravikLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (28.0f);
}

void DravikLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float position, float minPosition, float maxPosition,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (juce::Colours::transparentWhite);

    const bool vertical = style == juce::Slider::LinearBarVertical;
    // Only the two bar styles are drawn here; the others go to the usual background and thumb
    // methods.
    if (style != juce::Slider::LinearBar && !vertical)
    {
        drawLinearSliderBackground (g, x, y, width, height, position, minPosition, maxPosition, style,
                                    slider);
        drawLinearSliderThumb (g, x, y, width, height, position, minPosition, maxPosition, style, slider);
        return;
    }

    const float fx = (float) x;
    const float fy = (float) y;
    const float fw = (float) width;
    const float fh = (float) height;
    const auto bar =
        vertical
            ? juce::Rectangle<float> (juce::Point<float> (fx, position),
                                      juce::Point<float> (fx + fw, position + 1.0f + fh - position))
            : juce::Rectangle<float> (juce::Point<float> (fx, fy), juce::Point<float> (position, fy + fh));

    // Looked up on the slider, so a colour set on it wins over this look's, but the parents are
    // not searched as accentFor does. A disabled slider keeps its hue at half the saturation.
    const auto base = slider.findColour (mainColourId)
                          .withMultipliedSaturation (slider.isEnabled() ? 1.0f : 0.5f)
                          .withMultipliedAlpha (0.8f);
    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.08f), 0.0f, base.darker (0.08f), fh));
    g.fillRect (bar);

    g.setColour (base.darker (0.2f));
    if (vertical)
    {
        // A line one pixel thick marks the value at the edge of the fill. The vertical style also
        // outlines its full range.
        g.fillRoundedRectangle (fx, position, fw, 1.0f, 4.0f);
        g.drawRoundedRectangle (fx, fy, fw, fh, 4.0f, 1.0f);
    }
    else
    {
        g.fillRoundedRectangle (position, fy, 1.0f, fh, 4.0f);
    }
}

juce::Font DravikLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Without a state, or before the editor published its scale, the ratio
    // reads as missing: the smallest font.
    float ratio = 0.0f;
    if (state != nullptr && state->values.contains (tessan::UI_SCALE_RATIO))
        ratio = (float) state->values[tessan::UI_SCALE_RATIO];
    // A ratio of 1.5 gives 39 and 0.8 gives 20, rounded down.
    const float height = std::floor (26.0f * ratio);
    // The finite test is needed as well as the limits, because NaN would pass through jlimit
    // unchanged. An infinite height also becomes the smallest font.
    return juce::Font (juce::jlimit (0.1f, 10000.0f, std::isfinite (height) ? height : 0.1f),
                       juce::Font::bold);
}

// Used for both measuring and drawing, so the lines break at the same places in both and the text
// fits the bounds worked out for it.
juce::TextLayout DravikLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (14.0f), colour);

    juce::TextLayout layout;
    // Lines are at most 800 wide, and the balancing avoids a long line followed by a single short
    // word.
    layout.createLayoutWithBalancedLineLengths (s, 800.0f);
    return layout;
}

juce::Rectangle<int> DravikLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> p,
                                                          juce::Rectangle<int> area)
{
    // The colour has no effect on the size, so any will do here.
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    // The extra 14 and 6 are the margins around the text, shared by opposite sides since the text
    // is centred.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);
    // The tip opens towards the larger part of the area. In an area from 0 to 1000 with the
    // pointer at 900, a tip 114 wide starts at 774 and ends 12 pixels before the pointer. The last
    // step moves it back inside if it still sticks out.
    const int x = p.x > area.getX() + area.getWidth() / 2 ? p.x - (w + 12) : p.x + 24;
    const int y = p.y > area.getY() + area.getHeight() / 2 ? p.y - (h + 16) : p.y + 20;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (area);
}

void DravikLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Drawn half a pixel inwards, so the stroke of one pixel lies inside the bounds instead of
    // being cut in half by them.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}
