/*
 * Keeps two sample menus in step with the files on disk, the processor's waves and the string
 * parameters. Both share one set of code: layer() bundles the combo, file list, wave, folder and
 * parameter ids of the one being handled. A menu choice loads from the file list that
 * buildLayerMenu filled in menu order, while a drop copies the file into the data folder first and
 * rebuilds both menus afterwards. Name changes made elsewhere arrive at StringChanged and alter
 * only the shown text.
 */
#include "SampleMenus.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include "platform/RelativePath.h"

namespace
{
const juce::String samplesFolderName ("Samples");
const juce::String releaseSamplesFolderName ("Release Samples");

struct PathIgnoringCase
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        // Names that differ only in case still get one fixed order.
        return order != 0 ? order : a.getFullPathName().compare (b.getFullPathName());
    }
};

bool isUsableFolder (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

// JUCE matches wildcards case-sensitively on Linux, so the extensions are compared here.
bool isSampleFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension.equalsIgnoreCase (".wav") || extension.equalsIgnoreCase (".tessanx");
}
} // namespace

// The reference cast throws std::bad_cast if the state belongs to a different kind of processor,
// so construction fails at once instead of leaving a bad reference.
SampleMenus::SampleMenus (tessan::PluginState& pluginState)
    : sampleCombo ([this] (juce::File f) { sampleDropped (f, false); })
    , releaseSampleCombo ([this] (juce::File f) { sampleDropped (f, true); })
    , state (pluginState)
    , processor (dynamic_cast<TavoriAudioProcessor&> (pluginState.getProcessor()))
{
    for (auto* combo : { &sampleCombo, &releaseSampleCombo })
        combo->addListener (this);
    // Space reserved ahead of the listing, not a limit on the number of files.
    sampleFiles.ensureStorageAllocated (500);
    releaseSampleFiles.ensureStorageAllocated (20);
    for (auto* id : { &SAMPLE_NAME, &RELEASE_SAMPLE_NAME })
        if (auto* parameter = state.getStringParameter (*id))
            parameter->addListener (this);
}

SampleMenus::~SampleMenus()
{
    // Mirrors the constructor: the parameters belong to the state and would otherwise keep
    // pointers to this object.
    for (auto* id : { &SAMPLE_NAME, &RELEASE_SAMPLE_NAME })
        if (auto* parameter = state.getStringParameter (*id))
            parameter->removeListener (this);
    for (auto* combo : { &sampleCombo, &releaseSampleCombo })
        combo->removeListener (this);
}

SampleMenus::Layer SampleMenus::layer (bool isRelease)
{
    // The result holds references, so changes made through it reach the members themselves. That
    // is also why the folder names are namespace constants and not temporaries.
    if (isRelease)
        return { releaseSampleCombo,       releaseSampleFiles,  processor.releaseSampleWave,
                 releaseSamplesFolderName, RELEASE_SAMPLE_NAME, RELEASE_SAMPLE_ON };
    return { sampleCombo, sampleFiles, processor.sampleLayerWave, samplesFolderName, SAMPLE_NAME, SAMPLE_ON };
}

void SampleMenus::setLayerOn (const Layer& l, float value)
{
    if (auto* parameter = state.getParameter (l.onId))
        parameter->setValue (value);
}

juce::Array<juce::File> SampleMenus::findSampleFiles (const juce::File& folder)
{
    juce::Array<juce::File> result;
    if (!isUsableFolder (folder))
        return result;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (isSampleFile (file))
            result.add (file);
    // A directory listing has no guaranteed order; sorting gives unchanged folders the same item
    // numbers at each rebuild.
    PathIgnoringCase order;
    result.sort (order, true);
    return result;
}

void SampleMenus::buildLayerMenu (juce::PopupMenu& menu, juce::Array<juce::File>& files,
                                  const juce::File& folder, const juce::String& current)
{
    juce::Array<juce::File> subFolders;
    if (isUsableFolder (folder))
        subFolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    PathIgnoringCase order;
    subFolders.sort (order, true);

    // Takes position 0, the choice that empties the layer, and has no entry in files.
    menu.addItem (1, "---", true, false);
    int id = 2;
    const auto addFileItem = [&] (juce::PopupMenu& target, const juce::File& file)
    {
        const auto name = file.getFileNameWithoutExtension();
        // The id and the list entry must advance together. A sub-folder with two files and one
        // loose file give ids 2, 3 and 4 for entries 0, 1 and 2. The tick compares bare names, so
        // files of the same name in different folders are all ticked.
        target.addItem (id++, name, true, name == current);
        files.add (file);
    };
    for (const auto& subFolder : subFolders)
    {
        juce::PopupMenu subMenu;
        for (const auto& file : findSampleFiles (subFolder))
            addFileItem (subMenu, file);
        // Built by hand: addSubMenu disables an empty sub-menu, and empty folders stay choosable.
        juce::PopupMenu::Item item (subFolder.getFileName());
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        // A combo box counts sub-menu items in its positions but skips entries with id 0. Counted,
        // a folder would shift the items after it against the file list.
        item.itemID = 0;
        item.isEnabled = true;
        menu.addItem (std::move (item));
    }
    for (const auto& file : findSampleFiles (folder))
        addFileItem (menu, file);
}

void SampleMenus::addSamplesListToMenu (bool clearFirst)
{
    for (const bool isRelease : { false, true })
    {
        auto l = layer (isRelease);
        // Without clearing, new entries go after the old ones while the ids start at 2 again, so
        // false suits only menus and lists that are still empty.
        if (clearFirst)
        {
            l.files.clearQuick();
            l.combo.clear (juce::dontSendNotification);
        }
        const auto* nameParameter = state.getStringParameter (l.nameId);
        const auto current = nameParameter != nullptr ? nameParameter->value : juce::String();
        // Before the items exist, so the text shows with nothing selected.
        l.combo.setText (current, juce::dontSendNotification);
        buildLayerMenu (*l.combo.getRootMenu(), l.files, state.dataFolder.getChildFile (l.folderName),
                        current);
    }
}

juce::File SampleMenus::copyIntoFolder (const juce::File& file, const juce::File& folder)
{
    const auto name = file.getFileName();
    // A backslash is an ordinary character in Linux file names, so it is tested along with the
    // slash.
    if (folder.getFullPathName().isEmpty() || name.isEmpty() || name == "." || name == ".." ||
        name.containsAnyOf ("/\\"))
        return {};
    const auto target = folder.getChildFile (name);
    if (target.getParentDirectory() != folder)
        return {};
    // A file dropped from the layer's own folder needs no copy. Its existence is not checked on
    // this path, which is why sampleDropped tests the result before loading.
    if (target == file)
        return target;
    if (!file.existsAsFile() || !folder.createDirectory())
        return {};
    // Copied beside the target first, so a failed copy leaves a file already there untouched.
    juce::TemporaryFile copy (target, juce::TemporaryFile::useHiddenFile);
    // If either step fails, the temporary file's destructor tries to delete what was left beside
    // the target.
    if (!file.copyFileTo (copy.getFile()) || !copy.overwriteTargetFileWithTemporary())
        return {};
    return target;
}

void SampleMenus::sampleDropped (const juce::File& file, bool isRelease)
{
    auto l = layer (isRelease);
    const auto target = copyIntoFolder (file, state.dataFolder.getChildFile (l.folderName));
    if (target == juce::File())
        return;
    setLayerOn (l, 1.0f);
    if (target.existsAsFile())
    {
        l.wave.loadSound (target);
        saveRelativePathForSample (state, target, isRelease);
    }
    // Comes last because the ticks and the shown text are taken from the name stored just above.
    addSamplesListToMenu (true);
}

bool SampleMenus::saveRelativePathForSample (tessan::PluginState& pluginState, const juce::File& file,
                                             bool isRelease)
{
    const auto location = tessan::RelativePath::below (pluginState.dataFolder, file);
    if (location.isEmpty())
        return false;
    pluginState.setStringParameter (isRelease ? RELEASE_SAMPLE_LOCATION : SAMPLE_LOCATION, location);
    pluginState.setStringParameter (isRelease ? RELEASE_SAMPLE_NAME : SAMPLE_NAME,
                                    file.getFileNameWithoutExtension());
    return true;
}

void SampleMenus::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &sampleCombo && box != &releaseSampleCombo)
        return;
    auto l = layer (box == &releaseSampleCombo);
    const auto index = box->getSelectedItemIndex();
    // Text that matches no item gives -1, and the layer then stays as it is.
    if (index >= 0)
    {
        // Comes before the wave is cleared or replaced, so the synth is told to stop its voices
        // first.
        processor.synth.turnOffAllVoices (false);
        if (index == 0)
        {
            l.wave.clear();
            state.setStringParameter (l.nameId, "---");
            setLayerOn (l, 0.0f);
        }
        else
        {
            // Position 0 is "---", so position 3 means entry 2. An index beyond the list gives an
            // empty file, which the next test rejects. If the file has vanished since the menu was
            // built, the wave and the stored name stay as they were.
            const auto file = l.files[index - 1];
            if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            {
                l.wave.loadSound (file);
                saveRelativePathForSample (state, file, box == &releaseSampleCombo);
            }
            setLayerOn (l, 1.0f);
        }
    }
    box->repaint();
}

void SampleMenus::StringChanged (juce::String name, juce::String value)
{
    // Set without notification, since a combo message would run comboBoxChanged and could load the
    // sample again.
    if (name == SAMPLE_NAME)
        sampleCombo.setText (value, juce::dontSendNotification);
    else if (name == RELEASE_SAMPLE_NAME)
        releaseSampleCombo.setText (value, juce::dontSendNotification);
}
