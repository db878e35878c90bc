/*
 * Turns a skin name into loaded images by settling folders first and reading files second. load
 * picks a skin folder and a fallback folder, derives the sub-folders from that pair, then reads
 * fixed file names out of them. Nothing here reports an error: a missing folder or file travels on
 * as an empty File or an invalid Image, which the code applying the skin has to test for. Some
 * images stand in for others, so the order of the reads matters.
 */
#include "window/SkinImages.h"

#include "SkinPositions.h"
#include "window/SkinLayout.h"

#include <algorithm>

juce::Array<juce::File> SkinImages::listSkinFolders (const juce::File& skinsFolder)
{
    auto folders = skinsFolder.findChildFiles (juce::File::findDirectories, false, "*");
    std::sort (folders.begin(), folders.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return folders;
}

juce::Array<juce::File> SkinImages::blackKeyFiles (const juce::File& blackFolder)
{
    auto files = blackFolder.findChildFiles (juce::File::findFiles, false, "*");
    // Leaving out the extension keeps a short name ahead of a longer one: "C" sorts before "C 2",
    // whereas "C 2.png" would sort before "C.png", as a blank precedes a dot. Equal names are
    // settled by the full name.
    std::stable_sort (files.begin(), files.end(),
                      [] (const juce::File& a, const juce::File& b)
                      {
                          const int byName =
                              a.getFileNameWithoutExtension().compare (b.getFileNameWithoutExtension());
                          return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
                      });
    return files;
}

juce::Image SkinImages::read (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

juce::String SkinImages::buttonFileName (const juce::String& family, int number)
{
    const auto digits = juce::String (number).paddedLeft ('0', 2);
    if (family == "Mono" && number == 1)
        return family + " " + digits + " .png";
    return family + " " + digits + ".png";
}

juce::File SkinImages::subFolder (const juce::File& skin, const juce::File& fallback, const char* name)
{
    const auto own = skin.getChildFile (name);
    if (skin != juce::File() && own.isDirectory())
        return own;
    // The fallback's path is returned without checking that it exists; reads below it then give
    // empty images.
    return fallback != juce::File() ? fallback.getChildFile (name) : juce::File();
}

SkinImages SkinImages::load (const juce::File& dataFolder, const juce::String& skinName)
{
    SkinImages s;
    const auto skins = dataFolder.getChildFile ("Skins");
    const auto named = SkinPositions::skinFolder (dataFolder, skinName);
    const auto folders = dataFolder != juce::File() ? listSkinFolders (skins) : juce::Array<juce::File>();
    const auto first = folders.isEmpty() ? juce::File() : folders.getFirst();

    s.skinFolder = named;
    s.fallbackFolder = dataFolder != juce::File() ? skins.getChildFile (fallbackSkin) : juce::File();
    // Both folders become the first skin, so the later fallbacks stay within one skin. Without any
    // skin folder both are empty Files.
    if (named == juce::File() || !named.isDirectory())
    {
        s.skinFolder = first;
        s.fallbackFolder = first;
    }

    // The background falls back by file, not by folder: a skin whose "Background" folder lacks
    // "Background.png" still gets the fallback's image.
    const auto ownBackground = s.skinFolder.getChildFile ("Background").getChildFile ("Background.png");
    if (s.skinFolder != juce::File() && exists (ownBackground))
        s.background = read (ownBackground);
    else if (s.fallbackFolder != juce::File())
        s.background = read (s.fallbackFolder.getChildFile ("Background").getChildFile ("Background.png"));

    s.buttonsFolder = subFolder (s.skinFolder, s.fallbackFolder, "Buttons");
    s.knobsFolder = subFolder (s.skinFolder, s.fallbackFolder, "Knobs");
    s.otherElementsFolder = subFolder (s.skinFolder, s.fallbackFolder, "Other Elements");

    const auto inButtons = [&s] (const juce::String& name)
    { return s.buttonsFolder != juce::File() ? read (s.buttonsFolder.getChildFile (name)) : juce::Image(); };
    // The braces follow the member order on, off, over, which are files 03, 01 and 02. A family
    // without files still adds an entry, so each index keeps matching the family table.
    for (const auto& family : SkinLayout::buttonFamilies())
        s.buttons.push_back ({ inButtons (buttonFileName (family, 3)), inButtons (buttonFileName (family, 1)),
                               inButtons (buttonFileName (family, 2)) });
    s.switchOn = inButtons ("on.png");
    s.switchOff = inButtons ("off.png");

    if (s.knobsFolder != juce::File())
    {
        const auto knob = [&s] (const char* name) { return s.knobsFolder.getChildFile (name); };
        if (exists (knob ("Top Knob.png")))
        {
            s.topLeftKnob = read (knob ("Top Knob.png"));
            s.topRightKnob = s.topLeftKnob;
        }
        else
        {
            s.topLeftKnob = read (knob ("Top Knob Left.png"));
            s.topRightKnob = read (knob ("Top Knob Right.png"));
        }
        // Falls back to the top left knob, so it has to come after that one is read.
        s.bipolarKnob = exists (knob ("Bipolar Knob.png")) ? read (knob ("Bipolar Knob.png")) : s.topLeftKnob;
        if (exists (knob ("Bottom Knob.png")))
        {
            s.bottomLeftKnob = read (knob ("Bottom Knob.png"));
            s.bottomRightKnob = s.bottomLeftKnob;
        }
        else
        {
            s.bottomLeftKnob = read (knob ("Bottom Knob Left.png"));
            s.bottomRightKnob = read (knob ("Bottom Knob Right.png"));
        }
        // Likewise needs bottomRightKnob to be settled first.
        s.glideKnob = exists (knob ("Glide Knob.png")) ? read (knob ("Glide Knob.png")) : s.bottomRightKnob;
    }

    if (s.otherElementsFolder != juce::File())
    {
        const auto other = [&s] (const char* name) { return s.otherElementsFolder.getChildFile (name); };
        // Tells only that the file exists; filterStrip can still be invalid when the file does not
        // decode.
        s.hasFilterStrip = exists (other ("Filter.png"));
        if (s.hasFilterStrip)
            s.filterStrip = read (other ("Filter.png"));
        s.wheel = read (other ("Wheel.png"));
        s.led = read (other ("Led.png"));
        s.favourites = read (other ("Favorites Icon.png"));
    }

    // The keyboard follows the name as given, never "Skin 1".
    s.keyboardFolder = named != juce::File() ? named.getChildFile ("Keyboard") : juce::File();
    if (s.keyboardFolder == juce::File() || !s.keyboardFolder.isDirectory())
        s.keyboardFolder = first != juce::File() ? first.getChildFile ("Keyboard") : juce::File();
    if (s.keyboardFolder != juce::File())
    {
        s.keyboardBackground = read (s.keyboardFolder.getChildFile ("Background.png"));
        for (const auto& f : blackKeyFiles (s.keyboardFolder.getChildFile ("Black")))
        {
            if ((int) s.blackKeys.size() >= maxBlackKeys)
                break;
            // An undecodable file still takes its slot, as an empty image, so the keys after it do
            // not shift.
            s.blackKeys.push_back (read (f));
        }
    }
    return s;
}
