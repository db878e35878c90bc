/*
 * Keeps one replaceable way to open pop-up menus: get() returns the presenter last passed to
 * set(), or a built-in one that opens JUCE's menu.
 */
#include "window/MenuPresenter.h"

namespace
{
class PopupMenuPresenter : public MenuPresenter
{
public:
    void show (const juce::PopupMenu& menu, juce::Component* target, std::function<void (int)> done) override
    {
        auto options = juce::PopupMenu::Options();
        if (target != nullptr)
            options = options.withTargetComponent (target);
        // The menu opens asynchronously and show returns at once, so the callback owns done. An
        // empty done is skipped because calling an empty std::function throws.
        juce::PopupMenu (menu).showMenuAsync (options,
                                              [done = std::move (done)] (int result)
                                              {
                                                  if (done)
                                                      done (result);
                                              });
    }
};

MenuPresenter* installed = nullptr;
} // namespace

MenuPresenter& MenuPresenter::get()
{
    static PopupMenuPresenter popup;
    return installed != nullptr ? *installed : popup;
}

void MenuPresenter::set (MenuPresenter* presenter)
{
    installed = presenter;
}
