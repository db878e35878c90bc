/*
 * Holds the window's default geometry as fixed tables in design pixels, with every control found
 * by a text id. The effect strip and the tab rows are computed from an origin and a column, the
 * rest is written out as x, y, width, height. Lookups, title and caption areas all derive from
 * these tables, and createPositionsElement writes the same bounds out as XML attributes. The
 * tables are built on first use and never change afterwards, so references and pointers into them
 * stay valid.
 */
#include "window/SkinLayout.h"

namespace
{
using R = juce::Rectangle<int>;

// The effect strip: three panels of six knobs under a row with the switch,
// the title and the section's lists.
constexpr int stripY = 804;
constexpr int stripHeight = 148;
// With the three x positions below, the panels span 8 to 600, 604 to 1196 and 1200 to 1792, four
// pixels apart. A change of width has to move those positions too.
constexpr int stripPanelWidth = 592;
constexpr int reverbX = 8;
constexpr int delayX = 604;
constexpr int chorusX = 1200;
constexpr int headerY = 810;
constexpr int headerHeight = 34;
constexpr int stripKnobY = 852;
constexpr int stripKnob = 72;

// Columns run from 0 to 5. A step of 94 leaves 22 pixels between knobs, and column 5 ends at 20 +
// 470 + 72 = 562, inside the panel's 592. Column 2 of the chorus panel starts at x 1200 + 20 + 188
// = 1408.
R stripKnobAt (int panelX, int column)
{
    return { panelX + 20 + column * 94, stripKnobY, stripKnob, stripKnob };
}

// Ends 96 pixels into the panel; the strip title starts at 108 and the first list at 290 or later,
// so the header row does not overlap.
R switchAt (int panelX)
{
    return { panelX + 12, headerY, 84, headerHeight };
}

// Centre tab buttons over the centre screen, lower ones over the lower screen.
R centreTab (int i)
{
    // Five tabs with gaps of 10 end at 420 + 824 + 196 = 1440, the right edge of "CenterScreen".
    return { 420 + i * 206, 112, 196, 46 };
}

R lowerTab (int i)
{
    return { 400 + i * 168, 960, 160, 38 };
}
} // namespace

// Ids have to be unique: find returns the first match, and a repeated one would overwrite its own
// XML attribute. Row order does not place anything; an effect knob's column number does, so
// "ReverbMix" stands before "ReverbLowpass" here but sits to its right.
const std::vector<SkinLayout::Control>& SkinLayout::controls()
{
    static const std::vector<Control> table{
        // The filter column, 0, 0, 400, 800: type display, the two main
        // knobs, the envelope amount, then the filter envelope.
        { "FilterType", R (24, 60, 352, 96), "" },
        { "FilterCutoff", R (44, 196, 120, 120), "CUTOFF" },
        { "FilterRes", R (236, 196, 120, 120), "RESONANCE" },
        { "FilterEnv", R (145, 384, 110, 110), "ENV AMOUNT" },
        { "FilterAttack", R (22, 600, 84, 84), "ATTACK" },
        { "FilterDecay", R (116, 600, 84, 84), "DECAY" },
        { "FilterSustain", R (210, 600, 84, 84), "SUSTAIN" },
        { "FilterRelease", R (304, 600, 84, 84), "RELEASE" },

        // The master column: output knobs, meters, the amplitude envelope.
        { "MasterVol", R (1480, 160, 96, 96), "VOLUME" },
        { "LeftMeter", R (1726, 160, 24, 584), "" },
        { "RightMeter", R (1758, 160, 24, 584), "" },
        { "MasterDrive", R (1604, 160, 96, 96), "DRIVE" },
        { "MasterPan", R (1480, 318, 96, 96), "BALANCE" },
        { "MasterAttack", R (1480, 500, 96, 96), "ATTACK" },
        { "MasterDecay", R (1604, 500, 96, 96), "DECAY" },
        { "MasterSustain", R (1480, 648, 96, 96), "SUSTAIN" },
        { "MasterRelease", R (1604, 648, 96, 96), "RELEASE" },

        // The preset bar along the top, clear of the status text and bar.
        { "Expansion", R (420, 40, 200, 52), "" },
        { "Preset", R (704, 40, 556, 52), "" },
        { "PrevPreset", R (640, 40, 52, 52), "" },
        { "NextPreset", R (1272, 40, 52, 52), "" },
        { "SavePreset", R (1340, 40, 100, 52), "" },

        // The two tab screens, then the buttons over them.
        { "CenterScreen", R (420, 168, 1020, 624), "" },
        { "BottomScreen", R (392, 1004, 1400, 290), "" },
        { "Scope", centreTab (0), "" },
        { "Seq", centreTab (1), "" },
        { "Browser", centreTab (2), "" },
        { "Effects", centreTab (3), "" },
        { "Settings", centreTab (4), "" },
        { "Keys", lowerTab (0), "" },
        { "Gestra", lowerTab (1), "" },
        { "ADSR", lowerTab (2), "" },
        { "LFO", lowerTab (3), "" },
        { "Sample", lowerTab (4), "" },

        // Voice controls beside the wheels, bottom left, and the mono switch.
        { "PitchRange", R (286, 1012, 92, 40), "BEND" },
        { "PitchWheel", R (22, 1016, 56, 242), "PITCH" },
        { "ModWheel", R (96, 1016, 56, 242), "MOD" },
        { "VelCurve", R (180, 1190, 92, 68), "VEL CURVE" },
        { "Velocity", R (286, 1222, 92, 36), "" },
        { "Mono", R (1604, 324, 96, 36), "" },
        { "AlwaysGlide", R (286, 1112, 92, 36), "" },
        { "Polyphony", R (180, 1012, 92, 40), "VOICES" },
        { "GlideTime", R (190, 1088, 72, 72), "GLIDE" },

        { "ReverbOn", switchAt (reverbX), "" },
        { "ReverbAlgo", R (reverbX + 290, headerY, 150, headerHeight), "" },
        { "ReverbPreDelay", stripKnobAt (reverbX, 0), "PRE-DELAY" },
        { "ReverbSize", stripKnobAt (reverbX, 1), "SIZE" },
        { "ReverbDamping", stripKnobAt (reverbX, 2), "DAMPING" },
        { "ReverbMix", stripKnobAt (reverbX, 5), "MIX" },
        { "ReverbLowpass", stripKnobAt (reverbX, 3), "LOW-PASS" },
        { "ReverbWidth", stripKnobAt (reverbX, 4), "WIDTH" },
        { "ReverbIR", R (reverbX + 448, headerY, 132, headerHeight), "" },

        { "DelayOn", switchAt (delayX), "" },
        { "DelayLeftSpeed", R (delayX + 320, headerY, 120, headerHeight), "" },
        { "DelayRightSpeed", R (delayX + 452, headerY, 120, headerHeight), "" },
        { "DelayHighpass", stripKnobAt (delayX, 3), "HIGH-PASS" },
        { "DelaySpeed", stripKnobAt (delayX, 0), "TIME" },
        { "DelayFeedback", stripKnobAt (delayX, 1), "FEEDBACK" },
        { "DelayDamping", stripKnobAt (delayX, 2), "DAMPING" },
        { "DelayMod", stripKnobAt (delayX, 4), "MOD" },
        { "DelayMix", stripKnobAt (delayX, 5), "MIX" },

        { "ChorusOn", switchAt (chorusX), "" },
        { "ChorusPredelay", stripKnobAt (chorusX, 0), "PRE-DELAY" },
        { "ChorusRate", stripKnobAt (chorusX, 1), "RATE" },
        { "ChorusMix", stripKnobAt (chorusX, 5), "MIX" },
        { "ChorusFeedback", stripKnobAt (chorusX, 3), "FEEDBACK" },
        { "ChorusLowpass", stripKnobAt (chorusX, 4), "LOW-CUT" },
        { "ChorusDepth", stripKnobAt (chorusX, 2), "DEPTH" },
    };
    return table;
}

const std::vector<SkinLayout::Panel>& SkinLayout::panels()
{
    static const std::vector<Panel> table{
        { "FILTER", R (8, 8, 384, 788) },
        { "", R (408, 104, 1040, 696) },
        { "MASTER", R (1456, 104, 336, 696) },
        { "REVERB", R (reverbX, stripY, stripPanelWidth, stripHeight) },
        { "DELAY", R (delayX, stripY, stripPanelWidth, stripHeight) },
        { "CHORUS", R (chorusX, stripY, stripPanelWidth, stripHeight) },
        { "", R (8, 958, 376, 336) },
    };
    return table;
}

const std::vector<SkinLayout::Heading>& SkinLayout::headings()
{
    static const std::vector<Heading> table{
        { "ENVELOPE", R (24, 552, 352, 30) },
        { "AMP ENVELOPE", R (1472, 458, 230, 30) },
        { "VOICE", R (172, 970, 200, 28) },
    };
    return table;
}

// A panel counts as part of the effect strip when its top lies between 781 and 899, so moving
// stripY out of that range would move the titles too. "DELAY", at 604, 804, gets 712, 810, 170,
// 34, clear of its switch; "MASTER", at 1456, 104, gets 1472, 114, 240, 34.
juce::Rectangle<int> SkinLayout::titleAreaOf (const Panel& panel)
{
    const auto& b = panel.bounds;
    const bool strip = b.getY() > 780 && b.getY() < 900;
    return strip ? R (b.getX() + 108, headerY, 170, headerHeight) : R (b.getX() + 16, b.getY() + 10, 240, 34);
}

// The area is centred on the control and can be wider than it. "FilterCutoff", at 44, 196 and 120
// square, has its centre at 104 and its bottom at 316, which gives 34, 318, 140, 24. Areas of
// neighbouring strip knobs overlap, being 140 wide at a step of 94, so captions there have to stay
// short.
juce::Rectangle<int> SkinLayout::captionAreaUnder (juce::Rectangle<int> control)
{
    return { control.getCentreX() - 70, control.getBottom() + 2, 140, 24 };
}

// The bottom edge, 1 + 37 = 38, stays two pixels above the preset bar at 40.
juce::Rectangle<int> SkinLayout::audioDeviceNoticeArea()
{
    // Right of the status text and the download bar, above the save button,
    // left of the output gain.
    return { 1104, 1, 612, 37 };
}

// The comparison is case-sensitive. An unknown id gives null, which callers have to check; a found
// entry belongs to the static table and must not be deleted.
const SkinLayout::Control* SkinLayout::find (const juce::String& id)
{
    for (const auto& c : controls())
        if (id == c.id)
            return &c;
    return nullptr;
}

// An unknown id gives an empty rectangle instead of an error.
juce::Rectangle<int> SkinLayout::boundsOf (const juce::String& id)
{
    const auto* c = find (id);
    return c != nullptr ? c->bounds : juce::Rectangle<int>();
}

// Goes by the prefix alone, so a new id starting with "Filter" counts as one without further
// changes.
bool SkinLayout::isFilterControl (const juce::String& id)
{
    return id.startsWith ("Filter");
}

// "FilterType" is left out although it is a filter control, and so are the meters.
const juce::StringArray& SkinLayout::topKnobIds()
{
    static const juce::StringArray ids{ "FilterCutoff", "FilterRes",     "FilterEnv",     "FilterAttack",
                                        "FilterDecay",  "FilterSustain", "FilterRelease", "MasterAttack",
                                        "MasterDecay",  "MasterSustain", "MasterRelease", "MasterVol",
                                        "MasterDrive",  "MasterPan" };
    return ids;
}

// Six knobs for each of the three effect panels. The order differs from the columns on screen, so
// it must not be used to place them.
const juce::StringArray& SkinLayout::bottomKnobIds()
{
    static const juce::StringArray ids{ "ReverbPreDelay", "ReverbSize",   "ReverbDamping", "ReverbMix",
                                        "ReverbLowpass",  "ReverbWidth",  "DelayHighpass", "DelaySpeed",
                                        "DelayFeedback",  "DelayDamping", "DelayMod",      "DelayMix",
                                        "ChorusPredelay", "ChorusRate",   "ChorusDepth",   "ChorusFeedback",
                                        "ChorusLowpass",  "ChorusMix" };
    return ids;
}

// The order is shared by index: SkinImages::load stores one image set per family in this order,
// and SkinImagesPass pairs set i with its button i. A family inserted in the middle without the
// same change there would give every later button its neighbour's images.
const juce::StringArray& SkinLayout::buttonFamilies()
{
    static const juce::StringArray families{ "Mono",   "Always", "Keys", "Gestra",  "ADSR",    "LFO",
                                             "Sample", "Scope",  "Seq",  "Browser", "Effects", "Settings",
                                             "Prev",   "Next",   "Save", "Velocity" };
    return families;
}

// Four families have file names shorter than their control's id. The others are spelt the same in
// both tables and pass through, as does an unknown name.
juce::String SkinLayout::controlIdOfFamily (const juce::String& family)
{
    if (family == "Always")
        return "AlwaysGlide";
    if (family == "Prev")
        return "PrevPreset";
    if (family == "Next")
        return "NextPreset";
    if (family == "Save")
        return "SavePreset";
    return family;
}

// Four integers split by single blanks, so the "Mono" bounds become "1604 324 96 36".
juce::String SkinLayout::toText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " +
           juce::String (r.getHeight());
}

// The caller owns the element. Control ids become attribute names, so they may hold no blanks and
// must not equal one of the three names set first, or setAttribute would replace that value.
std::unique_ptr<juce::XmlElement> SkinLayout::createPositionsElement()
{
    auto xml = std::make_unique<juce::XmlElement> ("Positions");
    xml->setAttribute ("WindowSize", toText ({ 0, 0, designWidth, designHeight }));
    // The margins borrow the rectangle format: x carries the ring inset, y the ring offset, and
    // width and height stay 0.
    xml->setAttribute ("TopKnobModMargin", toText ({ topKnobRingInset, knobRingOffset, 0, 0 }));
    xml->setAttribute ("BottomKnobModMargin", toText ({ bottomKnobRingInset, knobRingOffset, 0, 0 }));
    for (const auto& c : controls())
        xml->setAttribute (c.id, toText (c.bounds));
    return xml;
}
