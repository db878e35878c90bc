/*
 * Writes complete skins to disk, one folder per style. For each style it either keeps an existing
 * folder or draws the images with SkinArt, at sizes taken mostly from SkinLayout, and stores them
 * as PNG files, followed by the positions file and the settings file. A failed file doesn't stop
 * the rest; it only turns the result for that skin into a failure. The relative paths appear both
 * where files are written and in the list of a skin's files, so a change to one must be made in
 * the other.
 */
#include "SkinWriter.h"

#include "SkinArt.h"
#include "SkinPositions.h"
#include "platform/SafeFileReplacement.h"
#include "window/SkinImages.h"
#include "window/SkinLayout.h"

namespace tavori::skins
{
namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // Creates the skin folder and subfolders such as Keyboard/Black on the way, since writeSkin
    // makes no folders itself. A folder that already exists counts as success.
    if (!file.getParentDirectory().createDirectory())
        return false;
    // Written aside and moved in, so a failed write never leaves half an image.
    tessan::SafeFileReplacement replacement (file);
    auto* out = replacement.getStream();
    if (out == nullptr || !juce::PNGImageFormat().writeImageToStream (image, *out))
        return false;
    // The image takes its final place only here; the early return above leaves without committing.
    return replacement.commit().wasOk();
}

// Callers use only the width and height; the position within the window plays no part in drawing
// an image.
juce::Rectangle<int> sizeOf (const char* id)
{
    return SkinLayout::boundsOf (id);
}

// Gives the digits as AARRGGBB without a prefix, such as ff3cc8e6. Leading zeros aren't padded, so
// the eight digits depend on the colour being opaque, as those of the built-in styles are.
juce::String hex (juce::Colour c)
{
    return juce::String::toHexString ((int) c.getARGB());
}
} // namespace

SkinWriter::SkinWriter (juce::File root, std::vector<SkinStyle> skinStyles)
    : settingsRoot (std::move (root))
    , styles (std::move (skinStyles))
{
}

// Only builds the path; nothing is created on disk.
juce::File SkinWriter::getSkinsFolder() const
{
    return settingsRoot.getChildFile ("Tavori3").getChildFile ("Skins");
}

// Must name the same files as writeSkin writes, including the three state images per button family
// and the numbering of the black keys.
juce::StringArray SkinWriter::skinFiles()
{
    juce::StringArray files{ "Background/Background.png" };
    for (const auto& family : SkinLayout::buttonFamilies())
        for (int n = 1; n <= 3; ++n)
            files.add ("Buttons/" + SkinImages::buttonFileName (family, n));
    files.addArray ({ "Buttons/on.png", "Buttons/off.png", "Knobs/Top Knob.png", "Knobs/Bipolar Knob.png",
                      "Knobs/Bottom Knob.png", "Knobs/Glide Knob.png", "Other Elements/Filter.png",
                      "Other Elements/Wheel.png", "Other Elements/Led.png",
                      "Other Elements/Favorites Icon.png", "Keyboard/Background.png" });
    // Padding to two digits turns 1 into "Black 01.png"; writeSkin builds the same names.
    for (int i = 1; i <= SkinImages::maxBlackKeys; ++i)
        files.add ("Keyboard/Black/Black " + juce::String (i).paddedLeft ('0', 2) + ".png");
    files.addArray ({ SkinPositions::fileName, "Skin Settings.txt" });
    return files;
}

// Attribute names don't always follow the field names: mainColour is stored as "Colour". The
// caller owns the returned element.
std::unique_ptr<juce::XmlElement> SkinWriter::createSkinSettings (const SkinStyle& s)
{
    auto xml = std::make_unique<juce::XmlElement> ("SkinSettings");
    xml->setAttribute ("Colour", hex (s.mainColour));
    xml->setAttribute ("LogoColour", hex (s.logoColour));
    xml->setAttribute ("PopupBackColour", hex (s.popupBackColour));
    xml->setAttribute ("PopupTextColour", hex (s.popupTextColour));
    xml->setAttribute ("KeysColour", hex (s.keysColour));
    xml->setAttribute ("KeysOutlineColour", hex (s.keysOutlineColour));
    xml->setAttribute ("EnvPointColour", hex (s.envPointColour));
    xml->setAttribute ("EnableOn", hex (s.enableOn));
    xml->setAttribute ("EnableOff", hex (s.enableOff));
    xml->setAttribute ("ModColour", hex (s.modColour));
    xml->setAttribute ("GUIColour", hex (s.guiColour));
    return xml;
}

bool SkinWriter::writeSkin (const SkinStyle& style, const juce::File& folder)
{
    const SkinArt art (style);
    bool ok = true;
    // writePng stands left of && so that it runs even after an earlier failure; with ok first, one
    // failed image would skip all later ones.
    const auto png = [&] (const juce::Image& image, const juce::String& path)
    { ok = writePng (image, folder.getChildFile (path)) && ok; };

    png (art.background (SkinLayout::designWidth, SkinLayout::designHeight), "Background/Background.png");
    for (const auto& family : SkinLayout::buttonFamilies())
    {
        // One control stands for its whole family, so the three state images share its size.
        const auto size = SkinLayout::boundsOf (SkinLayout::controlIdOfFamily (family));
        for (int n = 1; n <= 3; ++n)
            png (art.button (family, size.getWidth(), size.getHeight(), n),
                 "Buttons/" + SkinImages::buttonFileName (family, n));
    }
    // The bounds of this one switch set the size of both the on and the off image.
    const auto switchSize = sizeOf ("ReverbOn");
    png (art.effectSwitch (switchSize.getWidth(), switchSize.getHeight(), true), "Buttons/on.png");
    png (art.effectSwitch (switchSize.getWidth(), switchSize.getHeight(), false), "Buttons/off.png");

    const int frames = SkinImages::knobFrames;
    png (art.knobStrip (topKnobSize, frames, false), "Knobs/Top Knob.png");
    png (art.knobStrip (topKnobSize, frames, true), "Knobs/Bipolar Knob.png");
    png (art.knobStrip (bottomKnobSize, frames, false), "Knobs/Bottom Knob.png");
    // Knob frames are square, so the width alone sets the size here.
    png (art.knobStrip (sizeOf ("GlideTime").getWidth(), frames, false), "Knobs/Glide Knob.png");

    const auto filter = sizeOf ("FilterType");
    png (art.filterStrip (filter.getWidth(), filter.getHeight()), "Other Elements/Filter.png");
    const auto wheel = sizeOf ("PitchWheel");
    png (art.wheelStrip (wheel.getWidth(), wheel.getHeight(), SkinImages::stripFrames),
         "Other Elements/Wheel.png");
    const auto meter = sizeOf ("LeftMeter");
    png (art.ledStrip (meter.getWidth(), meter.getHeight(), SkinImages::stripFrames),
         "Other Elements/Led.png");
    png (art.favouritesIcon (favouritesSize), "Other Elements/Favorites Icon.png");

    // The keyboard page fills the lower screen; its black keys are drawn two
    // pixels wider on each side and two taller than JUCE's keys.
    const auto page = sizeOf ("BottomScreen");
    png (art.keyboardBackground (page.getWidth(), page.getHeight()), "Keyboard/Background.png");
    // The page shows 28 white keys. The division stays in float so that rounding happens once, on
    // the final size. A page 560 wide and 100 high would give a key width of 20 and a black key of
    // 14 + 4 = 18 by 70 + 2 = 72.
    const float keyWidth = (float) page.getWidth() / 28.0f;
    const auto black = art.blackKey (juce::roundToInt (0.7f * keyWidth) + 4,
                                     juce::roundToInt (0.7f * (float) page.getHeight()) + 2);
    // The image is drawn once and stored under every number, as all black keys look alike.
    for (int i = 1; i <= SkinImages::maxBlackKeys; ++i)
        png (black, "Keyboard/Black/Black " + juce::String (i).paddedLeft ('0', 2) + ".png");

    // As with the images, the write comes before && ok, so both XML files are attempted whatever
    // failed earlier.
    ok = SkinPositions::write (*SkinLayout::createPositionsElement(),
                               folder.getChildFile (SkinPositions::fileName)) &&
         ok;
    ok = tessan::SafeFileReplacement::writeXml (folder.getChildFile ("Skin Settings.txt"),
                                                *createSkinSettings (style))
             .wasOk() &&
         ok;
    return ok;
}

// Each style ends up in exactly one of the three lists of the report, and a failed style doesn't
// keep the following ones from being written.
SkinWriter::Report SkinWriter::write (bool force) const
{
    Report report;
    for (const auto& style : styles)
    {
        const auto folder = getSkinsFolder().getChildFile (style.name);
        // With force, files are written over in place and the folder isn't emptied first, so other
        // files in it stay.
        if (folder.exists() && !force)
        {
            report.kept.add (style.name);
            continue;
        }
        if (writeSkin (style, folder))
            report.written.add (style.name);
        else
            report.failures.add (style.name);
    }
    return report;
}
} // namespace tavori::skins
