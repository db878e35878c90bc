#include "widgets/DestinationsMenu.h"

#include "ParameterTables.h"
#include "window/MenuPresenter.h"

#include <memory>

namespace
{
// The menu's own caption for a destination: the overdrive reads better in
// full here than on a row's button.
juce::String captionFor (const juce::StringArray& names, int index)
{
    return index == 19 ? juce::String ("Master Overdrive") : names[index];
}

void addItems (juce::PopupMenu& menu, const juce::StringArray& names, int first, int last, int current)
{
    for (int index = first; index <= last; ++index)
        menu.addItem (index + 1, captionFor (names, index), true, index == current);
}
} // namespace

juce::PopupMenu buildDestinationsMenu (int currentIndex)
{
    const std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());

    juce::PopupMenu top;
    addItems (top, *names, 0, 0, currentIndex);

    juce::PopupMenu envelope, sample, filter, lfos, global, rack;
    addItems (envelope, *names, 1, 4, currentIndex);
    addItems (sample, *names, 5, 5, currentIndex);
    addItems (filter, *names, 6, 14, currentIndex);
    addItems (lfos, *names, 15, 18, currentIndex);
    addItems (global, *names, 19, 22, currentIndex);
    addItems (rack, *names, 23, 62, currentIndex);

    top.addSubMenu ("Envelope", envelope);
    top.addSubMenu ("Sample", sample);
    top.addSubMenu ("Filter", filter);
    top.addSubMenu ("LFOs", lfos);
    global.addSubMenu ("Effect Rack", rack);
    top.addSubMenu ("Global", global);
    return top;
}

int openDestinationsMenu (juce::Component* target, int currentIndex)
{
    auto menu = buildDestinationsMenu (currentIndex);
    if (target != nullptr)
        menu.setLookAndFeel (&target->getLookAndFeel());

    // The presenter may answer at once (tests) or later from the message
    // loop; wait here either way, as the pages expect a direct answer.
    auto result = std::make_shared<int> (-2);
    MenuPresenter::get().show (menu, target, [result] (int id) { *result = id; });
    while (*result == -2)
        if (!juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
            break;

    return *result > 0 ? *result - 1 : -1;
}
