/*
 * Lists folders and files as names, keeps them in two arrays, and turns choices into file paths
 * for the listeners. The columns show those arrays by reference, so a changed array must be
 * followed by updateContent on its column. Choices go through setCurrentBank or setCurrentPreset,
 * which store the name, select the row and then tell the listeners. The presets array has two
 * sources: the bank folder on disk, or, while the library downloads, a list that arrives later
 * through availablePresetsArrived. File paths are built from rootFolder and currentBank, so the
 * bank has to be set before its presets or favourites are read.
 */
#include "pages/presets/PresetBrowser.h"

#include "LibraryDownloader.h"
#include "pages/presets/SavePage.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// Looks at the folder's direct entries only, and a missing folder gives an empty list. Presets
// drop their extension, while bank folders keep the full name: a folder "Vol. 2" would otherwise
// become "Vol".
juce::StringArray namesOf (const juce::File& folder, int whatToFind, const juce::String& pattern,
                           bool withoutExtension)
{
    juce::StringArray names;
    if (!folder.isDirectory())
        return names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, whatToFind))
    {
        const auto& f = entry.getFile();
        names.add (withoutExtension ? f.getFileNameWithoutExtension() : f.getFileName());
    }
    return names;
}

void sortIgnoringCase (juce::StringArray& names)
{
    names.sort (true);
}
} // namespace

PresetBrowser::PresetBrowser (juce::File root, juce::File favourites, juce::Image& star, juce::String bank,
                              juce::String preset, LibraryDownloader& libraryDownloader)
    : PresetBrowser (root, favourites, star, bank, preset, &libraryDownloader)
{
}

// Fills the lists before the columns exist, hence the false arguments, which keep the update
// methods from touching a column. Banks come before presets because updateBanksArray clears the
// presets.
PresetBrowser::PresetBrowser (juce::File root, juce::File favourites, juce::Image& star, juce::String bank,
                              juce::String preset, LibraryDownloader* libraryDownloader)
    : starImage (star)
    , rootFolder (root)
    , favouritesFolder (favourites)
    , downloader (libraryDownloader)
    , currentPreset (preset)
    , currentBank (bank)
{
    updateFavouritesList();
    updateBanksArray (rootFolder, false);
    updatePresetsArray (rootFolder.getChildFile (currentBank), false);

    // Each column keeps a reference to its array, so the arrays must outlive the columns and must
    // be changed in place.
    banksColumn = std::make_unique<BrowserSection> (banks, this);
    presetsColumn = std::make_unique<BrowserSection> (presets, this);
    addAndMakeVisible (banksColumn.get());
    addAndMakeVisible (presetsColumn.get());
    banksColumn->setTooltip ("Select an instrument category.");
    presetsColumn->setTooltip (
        "Select your instrument. Right click an instrument to add to it your Favorites.");
    presetsColumn->isPresetColumn = true;

    banksColumn->selectByName (currentBank);
    presetsColumn->selectByName (currentPreset);

    banksColumn->getVerticalScrollBar().addListener (this);
    presetsColumn->getVerticalScrollBar().addListener (this);

    if (downloader != nullptr)
    {
        if (!downloader->done.load())
        {
            presets.clear();
            presetsColumn->updateContent();
        }
        if (!downloader->manager.hasListener (this))
            downloader->manager.addListener (this);
        juce::Component::SafePointer<PresetBrowser> safe (this);
        downloader->onAvailablePresets = [safe] (juce::StringArray& list)
        {
            if (auto* browser = safe.getComponent())
                browser->availablePresetsArrived (list);
        };
    }
}

PresetBrowser::~PresetBrowser()
{
    if (downloader != nullptr)
    {
        downloader->manager.removeListener (this);
        // Lists already posted carry their own copy of the handler, which
        // finds this browser gone.
        downloader->onAvailablePresets = nullptr;
    }
    // The scroll bars belong to the columns, so this browser has to leave their listener lists
    // before the columns are destroyed.
    banksColumn->getVerticalScrollBar().removeListener (this);
    presetsColumn->getVerticalScrollBar().removeListener (this);
    // Destroyed here while the arrays they refer to and the browser they point to are still whole.
    presetsColumn.reset();
    banksColumn.reset();
}

void PresetBrowser::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PresetBrowser::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

juce::File PresetBrowser::presetRootFor (const juce::File& dataFolder, const juce::String& expansion)
{
    if (dataFolder == juce::File() || !SavePage::isPlainName (expansion))
        return {};
    return dataFolder.getChildFile ("Presets").getChildFile (expansion);
}

// With root "Factory", bank "Bass" and name "Deep", the result is Factory/Bass/Deep.tessan.
// Nothing checks that the file exists.
juce::File PresetBrowser::getPresetFile (const juce::String& name) const
{
    return rootFolder.getChildFile (currentBank).getChildFile (name + presetExtension);
}

juce::File PresetBrowser::getFavouriteFile (const juce::String& name) const
{
    return favouritesFolder.getChildFile (currentBank).getChildFile (name + presetExtension);
}

// Compares whole paths without regard to case, so the same folder spelled in different case still
// counts as the favourites.
bool PresetBrowser::isBrowsingFavourites() const
{
    return rootFolder.getFullPathName().equalsIgnoreCase (favouritesFolder.getFullPathName());
}

bool PresetBrowser::downloading() const
{
    return downloader != nullptr && !downloader->done.load();
}

// Stores the name and selects its row before telling the listeners, so they find the browser
// already up to date. The name is not checked against the presets array, so listeners may get a
// file that does not exist.
void PresetBrowser::setCurrentPreset (juce::String name, bool)
{
    currentPreset = name;
    presetsColumn->selectByName (name);
    auto file = getPresetFile (name);
    // Loops over a copy, so a listener can add or remove itself during the call without upsetting
    // the loop. The same file object goes to each listener in turn.
    for (auto* l : juce::Array<Listener*> (listeners))
        l->presetSelected (file);
}

// The name is stored first because updateFavouritesList and the download request read currentBank.
// currentPreset is left alone: if the new bank has a preset of that name its row is selected,
// otherwise none is. Listeners hear of the bank, not of a preset.
void PresetBrowser::setCurrentBank (juce::String name, bool)
{
    currentBank = name;
    banksColumn->selectByName (name);
    updatePresetsArray (rootFolder.getChildFile (name), true);
    updateFavouritesList();
    auto folder = rootFolder.getChildFile (name);
    for (auto* l : juce::Array<Listener*> (listeners))
        l->bankSelected (folder);
}

void PresetBrowser::browserItemChanged (BrowserSection* column, juce::String name, int)
{
    if (column == presetsColumn.get())
        setCurrentPreset (name, true);
    else if (column == banksColumn.get())
        setCurrentBank (name, true);
}

// An index outside the presets array means the arrow key ran off an end of the list, and the
// selection moves to the neighbouring bank. With 12 presets, index 12 goes to the next bank's
// first preset and index -1 to the previous bank's last.
void PresetBrowser::browserItemChangedFromKeypress (BrowserSection* column, juce::String name, int index)
{
    if (column == banksColumn.get())
    {
        setCurrentBank (name, true);
        return;
    }
    if (column != presetsColumn.get())
        return;

    // Taken before any bank change, since setCurrentBank refills the array.
    const int n = presets.size();
    if (index >= 0 && index < n)
    {
        setCurrentPreset (name, true);
        return;
    }

    const int bankRow = banksColumn->getSelectedRow();
    if (index >= n)
    {
        // On the last bank the row stays as it is, so going down wraps to that bank's own first
        // preset. With no bank selected, row -1 leads to row 0.
        const int row = juce::isPositiveAndBelow (bankRow + 1, banks.size()) ? bankRow + 1 : bankRow;
        setCurrentBank (banksColumn->nameAt (row), true);
        // The array is empty here for a bank without presets, and also during a download, when the
        // new list arrives later. An empty name is then set and no row matches.
        setCurrentPreset (presets.isEmpty() ? juce::String() : presets[0], true);
    }
    else
    {
        // On the first bank, or with none selected, row 0 is used, so going up wraps to the last
        // preset of the first bank.
        const int row = bankRow > 0 ? bankRow - 1 : 0;
        setCurrentBank (banksColumn->nameAt (row), true);
        setCurrentPreset (presets.isEmpty() ? juce::String() : presets[presets.size() - 1], true);
    }
}

// Toggles by favouritesList, not by looking for the file on disk. The list changes at once and is
// read from disk again at the next bank change.
void PresetBrowser::browserItemFavourited (juce::String name, int, bool)
{
    const auto source = getPresetFile (name);
    const auto folder = favouritesFolder.getChildFile (currentBank);
    const auto copy = folder.getChildFile (name + presetExtension);

    // Copying needs the bank's folder to exist. If the call turns out to be a removal, a folder
    // left empty is deleted again below.
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        folder.createDirectory();

    if (favouritesList.contains (name))
    {
        copy.deleteFile();
        favouritesList.removeString (name);
        if (favouritesList.isEmpty())
            folder.deleteFile(); // only an empty folder goes
    }
    else
    {
        favouritesList.add (name);
        // Source and copy are the same file when the browser shows the favourites folder itself,
        // and a file must not be copied onto itself.
        if (source.existsAsFile() && source != copy)
            source.copyFileTo (copy);
    }
}

void PresetBrowser::updateFavouritesList()
{
    favouritesList.clear();
    // In the favourites folder each preset is itself a favourite copy, so the list stays empty
    // there.
    if (isBrowsingFavourites())
        return;
    favouritesList = namesOf (favouritesFolder.getChildFile (currentBank), juce::File::findFiles,
                              "*" + presetExtension, true);
    sortIgnoringCase (favouritesList);
}

// Lists the banks of the given folder without making it the root. It empties the presets and does
// not refill them, so updatePresetsArray has to follow. Passing true requires the columns to
// exist.
void PresetBrowser::updateBanksArray (juce::File folder, bool updateColumn)
{
    presets.clear();
    banks = namesOf (folder, juce::File::findDirectories, "*", false);
    sortIgnoringCase (banks);

    // True for an empty folder directly inside one named "FAVORITES": FAVORITES/Factory without
    // any bank shows the hint, and one bank is enough to hide it.
    showFavouritesHint = folder.getParentDirectory().getFileName() == "FAVORITES" && banks.isEmpty();

    if (updateColumn)
    {
        banksColumn->updateContent();
        banksColumn->selectByName (currentBank);
    }
}

// Reads the folder when no download is running. During a download the folder argument is not used:
// the array stays empty and the presets of currentBank are requested instead.
void PresetBrowser::updatePresetsArray (juce::File bankFolder, bool updateColumn)
{
    presets.clear();
    if (!downloading())
    {
        presets = namesOf (bankFolder, juce::File::findFiles, "*" + presetExtension, true);
        showDownloadingHint = false;
        sortIgnoringCase (presets);
        if (updateColumn)
        {
            // The list box must learn the new row count first, since it refuses to select a row
            // beyond the count it knows.
            presetsColumn->updateContent();
            presetsColumn->selectByName (currentPreset);
            presetsColumn->repaint();
        }
        return;
    }
    // The constructor gets here before the columns are made.
    if (presetsColumn != nullptr)
        presetsColumn->updateContent();
    requestAvailablePresets();
}

// Requires a downloader; the one caller gets here only when downloading() has found it non-null.
void PresetBrowser::requestAvailablePresets()
{
    // Nothing is asked until the manager has its names. The column stays empty until a later
    // refresh, bank change or finished download tries again.
    if (!downloader->manager.hasFinishedNames())
        return;
    // The path starts at the downloader's own data folder and takes just the last folder name from
    // rootFolder, giving for example Presets/Factory/Bass.
    const auto folder = downloader->dataFolder.getChildFile ("Presets")
                            .getChildFile (rootFolder.getFileNameWithoutExtension())
                            .getChildFile (currentBank);
    juce::Component::SafePointer<PresetBrowser> safe (this);
    // A newer request replaces a queued one.
    downloader->queueAvailablePresets (folder,
                                       [safe] (juce::StringArray& list)
                                       {
                                           if (auto* browser = safe.getComponent())
                                               browser->availablePresetsArrived (list);
                                       });
}

// Handles the list on the message thread. An empty list turns on the hint; any other list replaces
// the presets in the order given, without sorting.
void PresetBrowser::availablePresetsArrived (juce::StringArray& list)
{
    // Hidden: dropped; the next bank change or refresh asks again.
    if (!isShowing())
        return;

    if (list.isEmpty())
    {
        presetsColumn->updateContent();
        presetsColumn->repaint();
        showDownloadingHint = true;
    }
    else
    {
        showDownloadingHint = false;
        presets = list;
        presetsColumn->updateContent();
        presetsColumn->selectByName (currentPreset);
        presetsColumn->repaint();
    }
    // The hint is painted by the browser, not by a column, so repainting the column alone would
    // not be enough.
    repaint();
}

juce::File PresetBrowser::getSelectedBank() const
{
    const int row = banksColumn->getSelectedRow();
    if (!juce::isPositiveAndBelow (row, banks.size()))
        return rootFolder;
    return rootFolder.getChildFile (banks[row]);
}

// Rereads the presets of the current bank; banks and favourites are left as they are.
void PresetBrowser::refresh()
{
    updatePresetsArray (rootFolder.getChildFile (currentBank), true);
}

// Sends the column a key press instead of changing the row here, so buttons and keyboard share one
// path.
void PresetBrowser::nextPreset()
{
    presetsColumn->keyPressed (juce::KeyPress::createFromDescription ("cursor down"));
}

void PresetBrowser::previousPreset()
{
    presetsColumn->keyPressed (juce::KeyPress::createFromDescription ("cursor up"));
}

// Repeats the choice of the row selected now rather than moving it. Arrows with a modifier return
// false and stay available to other handlers; plain arrows count as handled whatever the origin.
bool PresetBrowser::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    const bool arrow =
        key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey;
    const auto mods = key.getModifiers();
    if (!arrow || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (origin == presetsColumn.get())
        setCurrentPreset (presetsColumn->nameAt (presetsColumn->getSelectedRow()), true);
    else if (origin == banksColumn.get())
        setCurrentBank (banksColumn->nameAt (banksColumn->getSelectedRow()), true);
    return true;
}

// Does not look at which bar moved: listeners get both positions each time and can store them as a
// pair.
void PresetBrowser::scrollBarMoved (juce::ScrollBar*, double)
{
    const auto banksPosition = banksColumn->getVerticalScrollBar().getCurrentRangeStart();
    const auto presetsPosition = presetsColumn->getVerticalScrollBar().getCurrentRangeStart();
    for (auto* l : juce::Array<Listener*> (listeners))
        l->scrollbarMoved (banksPosition, presetsPosition);
}

// A finished file may make more presets playable, so the list is fetched again. Once the whole
// download is done, the same call reads the folder from disk and clears the hint.
void PresetBrowser::downloadSucceededUI (ostr::DownloadManager*)
{
    updatePresetsArray (rootFolder.getChildFile (currentBank), true);
}

// Painted after the children, because the columns would cover text drawn in paint. The favourites
// hint wins when both flags are set.
void PresetBrowser::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    if (showFavouritesHint)
    {
        g.setFont (20.0f);
        g.drawFittedText (favouritesHint, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, 2);
    }
    else if (showDownloadingHint && currentBank.isNotEmpty())
    {
        g.setFont (24.0f);
        // Kept over the presets column: at a width of 800 the text starts at 405 and is 390 wide.
        g.drawFittedText (downloadingHint, getWidth() / 2 + 5, 20, getWidth() / 2 - 10, getHeight(),
                          juce::Justification::centredTop, 3);
    }
}

void PresetBrowser::resized()
{
    // At a width of 800, both columns are 396 wide and start at 0 and 400, leaving 4 pixels
    // between them and 4 at the right edge.
    const int half = getWidth() / 2;
    banksColumn->setBounds (0, 8, half - 4, getHeight() - 16);
    presetsColumn->setBounds (half, 8, half - 4, getHeight() - 16);
    banksColumn->getViewport()->setScrollBarThickness (scrollBarThickness);
    presetsColumn->getViewport()->setScrollBarThickness (scrollBarThickness);
}

juce::Image PresetBrowser::createStarImage()
{
    // Equals the 30 pixel row height less the 4 pixel star inset above and below.
    constexpr int size = 22;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    juce::Path star;
    // Five points around the centre at 11, 11, with an inner radius of 4.4 and an outer one of
    // 10.56, which keeps the tips just within the 22 pixel square.
    star.addStar ({ size / 2.0f, size / 2.0f }, 5, size * 0.2f, size * 0.48f, 0.0f);
    g.setColour (juce::Colour (0xffffd84a));
    g.fillPath (star);
    g.setColour (juce::Colour (0xff8a6500));
    g.strokePath (star, juce::PathStrokeType (1.2f));
    return image;
}
