/*
 * Paints the window's backdrop in layers: base colour, panels, screens, texts and last the rules
 * beside the headings. Fixed places come from SkinLayout's tables, while screens and captions
 * follow the live components. The text list is rebuilt on each paint, so a control that was moved
 * or hidden is picked up the next time the window is painted.
 */
#include "window/PlainWindowArt.h"

#include "window/MainUI.h"
#include "window/SkinLayout.h"

juce::Font PlainWindowArt::titleFont()
{
    return juce::Font ("DejaVu Sans Condensed", 22.0f, juce::Font::bold);
}

juce::Font PlainWindowArt::captionFont()
{
    return juce::Font ("DejaVu Sans Condensed", 20.0f, juce::Font::plain);
}

std::vector<PlainWindowArt::Text> PlainWindowArt::texts (const MainUI& window)
{
    std::vector<Text> out;
    for (const auto& p : SkinLayout::panels())
        if (juce::String (p.title).isNotEmpty())
            out.push_back ({ p.title, SkinLayout::titleAreaOf (p), true });
    for (const auto& h : SkinLayout::headings())
        out.push_back ({ h.text, h.bounds, true });

    // Under each control where it stands, so a positions file moves its caption with it.
    for (const auto& [id, control] : window.skinLayout.layoutControls())
    {
        const auto* entry = SkinLayout::find (id);
        // A caption needs a live, visible control and a table entry for its id; anything else is
        // left out.
        if (control == nullptr || entry == nullptr || !control->isVisible())
            continue;
        // A skin's filter strip names the type itself; the plain knob needs a caption.
        const juce::String caption (juce::String (id) == "FilterType" ? "TYPE" : entry->caption);
        if (caption.isEmpty())
            continue;
        // A control's bounds are relative to its parent, which may be nested, so they are
        // converted to window coordinates before the caption is placed.
        const auto bounds = window.getLocalArea (control->getParentComponent(), control->getBounds());
        out.push_back ({ caption, SkinLayout::captionAreaUnder (bounds), false });
    }
    // The output gain sits at the window's corner, outside the table.
    if (const auto* gain = window.outputGainKnob.get(); gain != nullptr && gain->isVisible())
        out.push_back ({ "GAIN", gain->getBounds().withY (gain->getBottom() - 2).withHeight (24), false });
    return out;
}

void PlainWindowArt::paint (juce::Graphics& g, const MainUI& window)
{
    g.fillAll (juce::Colour (base));
    for (const auto& p : SkinLayout::panels())
    {
        const auto r = p.bounds.toFloat();
        g.setColour (juce::Colour (panel));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (juce::Colour (panelEdge));
        // The 1 px outline is centred on its path; moving it in by half a pixel keeps it inside
        // the filled shape.
        g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
    }

    // The screens behind the pages and the preset box, where those stand.
    for (const auto* c : { (const juce::Component*) window.centerScreen.get(),
                           (const juce::Component*) window.bottomScreen.get(),
                           (const juce::Component*) window.presetBox.get() })
        if (c != nullptr && c->isVisible())
        {
            // The preset box gets a surround 2 px wider on each side, so the screen colour and
            // edge show around it; the other two are filled at their exact size.
            const auto r = c->getBounds().toFloat().expanded (c == window.presetBox.get() ? 2.0f : 0.0f);
            g.setColour (juce::Colour (screen));
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (juce::Colour (screenEdge));
            g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
        }

    for (const auto& t : texts (window))
    {
        g.setColour (juce::Colour (t.isTitle ? title : caption));
        g.setFont (t.isTitle ? titleFont() : captionFont());
        g.drawText (t.text, t.area,
                    t.isTitle ? juce::Justification::centredLeft : juce::Justification::centred, false);
    }
    // The headings' rules after their text.
    g.setColour (juce::Colour (panelEdge));
    // The loop above may have left the caption font selected. The widths measured below must use
    // the font the headings were drawn in, or the rules would start in the wrong place.
    g.setFont (titleFont());
    for (const auto& h : SkinLayout::headings())
    {
        const int textWidth = g.getCurrentFont().getStringWidth (h.text);
        g.fillRect (h.bounds.getX() + textWidth + 12, h.bounds.getCentreY(),
                    h.bounds.getWidth() - textWidth - 12, 1);
    }
}
