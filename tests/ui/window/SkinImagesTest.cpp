/*
 * Checks which file on disk each image of a skin is loaded from, including the fallbacks when a
 * skin, a folder or a file is absent. A test writes small single-colour pictures into a temporary
 * "Skins" folder, loads a skin by name and compares the colour of each loaded image with the
 * colours it wrote. The skins are laid out so that a picture taken from the wrong place has a
 * different colour or none. Loading reads the disk anew, so files are changed before the load that
 * should see them.
 */
#include "window/SkinImages.h"
#include "support/TempFolder.h"
#include "window/SkinLayout.h"

#include <gtest/gtest.h>

namespace
{
// Fixture skins: every file a 2 x 2 image of its own colour, so each loaded
// image tells which file it came from.
class SkinImagesTest : public ::testing::Test
{
protected:
    juce::File data() const { return temp.getFolder(); }
    juce::File skin (const juce::String& name) const
    {
        return data().getChildFile ("Skins").getChildFile (name);
    }

    // Writes one picture and returns its colour. The counter runs on through the whole test, so
    // writing the same path again gives a new colour and a stale image would show.
    juce::Colour put (const juce::String& skinName, const juce::String& path, int width = 2, int height = 2)
    {
        // The multiplier is odd, so the low 24 bits differ for every file a test could write; the
        // unsigned product may wrap. The first file gets 0xff3779b1, the second 0xff6ef362. Full
        // alpha keeps the colour exact through the PNG.
        const auto colour = juce::Colour (
            (juce::uint32) (0xff000000u | (juce::uint32) (++counter * 2654435761u & 0xffffffu)));
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        const auto file = skin (skinName).getChildFile (path);
        file.getParentDirectory().createDirectory();
        // A JUCE file output stream appends to an existing file, so the old picture has to go
        // first or it would still be the one read.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return colour;
    }

    // An image that did not load gives transparent black. It cannot match a written colour, since
    // those are all opaque.
    static juce::Colour colourOf (const juce::Image& image)
    {
        return image.isValid() ? image.getPixelAt (0, 0) : juce::Colour();
    }

    // A complete skin; returns the colour of every file by its path.
    std::map<juce::String, juce::Colour> fullSkin (const juce::String& name)
    {
        std::map<juce::String, juce::Colour> colours;
        const juce::StringArray files{ "Background/Background.png",
                                       "Buttons/on.png",
                                       "Buttons/off.png",
                                       "Knobs/Top Knob.png",
                                       "Knobs/Bipolar Knob.png",
                                       "Knobs/Bottom Knob.png",
                                       "Knobs/Glide Knob.png",
                                       "Other Elements/Filter.png",
                                       "Other Elements/Wheel.png",
                                       "Other Elements/Led.png",
                                       "Other Elements/Favorites Icon.png",
                                       "Keyboard/Background.png",
                                       "Keyboard/Black/Black 01.png" };
        for (const auto& f : files)
            colours[f] = put (name, f);
        // Three pictures for each button family. The names come from SkinImages itself, so odd
        // spellings such as the one for "Mono" are written just as the loader expects them.
        for (const auto& family : SkinLayout::buttonFamilies())
            for (int n = 1; n <= 3; ++n)
            {
                const auto f = "Buttons/" + SkinImages::buttonFileName (family, n);
                colours[f] = put (name, f);
            }
        return colours;
    }

    // Each test has its own fixture object and so its own empty folder; no skin carries over from
    // one test to the next.
    tavori::test::TempFolder temp;
    int counter = 0;
};

TEST_F (SkinImagesTest, AKnownSkinUsesItsOwnFilesAndEachFamilyReachesItsButton)
{
    // "Skin 1" is complete as well but has other colours, so any image that came from it instead
    // of "Mine" fails its comparison. Look up the map with the exact paths of fullSkin, because an
    // unknown key yields a transparent colour instead of an error.
    auto own = fullSkin ("Mine");
    fullSkin ("Skin 1");
    const auto s = SkinImages::load (data(), "Mine");

    EXPECT_EQ (colourOf (s.background), own["Background/Background.png"]);
    ASSERT_EQ (s.buttons.size(), (size_t) SkinLayout::buttonFamilies().size());
    // The loaded buttons run parallel to the family list, so the index is the link between a
    // family and its pictures. Number 03 is the on state, 01 off and 02 the mouse over.
    for (int i = 0; i < SkinLayout::buttonFamilies().size(); ++i)
    {
        const auto family = SkinLayout::buttonFamilies()[i];
        SCOPED_TRACE (family.toStdString());
        EXPECT_EQ (colourOf (s.buttons[(size_t) i].on), own["Buttons/" + family + " 03.png"]);
        // The off picture of "Mono" has a space before its extension, so this one name is spelled
        // out apart.
        EXPECT_EQ (colourOf (s.buttons[(size_t) i].off),
                   own["Buttons/" + family + (family == "Mono" ? " 01 .png" : " 01.png")]);
        EXPECT_EQ (colourOf (s.buttons[(size_t) i].over), own["Buttons/" + family + " 02.png"]);
    }
    EXPECT_EQ (colourOf (s.switchOn), own["Buttons/on.png"]);
    EXPECT_EQ (colourOf (s.switchOff), own["Buttons/off.png"]);
    EXPECT_EQ (colourOf (s.topLeftKnob), own["Knobs/Top Knob.png"]);
    // One file serves both sides here; the separate left and right files are covered by the knob
    // tests below.
    EXPECT_EQ (colourOf (s.topRightKnob), own["Knobs/Top Knob.png"]);
    EXPECT_EQ (colourOf (s.bipolarKnob), own["Knobs/Bipolar Knob.png"]);
    EXPECT_EQ (colourOf (s.bottomLeftKnob), own["Knobs/Bottom Knob.png"]);
    EXPECT_EQ (colourOf (s.bottomRightKnob), own["Knobs/Bottom Knob.png"]);
    EXPECT_EQ (colourOf (s.glideKnob), own["Knobs/Glide Knob.png"]);
    EXPECT_TRUE (s.hasFilterStrip);
    EXPECT_EQ (colourOf (s.filterStrip), own["Other Elements/Filter.png"]);
    EXPECT_EQ (colourOf (s.wheel), own["Other Elements/Wheel.png"]);
    EXPECT_EQ (colourOf (s.led), own["Other Elements/Led.png"]);
    EXPECT_EQ (colourOf (s.favourites), own["Other Elements/Favorites Icon.png"]);
    EXPECT_EQ (colourOf (s.keyboardBackground), own["Keyboard/Background.png"]);
    ASSERT_EQ (s.blackKeys.size(), 1u);
    EXPECT_EQ (colourOf (s.blackKeys[0]), own["Keyboard/Black/Black 01.png"]);
}

TEST_F (SkinImagesTest, AnUnknownOrUnsafeNameTakesTheFirstSkinFolderForEverything)
{
    auto first = fullSkin ("A First");
    fullSkin ("Skin 1");
    // Some of these would resolve to folders that do exist, such as "../Skins/Skin 1". They must
    // still count as unknown and lead to "A First", which sorts ahead of "Skin 1".
    for (const juce::String name : { "Nowhere", "../Skins/Skin 1", "Skin 1/..", "..", "" })
    {
        SCOPED_TRACE (name.toStdString());
        const auto s = SkinImages::load (data(), name);
        EXPECT_EQ (s.skinFolder, skin ("A First"));
        EXPECT_EQ (s.fallbackFolder, skin ("A First"));
        EXPECT_EQ (colourOf (s.background), first["Background/Background.png"]);
        EXPECT_EQ (colourOf (s.topLeftKnob), first["Knobs/Top Knob.png"]);
        EXPECT_EQ (colourOf (s.keyboardBackground), first["Keyboard/Background.png"]);
    }
}

TEST_F (SkinImagesTest, EachMissingImageFolderComesFromSkinOneOnItsOwn)
{
    auto fallback = fullSkin ("Skin 1");
    // "Part" has a button, an other elements and a keyboard folder, each with a single file, but
    // no background and no knob folder.
    const auto ownButtons = put ("Part", "Buttons/on.png");
    const auto ownWheel = put ("Part", "Other Elements/Wheel.png");
    const auto ownKeys = put ("Part", "Keyboard/Background.png");
    // "Knobs" is missing: only that folder comes from "Skin 1".
    auto s = SkinImages::load (data(), "Part");
    EXPECT_EQ (colourOf (s.switchOn), ownButtons);
    EXPECT_FALSE (s.switchOff.isValid()); // the own folder is used although it lacks the file
    EXPECT_EQ (colourOf (s.wheel), ownWheel);
    // "Skin 1" has a filter picture, but it is not borrowed: a folder the skin owns is used as it
    // stands, gaps included.
    EXPECT_FALSE (s.hasFilterStrip);
    EXPECT_EQ (colourOf (s.topLeftKnob), fallback["Knobs/Top Knob.png"]);
    EXPECT_EQ (colourOf (s.background), fallback["Background/Background.png"]);
    EXPECT_EQ (colourOf (s.keyboardBackground), ownKeys);

    // Without "Skin 1" the missing folder's images stay empty.
    skin ("Skin 1").deleteRecursively();
    s = SkinImages::load (data(), "Part");
    EXPECT_EQ (colourOf (s.switchOn), ownButtons);
    EXPECT_FALSE (s.topLeftKnob.isValid());
    EXPECT_FALSE (s.glideKnob.isValid());
    EXPECT_FALSE (s.background.isValid());
}

TEST_F (SkinImagesTest, KnobFilesAndTheirFallbacks)
{
    const auto top = put ("K", "Knobs/Top Knob.png");
    // Its colour is not kept because no knob may show it while "Top Knob.png" exists.
    put ("K", "Knobs/Top Knob Left.png");
    const auto right = put ("K", "Knobs/Bottom Knob Right.png");
    const auto left = put ("K", "Knobs/Bottom Knob Left.png");
    auto s = SkinImages::load (data(), "K");
    // "Top Knob.png" serves every top knob; no bipolar or glide image falls back.
    EXPECT_EQ (colourOf (s.topLeftKnob), top);
    EXPECT_EQ (colourOf (s.topRightKnob), top);
    EXPECT_EQ (colourOf (s.bipolarKnob), top);
    // There is no plain "Bottom Knob.png", so the two sides are read from their own files. The
    // glide knob then follows the right one.
    EXPECT_EQ (colourOf (s.bottomLeftKnob), left);
    EXPECT_EQ (colourOf (s.bottomRightKnob), right);
    EXPECT_EQ (colourOf (s.glideKnob), right);

    // Without "Top Knob.png" the left and right files are read apart; the
    // bipolar knob takes the left one.
    skin ("K").getChildFile ("Knobs/Top Knob.png").deleteFile();
    // Replaces the left file written earlier, so a match proves that the second load read the new
    // picture.
    const auto topLeft = put ("K", "Knobs/Top Knob Left.png");
    const auto topRight = put ("K", "Knobs/Top Knob Right.png");
    s = SkinImages::load (data(), "K");
    EXPECT_EQ (colourOf (s.topLeftKnob), topLeft);
    EXPECT_EQ (colourOf (s.topRightKnob), topRight);
    EXPECT_EQ (colourOf (s.bipolarKnob), topLeft);
}

TEST_F (SkinImagesTest, TopKnobLeftIsNeverReadWhenTopKnobExists)
{
    const auto top = put ("K", "Knobs/Top Knob.png");
    // Were the left file read, the top left knob would be empty; a folder
    // under a knob's file name is no file.
    skin ("K").getChildFile ("Knobs/Top Knob Left.png").replaceWithText ("not a picture");
    // "K" has no bottom knob either, so the glide knob has nothing to fall back on and must come
    // out empty.
    skin ("K").getChildFile ("Knobs/Glide Knob.png").createDirectory();
    const auto s = SkinImages::load (data(), "K");
    EXPECT_EQ (colourOf (s.topLeftKnob), top);
    EXPECT_FALSE (s.glideKnob.isValid()); // a folder named like the file does not count
}

TEST_F (SkinImagesTest, AMissingKeyboardFolderTakesTheFirstSkinFoldersOneNotSkinOnes)
{
    // "0 First" sorts ahead of both "Own" and "Skin 1". The keyboard's fallback thus differs from
    // that of the image folders, which is "Skin 1".
    const auto firstKeys = put ("0 First", "Keyboard/Background.png");
    put ("Skin 1", "Keyboard/Background.png");
    const auto ownButtons = put ("Own", "Buttons/on.png");
    put ("Own", "Knobs/Top Knob.png");
    const auto s = SkinImages::load (data(), "Own");
    EXPECT_EQ (colourOf (s.switchOn), ownButtons);
    EXPECT_EQ (s.keyboardFolder, skin ("0 First").getChildFile ("Keyboard"));
    EXPECT_EQ (colourOf (s.keyboardBackground), firstKeys);
}

TEST_F (SkinImagesTest, BlackKeysLoadInCodePointOrderOfTheirNamesAndStopAtTwenty)
{
    const auto ten = put ("B", "Keyboard/Black/10.png");
    const auto two = put ("B", "Keyboard/Black/2.png");
    const auto one = put ("B", "Keyboard/Black/1.png");
    auto s = SkinImages::load (data(), "B");
    ASSERT_EQ (s.blackKeys.size(), 3u);
    // Compared character by character, "1.png" comes before "10.png" because the dot is lower than
    // "0", and "10.png" before "2.png" because "1" is lower than "2". Numeric order would put 2
    // before 10.
    EXPECT_EQ (colourOf (s.blackKeys[0]), one);
    EXPECT_EQ (colourOf (s.blackKeys[1]), ten);
    EXPECT_EQ (colourOf (s.blackKeys[2]), two);

    // Hidden files count; capitals sort before small letters; past twenty nothing is read.
    skin ("B").getChildFile ("Keyboard/Black").deleteRecursively();
    const auto hidden = put ("B", "Keyboard/Black/.a.png");
    const auto capital = put ("B", "Keyboard/Black/Z.png");
    put ("B", "Keyboard/Black/a.png");
    // Makes 33 files in all. The first twenty are ".a", "Z", "a" and "k00" to "k16"; the padding
    // to two digits keeps the numbers in order.
    for (int i = 0; i < 30; ++i)
        put ("B", "Keyboard/Black/k" + juce::String (i).paddedLeft ('0', 2) + ".png");
    s = SkinImages::load (data(), "B");
    ASSERT_EQ (s.blackKeys.size(), 20u);
    EXPECT_EQ (colourOf (s.blackKeys[0]), hidden);
    EXPECT_EQ (colourOf (s.blackKeys[1]), capital);
}

TEST_F (SkinImagesTest, NoSkinsAtAllGivesEmptyImages)
{
    const auto s = SkinImages::load (data(), "Black");
    EXPECT_FALSE (s.background.isValid());
    EXPECT_FALSE (s.topLeftKnob.isValid());
    EXPECT_FALSE (s.keyboardBackground.isValid());
    EXPECT_TRUE (s.blackKeys.empty());
    // The button list keeps its full length even with nothing to load, so indexing it by family
    // stays valid.
    EXPECT_EQ (s.buttons.size(), (size_t) SkinLayout::buttonFamilies().size());
}
} // namespace
