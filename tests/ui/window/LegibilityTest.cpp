/*
 * Paints the editor into images through a recording context and judges the glyphs it drew.
 * runsOf() joins glyphs into lines of text, and checkPage() compares paintings with, without and
 * with recoloured text to find what is seen, what lies under it and what covers it. The test body
 * walks the pages and calls checkPage() for each; open() must come first, since it makes the
 * editor and sets the size of the window. Findings go through fail() into one list, which is
 * expected to be empty at the very end, so a single run names them all.
 */
#include "ui/EditorFixture.h"
#include "ui/TextRecordingContext.h"

#include "SkinPositions.h"
#include "SkinStyle.h"
#include "SkinWriter.h"
#include "state/FrequencyParameter.h"
#include "support/MessageLoop.h"
#include "ui/WaveformDisplay.h"
#include "widgets/OnOffButton.h"

#include <cmath>
#include <map>
#include <set>

using namespace tavori::test;
using tavori::skins::SkinStyle;
using tavori::skins::SkinWriter;

// Every visible text of the composed window, on every page, skin and scale:
// not cut or shortened, in a colour that stands out from what lies under it,
// and lying on nothing it is not meant to lie on. Each failure is one line
// naming skin, scale, page and text; the pages are written as PNG files to
// build/legibility (or $TAVORI_LEGIBILITY_DIR) to be looked at.
namespace
{
// Texts painted with an ellipsis of their own.
const char* const endsWithEllipsisByDesign[] = { "Select a location to download the Library...",
                                                 "Or click the button below to choose another location...",
                                                 "There could be two reasons for this..." };

// Relative luminance as WCAG defines it: each channel is turned from sRGB into linear light, then
// weighted by how bright the eye sees it. Black gives 0 and white 1.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The WCAG contrast ratio, the same whichever colour comes first: equal colours give 1, black on
// white (1 + 0.05) / (0 + 0.05) = 21.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// One line of text as drawn: glyphs of one component, font and colour on one baseline.
struct TextRun
{
    const juce::Component* drawer = nullptr;
    juce::String text;
    // In image pixels, so it halves with the window's scale; checkPage() divides by that scale
    // before it judges the size.
    float pixelHeight = 0.0f;
    float horizontalScale = 1.0f;
    juce::Colour colour;
    juce::Rectangle<float> ink;
    // The ink inside the clip, the part that can be seen.
    juce::Rectangle<float> seen;
    bool cut = false;
    // The first glyph cut: its ink and the clip, for the failure's line.
    juce::String cutDetail;
};

// Accepts null on either side, and a component is not its own ancestor, so callers that mean to
// include it compare the pointers too.
bool isAncestor (const juce::Component* a, const juce::Component* c)
{
    return a != nullptr && c != nullptr && a->isParentOf (c);
}

// A character's outline bounds and advance, for a font of height 1.
struct Outline
{
    juce::Rectangle<float> bounds;
    // Stays 1 when the typeface gives none, so that inkOf() never divides by zero.
    float advance = 1.0f;
};

// Size is no part of the cache key, as outlines are for height 1 and inkOf() scales them. A
// character without an outline is kept too, with empty bounds, and then counts as no ink.
Outline outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    static std::map<std::pair<juce::String, juce::juce_wchar>, Outline> cache;
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return {};
    const auto key = std::make_pair (typeface->getName() + "/" + typeface->getStyle(), character);
    if (const auto found = cache.find (key); found != cache.end())
        return found->second;
    Outline o;
    juce::Array<int> numbers;
    juce::Array<float> offsets;
    // The offsets hold the start of each glyph and then the end of the last, so for one character
    // offsets[1] is its advance.
    typeface->getGlyphPositions (juce::String::charToString (character), numbers, offsets);
    juce::Path path;
    if (!numbers.isEmpty() && typeface->getOutlineForGlyph (numbers[0], path))
        o.bounds = path.getBounds();
    if (offsets.size() > 1 && offsets[1] > 0.0f)
        o.advance = offsets[1];
    return cache[key] = o;
}

// The glyph's ink in image pixels: the space a font keeps above and below letters is no ink.
juce::Rectangle<float> inkOf (const TextRecordingContext::Glyph& g)
{
    if (g.character == ' ')
        return {};
    const auto o = outlineOf (g.font, g.character);
    if (o.bounds.isEmpty())
        return {};
    // The glyph box spans the advance and the font's height from its top.
    const float ascent = g.font.getAscent() / g.font.getHeight();
    // Pixels per unit across, found from the box so that a squeezed font is included: a box 12
    // wide over an advance of 0.6 gives 20.
    const auto sx = g.box.getWidth() / o.advance;
    const auto sy = g.box.getHeight();
    // Outlines are measured from the baseline, negative upwards, and the box from its top. With an
    // ascent of 0.8, a letter reaching -0.7 starts 0.1 below the top, 2 pixels in a box 20 high.
    return { g.box.getX() + o.bounds.getX() * sx, g.box.getY() + (o.bounds.getY() + ascent) * sy,
             o.bounds.getWidth() * sx, o.bounds.getHeight() * sy };
}

// Relies on glyphs coming in the order they were drawn: each is compared only with the last one
// that had ink, so text drawn in between ends a run.
std::vector<TextRun> runsOf (const std::vector<TextRecordingContext::Glyph>& glyphs)
{
    std::vector<TextRun> runs;
    const TextRecordingContext::Glyph* previous = nullptr;
    for (const auto& g : glyphs)
    {
        const auto ink = inkOf (g);
        if (ink.isEmpty() || g.colour.getAlpha() == 0)
            continue;
        const float h = g.pixelHeight;
        // For text 20 pixels high a gap of up to 2.4 pixels joins letters, a wider one becomes a
        // space, and from 24 pixels a new run begins, as it does when x goes backwards. Without
        // the upper limit, separate captions on one baseline would become one text.
        const bool sameLine = previous != nullptr && previous->drawer == g.drawer &&
                              previous->colour == g.colour && std::abs (previous->pixelHeight - h) < 0.01f &&
                              std::abs (previous->box.getBottom() - g.box.getBottom()) < 0.5f &&
                              g.box.getX() >= previous->box.getX() &&
                              g.box.getX() - previous->box.getRight() < 1.2f * h;
        if (!sameLine)
        {
            runs.push_back ({});
            runs.back().drawer = g.drawer;
            runs.back().pixelHeight = h;
            runs.back().horizontalScale = g.font.getHorizontalScale();
            runs.back().colour = g.colour;
            runs.back().ink = ink;
            runs.back().seen = ink.getIntersection (g.clip.toFloat());
        }
        else if (g.box.getX() - previous->box.getRight() > 0.12f * h)
            runs.back().text += " ";
        auto& run = runs.back();
        run.text += juce::String::charToString (g.character);
        run.ink = run.ink.getUnion (ink);
        // A glyph wholly outside the clip leaves the seen part as it was, yet still widens the ink
        // and marks the run as cut.
        const auto seen = ink.getIntersection (g.clip.toFloat());
        if (!seen.isEmpty())
            run.seen = run.seen.isEmpty() ? seen : run.seen.getUnion (seen);
        // Cut by its bounds or a parent's (a list's too: a row shown when the page opens is shown whole).
        if (!g.clip.toFloat().expanded (0.25f).contains (ink) && !run.cut)
        {
            run.cut = true;
            run.cutDetail = "ink " + ink.toNearestInt().toString() + " outside " + g.clip.toString();
        }
        previous = &g;
    }
    return runs;
}

// The colour most of the area has (channels in steps of 16), with their mean.
juce::Colour dominantColour (const juce::Image& image, juce::Rectangle<int> area)
{
    // An area outside the image becomes empty, fills no bin and ends in black.
    area = area.getIntersection (image.getBounds());
    struct Bin
    {
        int n = 0;
        double r = 0, g = 0, b = 0;
    };
    std::map<int, Bin> bins;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = data.getPixelColour (x, y);
            // The upper four bits of each channel side by side: 0x12, 0x34, 0x56 goes to bin
            // 0x135, together with 0x1f, 0x30, 0x5a.
            auto& bin = bins[(p.getRed() >> 4) << 8 | (p.getGreen() >> 4) << 4 | (p.getBlue() >> 4)];
            ++bin.n;
            bin.r += p.getRed();
            bin.g += p.getGreen();
            bin.b += p.getBlue();
        }
    const Bin* best = nullptr;
    for (const auto& [key, bin] : bins)
        if (best == nullptr || bin.n > best->n)
            best = &bin;
    if (best == nullptr)
        return juce::Colours::black;
    // The mean is taken within the winning bin alone, so text edges or a gradient's far end do not
    // tint it.
    return juce::Colour ((juce::uint8) (best->r / best->n), (juce::uint8) (best->g / best->n),
                         (juce::uint8) (best->b / best->n));
}

// The text a text-holding control means to show, when it is one.
std::optional<juce::String> intendedText (const juce::Component* c)
{
    if (auto* label = dynamic_cast<const juce::Label*> (c))
        return label->getText();
    if (auto* button = dynamic_cast<const juce::Button*> (c))
        return button->getButtonText();
    if (auto* box = dynamic_cast<const juce::ComboBox*> (c))
        return box->getText();
    // An empty editor shows its hint, so that is the text to compare with.
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (c))
        return editor->isEmpty() ? editor->getTextToShowWhenEmpty() : editor->getText();
    // An empty result means the component paints text of its own, and then nothing is known of
    // what it wanted to show.
    return std::nullopt;
}

bool isControl (const juce::Component* c)
{
    return dynamic_cast<const juce::Slider*> (c) != nullptr ||
           dynamic_cast<const juce::Button*> (c) != nullptr ||
           dynamic_cast<const juce::ComboBox*> (c) != nullptr ||
           dynamic_cast<const juce::TextEditor*> (c) != nullptr;
}

// A component inside a control (a slider's text box, a box's label) belongs to it.
const juce::Component* owningControl (const juce::Component* c)
{
    // The walk goes on to the top, so the outermost control wins: for a label in a combo box that
    // is the box, for a button in a slider the slider.
    const juce::Component* owner = nullptr;
    for (auto* p = c; p != nullptr; p = p->getParentComponent())
        if (isControl (p))
            owner = p;
    return owner;
}

juce::String describe (const juce::Component* c)
{
    if (c == nullptr)
        return "?";
    auto name = c->getName();
    if (name.isEmpty())
        name = c->getComponentID();
    // The object is dereferenced so that typeid names its real class. Dropping digits and signs
    // shortens a mangled 10TextButton to TextButton.
    const auto type = juce::String (typeid (*c).name())
                          .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return type + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String());
}

// The number a value text starts with and its decimals, when it is one.
bool parseValue (const juce::String& text, double& value, int& decimals)
{
    // "12.50 Hz" gives 12.5 with 2 decimals and "440 Hz" gives 440 with none, while "1/4" and a
    // lone "-" are refused. On refusal value and decimals keep what they held.
    const auto number = text.upToFirstOccurrenceOf (" ", false, false);
    if (number.isEmpty() || !number.containsOnly ("-0123456789.") || !number.containsAnyOf ("0123456789"))
        return false;
    value = number.getDoubleValue();
    decimals = number.contains (".") ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
    return true;
}

class LegibilityTest : public EditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // Where the check stands now; fail() puts all three in front of each finding, so they are set
    // before anything is checked.
    juce::String skin, scaleName, page;
    float windowScale = 1.0f;
    // Scale name and parameter ID of each value already reported, as a slider may be painted on
    // several checked pages.
    std::set<juce::String> valuesReported;
    juce::StringArray failures;
    juce::File snapshots;

    void SetUp() override
    {
        skin = GetParam();
        const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_LEGIBILITY_DIR", {});
        snapshots = dir.isNotEmpty() ? juce::File (dir)
                                     : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                           .getParentDirectory()
                                           .getParentDirectory()
                                           .getChildFile ("legibility");
        snapshots.createDirectory();
        if (skin != "none")
        {
            std::vector<SkinStyle> styles;
            for (const auto& s : SkinStyle::all())
                if (s.name == skin)
                    styles.push_back (s);
            // A misspelt skin name would otherwise write no skin and test the default look under
            // the wrong name.
            ASSERT_EQ (styles.size(), 1u);
            ASSERT_TRUE (SkinWriter (settingsRoot(), styles).write (false).ok());
            // Names the skin for the processor to load, so it must be written before open() builds
            // one.
            dataFolder()
                .getChildFile ("Settings.txt")
                .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings SkinName=\"" + skin +
                                  "\" Rainbow=\"0\" Voices=\"24\"/>\n");
        }
    }

    void open (bool libraryFound, float scale)
    {
        // Only the editor is made anew; the processor is built once and keeps its state from one
        // scale to the next.
        closeEditor();
        if (processor == nullptr)
            build();
        // Set while no editor is open, because the new one decides by it which page to show.
        processor->state.libraryFound = libraryFound;
        openEditor();
        pumpMessages (10);
        editor->applyBoundsToComponent (*editor,
                                        { 0, 0, juce::roundToInt ((float) editor->getBaseWidth() * scale),
                                          juce::roundToInt ((float) editor->getBaseHeight() * scale) });
        pumpMessages (3);
        // One tick of the window's timer, as the window shows after its first 66 ms.
        mainUI().timerCallback();
        pumpMessages (3);
    }

    // Only notes the finding and returns, so later checks of the same page still run.
    void fail (const juce::String& text, const juce::String& what)
    {
        failures.add (skin + " @" + scaleName + " " + page + ": \"" + text + "\" " + what);
    }

    // Paints the editor three times (texts as they are, left out, in a probe
    // colour) and checks every text. With an overlay (a page over the whole
    // window), what lies under it is not looked at.
    void checkPage (const juce::String& pageName, const juce::Component* overlay = nullptr)
    {
        page = pageName;
        const int w = editor->getWidth(), h = editor->getHeight();
        juce::Image shown (juce::Image::ARGB, w, h, true), bare (juce::Image::ARGB, w, h, true),
            probe (juce::Image::ARGB, w, h, true);
        TextRecordingContext recorded (shown, TextRecordingContext::Glyphs::drawn);
        recorded.paintRecording (*editor);
        for (auto [image, mode] : { std::pair (&bare, TextRecordingContext::Glyphs::left),
                                    std::pair (&probe, TextRecordingContext::Glyphs::probed) })
        {
            TextRecordingContext other (*image, mode);
            other.paintRecording (*editor);
        }
        const auto file =
            snapshots.getChildFile (skin.removeCharacters (" ") + "-" + scaleName + "-" + page + ".png");
        // FileOutputStream appends to an existing file, which would leave the old picture in
        // front.
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shown, out);
        }

        const auto counted = [&] (const juce::Component* c)
        { return overlay == nullptr || c == overlay || isAncestor (overlay, c); };
        std::map<const juce::Component*, juce::Rectangle<int>> boundsOf;
        for (const auto& p : recorded.painted)
            if (counted (p.component))
                boundsOf[p.component] = p.bounds;

        std::vector<TextRun> runs;
        for (const auto& run : runsOf (recorded.glyphs))
        {
            if (!counted (run.drawer))
                continue;
            // Seen at all: the probe colour left some pixels where the glyphs are.
            const auto area = run.seen.getSmallestIntegerContainer().getIntersection (probe.getBounds());
            int differ = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto a = probe.getPixelAt (x, y), b = bare.getPixelAt (x, y);
                    // The three channel differences must add up to more than 48, so 16 in each is
                    // still taken as equal.
                    differ += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                                          std::abs (a.getBlue() - b.getBlue()) >
                                      48
                                  ? 1
                                  : 0;
                }
            // More than a twenty-fifth of the area must have changed: for 100 by 20 pixels at
            // least 81. Text covered by a later painted component changes nothing in the probe and
            // ends up here.
            if (differ <= std::max (1, area.getWidth() * area.getHeight() / 25))
            {
                // Text lying wholly outside its clip, such as a row scrolled away, is dropped
                // without a finding.
                if (!run.seen.isEmpty())
                    fail (run.text,
                          "is hidden under what is painted after it (" + describe (run.drawer) + ")");
                continue;
            }
            runs.push_back (run);
        }

        for (const auto& run : runs)
        {
            const auto intended = intendedText (run.drawer);
            const auto where = " (" + describe (run.drawer) + ")";
            if (run.cut)
                fail (run.text, "is cut by its bounds, " + run.cutDetail + where);
            const bool ellipsis = run.text.endsWith ("...") || run.text.endsWithChar (0x2026);
            const bool byDesign =
                std::any_of (std::begin (endsWithEllipsisByDesign), std::end (endsWithEllipsisByDesign),
                             [&] (const char* t) { return run.text == t; });
            if (ellipsis && !byDesign && !(intended && intended->endsWith ("...")))
                fail (run.text,
                      "is shortened" + (intended ? " from \"" + *intended + "\"" : juce::String()) + where);
            if (run.horizontalScale < 0.95f)
                fail (run.text,
                      "is squashed to " + juce::String (run.horizontalScale, 2) + " of its width" + where);

            // Taken from the painting without text, as the glyphs themselves would otherwise count
            // as ground.
            const auto under = dominantColour (bare, run.ink.getSmallestIntegerContainer());
            // Translucent text is judged by the colour it mixes to, not by the one it was set to.
            const auto colour =
                under.interpolatedWith (run.colour.withAlpha (1.0f), run.colour.getFloatAlpha());
            // Large text by its size in the window's own units, whatever the scale.
            const double needed = run.pixelHeight / windowScale >= 18.0f ? 3.0 : 4.5;
            // Text 10 pixels high at scale 0.5 counts as 20 and needs 3:1, text 8 pixels high
            // counts as 16 and needs 4.5:1.
            const double ratio = contrast (colour, under);
            if (ratio < needed)
                fail (run.text, "contrast " + juce::String (ratio, 2) + ":1 (" +
                                    colour.toDisplayString (false) + " on " + under.toDisplayString (false) +
                                    ", needs " + juce::String (needed, 1) + ")" + where);
        }

        // Texts over each other.
        for (size_t i = 0; i < runs.size(); ++i)
            for (size_t j = i + 1; j < runs.size(); ++j)
            {
                // Boxes of close lines may touch, so a tenth of the smaller one is let pass: for
                // 40 by 10 pixels an overlap up to 40 square pixels.
                const auto overlap = runs[i].seen.getIntersection (runs[j].seen);
                const float smaller = std::min (runs[i].seen.getWidth() * runs[i].seen.getHeight(),
                                                runs[j].seen.getWidth() * runs[j].seen.getHeight());
                if (overlap.getWidth() * overlap.getHeight() > 0.1f * smaller)
                    fail (runs[i].text, "overlaps \"" + runs[j].text + "\" (" + describe (runs[i].drawer) +
                                            ", " + describe (runs[j].drawer) + ")");
            }

        // Texts over controls they do not belong to.
        for (const auto& run : runs)
        {
            const auto* owner = owningControl (run.drawer);
            for (const auto& p : recorded.painted)
            {
                // Passed over are the text's own control and its parts, and any control that holds
                // the drawer.
                if (!isControl (p.component) || p.component == owner || p.component == run.drawer ||
                    isAncestor (p.component, run.drawer) ||
                    (owner != nullptr && isAncestor (owner, p.component)))
                    continue;
                // A display laid over a control on purpose (a progress fill) takes no clicks.
                bool selfClicks = true, childClicks = true;
                p.component->getInterceptsMouseClicks (selfClicks, childClicks);
                if (!counted (p.component) || !selfClicks)
                    continue;
                const auto overlap = run.seen.getIntersection (p.visible.toFloat());
                if (overlap.getWidth() * overlap.getHeight() >
                    0.2f * run.seen.getWidth() * run.seen.getHeight())
                    fail (run.text,
                          "lies over " + describe (p.component) + " (" + describe (run.drawer) + ")");
            }
        }

        // A switch that is on stands out from the tab or panel it lies on (3:1, as any control must).
        for (const auto& p : recorded.painted)
            if (auto* dot = dynamic_cast<const OnOffButton*> (p.component);
                dot != nullptr && dot->getToggleState())
            {
                const auto b = p.bounds;
                // The lit middle is compared with a strip above it. A switch 40 high gives r = 12,
                // a 12 by 12 square in the centre and a strip 12 wide and 20 - 12 - 3 = 5 high at
                // the top.
                const int r = juce::roundToInt ((float) b.getHeight() * 0.3f);
                const auto centre = b.getCentre();
                const auto inner = dominantColour (shown, juce::Rectangle<int> (r, r).withCentre (centre));
                const auto outer =
                    dominantColour (shown, juce::Rectangle<int> (centre.x - r / 2, b.getY(), r,
                                                                 juce::jmax (1, b.getHeight() / 2 - r - 3)));
                if (contrast (inner, outer) < 3.0)
                    fail ("on", "switch " + inner.toDisplayString (false) + " on " +
                                    outer.toDisplayString (false) + ", contrast " +
                                    juce::String (contrast (inner, outer), 2) + ":1 (" +
                                    describe (dot->getParentComponent()) + ")");
            }

        // A value the step makes round shows no noise digits.
        for (auto* parameter : processor->state.parameters)
        {
            auto* slider = parameter->slider;
            if (slider == nullptr || boundsOf.count (slider) == 0 || !slider->isEnabled() ||
                valuesReported.count (scaleName + parameter->parameterID) != 0)
                continue;
            const auto text = parameter->getText (parameter->getValue(), 100);
            double value = 0.0;
            int decimals = 0;
            if (!parseValue (text, value, decimals))
                continue;
            // An interval of 0 is JUCE's continuous slider; 0.001 stands in as its step.
            const double interval = slider->getInterval() > 0.0 ? slider->getInterval() : 0.001;
            double step = interval;
            // The slider moves along the logarithm, so the step in the value's unit grows with the
            // value: at 1000, over three decades with an interval of 0.001 on a range of 1, it is
            // 1000 * 2.303 * 3 * 0.001, about 6.9.
            if (auto* f = dynamic_cast<tessan::FrequencyParameter*> (parameter))
                step = value * std::log (10.0) * (f->logMaximum - f->logMinimum) * interval /
                       juce::jmax (1.0e-9, slider->getMaximum() - slider->getMinimum());
            // A frequency of 0 gives step 0, whose logarithm below has no finite value.
            if (step <= 0.0)
                continue;
            // A value that is round at its step's resolution (up to the noise of
            // single precision) is shown round.
            const double resolution = std::pow (10.0, std::floor (std::log10 (step)));
            const double exact = (double) parameter->getRangedValue();
            // The resolution is the power of ten at or below the step: 6.9 gives 1 and 0.25 gives
            // 0.1.
            const double rounded = std::round (exact / resolution) * resolution;
            // A text in other units than the value (seconds for milliseconds) is not compared.
            if (std::abs (value - exact) > 0.01 * std::max (1.0, std::abs (exact)))
                continue;
            // With resolution 0.1 and a value of 0.30000001, the text "0.301" is off by 0.001,
            // more than half its last decimal, and is reported; "0.300" passes. A value truly
            // between round ones, such as 0.34, is left alone.
            if (std::abs (exact - rounded) < 0.02 * resolution &&
                std::abs (value - rounded) >= 0.5 * std::pow (10.0, -decimals))
            {
                valuesReported.insert (scaleName + parameter->parameterID);
                fail (parameter->getDisplayText(),
                      "is not shown round at its step of " + juce::String (step, 4));
            }
        }
    }
};

TEST_P (LegibilityTest, EveryTextOnEveryPageCanBeReadWhole)
{
    // In the order of the pages, used only for labels and file names; a page beyond the list is
    // named by its number.
    const char* const centreNames[] = { "scope",      "sequencer", "browser", "effects",
                                        "expansions", "settings",  "save" };
    const char* const lowerNames[] = { "keys", "gestra", "envelopes", "lfos", "sample" };
    for (const float scale : { 1.0f, 0.5f })
    {
        scaleName = scale == 1.0f ? "1" : "0.5";
        windowScale = scale;
        open (true, scale);
        auto& w = mainUI();
        for (int c = 0; c < w.centerScreen->pages.size(); ++c)
        {
            w.centerScreen->setTabToShow (c);
            pumpMessages (2);
            const juce::String name =
                c < (int) std::size (centreNames) ? centreNames[c] : "centre" + juce::String (c);
            // Pages with tabs inside are known by their pointers, so a changed page order does not
            // matter here.
            if (w.centerScreen->pages[c] == w.effectPage.get())
            {
                for (int k = 0; k < w.effectPage->panels.size(); ++k)
                {
                    // Switched on, so that its tab shows the switch lit.
                    setRanged (MultiFXComponent::onOffParameterIDs()[k], 1.0f);
                    w.effectPage->selectEffect (k);
                    pumpMessages (1);
                    checkPage (name + "-" + w.effectPage->effectNames[k].removeCharacters (" "));
                }
            }
            else if (w.centerScreen->pages[c] == w.settingsPage.get())
            {
                checkPage (name + "-general");
                w.settingsPage->tabs.setTabToShow (1);
                pumpMessages (1);
                checkPage (name + "-colours");
                w.settingsPage->tabs.setTabToShow (0);
            }
            else
                checkPage (name);
        }
        w.centerScreen->setTabToShow (1);
        for (int b = 0; b < w.bottomScreen->pages.size(); ++b)
        {
            w.bottomScreen->setTabToShow (b);
            pumpMessages (2);
            // The temporary String lives until the whole expression is done, long enough for its
            // raw text to be joined on.
            checkPage (juce::String ("lower-") +
                       (b < (int) std::size (lowerNames) ? lowerNames[b] : juce::String (b).toRawUTF8()));
        }

        processor->state.instrumentMissing = true;
        w.timerCallback();
        pumpMessages (2);
        checkPage ("missing-instrument", w.missingInstrumentPage.get());

        open (false, scale);
        // open() has destroyed the editor that w refers to, so MainUI is asked for again.
        checkPage ("library-location", mainUI().findLibraryPage.get());
    }

    // The wavetable menu's thumbnails: the curve stands out from the menu, current one or not.
    std::vector<float> table (2048);
    // One full sine period; the display only points at it, so the table must outlive each
    // thumbnail.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / (double) table.size());
    for (const bool current : { false, true })
    {
        tessan::WaveformDisplay thumbnail;
        thumbnail.tableData = table.data();
        thumbnail.tableLength = (int) table.size();
        thumbnail.isCurrent = current;
        thumbnail.setBounds (0, 0, 200, 100);
        // As a child it finds its look and feel through MainUI. It stays hidden, which does not
        // stop paintEntireComponent() from drawing it when called directly.
        mainUI().addChildComponent (thumbnail);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            thumbnail.paintEntireComponent (g, true);
        }
        mainUI().removeChildComponent (&thumbnail);
        const auto background = dominantColour (image, image.getBounds());
        // The strongest single pixel decides, since thin curves have blended edges; 1 is the
        // lowest ratio there is.
        double best = 1.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max (best, contrast (image.getPixelAt (x, y), background));
        scaleName = "1";
        page = "wavetable-menu";
        if (best < 3.0)
            fail (current ? "current thumbnail" : "thumbnail",
                  "curve contrast " + juce::String (best, 2) + ":1 on " + background.toDisplayString (false));
        snapshots
            .getChildFile (skin.removeCharacters (" ") + "-wavetable-menu" + (current ? "-current" : "") +
                           ".png")
            .deleteFile();
        juce::FileOutputStream out (snapshots.getChildFile (skin.removeCharacters (" ") + "-wavetable-menu" +
                                                            (current ? "-current" : "") + ".png"));
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    EXPECT_TRUE (failures.isEmpty()) << failures.size() << " failures:\n" << failures.joinIntoString ("\n");
}

// GoogleTest allows no spaces in test names, so "Skin 1" becomes Skin1.
INSTANTIATE_TEST_SUITE_P (Skins, LegibilityTest, ::testing::Values ("Black", "Light", "Skin 1", "none"),
                          [] (const auto& info)
                          { return juce::String (info.param).removeCharacters (" ").toStdString(); });
} // namespace
