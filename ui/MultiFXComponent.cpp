/*
 * Builds one tab and one panel per effect and keeps two orders apart: the effect index, which ties
 * a name to its tab and panel, and the rack's order, which only decides where the tabs stand.
 * Panels start hidden, so createEffectTabs has to run before selectEffect can show one. A click on
 * a tab's name goes through buttonClicked to selectEffect and is then stored in the state. A
 * change in the rack's order arrives at effectOrderChanged and leads to a new layout.
 */
#include "MultiFXComponent.h"

#include "Identifiers.h"
#include "ReverbComponent.h"

#include "state/PluginState.h"

namespace
{
// The note lengths of the delay's speed boxes, longest first.
const juce::StringArray& noteLengths()
{
    static const juce::StringArray names{ "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                                          "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                                          "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" };
    return names;
}

std::unique_ptr<EffectComponent> makePanel (int index, const juce::String& name)
{
    // The index decides here, not the name, so "Reverb" has to stay first in effectNames.
    if (index == 0)
        return std::make_unique<ReverbComponent>();
    auto panel = std::make_unique<EffectComponent> (name);
    if (name == "Delay")
    {
        panel->addBox (DELAY_LEFT_SPEED, noteLengths());
        panel->addBox (DELAY_RIGHT_SPEED, noteLengths());
        for (auto* id :
             { &DELAY_SPEED, &DELAY_FEED, &DELAY_MIX, &DELAY_DAMPING, &DELAY_MODULATION, &DELAY_LOWCUT })
            panel->addKnob (*id);
    }
    else if (name == "Chorus")
    {
        for (auto* id : { &CHORUS_PREDELAY, &CHORUS_MIX, &CHORUS_DEPTH, &CHORUS_RATE, &CHORUS_FEEDBACK,
                          &CHORUS_LOWPASS })
            panel->addKnob (*id);
    }
    return panel;
}
} // namespace

MultiFXComponent::MultiFXComponent()
{
    // A name's position is its effect index, which the tabs, the stored "effectTab" value and the
    // rack's order all use. Moving a name changes what those numbers mean.
    effectNames = { "Reverb",      "Compressor", "Phaser",     "Chorus",  "Delay",   "Panner",
                    "Trance Gate", "EQ",         "Distortion", "Vibrato", "Tremolo", "Reverse" };
    inputBox.setTooltip (juce::translate ("Change the source input for this effect rack."));
    inputLabel.setText (juce::translate ("Input: "), juce::dontSendNotification);
    addAndMakeVisible (inputLabel);
    addAndMakeVisible (inputBox);
}

MultiFXComponent::~MultiFXComponent()
{
    // The order is not owned here, and it would keep a dangling listener if this were left out.
    if (rackOrder != nullptr)
        rackOrder->removeListener (this);
}

void MultiFXComponent::setEffectRackOrder (tessan::EffectRackOrder* order)
{
    if (rackOrder != nullptr)
        rackOrder->removeListener (this);
    rackOrder = order;
    if (rackOrder != nullptr)
        rackOrder->addListener (this);
}

void MultiFXComponent::createEffectTabs (tessan::PluginState& s)
{
    state = &s;
    for (int i = 0; i < effectNames.size(); ++i)
    {
        auto* tab = tabs.add (new EffectTab (effectNames[i], i));
        tab->nameButton.addListener (this);
        addAndMakeVisible (tab);
        auto* panel = panels.add (makePanel (i, effectNames[i]).release());
        // rackName is read at this moment, so it must be set before the tabs are created.
        panel->bindToState (s, rackName);
        addChildComponent (panel);
    }
    resized();
}

void MultiFXComponent::selectEffect (int index)
{
    selectedEffect = index;
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setVisible (i == index);
    for (auto* tab : tabs)
        tab->setSelected (tab->effectIndex == index);
}

void MultiFXComponent::effectOrderChanged()
{
    resized();
}

void MultiFXComponent::buttonClicked (juce::Button* button)
{
    for (auto* tab : tabs)
    {
        if (button == &tab->nameButton)
        {
            selectEffect (tab->effectIndex);
            // Only a click is recorded; a direct call to selectEffect leaves the stored value
            // alone.
            if (state != nullptr)
                state->values.set ("effectTab", tab->effectIndex);
            return;
        }
    }
}

void MultiFXComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (getLocalBounds().removeFromLeft (getWidth() / 5));
}

void MultiFXComponent::resized()
{
    auto area = getLocalBounds();
    auto list = area.removeFromLeft (getWidth() / 5);
    // The input row and every tab within the page, however short it is.
    const int tabHeight = juce::jmin (juce::roundToInt ((float) getHeight() * tabHeightFraction),
                                      getHeight() / juce::jmax (1, tabs.size() + 1));
    // With 12 tabs and a height of 600, the fraction gives 48 and the division by 13 rows gives
    // 46. The smaller wins, and 13 rows of 46 take 598.
    auto top = list.removeFromTop (tabHeight);
    inputLabel.setBounds (top.removeFromLeft (top.getWidth() / 3));
    inputBox.setBounds (top.reduced (3));
    // Tabs in the rack's processing order.
    juce::Array<int> order;
    if (rackOrder != nullptr)
        order = rackOrder->getOrder();
    // Without a rack order this yields 0, 1, 2 and so on, so the tabs stand in the order they were
    // created.
    for (int i = order.size(); i < tabs.size(); ++i)
        order.add (i);
    // An entry with no matching tab reads as null and is skipped without using up a row.
    for (int slot = 0; slot < order.size(); ++slot)
        if (auto* tab = tabs[order[slot]])
            tab->setBounds (list.removeFromTop (tabHeight));
    for (auto* panel : panels)
        panel->setBounds (area);
}
