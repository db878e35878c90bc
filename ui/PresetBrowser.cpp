/*
 * Lists the bank folders under a root and the preset files of the chosen bank, and turns row
 * choices, names and previous or next steps into listener calls. A bank change reloads the presets
 * before the listeners hear of it, and a preset change ends in reportPreset. The current bank and
 * preset are held as names, and their rows are looked up again after a reload. Code that moves a
 * selection itself turns the column's reportSelection off meanwhile, so the move is not taken for
 * a user's choice.
 */
#include "PresetBrowser.h"

#include "LibraryDownloader.h"

#include <algorithm>

namespace
{
void sortIgnoringCase (juce::StringArray& names)
{
    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareIgnoreCase (b) < 0; });
}
} // namespace

PresetBrowser::PresetBrowser (juce::File root, juce::File favourites, juce::Image& star, juce::String bank,
                              juce::String preset, LibraryDownloader* d)
    : rootFolder (root)
    , favouritesFolder (favourites)
    , favouriteImage (star)
    , currentBank (bank)
    , currentPreset (preset)
    , downloader (d)
{
    banksColumn.onSelect = [this] (int row) { setCurrentBank (bankNames[row], false); };
    presetsColumn.onSelect = [this] (int row) { reportPreset (row); };
    addAndMakeVisible (banksColumn);
    addAndMakeVisible (presetsColumn);
    // Fills the bank column only. The presets stay unlisted until setCurrentBank, refresh or a
    // step loads them, even though currentBank already has its name.
    updateBanksArray (rootFolder, false);
}

PresetBrowser::~PresetBrowser()
{
    listeners.clear();
}

void PresetBrowser::updateBanksArray (juce::File folder, bool)
{
    bankNames.clearQuick();
    // An empty data folder would make the root a relative path: list nothing.
    if (folder != juce::File() && folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            bankNames.add (f.getFileName());
    sortIgnoringCase (bankNames);
    banksColumn.setItems (bankNames);
}

juce::File PresetBrowser::getSelectedBank() const
{
    return rootFolder.getChildFile (currentBank);
}

void PresetBrowser::loadPresetsOfBank()
{
    presetNames.clearQuick();
    const auto folder = getSelectedBank();
    // An empty bank name would resolve to the root itself and list preset files lying loose there.
    if (rootFolder != juce::File() && currentBank.isNotEmpty() && folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
            presetNames.add (f.getFileNameWithoutExtension());
    sortIgnoringCase (presetNames);
    presetsColumn.setItems (presetNames);
    const int row = presetNames.indexOf (currentPreset);
    if (row >= 0)
    {
        // The old value returns at the end of the block. With reporting left on, a mere refresh
        // could announce the preset as newly chosen.
        const juce::ScopedValueSetter<bool> quiet (presetsColumn.reportSelection, false);
        presetsColumn.selectRow (row);
    }

    if (downloader != nullptr && !downloader->done.load())
    {
        // The reply may come after the browser is gone; the safe pointer then reads null, where a
        // captured this would dangle.
        juce::Component::SafePointer<PresetBrowser> self (this);
        downloader->queueAvailablePresets (folder,
                                           [self] (juce::StringArray&)
                                           {
                                               if (self != nullptr)
                                                   self->presetsColumn.repaint();
                                           });
    }
}

void PresetBrowser::setCurrentBank (juce::String bankName, bool)
{
    currentBank = bankName;
    // An unknown bank gives -1: the column loses its selection, but the name is kept and the
    // listeners are still told of that folder.
    const int row = bankNames.indexOf (bankName);
    {
        const juce::ScopedValueSetter<bool> quiet (banksColumn.reportSelection, false);
        if (row >= 0)
            banksColumn.selectRow (row);
        else
            banksColumn.deselectAllRows();
    }
    // Loaded before the listeners are called, so one that picks a preset in bankSelected searches
    // the new bank's list.
    loadPresetsOfBank();
    updateFavouritesList();
    auto folder = getSelectedBank();
    listeners.call ([&folder] (Listener& l) { l.bankSelected (folder); });
}

void PresetBrowser::setCurrentPreset (juce::String presetName, bool)
{
    const int row = presetNames.indexOf (presetName);
    if (row < 0)
        return;
    {
        const juce::ScopedValueSetter<bool> quiet (presetsColumn.reportSelection, false);
        presetsColumn.selectRow (row);
    }
    reportPreset (row);
}

void PresetBrowser::reportPreset (int row)
{
    if (!juce::isPositiveAndBelow (row, presetNames.size()))
        return;
    currentPreset = presetNames[row];
    auto file = getSelectedBank().getChildFile (currentPreset + presetExtension);
    listeners.call ([&file] (Listener& l) { l.presetSelected (file); });
}

void PresetBrowser::stepPreset (int delta)
{
    // A current preset that is not listed counts as -1, so a step forward lands on row 0. A step
    // back would give -2, and the next test turns that into the last row.
    int row = presetNames.indexOf (currentPreset) + delta;
    if (delta < 0 && presetNames.indexOf (currentPreset) < 0)
        row = presetNames.size() - 1;
    // Past either end: the neighbouring bank that holds presets.
    for (int tries = 0; !juce::isPositiveAndBelow (row, presetNames.size()) && tries < bankNames.size();
         ++tries)
    {
        const int bank = bankNames.indexOf (currentBank);
        if (bankNames.isEmpty())
            return;
        // Adding the size keeps the remainder from going negative: from bank 0 of 5, a step back
        // gives (0 - 1 + 5) % 5 = 4.
        currentBank = bankNames[(bank + delta + bankNames.size()) % bankNames.size()];
        // Cleared so that loading does not select a preset that happens to have the same name in
        // the new bank.
        currentPreset = {};
        {
            const juce::ScopedValueSetter<bool> quiet (banksColumn.reportSelection, false);
            banksColumn.selectRow (bankNames.indexOf (currentBank));
        }
        loadPresetsOfBank();
        row = delta > 0 ? 0 : presetNames.size() - 1;
    }
    if (!juce::isPositiveAndBelow (row, presetNames.size()))
        return;
    {
        const juce::ScopedValueSetter<bool> quiet (presetsColumn.reportSelection, false);
        presetsColumn.selectRow (row);
    }
    // A step into another bank is announced through the preset's file alone; bankSelected is not
    // called on this path.
    reportPreset (row);
}

void PresetBrowser::previousPreset()
{
    stepPreset (-1);
}

void PresetBrowser::nextPreset()
{
    stepPreset (1);
}

void PresetBrowser::refresh()
{
    loadPresetsOfBank();
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (banksColumn.getBounds());
    g.fillRect (presetsColumn.getBounds());
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds().reduced (8);
    banksColumn.setBounds (area.removeFromLeft (area.getWidth() / 3).reduced (4));
    presetsColumn.setBounds (area.reduced (4));
}
