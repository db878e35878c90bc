#pragma once

#include "window/MenuPresenter.h"

#include <functional>

namespace tavori::test
{
// Installs itself while alive; keeps each menu it was asked to show and
// answers at once with what `answer` picks from it (0 = dismissed).
class ScriptedMenuPresenter : public MenuPresenter
{
public:
    explicit ScriptedMenuPresenter (int idToAnswer = 0);
    ~ScriptedMenuPresenter() override;

    void show (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> done) override;

    // The answer by caption, searched through the sub-menus; 0 when absent.
    static int idOf (const juce::PopupMenu& menu, const juce::String& caption);

    std::function<int (const juce::PopupMenu&)> answer;
    juce::PopupMenu lastMenu;
    juce::Component* lastTarget = nullptr;
    int shown = 0;
};
} // namespace tavori::test
