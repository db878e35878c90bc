/*
 * Builds the five lower pages, binds them to the plugin state and puts each behind a tab. Later
 * matrix callbacks come back here and are passed on to the pages that show the rows concerned.
 * Nothing exists before bindToState runs, so the callbacks and the destructor allow for missing
 * objects.
 */
#include "window/BottomTabbedScreen.h"

#include "PluginProcessor.h"
#include "window/MainUI.h"

#include "state/PluginState.h"

BottomTabbedScreen::BottomTabbedScreen()
{
    layout = barAtTop;
    barRatio = 0.14f;
}

BottomTabbedScreen::~BottomTabbedScreen()
{
    // Unregistered before the pages go, since the callbacks use them; state is null if bindToState
    // never ran.
    if (state != nullptr && state->matrixState != nullptr)
        state->matrixState->removeListener (this);
    // Destroyed in the reverse of the order they were built, before the base class is torn down.
    atmospherePage.reset();
    lfoPage.reset();
    envelopePage.reset();
    gestraPage.reset();
    keys.reset();
}

void BottomTabbedScreen::bindToState (tessan::PluginState& s, MainUI* window)
{
    state = &s;
    // The cast is unchecked: the state must belong to a TavoriAudioProcessor.
    auto& processor = static_cast<TavoriAudioProcessor&> (s.getProcessor());

    keys = std::make_unique<Keys> (processor);

    gestraPage = std::make_unique<GestraComponent>();
    gestraPage->bindPluginState (s);

    // Adds once.
    if (s.matrixState != nullptr)
        s.matrixState->addListener (this);

    envelopePage = std::make_unique<EnvComponent>();
    lfoPage = std::make_unique<LFOComponent>();
    atmospherePage = std::make_unique<AtmosphereComponent> (&s);

    // The drag handles report their mouse to the window (the component itself only).
    envelopePage->bindToState (s, window);
    lfoPage->bindToState (s, window);

    // Pages and captions are matched by index, so both lists must keep the same order and length.
    juce::Component* pages[] = { keys.get(), gestraPage.get(), envelopePage.get(), lfoPage.get(),
                                 atmospherePage.get() };
    // Captioned until the skin gives them images.
    static const char* const captions[] = { "Keys", "Gestra", "ADSR", "LFO", "Sample" };
    for (int i = 0; i < 5; ++i)
    {
        auto* button = new tessan::ImageToggleButton();
        button->setButtonText (juce::translate (captions[i]));
        addTab (button, pages[i], false);
    }
    // Tab 1, counted from 0, is the Gestra page.
    extraMarginTab = 1;
    extraMargin = gestraMargin;

    setTabToShow ((int) s.values[juce::String ("bottomTab")]);

    // Runs the page's click handler directly for both mode buttons, as no click has happened yet.
    lfoPage->buttonClicked (&lfoPage->oscModeButton1);
    lfoPage->buttonClicked (&lfoPage->oscModeButton2);

    if (window != nullptr)
    {
        for (auto* handle : gestraPage->destToggles)
            handle->addMouseListener (window, false);
        for (auto* handle : gestraPage->destinationButtons)
            handle->addMouseListener (window, false);
    }
    // The tabs were added after the screen may already have had its bounds.
    resized();
}

void BottomTabbedScreen::matrixStateChanged (bool)
{
    // The listener is registered before this page is built, so a call can come too early.
    if (envelopePage == nullptr)
        return;
    envelopePage->updateDestinations();
    lfoPage->updateDestinations();
    gestraPage->updateMatrixRows();
}

void BottomTabbedScreen::rowEnabled (tessan::MatrixRow* row)
{
    if (envelopePage == nullptr || row == nullptr)
        return;
    // Rows 0 to 7 belong to the envelope page, 8 to 15 to the LFO page and the rest to Gestra: row
    // 9 refreshes only the LFO page. As unsigned, a negative index would count as a large one and
    // go to Gestra.
    const auto index = (unsigned int) row->index;
    if (index <= 7)
        envelopePage->updateDestinations();
    else if (index <= 15)
        lfoPage->updateDestinations();
    else
        gestraPage->updateMatrixRows();
}
