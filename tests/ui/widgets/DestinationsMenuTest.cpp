/*
 * Builds or opens the destinations menu, with a scripted presenter answering in place of a user,
 * and checks its structure, its ticks and the index returned. A recursive walk flattens the nested
 * menu into leaf items with their sub-menu path, so their order can be compared with the parameter
 * table. An item's id is its index plus 1, which leaves 0 for a dismissed menu. The presenter is
 * created before the menu is opened, since it supplies the answer and keeps the menu shown.
 */
#include "widgets/DestinationsMenu.h"
#include "ParameterTables.h"

#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tavori::test;

namespace
{
struct Item
{
    juce::String path; // captions of the enclosing sub-menus, joined with "/"
    juce::String text;
    int id;
    bool ticked;
    bool enabled;
};

void collect (const juce::PopupMenu& menu, const juce::String& path, std::vector<Item>& items,
              juce::StringArray& topLevel)
{
    // Walks depth first, so leaves come out in reading order. A sub-menu adds no entry to items;
    // its caption survives in the path of its leaves and, at the outermost level, in topLevel.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (path.isEmpty())
            topLevel.add (item.text);
        if (item.subMenu != nullptr)
            collect (*item.subMenu, path.isEmpty() ? item.text : path + "/" + item.text, items, topLevel);
        else
            items.push_back ({ path, item.text, item.itemID, item.isTicked, item.isEnabled });
    }
}

// Counts across the leaves of every sub-menu, so a second tick in another section would be found.
int tickCount (int current)
{
    std::vector<Item> items;
    juce::StringArray top;
    collect (buildDestinationsMenu (current), {}, items, top);
    int ticks = 0;
    for (auto& i : items)
        ticks += i.ticked ? 1 : 0;
    return ticks;
}
} // namespace

TEST (DestinationsMenu, ListsTheDestinationsInIndexOrderGroupedBySection)
{
    ScriptedMenuPresenter presenter (0);
    juce::Component button;
    openDestinationsMenu (&button, 19);
    ASSERT_EQ (presenter.shown, 1);
    EXPECT_EQ (presenter.lastTarget, &button);

    std::vector<Item> items;
    juce::StringArray top;
    collect (presenter.lastMenu, {}, items, top);
    EXPECT_EQ (top, juce::StringArray ({ "---", "Envelope", "Sample", "Filter", "LFOs", "Global" }));

    // The list comes as a raw pointer that the caller owns; the unique_ptr deletes it.
    const std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    ASSERT_EQ (items.size(), 63u);
    for (int index = 0; index < 63; ++index)
    {
        const auto& item = items[(size_t) index];
        SCOPED_TRACE (index);
        EXPECT_EQ (item.id, index + 1);
        // Index 19 is the one item whose expected caption is not taken from the table.
        EXPECT_EQ (item.text, index == 19 ? juce::String ("Master Overdrive") : (*names)[index]);
        EXPECT_TRUE (item.enabled);
        EXPECT_EQ (item.ticked, index == 19);
        // Indices 23 to 62, 40 of the 63 items, sit one level deeper than the rest.
        const char* path = index == 0    ? ""
                           : index <= 4  ? "Envelope"
                           : index == 5  ? "Sample"
                           : index <= 14 ? "Filter"
                           : index <= 18 ? "LFOs"
                           : index <= 22 ? "Global"
                                         : "Global/Effect Rack";
        EXPECT_EQ (item.path, path);
    }
    EXPECT_EQ (items[62].text, "Tremolo Depth");

    // Inside "Global" the four master items come before the rack's sub-menu.
    juce::StringArray global;
    for (juce::PopupMenu::MenuItemIterator it (presenter.lastMenu); it.next();)
        if (it.getItem().text == "Global")
            for (juce::PopupMenu::MenuItemIterator inner (*it.getItem().subMenu); inner.next();)
                global.add (inner.getItem().text);
    EXPECT_EQ (global, juce::StringArray ({ "Master Overdrive", "Master Pitch", "Master Volume", "Master Pan",
                                            "Effect Rack" }));
}

TEST (DestinationsMenu, TicksExactlyTheCurrentIndex)
{
    for (int current = 0; current <= 62; ++current)
        EXPECT_EQ (tickCount (current), 1) << current;
    // Values just outside 0 to 62 on both sides, and one far beyond, must leave the menu without a
    // tick.
    for (int current : { -1, 63, 1000 })
        EXPECT_EQ (tickCount (current), 0) << current;

    std::vector<Item> items;
    juce::StringArray top;
    collect (buildDestinationsMenu (0), {}, items, top);
    EXPECT_TRUE (items[0].ticked);
    EXPECT_EQ (items[0].text, "---");
}

TEST (DestinationsMenu, ReturnsTheChosenIndexOrMinusOneWhenDismissed)
{
    juce::Component button;
    struct Case
    {
        const char* caption;
        int expected;
    };
    // The result is one below the chosen id: "Tremolo Depth" has id 63 and returns 62, while "---"
    // has id 1 and returns 0, which keeps it apart from a dismissal.
    for (auto c : { Case{ "Tremolo Depth", 62 }, Case{ "---", 0 }, Case{ "Master Overdrive", 19 },
                    Case{ "Filter Cutoff", 7 } })
    {
        ScriptedMenuPresenter presenter;
        presenter.answer = [&] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, c.caption); };
        EXPECT_EQ (openDestinationsMenu (&button, 3), c.expected) << c.caption;
    }
    ScriptedMenuPresenter dismissed (0);
    EXPECT_EQ (openDestinationsMenu (&button, 3), -1);
    // The same -1 comes back with no button and no current destination.
    EXPECT_EQ (openDestinationsMenu (nullptr, -1), -1);
}
