#include "ui/EditorFixture.h"
#include "ui/MouseSimulation.h"
#include "ui/ScriptedMenuPresenter.h"

#include "Identifiers.h"
#include "support/MessageLoop.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tavori::test;

namespace
{
juce::Component* findHandle (juce::Component& root, int row)
{
    for (auto* child : root.getChildren())
    {
        if (child->getProperties().contains ("Row") && (int) child->getProperties()["Row"] == row)
            return child;
        if (auto* found = findHandle (*child, row))
            return found;
    }
    return nullptr;
}

int shownTab (const TabbedScreen& screen)
{
    for (int i = 0; i < screen.pages.size(); ++i)
        if (screen.pages[i] != nullptr && screen.pages[i]->isVisible())
            return i;
    return -1;
}

// Records the suspension as each row change reaches the matrix's listeners.
struct RowProbe : tessan::ModulationMatrixState::Listener
{
    explicit RowProbe (TavoriAudioProcessor& p)
        : processor (p)
    {
    }
    void rowUpdated (tessan::MatrixRow*, bool) override
    {
        ++updates;
        suspendedDuring = processor.isSuspended();
        holdersDuring = processor.getSuspension().getNumHolders();
    }
    void sourceEnabled (int, bool, bool) override {}
    void matrixStateChanged (bool) override {}

    TavoriAudioProcessor& processor;
    int updates = 0;
    bool suspendedDuring = false;
    int holdersDuring = 0;
};

class MainWindowEventsTest : public EditorFixture
{
protected:
    MainUI& open()
    {
        if (processor == nullptr)
            build();
        openEditor();
        // The library page covers the window on a machine without a library.
        if (auto* page = mainUI().findLibraryPage.get())
            page->setVisible (false);
        return mainUI();
    }

    tessan::ModulationMatrixState& matrix() const { return *processor->state.matrixState; }

    juce::Point<int> centreOf (juce::Component& c)
    {
        return mainUI().getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    // Events the window receives as a mouse listener of the handle.
    juce::MouseEvent at (juce::Component& handle, juce::Point<int> windowPosition)
    {
        return mouseEventAt (handle, handle.getLocalPoint (&mainUI(), windowPosition.toFloat()));
    }

    void drag (juce::Component& handle, std::initializer_list<juce::Point<int>> path, bool release = true)
    {
        auto& w = mainUI();
        w.mouseDown (at (handle, centreOf (handle)));
        juce::Point<int> last = centreOf (handle);
        for (auto p : path)
        {
            w.mouseDrag (at (handle, p));
            last = p;
        }
        if (release)
            w.mouseUp (at (handle, last));
    }

    std::vector<std::pair<int, int>> rows() const
    {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < 32; ++i)
            r.emplace_back (matrix().getRow (i)->source, matrix().getRow (i)->dest);
        return r;
    }

    static void writeImpulse (const juce::File& file, int length = 64)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (2, length);
        b.clear();
        b.setSample (0, 0, 0.9f);
        b.setSample (1, 0, 0.9f);
        writer->writeFromAudioSampleBuffer (b, 0, length);
    }

    juce::String irName() const
    {
        auto* s = processor->state.getStringParameter (REVERB_IR_NAME);
        return s != nullptr ? s->value : juce::String();
    }

    void selectConvolver()
    {
        auto& box = *mainUI().reverbAlgorithmBox;
        box.setSelectedId (MainUI::convolverItemId, juce::sendNotificationSync);
        pumpMessages (20);
    }
};

TEST_F (MainWindowEventsTest, APressWithoutMovementOrADragFromTheBackgroundDoesNothing)
{
    auto& w = open();
    auto* handle = findHandle (*w.bottomScreen, 8);
    ASSERT_NE (handle, nullptr);
    const auto before = rows();

    w.mouseDown (at (*handle, centreOf (*handle)));
    EXPECT_TRUE (w.modulationDrag.dragArmed);
    w.mouseUp (at (*handle, centreOf (*handle)));
    EXPECT_FALSE (w.modulationDrag.dragArmed);
    EXPECT_FALSE (w.modulationDrag.dragging);
    EXPECT_EQ (rows(), before);

    // The window's own background: no "Row", so no cable.
    w.mouseDown (at (w, { 5, 5 }));
    w.mouseDrag (at (w, centreOf (w.filterPanel->cutoffKnob)));
    EXPECT_FALSE (w.modulationDrag.dragging);
    w.mouseUp (at (w, centreOf (w.filterPanel->cutoffKnob)));
    EXPECT_EQ (rows(), before);
}

TEST_F (MainWindowEventsTest, TheGlowFollowsTheDestinationUnderThePointerAndAnLFOHandleRoutesItsRow)
{
    auto& w = open();
    auto& cutoff = w.filterPanel->cutoffKnob;
    auto& resonance = w.filterPanel->resonanceKnob;
    // Drops go by component ID only.
    cutoff.setName ("Brightness");
    resonance.setName ("Peak");
    ASSERT_EQ (cutoff.getComponentID(), FILTER_CUTOFF);
    auto* handle = findHandle (*w.bottomScreen, 8);
    ASSERT_NE (handle, nullptr);

    drag (*handle, { centreOf (cutoff) }, false);
    EXPECT_TRUE (w.modulationDrag.dragging);
    EXPECT_EQ (w.modulationDrag.dropTarget, &cutoff);
    EXPECT_EQ (cutoff.getComponentEffect(), w.modulationDrag.glowEffect.get());

    w.mouseDrag (at (*handle, centreOf (resonance)));
    EXPECT_EQ (w.modulationDrag.dropTarget, &resonance);
    EXPECT_EQ (cutoff.getComponentEffect(), nullptr);
    EXPECT_EQ (resonance.getComponentEffect(), w.modulationDrag.glowEffect.get());

    w.mouseDrag (at (*handle, { 2, 2 }));
    EXPECT_EQ (w.modulationDrag.dropTarget, nullptr);
    EXPECT_EQ (resonance.getComponentEffect(), nullptr);

    // Outside the window only the position follows.
    const auto areaBefore = w.modulationDrag.cableArea;
    w.mouseDrag (at (*handle, { -40, 30 }));
    EXPECT_EQ (w.modulationDrag.dragPosition, juce::Point<int> (-40, 30));
    EXPECT_EQ (w.modulationDrag.cableArea, areaBefore);

    w.mouseDrag (at (*handle, centreOf (cutoff)));
    w.mouseUp (at (*handle, centreOf (cutoff)));
    EXPECT_FALSE (w.modulationDrag.dragging);
    EXPECT_EQ (w.modulationDrag.dropTarget, nullptr);
    EXPECT_EQ (cutoff.getComponentEffect(), nullptr);

    const auto* row = matrix().getRow (8);
    EXPECT_EQ (row->source, 3);
    EXPECT_EQ (row->dest, 7);
    EXPECT_EQ (row->sourceName, matrix().sourceNames[3]);
    EXPECT_EQ (row->destName, matrix().destinationNames[7]);
    EXPECT_FALSE (processor->isSuspended());
}

TEST_F (MainWindowEventsTest, AnExpressionSourceTakesTheFirstFreeRowOfItsSlotOnly)
{
    auto& w = open();
    auto* handle = findHandle (*w.bottomScreen, 104);
    ASSERT_NE (handle, nullptr);
    auto& cutoff = w.filterPanel->cutoffKnob;
    const auto dropOnCutoff = [&] { drag (*handle, { centreOf (cutoff) }); };

    // Row 20 already goes to the cutoff: nothing new.
    matrix().setRow (20, 6, 7, matrix().sourceNames[6], matrix().destinationNames[7]);
    auto before = rows();
    dropOnCutoff();
    EXPECT_EQ (rows(), before);

    // Row 20 elsewhere, row 21 free: row 21 is routed.
    matrix().setRow (20, 6, 8, matrix().sourceNames[6], matrix().destinationNames[8]);
    dropOnCutoff();
    EXPECT_EQ (matrix().getRow (21)->source, 6);
    EXPECT_EQ (matrix().getRow (21)->dest, 7);
    EXPECT_EQ (matrix().getRow (20)->dest, 8);

    // All four rows taken: nothing, and audio runs again.
    for (int r : { 22, 23 })
        matrix().setRow (r, 6, 9, matrix().sourceNames[6], matrix().destinationNames[9]);
    before = rows();
    matrix().setRow (21, 6, 10, matrix().sourceNames[6], matrix().destinationNames[10]);
    before = rows();
    dropOnCutoff();
    EXPECT_EQ (rows(), before);
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_EQ (processor->getSuspension().getNumHolders(), 0);
}

TEST_F (MainWindowEventsTest, HandlesWithoutAKnownSourceOrOutsideTheRowsChangeOnlyWhatTheyMay)
{
    auto& w = open();
    auto& cutoff = w.filterPanel->cutoffKnob;
    struct Case
    {
        int row;
        juce::String source; // empty: no "Source" at all
        bool changesRowDestination;
    };
    const Case cases[] = {
        { 3, {}, true },     { 5, "bogus", true }, { 40, LFO1, false },
        { 99, LFO1, false }, { 100, {}, false },   { 108, "bogus", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        juce::Component handle;
        handle.setBounds (5, 5, 10, 10);
        w.addAndMakeVisible (handle);
        handle.getProperties().set ("Row", c.row);
        if (c.source.isNotEmpty())
            handle.getProperties().set ("Source", c.source);
        if (c.row < 32)
            matrix().setRow (c.row, 2, 9, matrix().sourceNames[2], matrix().destinationNames[9]);
        auto expected = rows();
        if (c.changesRowDestination)
            expected[(size_t) c.row].second = 7;

        drag (handle, { centreOf (cutoff) });
        EXPECT_EQ (rows(), expected);
        if (c.changesRowDestination)
        {
            EXPECT_EQ (matrix().getRow (c.row)->source, 2) << "keeps its source";
        }
        w.removeChildComponent (&handle);
    }
}

TEST_F (MainWindowEventsTest, ReleasesOutsideOrOverNoDestinationAssignNothingAndLeaveAudioRunning)
{
    auto& w = open();
    auto* handle = findHandle (*w.bottomScreen, 8);
    ASSERT_NE (handle, nullptr);
    const auto before = rows();
    for (auto target :
         { juce::Point<int> (-30, -30), juce::Point<int> (w.getWidth() + 5, 40), juce::Point<int> (3, 3) })
    {
        drag (*handle, { centreOf (w.filterPanel->cutoffKnob), target });
        EXPECT_EQ (rows(), before);
        EXPECT_FALSE (w.modulationDrag.dragging);
        EXPECT_EQ (w.modulationDrag.dropTarget, nullptr);
        EXPECT_FALSE (processor->isSuspended());
    }
}

TEST_F (MainWindowEventsTest, ADropWhileAnInstrumentLoadHoldsTheSuspensionLeavesItSuspended)
{
    auto& w = open();
    auto* handle = findHandle (*w.bottomScreen, 8);
    ASSERT_NE (handle, nullptr);
    RowProbe probe (*processor);
    matrix().addListener (&probe);

    tessan::SuspensionHolder load (processor->getSuspension());
    load.hold();
    drag (*handle, { centreOf (w.filterPanel->cutoffKnob) });
    matrix().removeListener (&probe);

    EXPECT_GE (probe.updates, 1);
    EXPECT_TRUE (probe.suspendedDuring);
    EXPECT_EQ (probe.holdersDuring, 2) << "the drop holds its own claim beside the load's";
    EXPECT_EQ (matrix().getRow (8)->dest, 7);
    EXPECT_TRUE (processor->isSuspended()) << "the load still holds it";
    load.release();
    EXPECT_FALSE (processor->isSuspended());
}

TEST_F (MainWindowEventsTest, CableRepaintAreasAndStrokes)
{
    const juce::Rectangle<int> bounds (0, 0, 1800, 1300);
    struct Case
    {
        juce::Rectangle<int> now, previous, expected;
    };
    const Case cases[] = {
        { { 100, 100, 50, 30 }, {}, { 0, 0, 350, 330 } },
        { { 1000, 500, 100, 0 }, { 900, 450, 50, 50 }, { 700, 250, 450, 450 } },
        { { 1000, 500, 100, 40 }, { 900, 450, 50, 50 }, { 700, 250, 600, 490 } },
        { { 1700, 1200, 90, 90 }, { 1650, 1150, 20, 20 }, { 1450, 950, 350, 350 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ModulationDragAndDrop::cableRepaintArea (c.now, c.previous, bounds), c.expected)
            << c.now.toString();

    // A vertical cable from (100, 100) to (100, 400): the 3 px core over the 8 px sheath.
    auto& w = open();
    w.modulationDrag.dragging = true;
    w.modulationDrag.dragStart = { 100, 100 };
    w.modulationDrag.dragPosition = { 100, 400 };
    juce::Image image (juce::Image::ARGB, 300, 500, true);
    {
        juce::Graphics g (image);
        w.paintOverChildren (g);
    }
    w.modulationDrag.dragging = false;
    const auto accent = w.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    const auto core = image.getPixelAt (100, 250);
    const auto sheath = image.getPixelAt (102, 250);
    EXPECT_GT (core.getAlpha(), 200);
    EXPECT_GT (sheath.getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (105, 250).getAlpha(), 0) << "nothing past 4 px from the centre line";
    EXPECT_GT (core.getBrightness(), sheath.getBrightness());
    EXPECT_LE (sheath.getRed(), accent.getRed() / 2 + 1);
}

TEST_F (MainWindowEventsTest, ArrowKeysStepPresetsAndNeverPlayOtherKeysPlay)
{
    const auto root = dataFolder().getChildFile ("Presets").getChildFile ("ALL");
    build();
    for (const auto& [bank, name] :
         { std::pair<const char*, const char*>{ "A", "One" }, { "A", "Two" }, { "B", "Three" } })
    {
        const auto file =
            root.getChildFile (bank).getChildFile (juce::String (name) + MainUI::presetFileExtension);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (processor->state.savePreset (file));
    }
    ASSERT_TRUE (processor->state.loadPreset (
        root.getChildFile ("A").getChildFile (juce::String ("Two") + MainUI::presetFileExtension)));
    auto& w = open();
    pumpMessages (20);
    ASSERT_EQ (processor->state.presetName, "Two");
    // Browsing lists the banks' files once no library download runs.
    if (auto* downloader = processor->libraryDownloader.get())
        downloader->done = true;
    w.presetBrowser->refresh();
    ASSERT_EQ (w.presetBrowser->presets.size(), 2);

    auto& keyboard = processor->state.keyboardState;
    const auto anyNoteOn = [&]
    {
        for (int n = 0; n < 128; ++n)
            if (keyboard.isNoteOnForChannels (0xffff, n))
                return true;
        return false;
    };
    w.bottomScreen->keys->setMPEMode (false);

    EXPECT_TRUE (w.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    pumpMessages (20);
    EXPECT_EQ (processor->state.presetName, "Three") << "crosses into the next bank";
    EXPECT_TRUE (w.keyHandler.keyPressed (juce::KeyPress (juce::KeyPress::upKey), w.getTopLevelComponent()));
    pumpMessages (20);
    EXPECT_EQ (processor->state.presetName, "Two");
    EXPECT_FALSE (anyNoteOn());

    // Only the top-level window's listener acts.
    EXPECT_FALSE (w.keyHandler.keyPressed (juce::KeyPress (juce::KeyPress::downKey), w.centerScreen.get()));
    pumpMessages (20);
    EXPECT_EQ (processor->state.presetName, "Two");
    EXPECT_FALSE (w.keyHandler.keyStateChanged (true, w.centerScreen.get()));

    // Other keys go to the keyboard page, which takes its note keys (it
    // plays them as their state changes).
    EXPECT_TRUE (w.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (w.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST_F (MainWindowEventsTest, TabsButtonsAndMonoFollowTheirEvents)
{
    auto& w = open();
    w.tabSelected (w.centerScreen.get(), 5);
    w.tabSelected (w.bottomScreen.get(), 2);
    w.tabSelected (w.effectRackScreen.get(), 3);
    EXPECT_EQ ((int) processor->state.values["centerTab"], 5);
    EXPECT_EQ ((int) processor->state.values["bottomTab"], 2);
    EXPECT_EQ ((int) processor->state.values["currentEffectRackTab"], 3);
    closeEditor();
    auto& again = open();
    EXPECT_EQ (shownTab (*again.centerScreen), 5);
    EXPECT_EQ (shownTab (*again.bottomScreen), 2);

    again.buttonClicked (again.savePresetButton.get());
    EXPECT_EQ (shownTab (*again.centerScreen), 6);
    again.buttonClicked (again.expansionButton.get());
    EXPECT_EQ (shownTab (*again.centerScreen), 4);
    EXPECT_FALSE (again.reloadPositionsButton->isVisible());

    // Mono from a preset disables the voice count; a preset without it enables it.
    const auto monoPreset = dataFolder().getChildFile ("Presets/ALL/M/Mono.tavoriPreset");
    const auto polyPreset = dataFolder().getChildFile ("Presets/ALL/M/Poly.tavoriPreset");
    ASSERT_TRUE (monoPreset.getParentDirectory().createDirectory());
    setNormalised (MONO_POLY, 1.0f);
    ASSERT_TRUE (processor->state.savePreset (monoPreset));
    setNormalised (MONO_POLY, 0.0f);
    ASSERT_TRUE (processor->state.savePreset (polyPreset));
    pumpMessages (20);
    EXPECT_TRUE (again.polyphonySlider->isEnabled());
    ASSERT_TRUE (processor->state.loadPreset (monoPreset));
    pumpMessages (20);
    EXPECT_FALSE (again.polyphonySlider->isEnabled());
    ASSERT_TRUE (processor->state.loadPreset (polyPreset));
    pumpMessages (20);
    EXPECT_TRUE (again.polyphonySlider->isEnabled());

    // The background under the skin's.
    // A skin background with a transparent hole shows the window's own fill.
    again.backgroundImage = juce::Image (juce::Image::ARGB, again.getWidth(), again.getHeight(), true);
    juce::Image image (juce::Image::RGB, 40, 40, true);
    {
        juce::Graphics g (image);
        g.setOrigin ({ -1, -1 });
        again.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour::fromRGB (23, 23, 23));
}

TEST_F (MainWindowEventsTest, TheImpulseResponseMenuListsSortedFilesAndLoadsTheChoice)
{
    auto& w = open();
    selectConvolver();
    const auto folder = dataFolder().getChildFile ("Impulse Responses");
    ScriptedMenuPresenter presenter;
    const auto captions = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
        return texts;
    };

    // Missing, then empty: an empty menu and no change.
    const auto nameBefore = irName();
    for (bool make : { false, true })
    {
        if (make)
            folder.createDirectory();
        w.buttonClicked (w.impulseResponseButton.get());
        EXPECT_EQ (presenter.shown, make ? 2 : 1);
        EXPECT_TRUE (captions (presenter.lastMenu).isEmpty());
        EXPECT_EQ (irName(), nameBefore);
    }

    writeImpulse (folder.getChildFile ("IR 10.wav"));
    writeImpulse (folder.getChildFile ("IR 2.wav"));
    writeImpulse (folder.getChildFile ("Deeper/IR 3.wav"));
    folder.getChildFile ("notes.txt").replaceWithText ("not a sound");
    presenter.answer = [] (const juce::PopupMenu& menu)
    { return ScriptedMenuPresenter::idOf (menu, "IR 10"); };
    w.buttonClicked (w.impulseResponseButton.get());
    EXPECT_EQ (captions (presenter.lastMenu), juce::StringArray ({ "IR 2", "IR 10" }));
    EXPECT_EQ (presenter.lastTarget, w.impulseResponseButton.get());
    pumpMessages (20);
    EXPECT_EQ (irName(), "IR 10");
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), "IR 10");

    presenter.answer = nullptr;
    w.buttonClicked (w.impulseResponseButton.get());
    EXPECT_EQ (captions (presenter.lastMenu), juce::StringArray ({ "IR 2", "IR 10*" }));
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), "IR 10");
}

TEST_F (MainWindowEventsTest, ADroppedImpulseResponseIsCopiedLoadedCaptionedAndListed)
{
    auto& w = open();
    selectConvolver();
    const auto folder = dataFolder().getChildFile ("Impulse Responses");
    juce::TemporaryFile elsewhere ("Hall.wav");
    writeImpulse (elsewhere.getFile(), 300);
    const auto dropped = elsewhere.getFile().getSiblingFile ("Hall Drop.wav");
    writeImpulse (dropped, 300);
    // An older file of that name is replaced.
    writeImpulse (folder.getChildFile ("Hall Drop.wav"), 20);

    w.impulseResponses.IRDropped (dropped);
    pumpMessages (20);
    EXPECT_EQ (folder.getChildFile ("Hall Drop.wav").getSize(), dropped.getSize());
    EXPECT_TRUE (dropped.existsAsFile());
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), "Hall Drop");
    EXPECT_EQ (irName(), "Hall Drop");
    ScriptedMenuPresenter presenter;
    w.buttonClicked (w.impulseResponseButton.get());
    EXPECT_NE (ScriptedMenuPresenter::idOf (presenter.lastMenu, "Hall Drop"), 0);

    // One from the folder itself stays put, alone.
    const auto inside = folder.getChildFile ("Room.wav");
    writeImpulse (inside);
    w.impulseResponses.IRDropped (inside);
    EXPECT_TRUE (inside.existsAsFile());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 2);
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), "Room");

    // The folder cannot be made: the drop still loads from where it lies.
    folder.deleteRecursively();
    folder.replaceWithText ("in the way");
    w.impulseResponses.IRDropped (dropped);
    pumpMessages (20);
    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), "Hall Drop");
    EXPECT_EQ (irName(), "Hall Drop");
    dropped.deleteFile();
}
} // namespace
