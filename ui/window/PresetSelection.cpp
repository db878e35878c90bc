#include "window/PresetSelection.h"

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "window/MainUI.h"

PresetSelection::PresetSelection (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

void PresetSelection::presetBoxChanged()
{
    auto& box = *window.presetBox;
    // Only a listed preset is a choice: the box's own texts ("ALL/Bass/Sub")
    // name no item.
    if (box.getSelectedId() == 0)
        return;
    // The browser selects it and reports it back, so both stay in step.
    window.presetBrowser->setCurrentPreset (box.getText(), true);
}

juce::File PresetSelection::getPresetRoot() const
{
    const auto* expansion = state.getStringParameter (EXPANSION);
    const auto name = expansion != nullptr ? expansion->value : juce::String();
    // Only a plain folder name inside "Presets" is listed.
    return PresetBrowser::presetRootFor (state.dataFolder, name);
}

void PresetSelection::refillPresetBox()
{
    auto& box = *window.presetBox;
    box.clear (juce::dontSendNotification);
    // No root (an expansion name that is no plain folder name) has no name to head with.
    const auto heading = window.presetBrowser->getSelectedBank().getFileNameWithoutExtension();
    if (heading.isNotEmpty())
        box.addSectionHeading (heading);
    int id = 0;
    for (const auto& name : window.presetBrowser->presets)
        if (name.isNotEmpty()) // a box cannot show an empty item
            box.addItem (name, ++id);
}

void PresetSelection::presetSelected (juce::File& file)
{
    auto& w = window;
    refillPresetBox();
    const auto& banksColumn = *w.presetBrowser->banksColumn;
    const auto& presetsColumn = *w.presetBrowser->presetsColumn;
    const auto shownText = w.presetBrowser->rootFolder.getFileNameWithoutExtension() + "/" +
                           banksColumn.nameAt (banksColumn.getSelectedRow()) + "/" +
                           presetsColumn.nameAt (presetsColumn.getSelectedRow());
    w.presetBox->setText (shownText, juce::dontSendNotification);

    // A preset never changes the selected expansion.
    auto* expansion = state.getStringParameter (EXPANSION);
    const auto expansionName = expansion != nullptr ? expansion->value : juce::String();
    const bool loaded = state.loadPreset (file);
    if (expansion != nullptr)
        expansion->setValue (expansionName);

    if (loaded)
    {
        // Only a preset that loaded is the one a quick save may write over.
        w.currentPresetFile = file.getFullPathName();
        w.presetBox->setText (shownText, juce::dontSendNotification);
        w.bindings.linkDestinationsToKnobs();
        for (auto* panel : w.effectPage->panels)
            panel->linkKnobsToDestinations (w.effectPage->rackName);
    }
    else
    {
        // The state is unchanged, so the box goes back to naming its preset.
        w.presetBox->setText (state.presetName, juce::dontSendNotification);
    }

    w.bindings.refreshAfterPresetLoad();
    w.processor->updateHostDisplay();
}

void PresetSelection::bankSelected (juce::File&)
{
    refillPresetBox();
    window.presetBox->setText (state.presetName, juce::dontSendNotification);
}

void PresetSelection::expansionSelected (juce::String name)
{
    auto& w = window;
    if (auto* expansion = state.getStringParameter (EXPANSION))
        expansion->setValue (name);

    auto& browser = *w.presetBrowser;
    browser.rootFolder = getPresetRoot();
    browser.updateFavouritesList();
    browser.updateBanksArray (browser.rootFolder, true);
    // Another expansion seldom has the bank of the preset playing; its first
    // bank is shown then, not an empty list.
    const auto bank = browser.banks.contains (state.bankName) ? state.bankName : browser.banks[0];
    browser.setCurrentBank (bank, false);

    if (w.expansionButton->getButtonText() != name)
    {
        w.expansionButton->setButtonText (name);
        w.expansionButton->repaint();
    }
    w.centerScreen->setTabToShow (2);
    browser.refresh();
    browser.repaint();
}

void PresetSelection::presetSaved (juce::String category, juce::String name)
{
    // The first save makes the user's expansion worth an icon.
    auto& list = window.expansionsPage->list;
    list.content.updateContent (false);
    // Listener lists ignore a second add, so only the new icons gain the list.
    list.content.addListener (&list, &list);
    list.content.repaint();

    auto& browser = *window.presetBrowser;
    if (browser.rootFolder == PresetBrowser::presetRootFor (state.dataFolder, SavePage::userExpansionName))
    {
        // A new category, and the saved preset as the current one, without loading it again.
        browser.updateBanksArray (browser.rootFolder, true);
        browser.currentPreset = name;
        browser.setCurrentBank (category, false);
    }
    browser.refresh();
}
