#include "DesktopPopUp.h"

#include "support/MessageLoop.h"

namespace tavori::test
{
DesktopPopUp::DesktopPopUp (juce::Component& w, juce::Point<float> o)
    : window (w)
    , opener (o)
{
}

juce::Component* DesktopPopUp::findMenuWindow() const
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i);
            c != &window && c->isShowing() && c->getNumChildComponents() > 0)
            return c;
    return nullptr;
}

void DesktopPopUp::send (juce::ComponentPeer& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    time += 30;
    // The X event handler sets these before it hands an event to the peer;
    // the pop-up polls them.
    juce::ModifierKeys::currentModifiers = mods;
    target.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, time);
}

bool DesktopPopUp::pick (int itemIndex, int minimumItems, const std::function<bool()>& picked, int attempts)
{
    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
        window.toFront (true);
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;

        send (*peer, opener, {});
        send (*peer, opener, left);
        send (*peer, opener, {});
        juce::Component::SafePointer<juce::Component> menu;
        if (!runMessageLoopUntil ([&] { return (menu = findMenuWindow()) != nullptr; }, 20000))
            continue;
        if (menu->getNumChildComponents() < minimumItems)
            return false;
        pumpMessages (300); // a release this soon after opening would count as the opening click's

        if (menu == nullptr || menu->getPeer() == nullptr)
            continue;
        // The pop-up takes the scale of the window it opened from; its peer
        // works in the scaled units. The pointer itself stays where it is
        // (other test processes share it): every event highlights the item again.
        auto* item = menu->getChildComponent (itemIndex);
        const auto at = menu->getLocalPoint (item, item->getLocalBounds().getCentre().toFloat()) *
                        menu->getDesktopScaleFactor();
        send (*menu->getPeer(), at, {});
        pumpMessages (150);
        if (menu == nullptr || menu->getPeer() == nullptr)
            continue;
        send (*menu->getPeer(), at, left);
        pumpMessages (50);
        if (menu == nullptr || menu->getPeer() == nullptr)
            continue;
        send (*menu->getPeer(), at, left);
        send (*menu->getPeer(), at, {});
        juce::ModifierKeys::currentModifiers = {};

        if (runMessageLoopUntil (picked, 20000))
            return true;
    }
    juce::ModifierKeys::currentModifiers = {};
    return false;
}
} // namespace tavori::test
