/*
 * Lays out the page, starts package imports and creates the folders of new, empty expansions. The
 * import button opens a chooser whose answer reaches chooserFinished, which hands a package to the
 * processor's installer. Return in the name field leads to createExpansion, and a success there
 * rebuilds the grid inside the list. The list's archive job and createExpansion both work in the
 * "Presets" folder of the plugin state's data folder, so the constructor has to hand that folder
 * to the job.
 */
#include "pages/library/Expansions.h"

#include "ArchiveExtractor.h"
#include "ContentSettings.h"
#include "PluginProcessor.h"
#include "WebPageOpener.h"
#include "platform/SafeFileReplacement.h"
#include "window/FileChooserPresenter.h"

const juce::StringArray Expansions::newExpansionBanks{ "BASS", "LEAD", "PAD", "PLUCK" };

Expansions::Expansions (TavoriAudioProcessor& p)
    : processor (p)
    , state (&p.state)
    , list (&p.state)
{
    // A slider can be dragged, so the bar is made deaf to the mouse: it only shows a value from 0
    // to 1.
    progressBar.setSliderStyle (juce::Slider::LinearBar);
    progressBar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    progressBar.setRange (0.0, 1.0);
    progressBar.setInterceptsMouseClicks (false, false);

    title.setText (TRANS ("Expansions"), juce::dontSendNotification);
    title.setFont (juce::Font (23.2f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);

    moreButton.setButtonText ("Get more expansions...");
    importButton.setButtonText ("Import Expansion...");
    moreButton.addListener (this);
    importButton.addListener (this);

    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setReadOnly (false);
    nameEditor.setFont (juce::Font (24.0f));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setTextToShowWhenEmpty ("Enter name, then hit Return...", juce::Colours::grey);
    nameEditor.addListener (this);

    list.fileThread.baseFolder = state->dataFolder.getChildFile ("Presets");

    addAndMakeVisible (title);
    addAndMakeVisible (list);
    addAndMakeVisible (moreButton);
    // The bar goes in first so that the import button lies above it.
    addAndMakeVisible (progressBar);
    addAndMakeVisible (importButton);
    // Added without being made visible, and given fixed bounds here because resized() does not
    // place it.
    addChildComponent (nameEditor);
    nameEditor.setBounds (216, 8, 392, 32);
}

Expansions::~Expansions()
{
    nameEditor.removeListener (this);
}

void Expansions::resized()
{
    // Every place is a share of the page. At 1000 by 600 both buttons are 336 wide and 40 high,
    // the import button starts at 664 and so ends at 1000, and the list fills the rest from 48
    // down.
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    const auto r = [] (double v) { return juce::roundToInt (v); };
    title.setBounds (r (0.3818 * w), r (0.0133 * h), r (0.2455 * w), r (0.04 * h));
    list.setBounds (0, r (0.08 * h), r (w), r (0.92 * h));
    moreButton.setBounds (0, 0, r (0.3364 * w), r (0.0667 * h));
    importButton.setBounds (r (0.6636 * w), 0, r (0.3364 * w), r (0.0667 * h));
    progressBar.setBounds (importButton.getBounds());
}

void Expansions::buttonClicked (juce::Button* button)
{
    if (button == &moreButton)
    {
        WebPageOpener::open (ContentSettings::read (state->dataFolder).expansionsPage, openerProgram);
    }
    else if (button == &importButton)
    {
        // The chooser may answer after the page has been deleted. The pointer is null by then and
        // the answer is dropped.
        juce::Component::SafePointer<Expansions> page (this);
        FileChooserPresenter::get().chooseFile (
            "Please locate and select the expansion you want to install...",
            juce::File::getSpecialLocation (juce::File::userHomeDirectory), packagePattern,
            [page] (const juce::File& result)
            {
                if (page != nullptr)
                    page->chooserFinished (result);
            });
    }
}

void Expansions::chooserFinished (const juce::File& result)
{
    if (!TavoriExpansionInstaller::isPackageFile (result))
        return;
    // Switched off before the install starts, so that a second click cannot begin another import
    // meanwhile. Returning early above leaves the button usable.
    importButton.setEnabled (false);
    processor.expansionInstaller.install (result, processor.instrumentFolder, state->dataFolder);
}

void Expansions::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The field is hidden whatever the outcome. An empty or refused name leaves the grid as it
    // was.
    const auto name = editor.getText();
    if (name.isNotEmpty() && createExpansion (name))
    {
        list.content.updateContent (true);
        list.content.addListener (&list, &list);
        list.content.repaint();
    }
    editor.setVisible (false);
}

bool Expansions::createExpansion (const juce::String& name)
{
    // A typed name becomes one folder, never a path.
    if (!ArchiveExtractor::isPlainName (name))
        return false;
    // A file of this name blocks the creation just as a folder does, so nothing that is already
    // there gets overwritten.
    const auto folder = state->dataFolder.getChildFile ("Presets").getChildFile (name);
    if (folder.exists())
        return false;
    if (!folder.createDirectory())
        return false;
    for (const auto& sub : ExpansionList::standardFolders)
        folder.getChildFile (sub).createDirectory();
    {
        // The image is named after its folder: "Dusk" gives "Dusk/Dusk.png". It is written to the
        // replacement's stream first and committed afterwards.
        tessan::SafeFileReplacement image (folder.getChildFile (name + ".png"));
        if (auto* out = image.getStream())
            juce::PNGImageFormat().writeImageToStream (makeExpansionImage (name), *out);
        image.commit();
    }
    // This "Presets" lies inside the expansion, as in "Presets/Dusk/Presets/BASS". createDirectory
    // also makes missing parents.
    for (const auto& bank : newExpansionBanks)
        folder.getChildFile ("Presets").getChildFile (bank).createDirectory();
    return true;
}

juce::Image Expansions::makeExpansionImage (const juce::String& name)
{
    const int size = 256;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // The mask keeps the low eight bits, so a negative hash also gives 0 to 255. The same name
    // gets the same colours each time: low bits of 51 give a hue of 0.2. The second hue may pass
    // 1, which JUCE wraps round the colour circle.
    const auto hue = (float) (name.hashCode() & 0xff) / 255.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (hue, 0.6f, 0.55f, 1.0f), 0.0f, 0.0f,
                                             juce::Colour::fromHSV (hue + 0.15f, 0.8f, 0.18f, 1.0f),
                                             (float) size, (float) size, false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // The radii are 26, 52, 78 and 104 around the centre at 128, so the outermost ring stays
    // inside the image.
    for (int ring = 1; ring <= 4; ++ring)
    {
        const auto radius = (float) ring * 26.0f;
        g.drawEllipse (size * 0.5f - radius, size * 0.5f - radius, radius * 2.0f, radius * 2.0f, 3.0f);
    }
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (96.0f, juce::Font::bold));
    g.drawText (name.substring (0, 1).toUpperCase(), image.getBounds(), juce::Justification::centred, false);
    return image;
}
