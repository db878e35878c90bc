/*
 * Shows the first-start page and turns the user's choice of folder into a running library
 * download. Both buttons end in useFolder: the default one directly, the other through a folder
 * chooser that answers later. useFolder records the folder on disk first, and only when that
 * succeeds does it take the page off its parent, update the processor and the plugin state, and
 * start the download. Whoever creates the page has to set its state field, since without it a
 * choice has no effect.
 */
#include "pages/library/FindLibraryComponent.h"

#include "DownloadManager.h"
#include "PluginProcessor.h"
#include "pages/library/LibraryLocationFile.h"
#include "window/FileChooserPresenter.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
const juce::Colour coral (0xffff7f50);
const juce::Colour orange (0xffff7c45);
const juce::Colour grey (0xffbcbcbc);

// The English text is also the key for the translation, so changing a caption here means changing
// the translation files with it. Text too long for its area is cut with an ellipsis.
void drawLine (juce::Graphics& g, const char* text, juce::Colour colour, float height,
               juce::Rectangle<int> area)
{
    g.setColour (colour);
    g.setFont (juce::Font (height, juce::Font::plain));
    g.drawText (juce::translate (text), area, juce::Justification::centred, true);
}

// Turns shares of the page into whole pixels, x and width from the page's width, y and height from
// its height. On a 1700 by 1100 page, 0.1976, 0.8727, 0.6023, 0.0509 becomes 336, 960, 1024, 56. A
// negative share is allowed and starts left of the page.
juce::Rectangle<int> fraction (int w, int h, double x, double y, double width, double height)
{
    return { juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (width * w),
             juce::roundToInt (height * h) };
}
} // namespace

FindLibraryComponent::FindLibraryComponent()
    : defaultFolder (getDefaultFolder())
{
    chooseButton = std::make_unique<juce::TextButton> ("new button");
    chooseButton->setButtonText (
        juce::translate ("Choose location, can be a different harddrive (Advanced)"));
    chooseButton->addListener (this);
    addAndMakeVisible (chooseButton.get());

    defaultButton = std::make_unique<juce::TextButton> ("new button");
    defaultButton->setButtonText (
        juce::translate ("Click this button to Install to default location (Recommended)"));
    defaultButton->addListener (this);
    addAndMakeVisible (defaultButton.get());

    // The path is copied into the label once. Changing defaultFolder later would alter what the
    // default button uses but not what is shown here.
    pathLabel = std::make_unique<juce::Label> ("new label", defaultFolder.getFullPathName());
    pathLabel->setFont (juce::Font (34.0f, juce::Font::plain));
    pathLabel->setJustificationType (juce::Justification::centredLeft);
    pathLabel->setEditable (false, false, false);
    // The page draws its own dark ground whatever the skin.
    pathLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (pathLabel.get());
    for (auto* b : { chooseButton.get(), defaultButton.get() })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        b->setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colours::white);
    }

    // Has to stay last: setting the size calls resized(), which uses both buttons and the label
    // without checking that they exist.
    setSize (1700, 1100);
}

FindLibraryComponent::~FindLibraryComponent()
{
    chooseButton = nullptr;
    defaultButton = nullptr;
    pathLabel = nullptr;
}

juce::File FindLibraryComponent::getDefaultFolder()
{
    // Only builds the path. The folder itself is made when the default button is clicked.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ostrel Audio")
        .getChildFile (libraryFolderName);
}

void FindLibraryComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The ground covers the whole page, so it has to be painted before the lines of text.
    g.fillAll (juce::Colour (0xff0f0f0f));

    drawLine (g, "Select a location to download the Library...", coral, 60.0f,
              fraction (w, h, 0.1365, 0.0291, 0.7341, 0.0727));
    drawLine (g, "Any future imported expansions will be installed here too.", orange, 30.0f,
              fraction (w, h, 0.0329, 0.3709, 0.9506, 0.0436));
    drawLine (g, "Download might take a while! You can use sounds as soon as they are available.", grey,
              30.0f, fraction (w, h, -0.0047, 0.4436, 0.9929, 0.0436));
    drawLine (g, "Or click the button below to choose another location...", juce::Colours::white, 34.0f,
              fraction (w, h, 0.0, 0.6764, 0.9929, 0.0436));
    drawLine (g, "If you close Tavori, the download will stop. It will resume next time you open Tavori.",
              grey, 30.0f, fraction (w, h, 0.0047, 0.5091, 0.9929, 0.0436));
    drawLine (g, "Your default location is:", juce::Colours::white, 40.0f,
              fraction (w, h, 0.1553, 0.16, 0.2682, 0.0436));
    drawLine (g,
              "Warning! - Your operating system restricts where we can download the files too , so choose "
              "carefully.",
              orange, 28.0f, fraction (w, h, 0.0094, 0.7346, 0.9506, 0.0436));
    drawLine (g,
              "Either choose a second harddrive if you have one, or select your Documents or Music folder!",
              orange, 28.0f, fraction (w, h, 0.0094, 0.7927, 0.9506, 0.0436));

    // Every place is a fraction of the page, whatever size the window gives it.
    g.setColour (coral);
    // The bar divides the default location above from the free choice below. On a page 1100 high
    // it is 8 pixels thick and starts at 704, while the next caption starts at 744.
    g.fillRect (fraction (w, h, 0.0047, 0.64, 0.9929, 0.0073));

    drawLine (g,
              "If the library is already on your hardrive from a previous install, use the button above to "
              "locate it. ",
              grey, 20.0f, fraction (w, h, 0.2024, 0.9455, 0.5929, 0.0273));
}

void FindLibraryComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    chooseButton->setBounds (fraction (w, h, 0.1976, 0.8727, 0.6023, 0.0509));
    defaultButton->setBounds (fraction (w, h, 0.2071, 0.2473, 0.6306, 0.0873));
    // Beside its caption "Your default location is:", on the same line.
    pathLabel->setBounds (fraction (w, h, 0.4235, 0.16, 0.5647, 0.0436));
}

void FindLibraryComponent::buttonClicked (juce::Button* button)
{
    if (button == defaultButton.get())
    {
        // createDirectory also makes the parent folder when that is missing.
        if (!defaultFolder.exists())
            defaultFolder.createDirectory();
        useFolder (defaultFolder);
        return;
    }
    if (button != chooseButton.get())
        return;

    // The chooser answers after this method has returned, and the page may be gone by then. The
    // lambda therefore holds a pointer that turns null instead of a plain "this".
    juce::Component::SafePointer<FindLibraryComponent> self (this);
    FileChooserPresenter::get().chooseFolder (juce::translate ("Choose where to put the Library..."),
                                              juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                              [self] (const juce::File& chosen)
                                              {
                                                  // An empty File means that nothing was chosen. The
                                                  // page then stays up unchanged for another try.
                                                  if (self == nullptr || chosen == juce::File())
                                                      return;
                                                  auto folder = chosen;
                                                  // A folder that already holds the library is used as it is.
                                                  if (!folder.getChildFile (probeFolderName).exists() &&
                                                      folder.getFileName() != libraryFolderName)
                                                  {
                                                      // Choosing a drive's folder "/mnt/disk" gives a
                                                      // folder called libraryFolderName inside it.
                                                      // Choosing a folder that already has that name adds
                                                      // no second level.
                                                      folder = folder.getChildFile (libraryFolderName);
                                                      folder.createDirectory();
                                                  }
                                                  self->useFolder (folder);
                                              });
}

void FindLibraryComponent::useFolder (const juce::File& folder)
{
    // The file is written before anything else changes, so a failure leaves the page on screen and
    // the processor on its old folder. The last argument is true here, while the page for a
    // missing instrument passes false to change only an existing file.
    if (state == nullptr || !LibraryLocationFile::record (*state, folder, true))
        return;

    // Fetched before the removal, because a removed page has no parent any more, and the window is
    // needed again below as a download listener. Removing a child only detaches it, so the members
    // used below are still there.
    auto* window = getParentComponent();
    if (window != nullptr)
        window->removeChildComponent (this);

    auto& processor = static_cast<TavoriAudioProcessor&> (state->getProcessor());
    // The folder and the flag are set before the download is started, so that both already hold
    // the new values when it begins.
    processor.instrumentFolder = folder;
    state->libraryFound = true;
    processor.startDownloadLibrary();
    // The parent is known here only as a Component, so whether it is also a download listener is
    // found out at run time. The cast gives null when it is not.
    processor.addDownloadManagerListener (dynamic_cast<ostr::DownloadManager::Listener*> (window));
}
