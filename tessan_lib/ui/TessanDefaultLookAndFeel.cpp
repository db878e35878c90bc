/*
 * Fills the colour table in the constructor and then draws buttons, toggles, bubbles, menus,
 * labels, rotary sliders and the window resizer when JUCE asks for them. The drawing methods look
 * their colours up on the spot, so a colour set later shows at the next repaint. Menu items are
 * measured and drawn from the same getPopupMenuFont, so a change of that font alters both. A combo
 * box is left to its text label, which positionComboBoxText stretches over the whole box.
 */
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace tessan
{
namespace
{
// In ARGB order: a mid grey at about half opacity, so what lies behind a disabled slider shows
// through.
const juce::Colour disabledGrey (0x80808080);
} // namespace

TessanDefaultLookAndFeel::TessanDefaultLookAndFeel()
{
    const auto red = juce::Colours::red;
    // Black counts as dark, so contrasting lays 20 percent white over it, which gives a grey of
    // about 0x33 per channel.
    const auto dark = juce::Colours::black.contrasting (0.2f);

    setColour (mainColourId, red);
    // Both accents start out equal, so a widget that asks for the second one looks no different
    // until one of them is changed.
    setColour (secondColourId, red);
    setColour (juce::Slider::rotarySliderFillColourId, red.withAlpha (0.5f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, red);
    setColour (juce::Label::textColourId, red.withAlpha (0.8f));
    setColour (juce::AlertWindow::backgroundColourId, dark);
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::black);
    setColour (juce::TooltipWindow::backgroundColourId, dark);
    setColour (juce::TooltipWindow::textColourId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, red);
    setColour (juce::TextButton::buttonOnColourId, red);
    setColour (juce::ScrollBar::thumbColourId, red);
    setColour (juce::ScrollBar::backgroundColourId, red.withAlpha (0.4f));
}

juce::Colour TessanDefaultLookAndFeel::contrastColour (juce::Colour c)
{
    // JUCE weighs the channels by how bright they look, with green counting most. Pure red comes
    // to about 0.49, just under the limit, so text on the default accent is white.
    return c.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

bool TessanDefaultLookAndFeel::usesSecondColour (const juce::Component& c)
{
    // A component without the property counts as using the first accent.
    return (bool) c.getProperties().getWithDefault ("Colour2", false);
}

void TessanDefaultLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                     const juce::Colour&, bool highlighted, bool down)
{
    // The background colour passed in is ignored, since the button is just an outline. Pressed is
    // tested before hover because a button held down is normally hovered as well.
    auto colour = findColour (mainColourId);
    if (down)
        colour = colour.darker (0.4f);
    else if (highlighted)
        colour = colour.brighter (0.4f);
    g.setColour (colour);
    g.drawRect (button.getLocalBounds(), 1);
}

juce::Font TessanDefaultLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 60 percent of the height up to 15: a button 20 pixels high gets 12, and from 25 pixels on
    // the size stays at 15.
    return juce::Font (juce::jmin (15.0f, 0.6f * (float) buttonHeight));
}

void TessanDefaultLookAndFeel::drawTextButtonText (juce::Graphics& g, juce::TextButton& button,
                                                   juce::Colour colour)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (colour);

    const int width = button.getWidth();
    const int height = button.getHeight();
    // The indents grow with the shorter side but stop at 0.7 of the font height. A free-standing
    // button of 80 x 24 has a 14.4 font, yIndent 4, cornerSize 12 and side indents of 2 + 12 / 2 =
    // 8, which leaves 64 x 16 for the text. A side joined to a neighbour gets 2 + 12 / 4 = 5, as
    // no gap is needed there.
    const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) height));
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (0.7f * font.getHeight());
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // A button narrower than its two indents shows no text.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - 2 * yIndent,
                          juce::Justification::centred, 2);
}

void TessanDefaultLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                               bool down)
{
    // Takes the accent, not the button's own text colours. The text gets lighter when pressed
    // although the outline gets darker, and hover lightens it more than a press does.
    auto colour = findColour (mainColourId);
    if (down)
        colour = colour.brighter (0.6f);
    else if (highlighted)
        colour = colour.brighter (0.8f);
    drawTextButtonText (g, button, colour);
}

void TessanDefaultLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                                 bool down)
{
    const auto accent = findColour (mainColourId);
    auto outline = button.getToggleState() ? accent.brighter (0.5f) : juce::Colour (0xff808080);
    // A press overrides both toggle states, so the plain accent shows that the click has been
    // taken before the state changes.
    if (down)
        outline = accent;
    // Multiplied into the alpha of both outline and text, so colours that are already translucent
    // keep their relation when the button is disabled.
    const float opacity = button.isEnabled() ? 1.0f : 0.5f;

    g.setFont (juce::jmin (0.75f * (float) button.getHeight(), 15.0f));
    g.setColour (outline.withMultipliedAlpha (opacity));
    g.drawRect (button.getLocalBounds(), 1);
    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (opacity));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 2);
}

void TessanDefaultLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble,
                                           const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    // Half a pixel is taken off so that the 1 pixel outline, which is centred on the path, stays
    // inside the body.
    const auto inner = body.reduced (0.5f);
    const juce::Rectangle<float> tipArea (tip.x, tip.y, 1.0f, 1.0f);
    // addBubble draws the arrow just when the tip lies inside the maximum area. A rectangle does
    // not contain points on its right and bottom edges, hence the tip's own 1 x 1 square in the
    // union.
    const auto maximumArea = body.isEmpty() ? tipArea : inner.getUnion (tipArea);
    // For a wide, low bubble the height decides: a body of 100 x 30 gives min (20, 19.8, 5.8) =
    // 5.8, which is also the width of the arrow's base.
    const float corner = juce::jmin (20.0f, 0.2f * inner.getWidth(), 0.2f * inner.getHeight());

    juce::Path p;
    p.addBubble (inner, maximumArea, tip, corner, 0.2f * inner.getHeight());

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (p);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void TessanDefaultLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isSeparator, bool isActive, bool isHighlighted,
                                                  bool isTicked, bool hasSubMenu, const juce::String& text,
                                                  const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon,
                                                  const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // A dark line with a light one below it looks engraved. In a row 36 pixels high 17 are
        // skipped, so the lines lie in rows 17 and 18, counted from 0.
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour given for the item replaces the theme's text colour, but the highlight below
    // replaces both, since neither need be readable on the accent.
    auto textColour =
        textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        const auto accent = findColour (mainColourId);
        g.setColour (accent);
        g.fillRect (r);
        textColour = contrastColour (accent);
    }
    // Dimming follows the highlight so that it also applies to the contrast colour; an inactive
    // item under the pointer stays faint.
    if (!isActive)
        textColour = textColour.withMultipliedAlpha (0.3f);
    g.setColour (textColour);

    auto font = getPopupMenuFont();
    // At the ideal row height of 36 the limit is 27.7, so the 30 pixel menu font is shrunk a
    // little even there.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // Every item loses the icon strip, so all texts line up.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();
    // An icon and a tick share the same square, so a ticked item that has an icon shows the icon
    // alone.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow is scaled by the menu font at full size, not by the shrunk copy. Its strip is
        // cut off before the text is drawn, so the text cannot run under it.
        const float ascent = getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight ((int) (0.5f * ascent));
        const float x = (float) strip.getX();
        const float y = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x, y - 0.25f * ascent, x, y + 0.25f * ascent, x + 0.25f * ascent, y);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (0.75f * font.getHeight());
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void TessanDefaultLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g,
                                                           const juce::Rectangle<int>& area,
                                                           const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // Starts 12 pixels in and ends 4 before the right edge; the lowest fifth stays free, which
    // sets the title a little above its first item.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

juce::Font TessanDefaultLookAndFeel::getPopupMenuFont()
{
    return juce::Font (30.0f);
}

void TessanDefaultLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool, int,
                                                          int& idealWidth, int& idealHeight)
{
    // Separators get the full item height too.
    const auto font = getPopupMenuFont();
    // With the 30 pixel font this is 36, inside the limits; a 40 pixel font would ask for 48 and
    // get 40. The width adds two heights, here 72 pixels, to make room for the icon strip (42),
    // the submenu arrow and the margins.
    idealHeight = juce::jlimit (18, 40, juce::roundToInt (1.2f * font.getHeight()));
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

bool TessanDefaultLookAndFeel::shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&)
{
    // Menus follow the scale of the component they open from, so they match a resized editor.
    return true;
}

void TessanDefaultLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int,
                                             juce::ComboBox&)
{
    // The combo box's own widgets draw it.
}

juce::Font TessanDefaultLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (14.0f);
}

juce::Label* TessanDefaultLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label.
    return new juce::Label();
}

void TessanDefaultLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setColour (juce::Label::textColourId, findColour (mainColourId));
    label.setJustificationType (juce::Justification::centred);
    // No arrow is drawn, so the label may cover the full box. JUCE calls this again when the box
    // is resized or its look and feel changes, which renews the colour and font set here.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

void TessanDefaultLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                                    juce::Label& label)
{
    // The font comes from the look and feel, not from the label, so a font set on the label does
    // not affect this placeholder text.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (box.findColour (juce::ComboBox::textColourId));
    g.setFont (font);
    g.drawFittedText (box.getTextWhenNothingSelected(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

void TessanDefaultLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = label.getFont();
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // As many lines as fit, but at least one: 40 pixels hold two lines of a 14 pixel font, and a
    // text area lower than the font still gets its single line.
    const int lines = juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight()));

    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), lines,
                      label.getMinimumHorizontalScale());
}

juce::Font TessanDefaultLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (14.0f);
}

// Position runs from 0 to 1 between the two angles. A large knob is a ring segment for the value
// with a faint full track over it; a small one is a plain ring with a pointer.
void TessanDefaultLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float position, float startAngle, float endAngle,
                                                 juce::Slider& slider)
{
    const bool uni = (bool) slider.getProperties().getWithDefault ("uni", false);
    const float radius = (float) juce::jmin (width / 2, height / 2) - 5.0f;
    const float centreX = (float) x + 0.5f * (float) width;
    const float centreY = (float) y + 0.5f * (float) height;
    // With "uni" the arc grows from the middle of the range. For angles 4 to 8 the middle is 6:
    // position 0.25 gives angle 5 and an arc between 5 and 6, while position 0.5 gives an empty
    // arc.
    const float arcStart = uni ? startAngle + 0.5f * (endAngle - startAngle) : startAngle;
    const float angle = startAngle + position * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();
    // A disabled slider does not react to the pointer.
    const bool hover = slider.isMouseOverOrDragging() && enabled;
    const auto fillColour = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // The margin of 5 counts here: a 32 pixel box has radius 11 and gets arcs, a 30 pixel box has
    // exactly 10 and gets the pointer.
    if (radius > 10.0f)
    {
        const auto fill = fillColour.brighter (0.2f).withAlpha (hover ? 1.0f : 0.8f);
        const juce::Rectangle<float> square (centreX - radius, centreY - radius, 2.0f * radius,
                                             2.0f * radius);

        juce::Path value;
        // 0.7 is the size of the hole relative to the radius, so the band is 30 percent of the
        // radius thick.
        value.addPieSegment (square, arcStart, angle, 0.7f);
        g.setColour (enabled ? fill : disabledGrey);
        g.fillPath (value);

        juce::Path track;
        track.addPieSegment (square, startAngle, endAngle, 0.7f);
        track.closeSubPath();
        // The cast picks the 8-bit overload of withAlpha, where 0x1a is about a tenth; the float
        // overload expects 0 to 1.
        g.setColour (fill.withAlpha ((juce::uint8) 0x1a));
        g.fillPath (track);
        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId) : disabledGrey);
        g.strokePath (track, juce::PathStrokeType (!enabled ? 0.3f : (hover ? 2.0f : 1.2f)));
        return;
    }

    // Too small for arcs: a ring with a pointer.
    const float r = radius;
    juce::Path ring;
    ring.addEllipse (-0.8f * r, -0.8f * r, 1.6f * r, 1.6f * r);
    juce::Path shape;
    juce::PathStrokeType (0.1f * r).createStrokedPath (shape, ring);
    juce::Path line;
    line.startNewSubPath (0.0f, 0.0f);
    // The pointer is built around the origin and points straight up, which is angle 0 for JUCE's
    // rotary sliders.
    line.lineTo (0.0f, -0.8f * r);
    juce::Path pointer;
    juce::PathStrokeType (0.2f * r).createStrokedPath (pointer, line);
    // Ring and pointer become one path: filled one after the other in a translucent colour, they
    // would show a denser patch where they overlap.
    shape.addPath (pointer);

    g.setColour (enabled ? fillColour.withAlpha (hover ? 1.0f : 0.8f) : disabledGrey);
    // Rotation has to come before the move, since it turns about the origin; the other way round
    // the knob would swing about the component's corner.
    g.fillPath (shape, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

void TessanDefaultLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool isMouseOver,
                                                  bool isMouseDragging)
{
    g.setColour (isMouseOver || isMouseDragging ? findColour (mainColourId) : juce::Colour (0xff555555));
    const float thickness = (float) juce::jmin (width, height) * 0.1f;
    const float w = (float) width;
    const float h = (float) height;
    // Four parallel lines run from the bottom edge to the right edge and get shorter towards the
    // corner. In a 20 x 20 area k = 0.6 gives a line from (12, 21) to (21, 12), with its ends just
    // outside so that the clip cuts them cleanly.
    for (const float k : { 0.0f, 0.3f, 0.6f, 0.9f })
        g.drawLine (k * w, h + 1.0f, w + 1.0f, k * h, thickness);
}
} // namespace tessan
