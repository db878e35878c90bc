#pragma once

#include "pages/effects/EffectComponent.h"
#include "pages/effects/EffectTab.h"

#include "state/EffectRackOrder.h"
#include "state/PluginState.h"

// The effect page of one rack: on the left a column of twelve tabs in the
// order the rack runs its effects, each with the effect's on/off switch; on
// the right the selected effect's panel. Dragging a tab moves its effect in
// the rack's order at once, under the order's lock, which the audio thread
// takes for every effect of every block.
//
// Tabs and panels are indexed by effect index; the tab of effect order[p]
// is drawn at position p.
//
// Threads: message thread only.
class MultiFXComponent : public juce::Component,
                         public EffectTab::Listener,
                         public tessan::EffectRackOrder::Listener
{
public:
    static constexpr int numEffects = 12;

    MultiFXComponent();
    ~MultiFXComponent() override;

    // A new unbound panel for an effect name; unknown names give an empty one.
    virtual EffectComponent* createEffectComponentForTab (const juce::String& name);

    // The whole connection to a rack: the rack name, the state's order of
    // that name, a tab and a bound panel per effect, the on/off switches
    // bound, the tab stored under "effectTab" selected, and the tab height
    // base set to 0.083. The steps are public for a window that does them
    // itself, in this order.
    void bindToState (tessan::PluginState& state, juce::String rackName);
    // Listens to the order (null: none), once.
    void setEffectRackOrder (tessan::EffectRackOrder* order);
    // A tab and a panel per effect name, each panel bound for rackName.
    void createEffectTabs (tessan::PluginState& state);
    // Binds each tab's switch to its effect's on/off parameter.
    void bindOnOffButtons (tessan::PluginState& state);
    // Shows effect k's panel and marks its tab; stores k for the rack.
    void selectTab (int k, bool store = true);
    // The selection without storing it (the page's start).
    void selectEffect (int k) { selectTab (k, false); }

    void effectTabChanged (bool onOff, juce::Button* button, int tabIndex, juce::String name) override;
    void effectOrderChanged() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    // The tabs placed in the rack's order.
    void layoutTabs();
    // The on/off parameter of each effect index.
    static const juce::StringArray& onOffParameterIDs();

    juce::String rackName;
    int lastMouseY = 0;
    int dragPosition = -1;
    tessan::PluginState* state = nullptr;
    juce::StringArray effectNames;
    // The tab height base: 0.08 at construction, 0.083 once bound.
    float tabHeightFraction = 0.08f;
    juce::OwnedArray<EffectTab> tabs;
    juce::OwnedArray<EffectComponent> panels;
    tessan::EffectRackOrder* rackOrder = nullptr;

private:
    int slotAt (int position) const;
    int positionLimited (int position) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXComponent)
};
