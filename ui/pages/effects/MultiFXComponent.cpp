/*
 * Fills the effect page with a tab and a panel per effect and lets the user reorder the rack by
 * dragging tabs. An effect's index is its place in effectNames, and tabs, panels and on/off IDs
 * share it; only the position on screen follows the rack order, through slotAt. bindToState sets
 * the page up. After that a tab's notice goes through effectTabChanged to selectTab, while a drag
 * runs through mouseDown, mouseDrag and mouseUp, which edit the order and lay the tabs out again.
 */
#include "pages/effects/MultiFXComponent.h"

#include "Identifiers.h"
#include "pages/effects/ChorusComponent.h"
#include "pages/effects/CompressorComponent.h"
#include "pages/effects/DelayComponent.h"
#include "pages/effects/EmptyEffectComponent.h"
#include "pages/effects/MultiDistortionComponent.h"
#include "pages/effects/MultiEQComponent.h"
#include "pages/effects/PannerComponent.h"
#include "pages/effects/PhaserComponent.h"
#include "pages/effects/ReverbComponent.h"
#include "pages/effects/ReverseComponent.h"
#include "pages/effects/TranceGateComponent.h"
#include "pages/effects/TremoloComponent.h"
#include "pages/effects/VibratoComponent.h"

#include <mutex>

MultiFXComponent::MultiFXComponent()
    : effectNames ({ "Reverb", "Compressor", "Phaser", "Chorus", "Delay", "Panner", "Trance Gate", "EQ",
                     "Distortion", "Vibrato", "Tremolo", "Reverse" })
{
}

MultiFXComponent::~MultiFXComponent()
{
    // The order is not owned and must still exist here.
    if (rackOrder != nullptr)
        rackOrder->removeListener (this);
    for (auto* tab : tabs)
    {
        tab->removeListener (this);
        tab->removeMouseListener (this);
    }
    panels.clear();
    tabs.clear();
}

const juce::StringArray& MultiFXComponent::onOffParameterIDs()
{
    // Must stay in the same sequence as effectNames, since both are read by effect index: index 7
    // is "EQ" there and MULTIEQ_ONOFF here.
    static const juce::StringArray ids{ REVERB_ONOFF,      COMPRESSOR_ONOFF, PHASER_ONOFF,
                                        CHORUS_ONOFF,      DELAY_ONOFF,      PANNER_ONOFF,
                                        TRANCE_GATE_ONOFF, MULTIEQ_ONOFF,    MULTI_DISTORTION_ONOFF,
                                        VIBRATO_ONOFF,     TREMOLO_ONOFF,    REVERSE_ON };
    return ids;
}

// Names must match effectNames exactly, case and spaces included; a mismatch ends in the empty
// panel without any error. The caller owns the result, and createEffectTabs hands it to panels.
EffectComponent* MultiFXComponent::createEffectComponentForTab (const juce::String& name)
{
    if (name == "Reverb")
        return new ReverbComponent();
    if (name == "Compressor")
        return new CompressorComponent();
    if (name == "Phaser")
        return new PhaserComponent();
    if (name == "Chorus")
        return new ChorusComponent();
    if (name == "Delay")
        return new DelayComponent();
    if (name == "Panner")
        return new PannerComponent();
    if (name == "Trance Gate")
        return new TranceGateComponent();
    if (name == "EQ")
        return new MultiEQComponent();
    if (name == "Distortion")
        return new MultiDistortionComponent();
    if (name == "Vibrato")
        return new VibratoComponent();
    if (name == "Tremolo")
        return new TremoloComponent();
    if (name == "Reverse")
        return new ReverseComponent();
    return new EmptyEffectComponent();
}

void MultiFXComponent::bindToState (tessan::PluginState& s, juce::String name)
{
    // The name comes first because the panels are bound with it. The order is set before the tabs
    // are made, so their first layout already uses it, and the selection needs the panels to
    // exist.
    rackName = name;
    setEffectRackOrder (s.getEffectRackOrder (name));
    createEffectTabs (s);
    bindOnOffButtons (s);
    selectEffect ((int) s.values[juce::String ("effectTab")]);
    tabHeightFraction = 0.083f;
    resized();
}

void MultiFXComponent::setEffectRackOrder (tessan::EffectRackOrder* order)
{
    if (rackOrder != nullptr)
        rackOrder->removeListener (this);
    rackOrder = order;
    if (rackOrder != nullptr)
    {
        // Removing before adding keeps the page registered once, even when the same order is set
        // again.
        rackOrder->removeListener (this);
        rackOrder->addListener (this);
    }
}

void MultiFXComponent::createEffectTabs (tessan::PluginState& s)
{
    state = &s;
    for (const auto& effectName : effectNames)
    {
        // The index is the number of tabs so far, which equals the effect index only if the arrays
        // start empty, so this is to run once per page.
        auto* tab = new EffectTab (tabs.size(), effectName);
        tab->removeListener (this);
        tab->addListener (this);
        // True includes the components inside the tab, so a press on its buttons reaches the
        // page's mouse methods too.
        tab->addMouseListener (this, true);
        tabs.add (tab);
        tab->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        tab->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);

        auto* panel = panels.add (createEffectComponentForTab (effectName));
        panel->bindToState (s, rackName);
        // The EQ and the trance gate need their whole place.
        if (effectName != "EQ" && effectName != "Trance Gate")
            panel->setTransform (juce::AffineTransform::scale (0.95f));
        addChildComponent (panel);
        tab->setVisible (true);
        addAndMakeVisible (tab);
    }
    resized();
}

void MultiFXComponent::bindOnOffButtons (tessan::PluginState& s)
{
    const auto& ids = onOffParameterIDs();
    for (int i = 0; i < tabs.size() && i < ids.size(); ++i)
        s.bind (ids[i], &tabs[i]->onOffButton);
}

void MultiFXComponent::selectTab (int k, bool store)
{
    // An index out of range hides every panel and marks no tab.
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setVisible (i == k);
    for (int i = 0; i < tabs.size(); ++i)
    {
        tabs[i]->nameButton.setToggleState (i == k, juce::dontSendNotification);
        tabs[i]->onOffButton.onSelectedTab = i == k;
        tabs[i]->onOffButton.repaint();
    }
    if (!store || state == nullptr)
        return;
    // Any other rack name stores nothing.
    if (rackName == EFFECT_RACK)
        state->values.set ("effectTab", k);
    else if (rackName == EFFECT_RACK2)
        state->values.set ("effect2Tab", k);
}

void MultiFXComponent::effectTabChanged (bool onOff, juce::Button*, int tabIndex, juce::String)
{
    // The switch is bound to its parameter; the page leaves it alone.
    if (!onOff)
        selectTab (tabIndex);
}

void MultiFXComponent::effectOrderChanged()
{
    // Only the tabs move; panels are tied to effect indices and stay as they are.
    layoutTabs();
    repaint();
}

int MultiFXComponent::slotAt (int position) const
{
    // Without an order the effects stand in index order.
    if (rackOrder == nullptr)
        return position;
    const std::lock_guard<std::recursive_mutex> hold (rackOrder->getLock());
    return rackOrder->getSlot (position);
}

int MultiFXComponent::positionLimited (int position) const
{
    // With twelve tabs the range is 0 to 11; the inner jmax keeps the upper limit at 0 when there
    // are none.
    return juce::jlimit (0, juce::jmax (0, tabs.size() - 1), position);
}

void MultiFXComponent::layoutTabs()
{
    const int n = tabs.size();
    if (n == 0)
        return;
    // With a base of 0.083 and twelve tabs, h is 0.083 - 0.01 / 10 = 0.082, so the last tab ends
    // at 0.01 + 12 * 0.082 = 0.994 of the page's height.
    const float h = tabHeightFraction - 0.01f / (float) juce::jmax (1, n - 2);
    for (int p = 0; p < n; ++p)
    {
        const int e = slotAt (p);
        if (auto* tab = tabs[e])
            tab->setBoundsRelative (0.0f, 0.01f + (float) p * h, 0.3f, h);
    }
}

void MultiFXComponent::resized()
{
    layoutTabs();
    for (auto* panel : panels)
        panel->setBoundsRelative (0.301f, 0.01f, 0.699f, 0.99f);
}

void MultiFXComponent::mouseDown (const juce::MouseEvent& event)
{
    if (tabs.isEmpty())
        return;
    // Events also come from the tabs and their buttons, so y is converted to page coordinates.
    // With tabs 49 high, y = 130 gives position 2.
    const int y = event.getEventRelativeTo (this).getPosition().y;
    const int h = juce::jmax (1, tabs[0]->getHeight());
    dragPosition = positionLimited (y / h);
    lastMouseY = y;
    repaint();
}

void MultiFXComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (!event.mouseWasDraggedSinceMouseDown() || tabs.isEmpty() || dragPosition < 0)
        return;
    const int y = event.getEventRelativeTo (this).getPosition().y;
    const int w = tabs[0]->getWidth();
    const int h = juce::jmax (1, tabs[0]->getHeight());

    auto* tab = tabs[slotAt (dragPosition)];
    if (tab == nullptr)
        return;
    // Read before the tab is moved, since both setBounds calls and the new position are worked out
    // from it.
    const int top = tab->getY();
    if (tab->getAlpha() != 0.6f)
        tab->setAlpha (0.6f);
    tab->toFront (false);
    tab->setBounds (0, top - lastMouseY + y, w, h);

    // The tab's middle decides: with h = 49 and a top of 130, (130 + 24) / 49 gives 3, so a tab
    // from position 2 moves down one.
    const int q = positionLimited ((top + h / 2) / h);
    if (q != dragPosition && rackOrder != nullptr)
    {
        {
            // One lock spans the read, the move and the write, so no other change under the lock
            // can come between. It is released before the listeners are told, so the audio thread
            // need not wait for them.
            const std::lock_guard<std::recursive_mutex> hold (rackOrder->getLock());
            auto order = rackOrder->getOrder();
            order.move (dragPosition, q);
            rackOrder->setOrder (order);
        }
        rackOrder->notifyListeners();
        layoutTabs();
        repaint();
        dragPosition = q;
        // layoutTabs has just put the dragged tab into its slot, so it is set back under the
        // mouse.
        tab->setBounds (0, top - lastMouseY + y, w, h);
    }
    lastMouseY = y;
}

void MultiFXComponent::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown() && dragPosition >= 0)
    {
        // dragPosition has followed the tab through each move, so slotAt still finds the one being
        // dragged.
        if (auto* tab = tabs[slotAt (dragPosition)])
            tab->setAlpha (1.0f);
        layoutTabs();
    }
    repaint();
}
