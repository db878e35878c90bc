/*
 * Draws the current wavetable as a curve and lets the user step or choose between tables, files or
 * frames. The methods share position: in a multi-frame table it is a frame index that may lie
 * between two frames, otherwise an index into nameList or fileList. The slider, modulation, arrow
 * buttons and menus write it, and createCurve reads it for blending frames. Table changes reported
 * off the message thread are flagged and taken up later in handleAsyncUpdate. The timer polls load
 * progress and modulation. Until setWavetable has supplied a table, painting and clicks do
 * nothing.
 */
#include "ui/WaveDisplaySelector.h"

#include "audio/PolledFloat.h"
#include "state/PluginState.h"
#include "ui/FileNameComparator.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "ui/WaveformDisplay.h"

#include <cmath>

namespace tessan
{
namespace
{
// A broken progress value counts as a finished load, so no bar of NaN width.
float progressOf (const Wavetable& table)
{
    const float p = PolledFloat::read (&table.loadProgress);
    return std::isnan (p) ? 1.0f : p;
}
} // namespace

WaveDisplaySelector::WaveDisplaySelector()
    : juce::Button ("display")
{
    startTimer (40);
    // The selector listens to itself, so its own clicks and those of its three buttons arrive in
    // the same buttonClicked.
    addListener (this);
    editButton = std::make_unique<juce::TextButton> ("Edit");
    previousButton = std::make_unique<juce::TextButton> ("<");
    nextButton = std::make_unique<juce::TextButton> (">");
    for (auto* b : { previousButton.get(), nextButton.get(), editButton.get() })
    {
        // Added hidden; hovering shows them.
        addChildComponent (b);
        b->addListener (this);
        // Hover and presses on the children reach the selector too.
        b->addMouseListener (this, false);
    }
}

WaveDisplaySelector::~WaveDisplaySelector()
{
    stopTimer();
    cancelPendingUpdate();
    // The table is not owned here and may outlive the selector, so it must not keep a pointer to
    // it.
    if (wavetable != nullptr)
        wavetable->removeListener (this);
    for (auto* b : { previousButton.get(), nextButton.get(), editButton.get() })
    {
        b->removeMouseListener (this);
        b->removeListener (this);
    }
    removeListener (this);
}

//==============================================================================
bool WaveDisplaySelector::isMultiFrame() const
{
    return wavetable != nullptr && wavetable->isMultiFrame;
}

int WaveDisplaySelector::frameCount() const
{
    return wavetable != nullptr ? wavetable->numberOfWavetables() : 0;
}

float WaveDisplaySelector::lastFrame() const
{
    // The factor that turns the slider's 0 to 1 into a frame position: with 64 frames, 0.5 becomes
    // 31.5, halfway between frames 31 and 32. Without a table, or with no frames, it is 0 and not
    // -1.
    return (float) juce::jmax (0, frameCount() - 1);
}

float WaveDisplaySelector::readModulation() const
{
    const float m = PolledFloat::read (modulationValue);
    // NaN counts as no modulation; it would otherwise spread into position and from there into the
    // frame lookup.
    return std::isnan (m) ? 0.0f : m;
}

void WaveDisplaySelector::setChildButtonsVisible (bool visible, bool withEdit)
{
    previousButton->setVisible (visible);
    nextButton->setVisible (visible);
    // Without withEdit the edit button keeps its state; this is how the arrows alone are hidden
    // after a menu.
    if (withEdit)
        editButton->setVisible (visible);
}

void WaveDisplaySelector::setWavetable (Wavetable* table)
{
    // Null does not clear the display: the previous table stays.
    if (table == nullptr)
        return;
    // Removing before adding also keeps a single registration when the same table is set again.
    if (wavetable != nullptr)
        wavetable->removeListener (this);
    wavetable = table;
    wavetable->addListener (this);
    tableName = wavetable->tableName;
    if (getButtonText() != tableName)
        setButtonText (tableName);
    // The slider has the first say on position. Without one, a single-frame table takes its place
    // in nameList, or -1 when its name is not there; in the remaining cases position is left
    // alone.
    if (positionSlider != nullptr)
        position = (float) positionSlider->getValue() * lastFrame();
    else if (!isMultiFrame() && !useFileList)
        position = (float) wavetable->nameList.indexOf (tableName);
}

//==============================================================================
void WaveDisplaySelector::resized()
{
    // Both arrows are 30 pixels square and stand 8 pixels in from their side, hence the 38 on the
    // right.
    previousButton->setBounds (8, getHeight() / 2 - 12, 30, 30);
    nextButton->setBounds (getWidth() - 38, getHeight() / 2 - 12, 30, 30);
    editButton->setBoundsRelative (0.79f, 0.02f, 0.2f, 0.3f);
}

void WaveDisplaySelector::mouseEnter (const juce::MouseEvent& event)
{
    // Events from the child buttons come here too, but the selector looks hovered just for its
    // own.
    if (event.eventComponent == this)
        setState (juce::Button::buttonOver);
    if (getButtonText() != tableName)
        setButtonText (tableName);
    mouseIsOver = true;
    setChildButtonsVisible (true, true);
    repaint();
}

void WaveDisplaySelector::mouseExit (const juce::MouseEvent& event)
{
    // Moving from a child back onto the selector is no exit; hiding the buttons then would make
    // them flicker. If the pointer goes from the selector to a child, the buttons are hidden here
    // and the child's mouseEnter shows them again.
    if (event.eventComponent != this && isMouseOver (true))
        return;
    setState (juce::Button::buttonNormal);
    mouseIsOver = false;
    setChildButtonsVisible (false, true);
    repaint();
}

void WaveDisplaySelector::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the child buttons are theirs alone: they never open the menu.
    if (event.eventComponent == this)
        juce::Button::mouseDown (event);
}

void WaveDisplaySelector::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        juce::Button::mouseUp (event);
}

//==============================================================================
juce::Path WaveDisplaySelector::createCurve (int w, int h) const
{
    const float middle = (float) h * 0.5f;
    juce::Path path;
    // The path starts and ends on the middle line, so filling it tints the area between the wave
    // and that line. With no points to draw, the flat line is what remains.
    path.startNewSubPath (2.0f, middle);

    const bool multi = isMultiFrame();
    // Points exist only from 7 pixels (one frame) or 6 (several); only then is
    // the walk's step defined (at 4 pixels it would divide by zero).
    const bool drawsPoints = wavetable != nullptr && wavetable->data != nullptr && wavetable->size > 1 &&
                             (multi ? w >= 6 : w >= 7);
    if (drawsPoints)
    {
        int length = wavetable->size;
        const float* f0 = wavetable->data;
        const float* f1 = nullptr;
        float mix = 0.0f;
        if (multi)
        {
            const int frames = frameCount();
            // Position 2.25 of four frames blends frames 2 and 3 with mix 0.25. The last frame is
            // paired with frame 0, which has no weight at exactly position 3.
            const int t0 = juce::jlimit (0, juce::jmax (0, frames - 1), (int) position);
            const int t1 = t0 + 1 < frames ? t0 + 1 : 0;
            mix = position - (float) t0;
            auto* frame0 = wavetable->getWavetable (t0);
            auto* frame1 = wavetable->getWavetable (t1);
            f0 = frame0 != nullptr ? frame0->data : nullptr;
            f1 = frame1 != nullptr ? frame1->data : nullptr;
            // The shortest length limits the walk, so one pair of indices is valid in both frames.
            if (frame0 != nullptr && frame1 != nullptr)
                length = juce::jmin (length, frame0->size, frame1->size);
        }

        if (f0 != nullptr && (!multi || f1 != nullptr))
        {
            // A table of 2048 samples in a width of 204 gives step 10.24: the walk moves 10
            // samples per pixel, and 0.24 is the weight of the sample one step further on.
            const float step = (float) length / (float) (w - 4);
            const int istep = (int) step;
            const float frac = step - (float) istep;
            // Owners keep the phase in 0..1; a negative one must not read before the table.
            int p = juce::jmax (0, (int) ((float) (w - 4) * (float) istep * phase));
            const float heightAvailable = (float) (h - 4);
            const float sign = invert ? -1.0f : 1.0f;
            // Maps 1 to y = 2, 0 to the middle and -1 to h - 2, which leaves room for the thick
            // stroke.
            const auto yOf = [heightAvailable] (float v)
            { return heightAvailable * (0.5f - 0.5f * v) + 2.0f; };
            auto advance = [&p, istep, length]
            {
                // Called before each read, so a start phase near the table's end is wrapped before
                // it is used. Both indices return to 0 from length - 1 on: with length 2048 and
                // istep 10, p goes from 2035 to 2045, and q would be 2055 and becomes 0.
                p += istep;
                if (p >= length - 1)
                    p = 0;
                int q = p + istep;
                if (q >= length - 1)
                    q = 0;
                return q;
            };

            if (!multi)
            {
                float m = 0.0f;
                for (int x = 2; x <= w - 5; ++x)
                {
                    const int q = advance();
                    float v = sign * (f0[p] + (f0[q] - f0[p]) * frac);
                    if (smoothCurve)
                    {
                        // Moves a fraction of the way from the last drawn value to the new one.
                        // With curveSmoothing 0.25 a jump from 0 to 1 is drawn as 0.25, 0.44 and
                        // so on; 1 means no smoothing.
                        v = m + (v - m) * curveSmoothing;
                        m = v;
                    }
                    path.lineTo ((float) x, yOf (v));
                }
            }
            else
            {
                for (int x = 1; x <= w - 5; ++x)
                {
                    const int q = advance();
                    // Interpolates along the table inside each frame first; the line that adds the
                    // point then blends the two results by mix.
                    const float a = sign * (f0[p] * (1.0f - frac) + f0[q] * frac);
                    const float b = sign * (f1[p] * (1.0f - frac) + f1[q] * frac);
                    path.lineTo ((float) x, yOf (a + (b - a) * mix));
                }
            }
        }
    }

    path.lineTo ((float) w - 3.0f, middle);
    return path;
}

void WaveDisplaySelector::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto accent = findColour (TessanDefaultLookAndFeel::mainColourId);
    if (wavetable == nullptr)
        return;

    const int w = getWidth();
    const int h = getHeight();
    const float progress = progressOf (*wavetable);
    // Until the load is complete just a progress bar is drawn. The value is clamped, so one above
    // 1 fills the width and no more.
    if (progress != 1.0f)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xCC));
        g.fillRect (0, h / 2 - 10, (int) ((float) w * juce::jlimit (0.0f, 1.0f, progress)), 20);
        return;
    }

    if (showCentreLine && w > 0)
    {
        g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0x4C));
        g.fillRect (0, h / 2, w, 1);
    }

    drawHeight = h - 4;
    auto curve = createCurve (w, h);
    if (!isMultiFrame())
    {
        g.setColour (accent);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);
    }

    // From about 60 percent opacity at the top edge to 10 percent at the bottom.
    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x99), 0.0f, 0.0f,
                                             accent.withAlpha ((juce::uint8) 0x1A), 0.0f, (float) h, false));
    g.fillPath (curve);
    g.setColour (highlighted ? accent.brighter (0.2f) : accent.withAlpha ((juce::uint8) 0xE6));
    g.strokePath (curve,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // Painted last so that it dims the curve. The child buttons are painted after their parent and
    // stay bright on top.
    if (mouseIsOver && darkenOnHover)
    {
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x4C));
        if (isMultiFrame())
        {
            g.setColour (juce::Colours::white);
            g.setFont (20.0f);
            g.drawText (hoverName, juce::Rectangle<int> (0, 4, w, 20), juce::Justification::centred, true);
        }
    }
}

//==============================================================================
void WaveDisplaySelector::takeTableChange()
{
    if (wavetable == nullptr)
        return;
    // In a multi-frame table tableName holds the name of the chosen frame, so the table's own name
    // goes to hoverName and leaves it alone.
    if (isMultiFrame())
        hoverName = wavetable->tableName;
    else
        tableName = wavetable->tableName;
    if (positionSlider != nullptr)
        position = (float) positionSlider->getValue() * lastFrame();
    else if (!isMultiFrame() && !useFileList)
        position = (float) wavetable->nameList.indexOf (tableName);
    // Told last, so listeners find name and position already up to date.
    editListeners.call ([this] (EditListener& l) { l.wavetableChanged (this); });
}

void WaveDisplaySelector::wavetableChanged (Wavetable*)
{
    // On the message thread the change is taken at once. Elsewhere the flag is set before the
    // update is triggered, so the handler is sure to find it; several changes may merge into one.
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeTableChange();
    else
        tableChangePending.store (true);
    triggerAsyncUpdate();
}

void WaveDisplaySelector::handleAsyncUpdate()
{
    // Read and cleared in one step: a change arriving during takeTableChange sets the flag again
    // and triggers another update, so it is not lost.
    if (tableChangePending.exchange (false))
        takeTableChange();
    repaint();
}

void WaveDisplaySelector::wavetableSizeChanged (Wavetable*)
{
    if (positionSlider == nullptr)
        return;
    // The slider keeps its fraction while the frame count changes: 0.5 is frame 31.5 of 64 but
    // 63.5 of 128.
    position = (float) positionSlider->getValue() * lastFrame();
    repaint();
}

void WaveDisplaySelector::sliderValueChanged (juce::Slider* slider)
{
    position = (float) slider->getValue() * lastFrame();
    repaint();
}

//==============================================================================
void WaveDisplaySelector::buttonClicked (juce::Button* button)
{
    if (wavetable == nullptr)
        return;

    if (button == editButton.get())
    {
        editListeners.call ([this] (EditListener& l) { l.editClicked (this); });
    }
    else if (button == previousButton.get())
    {
        stepBy (-1);
    }
    else if (button == nextButton.get())
    {
        stepBy (1);
    }
    else if (button == this)
    {
        if (useFileList)
            showFileListMenu();
        else
            showNameListMenu();
        // The menu has closed by now and the pointer may be anywhere, so hover is reset by hand
        // and not left to a mouseExit.
        mouseIsOver = false;
        setChildButtonsVisible (false, false);
        repaint();
    }
}

void WaveDisplaySelector::stepBy (int delta)
{
    // Steps stop at both ends and do not wrap. From -1, a name that was not found, a step forward
    // lands on the first entry.
    const float p = position + (float) delta;
    if (isMultiFrame())
    {
        if (p < 0.0f || p >= (float) frameCount())
            return;
        position = p;
        // The slider takes a fraction: index 3 of five frames is sent as 3 / 4 = 0.75, which
        // lastFrame turns back into 3. With a single frame this would divide by zero.
        if (positionSlider != nullptr && frameCount() > 1)
            positionSlider->setValue (p / lastFrame(), juce::sendNotification);
        repaint();
        return;
    }

    // With an empty list the count is 0 and neither arrow does anything.
    const int count = useFileList ? fileList.size() : wavetable->nameList.size();
    if (p < 0.0f || p >= (float) count)
        return;
    position = p;
    const int index = (int) p;
    if (useFileList)
    {
        currentFile = fileList[index];
        wavetable->updateTableFromFile (currentFile, false);
    }
    else
    {
        tableName = wavetable->nameList[index];
        wavetable->updateTableFromFile (tableName, false);
    }
    repaint();
}

int WaveDisplaySelector::runMenu (const juce::PopupMenu& menu, int itemThatMustBeVisible)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withItemThatMustBeVisible (
        itemThatMustBeVisible);
    // A runner that has been set replaces the real menu. Without one, and where modal loops are
    // not compiled in, the result is 0, which callers handle as a dismissed menu.
    if (menuRunner)
        return menuRunner (menu, options);
#if JUCE_MODAL_LOOPS_PERMITTED
    // Copied because showMenu is not const.
    auto modal = menu;
    return modal.showMenu (options);
#else
    return 0;
#endif
}

void WaveDisplaySelector::showNameListMenu()
{
    const auto& stored = wavetable->nameList;
    // Two orders are in use: names is sorted for display, so that "Saw 2" comes before "Saw 10",
    // while position counts in the stored order. Menu ids and current belong to names, and a
    // choice is looked up by name in stored.
    auto names = stored;
    names.sortNatural();
    if (isMultiFrame())
        tableName = stored[(int) position];
    const int current = names.indexOf (tableName);

    // Declared before the menu, which refers to the thumbnails until it goes.
    juce::OwnedArray<Wavetable> temporaryTables;
    juce::OwnedArray<WaveformDisplay> thumbnails;
    juce::PopupMenu menu;

    if (thumbnailMenu)
    {
        if (!isMultiFrame() && state != nullptr)
        {
            // Tables and names are paired by index, so lfoNames must hold the same names as
            // nameList. The sort changes the list in the shared state itself.
            state->lfoNames.sortNatural();
            for (const auto& shape : state->lfoNames)
            {
                auto* table = temporaryTables.add (new Wavetable());
                table->folder = state->lfoFolder;
                table->updateTableFromFile (shape, false);
            }
        }
        for (int i = 0; i < names.size(); ++i)
        {
            auto* thumbnail = thumbnails.add (new WaveformDisplay());
            // Both lookups can give null, for instance when no tables were loaded; the thumbnail
            // then has no data but keeps its id.
            const Wavetable* shown = isMultiFrame() ? wavetable->getWavetable (i) : temporaryTables[i];
            if (shown != nullptr)
            {
                // The thumbnail borrows the samples, so the table must stay alive while the menu
                // is open.
                thumbnail->tableData = shown->data;
                thumbnail->tableLength = shown->size;
            }
            thumbnail->isCurrent = i == current;
            menu.addCustomItem (i + 1, *thumbnail, (int) menuItemWidth, (int) menuItemHeight, true);
        }
    }
    else
    {
        for (int i = 0; i < names.size(); ++i)
            menu.addItem (i + 1, names[i], true, i == current);
        if (names.isEmpty())
            position = -1.0f;
    }

    // Ids start at 1 because 0 means dismissed; with no current entry, current + 1 is that same 0.
    const int result = runMenu (menu, current + 1);

    juce::String chosen;
    if (result >= 1 && result <= names.size())
        chosen = names[result - 1];
    else if (result == 0 && !thumbnailMenu && current >= 0)
        chosen = names[current]; // a dismissed text menu reloads the current table
    if (chosen.isEmpty() || chosen == "-1")
        return;

    const auto previous = tableName;
    tableName = chosen;
    // A single-frame choice loads its table again even if it is the current one. In a multi-frame
    // table a choice just moves position and slider, and choosing the same frame changes nothing.
    if (!isMultiFrame())
    {
        position = (float) stored.indexOf (chosen);
        wavetable->updateTableFromFile (chosen, false);
    }
    else if (chosen != previous)
    {
        position = (float) stored.indexOf (chosen);
        if (positionSlider != nullptr && frameCount() > 1)
            positionSlider->setValue (position / lastFrame(), juce::sendNotification);
    }
}

juce::Array<WaveDisplaySelector::FolderFiles> WaveDisplaySelector::findLfoFolders() const
{
    juce::Array<FolderFiles> found;
    if (state == nullptr)
        return found;
    FileNameComparator order;
    auto folders = state->presetsFolder.findChildFiles (juce::File::findDirectories, false);
    folders.sort (order, true);
    for (const auto& folder : folders)
    {
        if (folder.getFileName() == "FAVORITES")
            continue;
        FolderFiles entry;
        entry.name = folder.getFileName();
        // A folder without any matching file still gets an entry, with an empty list.
        entry.files = folder.getChildFile ("LFOs").findChildFiles (juce::File::findFiles, false, "*.wav");
        entry.files.sort (order, true);
        found.add (entry);
    }
    return found;
}

void WaveDisplaySelector::createWaveformFileList()
{
    fileList.clear();
    // The same order as in showFileListMenu, so position means the same file whichever of them
    // filled the list.
    for (const auto& folder : findLfoFolders())
        fileList.addArray (folder.files);
}

void WaveDisplaySelector::showFileListMenu()
{
    // The folders are scanned once per menu, and both fileList and the submenus are built from
    // that result, so their numbering agrees.
    const auto folders = findLfoFolders();
    fileList.clear();
    for (const auto& folder : folders)
        fileList.addArray (folder.files);

    juce::OwnedArray<Wavetable> temporaryTables;
    juce::OwnedArray<WaveformDisplay> thumbnails;
    for (const auto& file : fileList)
        temporaryTables.add (new Wavetable())->updateTableFromFile (file, false);

    juce::PopupMenu menu;
    // Ids run on across the folders: three files in the first take 1 to 3, and the second starts
    // at 4. So id - 1 is the index into both fileList and temporaryTables. Empty folders use up no
    // ids and can be skipped.
    int firstId = 1;
    int currentId = 0;
    const auto currentName = currentFile.getFileNameWithoutExtension();
    for (const auto& folder : folders)
    {
        if (folder.files.isEmpty())
            continue;
        juce::PopupMenu sub;
        for (int j = 0; j < folder.files.size(); ++j)
        {
            const int id = firstId + j;
            auto* thumbnail = thumbnails.add (new WaveformDisplay());
            if (auto* table = temporaryTables[id - 1])
            {
                thumbnail->tableData = table->data;
                thumbnail->tableLength = table->size;
            }
            // Compared by name alone, so files of the same name in two folders are both marked;
            // the menu scrolls to the first of them.
            thumbnail->isCurrent = currentFile != juce::File() &&
                                   folder.files.getReference (j).getFileNameWithoutExtension() == currentName;
            if (thumbnail->isCurrent && currentId == 0)
                currentId = id;
            sub.addCustomItem (id, *thumbnail, 200, 100, true);
        }
        menu.addSubMenu (folder.name, sub, true);
        firstId += folder.files.size();
    }

    const int result = runMenu (menu, currentId);
    // A dismissed menu gives 0, so file and position stay as they were.
    if (result > 0 && result <= fileList.size())
    {
        currentFile = fileList[result - 1];
        position = (float) (result - 1);
    }
    // A dismissed menu reloads the current file, when there is one.
    if (currentFile != juce::File())
        wavetable->updateTableFromFile (currentFile, false);
}

//==============================================================================
void WaveDisplaySelector::timerCallback()
{
    if (wavetable == nullptr)
        return;

    const float progress = progressOf (*wavetable);
    if (progress != 1.0f)
    {
        // Repaints at every tick so the bar moves, and remembers that a load was on. The first
        // tick after it ends then repaints once more to put the curve in place of the bar.
        shownLoadProgress = progress;
        repaint();
        return;
    }
    if (shownLoadProgress < 1.0f)
    {
        shownLoadProgress = 1.0f;
        repaint();
    }

    // While the table's hold flag is set, position stays where it is.
    if (modulationValue == nullptr || positionSlider == nullptr || wavetable->hold)
        return;

    const float last = lastFrame();
    const float sliderValue = (float) positionSlider->getValue();
    const float m = readModulation();
    if (m != 0.0f)
    {
        // Modulation is added to the slider on the same scale and kept within the frames: with 64
        // frames, slider 0.5 and modulation 0.25 give 31.5 + 15.75 = 47.25.
        position = juce::jlimit (0.0f, last, sliderValue * last + m * last);
        repaint();
        wasModulated = true;
    }
    else if (wasModulated)
    {
        // The first tick without modulation brings the curve back to the slider; without it the
        // last modulated frame would stay on show.
        position = sliderValue * last;
        repaint();
        wasModulated = false;
    }
    else
    {
        // Without modulation a repaint follows just when the slider has moved, which also covers
        // moves made without a notification.
        if (sliderValue != lastSliderValue)
        {
            position = sliderValue * last;
            repaint();
        }
        lastSliderValue = sliderValue;
    }
}
} // namespace tessan
