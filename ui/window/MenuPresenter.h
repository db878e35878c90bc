#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where the pages show a built pop-up menu. The installed presenter shows it
// beside its target; tests install one that reads the menu (through
// juce::PopupMenu::MenuItemIterator) and answers with an item id.
class MenuPresenter
{
public:
    virtual ~MenuPresenter() = default;

    // Message thread. Calls done with the chosen item's id, 0 when dismissed;
    // possibly after this returns.
    virtual void show (const juce::PopupMenu& menu, juce::Component* target,
                       std::function<void (int)> done) = 0;

    // The installed presenter, or the one that shows JUCE's menu.
    static MenuPresenter& get();
    // Installs a presenter (not owned); null puts JUCE's back.
    static void set (MenuPresenter* presenter);
};
