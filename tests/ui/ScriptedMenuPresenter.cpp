/*
 * Answers menus from a test's script: the constructor turns its fixed id into a callable that a
 * test may replace, and show() records its arguments before asking that callable.
 */
#include "ui/ScriptedMenuPresenter.h"

namespace tavori::test
{
ScriptedMenuPresenter::ScriptedMenuPresenter (int idToAnswer)
    : answer ([idToAnswer] (const juce::PopupMenu&) { return idToAnswer; })
{
    MenuPresenter::set (this);
}

ScriptedMenuPresenter::~ScriptedMenuPresenter()
{
    MenuPresenter::set (nullptr);
}

void ScriptedMenuPresenter::show (const juce::PopupMenu& menu, juce::Component* target,
                                  std::function<void (int)> done)
{
    lastMenu = menu;
    lastTarget = target;
    ++shown;
    done (answer ? answer (menu) : 0);
}

int ScriptedMenuPresenter::idOf (const juce::PopupMenu& menu, const juce::String& caption)
{
    // The true makes the iterator descend into sub-menus. An entry that opens one is passed over
    // even when its caption matches.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr && it.getItem().text == caption)
            return it.getItem().itemID;
    return 0;
}
} // namespace tavori::test
