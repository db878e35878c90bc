/*
 * Turns clicks on the general settings page into changes of the running plugin and of the saved
 * settings. The constructor wires the controls, but skin, rainbow, MPE, GPU and voice changes do
 * nothing until setPluginStateAndMainUI has supplied the state. After that, buttonClicked and
 * comboBoxChanged pick a handler, which applies the change and saves it. Two save paths share the
 * settings element: writeSettings saves the copy in memory, while saveSetting first replaces that
 * copy with what the file holds. A skin change is the longest path, and its steps depend on their
 * order.
 */
#include "pages/presets/GeneralTab.h"

#include "ContentSettings.h"
#include "InstrumentNameScramble.h"
#include "PluginProcessor.h"
#include "SkinPositions.h"
#include "WebPageOpener.h"
#include "pages/presets/AdvanceUITab.h"
#include "pages/presets/SavePage.h"
#include "pages/sound/Keys.h"
#include "window/MainUI.h"
#include "window/MenuPresenter.h"
#include "window/PluginEditor.h"

#include "Identifiers.h"
#include "state/PluginState.h"
#include "state/SafeXmlParser.h"

GeneralTab::GeneralTab()
{
    skinButton.setTooltip ("Load a new Skin from any installed expansion.");
    for (auto* l : { &skinLabel, &voicesLabel })
    {
        l->setFont (juce::Font (24.0f));
        l->setJustificationType (juce::Justification::centred);
    }
    rainbowToggle.setButtonText ("Rainbow Mode");
    rainbowToggle.setTooltip (
        "Changes Modulation colour and piano key colour when pressed based on the average output level.");
    mpeToggle.setButtonText ("MPE Mode");
    mpeToggle.setTooltip ("MPE (Multidimensional Polyphonic Expression) is a new midi standard which Tavori "
                          "supports. Turn this ON if "
                          "you have an MPE keyboard or controller to get the most out of it. If you don't "
                          "have such a keyboard leave "
                          "this feature off. This setting is global and will affect every instrument. Some "
                          "DAWs might not support "
                          "MPE, or might need extra steps to get working correctly.");
    aboutButton.setButtonText ("About Tavori...");
    aboutButton.setTooltip ("Information about Tavori, version number and credits...");
    // The about button opens a page; it is no switch.
    aboutButton.setClickingTogglesState (false);
    manualButton.setTooltip ("Open the online user manual for Tavori in your browser...");
    // Item ids start at 1 because JUCE reads id 0 as "nothing selected". The text, not the id, is
    // what gets saved and used as the limit.
    voicesBox.addItem ("24", 1);
    voicesBox.addItem ("48", 2);
    voicesBox.setText ("24", juce::dontSendNotification);
    voicesBox.setTooltip ("Set the maximum number of voices Tavori 3 can play at once");
    gpuToggle.setButtonText ("GPU Rendering Mode");
    gpuToggle.setTooltip (
        "Turn this off if you have an underpowered GPU or if you are experiencing Graphical issues.");

    for (auto* c : std::initializer_list<juce::Component*>{ &skinButton, &skinLabel, &rainbowToggle,
                                                            &mpeToggle, &aboutButton, &manualButton,
                                                            &voicesBox, &voicesLabel, &gpuToggle })
        addAndMakeVisible (c);
    // Added without being made visible: resized gives this box the same rectangle as the GPU
    // toggle, so showing it would cover that toggle.
    addChildComponent (instrumentNameBox);

    for (auto* b : std::initializer_list<juce::Button*>{ &skinButton, &rainbowToggle, &mpeToggle,
                                                         &aboutButton, &manualButton, &gpuToggle })
        b->addListener (this);
    voicesBox.addListener (this);
    instrumentNameBox.addListener (this);

    openWebPage = [] (const juce::String& address) { return WebPageOpener::open (address); };
}

// Undoes the registrations. The state is held by plain pointer, so its name parameter may outlive
// this tab and must not keep it as a listener.
GeneralTab::~GeneralTab()
{
    if (state != nullptr)
        if (auto* name = state->getStringParameter (INSTRUMENT_NAME))
            name->removeListener (this);
    for (auto* b : std::initializer_list<juce::Button*>{ &skinButton, &rainbowToggle, &mpeToggle,
                                                         &aboutButton, &manualButton, &gpuToggle })
        b->removeListener (this);
    voicesBox.removeListener (this);
    instrumentNameBox.removeListener (this);
    // The page is owned here but is a child of the main window, so it has to leave that window
    // before the member is destroyed.
    if (aboutPage != nullptr)
        if (auto* parent = aboutPage->getParentComponent())
            parent->removeChildComponent (aboutPage.get());
}

// Values are put into the controls without notification; otherwise loading would run the click and
// change handlers and write the settings straight back. With no settings the skin is "Light", GPU
// rendering is on, and the voice box keeps the "24" set by the constructor.
void GeneralTab::setPluginStateAndMainUI (tessan::PluginState& s, MainUI* window)
{
    state = &s;
    mainUI = window;
    settings = state->loadSettingsFile();

    if (settings != nullptr)
    {
        skinName = settings->getStringAttribute ("SkinName");
        rainbowToggle.setToggleState (settings->getBoolAttribute ("Rainbow", false),
                                      juce::dontSendNotification);
        voicesBox.setText (settings->getStringAttribute ("Voices", "24"), juce::dontSendNotification);
        // The attribute may be absent, since writeSettings does not write it; GPU rendering then
        // counts as on.
        gpuToggle.setToggleState (settings->getBoolAttribute ("EnableGUIRenderer", true),
                                  juce::dontSendNotification);
    }
    else
    {
        skinName = "Light";
        gpuToggle.setToggleState (true, juce::dontSendNotification);
    }
    skinButton.setButtonText (skinName);
}

// The about page and the manual work without a state, so they are handled before the null check.
// The handlers below rely on that check and use state without testing it again. JUCE flips a
// toggle before telling its listeners, so they read the new value.
void GeneralTab::buttonClicked (juce::Button* button)
{
    if (button == &aboutButton)
        aboutClicked();
    else if (button == &manualButton)
        manualClicked();

    if (state == nullptr)
        return;
    if (button == &skinButton)
        skinButtonClicked();
    else if (button == &rainbowToggle)
        writeSettings();
    else if (button == &mpeToggle)
        mpeClicked();
    else if (button == &gpuToggle)
        gpuClicked();
}

void GeneralTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &voicesBox && state != nullptr)
        voicesChanged();
}

// The parameter carries the name in scrambled form, so it must pass through descramble before it
// is shown.
void GeneralTab::StringChanged (juce::String, juce::String value)
{
    instrumentNameBox.setText (InstrumentNameScramble::descramble (value), juce::dontSendNotification);
}

// Changes three attributes of the element in memory and saves it whole, so attributes loaded
// earlier, such as "MPEMode", stay in it. The file is not read again first.
void GeneralTab::writeSettings()
{
    if (state == nullptr)
        return;
    // Without loaded settings the first save starts a new element, which later calls keep using.
    if (settings == nullptr)
        settings = std::make_unique<juce::XmlElement> ("Settings");
    settings->setAttribute ("SkinName", skinName);
    settings->setAttribute ("Rainbow", rainbowToggle.getToggleState() ? 1 : 0);
    settings->setAttribute ("Voices", voicesBox.getText());
    state->saveSettingsFile (settings.get());
}

// Leaves a freshly loaded element in settings, or null when nothing could be loaded. With null,
// the skin menu treats "Light" as the current skin and the next writeSettings starts a new
// element.
void GeneralTab::saveSetting (const juce::String& name, bool on)
{
    settings = state->loadSettingsFile();
    if (settings == nullptr)
        return;
    settings->setAttribute (name, on ? 1 : 0);
    state->saveSettingsFile (settings.get());
}

juce::StringArray GeneralTab::listSkins() const
{
    juce::StringArray names;
    if (state == nullptr)
        return names;
    const auto folder = state->dataFolder.getChildFile ("Skins");
    if (!folder.isDirectory())
        return names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        names.add (entry.getFile().getFileNameWithoutExtension());
    return names;
}

// Builds the menu from the folders present now, with the current skin ticked. The name list is
// copied into the callback, so an id still means the entry shown even if the folders change while
// the menu is open.
void GeneralTab::skinButtonClicked()
{
    const auto current = settings != nullptr ? settings->getStringAttribute ("SkinName", "Light") : "Light";
    const auto skins = listSkins();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&skinButton.getLookAndFeel());
    // Ids are the index plus one, since a menu closed without a choice answers 0. With skins
    // "Dark" and "Light", picking "Light" answers 2, which is read back as skins[1].
    for (int i = 0; i < skins.size(); ++i)
        menu.addItem (i + 1, skins[i], true, skins[i] == current);

    juce::Component::SafePointer<GeneralTab> safe (this);
    MenuPresenter::get().show (menu, &skinButton,
                               [safe, skins, current] (int id)
                               {
                                   auto* tab = safe.getComponent();
                                   // The tab may be gone by the time the answer comes. The range
                                   // check lets 0 through, so the dismissed menu needs its own
                                   // test.
                                   if (tab == nullptr ||
                                       !juce::isPositiveAndNotGreaterThan (id, skins.size()) || id == 0)
                                       return;
                                   if (skins[id - 1] != current)
                                       tab->chooseSkin (skins[id - 1]);
                               });
}

// Runs the skin change in a fixed order: save the old skin's colours, record the new name, load
// images and colours, then read the layout. A null window or colour tab skips its own steps, and
// the rest still run.
void GeneralTab::chooseSkin (const juce::String& name)
{
    // A skin is one folder inside "Skins".
    if (state == nullptr || !SavePage::isPlainName (name))
        return;
    // The comparison uses the saved name. The menu callback makes the same test, but direct
    // callers come in here.
    const auto current = settings != nullptr ? settings->getStringAttribute ("SkinName", "Light") : "Light";
    if (name == current)
        return;

    // Must come first: skinName, the settings and the state still hold the old skin's name here,
    // so the colours are saved before any of them moves on.
    if (colourTab != nullptr)
        colourTab->saveSkinSettings();
    skinName = name;
    skinButton.setButtonText (skinName);
    writeSettings();
    if (mainUI != nullptr)
        mainUI->skinImages.loadSkin (name);
    if (colourTab != nullptr)
        colourTab->loadSkinSettingsAndSetColourSelectors (true);
    // SkinPositions::load gets nothing but the state, so the new name has to be in it before
    // readPositions runs.
    state->skinName = name;
    readPositions();
    // Comes after the colour tab has loaded the new skin's settings, so logoColour is read late.
    // Both images must exist, or neither is coloured.
    if (colourTab != nullptr && colourTab->logoImage1 != nullptr && colourTab->logoImage2 != nullptr)
    {
        AdvanceUITab::applyColourToImage (*colourTab->logoImage1, colourTab->logoColour);
        AdvanceUITab::applyColourToImage (*colourTab->logoImage2, colourTab->logoColour);
    }
}

// Loads the layout for the skin named in the state, then resizes the window from it. The positions
// are loaded even with no window.
void GeneralTab::readPositions()
{
    // A parse error leaves the old layout and its message in the skin's
    // "Positions Debug.txt"; a name that could leave "Skins" reads and writes nothing.
    SkinPositions::load (*state);
    const auto size = SkinPositions::readWindowSize (state->positions.get());
    const int width = size.getWidth();
    const int height = size.getHeight();

    if (mainUI == nullptr)
        return;
    if (auto* editor = mainUI->editor)
    {
        // Must precede the next two steps, which take the base size and the editor's actual size
        // as they are afterwards. An editor of 1000 by 700 puts the 20 pixel resize corner at 980,
        // 680.
        editor->initializeEditor (width, height, true, true);
        if (auto* content = editor->getContent())
            content->setBounds (0, 0, editor->getBaseWidth(), editor->getBaseHeight());
        if (auto* corner = editor->getResizer())
            corner->setBounds (editor->getWidth() - 20, editor->getHeight() - 20, 20, 20);
    }
    // Called directly because JUCE runs resized by itself only when the size changes, and two
    // skins can have different positions at the same window size.
    mainUI->resized();
}

// Switches the processor first, then the on-screen keys if they exist, then saves. The cast
// requires the state's processor to be a TavoriAudioProcessor.
void GeneralTab::mpeClicked()
{
    const bool on = mpeToggle.getToggleState();
    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    processor.enableGlobalMPEMode (on);
    if (mainUI != nullptr && mainUI->bottomScreen != nullptr && mainUI->bottomScreen->keys != nullptr)
        mainUI->bottomScreen->keys->setMPEMode (on);
    saveSetting ("MPEMode", on);
}

void GeneralTab::gpuClicked()
{
    const bool on = gpuToggle.getToggleState();
    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    // Recorded in the processor whether or not an editor is open; attaching or detaching below
    // needs one.
    processor.openGLEnabled = on;

    if (auto* editor = mainUI != nullptr ? mainUI->editor : nullptr)
    {
        if (on)
        {
            editor->openGLRender.attachOpenGL (*editor);
            editor->repaint();
        }
        else
        {
            editor->openGLRender.detachOpenGL();
        }
    }
    saveSetting ("EnableGUIRenderer", on);
}

// Makes a new page for each click. The previous one is taken out of its parent first, because
// assigning the new page destroys it.
void GeneralTab::aboutClicked()
{
    if (aboutPage != nullptr)
        if (auto* parent = aboutPage->getParentComponent())
            parent->removeChildComponent (aboutPage.get());
    aboutPage = std::make_unique<AboutPage>();
    aboutPage->setSize (AboutPage::defaultWidth, AboutPage::defaultHeight);
    // Placed in the window rather than in this tab so that it covers the whole window. Without a
    // window the page is created but has no parent and is not shown.
    if (juce::Component* window = mainUI)
    {
        window->addAndMakeVisible (aboutPage.get());
        aboutPage->setBounds (window->getLocalBounds());
    }
}

void GeneralTab::manualClicked()
{
    const auto folder = state != nullptr ? state->dataFolder : juce::File();
    // Reads the address at each click, so a changed content setting takes effect without reopening
    // the tab. Before a state is set, the folder passed is an empty File.
    const auto address = ContentSettings::read (folder).manualPage;
    // Calling an empty std::function throws, and this public member can be cleared or replaced.
    if (openWebPage)
        openWebPage (address);
}

// The chosen text becomes the parameter's upper limit, so "48" gives a range of 1 to 48. The range
// is set before the audio side and the component are updated. Without the parameter, the choice is
// still saved.
void GeneralTab::voicesChanged()
{
    if (auto* voices = state->getParameter (NUMBER_OF_VOICES))
    {
        voices->setRange (1.0f, (float) voicesBox.getText().getIntValue(), 1.0f, 1.0f);
        voices->updateAudioSection();
        voices->updateComponent();
    }
    writeSettings();
}

void GeneralTab::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Positions and sizes are fractions of the tab. At 600 by 400, the skin button lands at 30, 48
    // and is 240 wide and 28 high.
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch)
    {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (cw * w),
                     juce::roundToInt (ch * h));
    };
    place (skinLabel, 0.05f, 0.05f, 0.4f, 0.05f);
    place (skinButton, 0.05f, 0.12f, 0.4f, 0.07f);
    place (aboutButton, 0.5f, 0.12f, 0.4f, 0.07f);
    place (rainbowToggle, 0.05f, 0.25f, 0.4f, 0.07f);
    place (manualButton, 0.5f, 0.25f, 0.4f, 0.07f);
    place (mpeToggle, 0.05f, 0.4f, 0.4f, 0.07f);
    place (voicesLabel, 0.5f, 0.4f, 0.28f, 0.07f);
    place (voicesBox, 0.8f, 0.4f, 0.1f, 0.07f);
    place (gpuToggle, 0.05f, 0.6f, 0.4f, 0.07f);
    place (instrumentNameBox, 0.05f, 0.6f, 0.4f, 0.07f);

    // The page is no child of this tab, so its size is matched to its parent here.
    if (aboutPage != nullptr)
        if (auto* parent = aboutPage->getParentComponent())
            aboutPage->setBounds (parent->getLocalBounds());
}
