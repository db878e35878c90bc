#pragma once

#include "ui/ImageToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's tab container: several pages, one shown, one tab button per
// page. Text tabs get a button made, laid out and painted here; image tabs
// bring a button the owner places itself, and the first one stops the tab
// bar for good. Owners set the public members after construction, add the
// tabs in order, then select one with setTabToShow.
//
// Every tab button is in radio group 1, which JUCE applies among the
// children of one parent: screens whose buttons share a parent switch each
// other's buttons off, and a click makes the other screen select its own
// tab again, so each keeps one highlighted button.
class TabbedScreen : public juce::Component, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tabSelected (TabbedScreen* screen, int index) = 0;
    };

    enum Layout
    {
        barAtBottom = 0,
        barAtTop = 1,
        listOnLeft = 2
    };

    TabbedScreen();
    ~TabbedScreen() override;

    // A text tab: the screen makes, shows and lays out its button.
    void addTab (const juce::String& text, juce::Component* page, bool hideButton);
    // An image tab: the screen owns the button but the owner places it.
    void addTab (tessan::ImageToggleButton* button, juce::Component* page, bool unused);
    // An index outside the tabs hides every page and switches every button off.
    void setTabToShow (int index);

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool managesTabButtons = true;
    juce::Colour barColour = juce::Colours::transparentBlack;
    float barRatio = 0.1f;
    float sideMargin = 0.0f;
    float listTop = 0.0f;
    int extraMarginTab = -1;
    float extraMargin = 0.0f;
    juce::ListenerList<Listener> listeners;
    int layout = barAtBottom;
    juce::OwnedArray<tessan::ImageToggleButton> tabButtons;
    juce::Array<juce::Component*> pages;

private:
    void addPage (tessan::ImageToggleButton* button, juce::Component* page);
    void placePages (float top, float heightLeft);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabbedScreen)
};
