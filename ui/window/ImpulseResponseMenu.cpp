/*
 * Lists the impulse responses in the data folder, loads the one picked or dropped through the
 * processor, and keeps the button's caption on the current name. A menu pick leaves the caption to
 * StringChanged, which follows the state's name, whereas a drop sets it directly as well. The
 * caption in turn decides which menu item is ticked.
 */
#include "window/ImpulseResponseMenu.h"

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "ui/FileNameComparator.h"
#include "window/MainUI.h"
#include "window/MenuPresenter.h"

#include <memory>

ImpulseResponseMenu::ImpulseResponseMenu (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

juce::File ImpulseResponseMenu::getImpulseResponseFolder() const
{
    return state.dataFolder.getChildFile ("Impulse Responses");
}

// Fills files in the same order as the menu items, so the caller can turn a result back into a
// file. The array is emptied first, so an early return leaves no stale entries behind.
juce::PopupMenu ImpulseResponseMenu::buildImpulseResponseMenu (juce::Array<juce::File>& files) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&window.getLookAndFeel());
    files.clearQuick();
    const auto folder = getImpulseResponseFolder();
    // An unset data folder would make the folder a relative path: list nothing.
    if (state.dataFolder == juce::File() || !folder.isDirectory())
        return menu;
    files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() > 1)
    {
        tessan::FileNameComparator comparator;
        files.sort (comparator);
    }
    const auto current = window.impulseResponseButton->getButtonText();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files.getReference (i).getFileNameWithoutExtension();
        // Ids start at 1 because a popup menu reports 0 when it is dismissed. With three files the
        // ids are 1 to 3, and result 2 means files[1].
        menu.addItem (i + 1, name, true, name == current);
    }
    return menu;
}

void ImpulseResponseMenu::showImpulseResponseMenu()
{
    // Shared with the callback, which runs after this function has returned. The pick is thus
    // resolved against the listing that was shown, even if the folder has changed since.
    auto files = std::make_shared<juce::Array<juce::File>>();
    const auto menu = buildImpulseResponseMenu (*files);
    juce::Component::SafePointer<MainUI> self (&window);
    MenuPresenter::get().show (menu, window.impulseResponseButton.get(),
                               [self, files] (int result)
                               {
                                   if (self == nullptr || result <= 0 || result > files->size())
                                       return;
                                   self->processor->loadImpulseIntoReverb (files->getReference (result - 1),
                                                                           true);
                               });
}

void ImpulseResponseMenu::IRDropped (juce::File file)
{
    const auto folder = getImpulseResponseFolder();
    if (state.dataFolder != juce::File())
    {
        folder.createDirectory();
        // Kept there so the menu lists it from now on; a failed copy only
        // costs that, the file still loads from where it was dropped.
        if (folder.isDirectory() && file.getParentDirectory() != folder)
            file.copyFileTo (folder.getChildFile (file.getFileName()));
    }
    window.processor->loadImpulseIntoReverb (file, true);
    showName (file.getFileNameWithoutExtension());
}

// Ignores other string parameters, so it may be registered with several.
void ImpulseResponseMenu::StringChanged (juce::String name, juce::String value)
{
    if (name == REVERB_IR_NAME)
        showName (value);
}

void ImpulseResponseMenu::showName (const juce::String& name)
{
    auto& button = *window.impulseResponseButton;
    if (button.getButtonText() != name)
    {
        button.setButtonText (name);
        button.repaint();
    }
}
