/*
 * Opens the whole editor window on a processor and checks that the window's controls, the
 * parameters, the effect pages and the stored state agree with one another. Each test calls
 * build(), which provides the processor, and then openEditor(), which provides the window that
 * mainUI() returns. What a test prepares between the two calls is what the new window has to pick
 * up. The processor and its state outlive a closed window, so several tests close and reopen the
 * editor to see what was kept. Widget changes sent synchronously reach the parameter at once,
 * while changes going from a parameter to a widget need the message loop to run first.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "pages/effects/DelayComponent.h"
#include "pages/effects/ReverbComponent.h"
#include "support/MessageLoop.h"

using namespace tavori::test;

namespace
{
class MainWindowCompositionTest : public EditorFixture
{
protected:
    // Lets the parameters' asynchronous widget refreshes run.
    static void refresh() { pumpMessages (30); }

    // Finds a panel by the position of its name, since effectNames and panels run in parallel. An
    // unknown name gives -1 from indexOf; that or an empty slot throws with the name in the
    // message, so the test fails there and not on a bad index. The reference belongs to the page
    // and ends with the window.
    EffectComponent& effectPanel (const juce::String& name)
    {
        auto& page = *mainUI().effectPage;
        const int i = page.effectNames.indexOf (name);
        if (i < 0 || page.panels[i] == nullptr)
            throw std::runtime_error ("no effect panel " + name.toStdString());
        return *page.panels[i];
    }
};

TEST_F (MainWindowCompositionTest, EachBoundSliderMovesItsParameterAndFollowsIt)
{
    build();
    openEditor();
    auto& w = mainUI();
    // Each slider is paired with the parameter it must drive. The names need not resemble each
    // other: glideTimeKnob goes with PORTAMENTO and delayHighpassKnob with DELAY_LOWCUT.
    const std::pair<juce::Slider*, const juce::String*> sliders[] = {
        { w.masterSustainKnob.get(), &ENV_SUSTAIN },
        { w.masterVolumeKnob.get(), &VOLUME },
        { w.driveKnob.get(), &MASTER_DRIVE },
        { w.panKnob.get(), &PAN },
        { w.outputGainKnob.get(), &MAKEUP_GAIN },
        { w.glideTimeKnob.get(), &PORTAMENTO },
        { w.modWheelKnob.get(), &MOD_WHEEL },
        { w.pitchRangeSlider.get(), &PITCH_WHEEL_RANGE },
        { w.velocityCurveSlider.get(), &VEL_CURVE },
        { &w.filterPanel->cutoffKnob, &FILTER_CUTOFF },
        { &w.filterPanel->releaseKnob, &FILTER_RELEASE },
        { w.reverbMixKnob.get(), &REVERB_MIX },
        { w.delayHighpassKnob.get(), &DELAY_LOWCUT },
        { w.chorusRateKnob.get(), &CHORUS_RATE },
    };
    for (const auto& [slider, id] : sliders)
    {
        SCOPED_TRACE (id->toStdString());
        auto& p = parameter (*id);
        // In the slider's own units, whatever the parameter's type maps them to.
        const auto span = slider->getMaximum() - slider->getMinimum();
        // One interval is added because a stepped slider snaps to its grid. A slider from 0 to 100
        // in steps of 1 would get 0.1 + 1 = 1.1 as tolerance and 37 as target.
        const auto tolerance = 1.0e-3 * span + slider->getInterval();
        const auto target = slider->getMinimum() + 0.37 * span;
        const auto before = p.getValue();
        // The synchronous notification runs the listeners before setValue returns, so the
        // parameter can be read on the next line without pumping messages.
        slider->setValue (target, juce::sendNotificationSync);
        const auto moved = p.getValue();
        EXPECT_NE (moved, before);

        // Pushes the parameter at least 0.4 away from where the slider put it: 0.37 goes to 0.9,
        // 0.8 goes to 0.1. The slider must be seen to leave the target first, otherwise the final
        // comparison would also pass for a slider that never follows its parameter.
        setNormalised (*id, moved > 0.5f ? 0.1f : 0.9f);
        refresh();
        EXPECT_GT (std::abs (slider->getValue() - target), tolerance);
        setNormalised (*id, moved);
        refresh();
        EXPECT_NEAR (slider->getValue(), target, tolerance);
    }

    // A button and a box of the window.
    w.monoButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (parameter (MONO_POLY).getValue(), 1.0f);
    refresh();
    EXPECT_FALSE (w.polyphonySlider->isEnabled()) << "mono switches the voice count off";
    // The way back starts from the parameter, so both the button and the voice count have to
    // follow it without a click.
    setNormalised (MONO_POLY, 0.0f);
    refresh();
    EXPECT_FALSE (w.monoButton->getToggleState());
    EXPECT_TRUE (w.polyphonySlider->isEnabled());
}

// Two widgets share one parameter here, one in the window and one on an effect page. Each side is
// changed in turn, and the other must follow through the parameter after a refresh.
TEST_F (MainWindowCompositionTest, TheWindowsEffectControlsAndTheEffectPagesMoveTogether)
{
    build();
    openEditor();
    auto& w = mainUI();
    // The cast to a reference throws if the panel is of another type, so a wrong panel cannot go
    // unnoticed.
    auto& reverbPageMix = dynamic_cast<ReverbComponent&> (effectPanel ("Reverb")).mixKnob;
    auto& mix = parameter (REVERB_MIX);

    w.reverbMixKnob->setValue (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (mix.getRangedValue(), 0.25f, 1.0e-4f);
    refresh();
    EXPECT_NEAR (reverbPageMix.getValue(), 0.25, 1.0e-4);

    reverbPageMix.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (mix.getRangedValue(), 0.75f, 1.0e-4f);
    refresh();
    EXPECT_NEAR (w.reverbMixKnob->getValue(), 0.75, 1.0e-4);

    // A delay speed box, both ways.
    auto& pageLeft = dynamic_cast<DelayComponent&> (effectPanel ("Delay")).leftSpeedBox;
    // Item IDs start at 1 because JUCE keeps 0 for no selection, so ID 9 is the ninth entry of the
    // list.
    w.delayLeftSpeedBox->setSelectedId (9, juce::sendNotificationSync); // "1/4"
    refresh();
    EXPECT_EQ (pageLeft.getSelectedId(), 9);
    pageLeft.setSelectedId (15, juce::sendNotificationSync); // "1/16"
    refresh();
    EXPECT_EQ (w.delayLeftSpeedBox->getSelectedId(), 15);
    EXPECT_EQ (w.delayLeftSpeedBox->getText(), "1/16");

    // The reverb switch: the window's button and the effect tab's.
    auto& tabSwitch = w.effectPage->tabs[0]->onOffButton;
    // The tab's switch holds the parameter's own button slot. The window's button is attached as
    // the linked one, so this fails if the two attachments are swapped.
    EXPECT_EQ (parameter (REVERB_ONOFF).button, &tabSwitch);
    // Working from the current state makes the test independent of the default. It also guarantees
    // a real change, as a JUCE button set to the state it already has sends no notification.
    const bool was = parameter (REVERB_ONOFF).getValue() != 0.0f;
    w.reverbOnButton->setToggleState (!was, juce::sendNotificationSync);
    refresh();
    EXPECT_EQ (parameter (REVERB_ONOFF).getValue() != 0.0f, !was);
    EXPECT_EQ (tabSwitch.getToggleState(), !was);
    tabSwitch.setToggleState (was, juce::sendNotificationSync);
    refresh();
    EXPECT_EQ (w.reverbOnButton->getToggleState(), was);
}

TEST_F (MainWindowCompositionTest, TheImpulseResponseButtonShowsTheStringParameter)
{
    build();
    processor->state.setStringParameter (REVERB_IR_NAME, "Stone Hall");
    openEditor();
    EXPECT_EQ (mainUI().impulseResponseButton->getButtonText(), "Stone Hall");
    // No refresh follows, so the new text has to be on the button by the time setStringParameter
    // returns.
    processor->state.setStringParameter (REVERB_IR_NAME, "Small Room");
    EXPECT_EQ (mainUI().impulseResponseButton->getButtonText(), "Small Room");
}

// The parameter is already mono when the window is built, so the disabled state must come from
// opening it and not from a later change of the button.
TEST_F (MainWindowCompositionTest, MonoAtConstructionStartsWithThePolyphonyDisabled)
{
    build();
    setNormalised (MONO_POLY, 1.0f);
    openEditor();
    EXPECT_FALSE (mainUI().polyphonySlider->isEnabled());
}

TEST_F (MainWindowCompositionTest, EachModulatableControlPointsAtItsOwnDestination)
{
    build();
    openEditor();
    auto& w = mainUI();
    // The knobs are compared with addresses inside this array, not with its contents. Two
    // destinations holding equal values therefore cannot be mistaken for each other.
    auto* values = processor->state.matrixState->destinationValues;
    // The number is an index into both destinationValues and the window's destinationNames, so the
    // two must keep the same order. For example, reverbLowpassKnob has 27, and entry 27 of the
    // names is REVERB_HIGHCUT.
    const std::pair<tessan::Knob*, int> links[] = {
        { w.panKnob.get(), 22 },
        { w.masterVolumeKnob.get(), 21 },
        { w.driveKnob.get(), 19 },
        { w.masterAttackKnob.get(), 1 },
        { w.masterReleaseKnob.get(), 4 },
        { &w.filterPanel->cutoffKnob, 7 },
        { &w.filterPanel->resonanceKnob, 8 },
        { &w.filterPanel->envAmountKnob, 9 },
        { &w.filterPanel->attackKnob, 11 },
        { &w.filterPanel->releaseKnob, 14 },
        { w.reverbPreDelayKnob.get(), 23 },
        { w.reverbMixKnob.get(), 26 },
        { w.reverbLowpassKnob.get(), 27 },
        { w.reverbDampingKnob.get(), 28 },
        { w.chorusPredelayKnob.get(), 40 },
        { w.chorusLowpassKnob.get(), 45 },
        { w.delaySpeedKnob.get(), 46 },
        { w.delayHighpassKnob.get(), 50 },
        { w.delayModulationKnob.get(), 51 },
    };
    for (const auto& [knob, destination] : links)
    {
        SCOPED_TRACE (destination);
        EXPECT_EQ (knob->modulationValue, &values[destination]);
        EXPECT_TRUE (knob->modulationIsProportion);
    }
    // Each modulatable control's destination is the one its component ID names.
    for (const auto& [knob, destination] : links)
        EXPECT_EQ (knob->getComponentID(), w.modulationDrag.destinationNames[destination]);
    // These knobs are not modulation destinations, and their pointer has to stay null.
    for (auto* k : { w.outputGainKnob.get(), w.glideTimeKnob.get(), w.pitchWheelKnob.get() })
        EXPECT_EQ (k->modulationValue, nullptr);

    // The filter display must read the same two array elements as the cutoff and resonance knobs,
    // 7 and 8, so that both show the same modulation.
    auto& display = w.filterPanel->display;
    EXPECT_EQ (display.cutoffModulation, &values[7]);
    EXPECT_EQ (display.resonanceModulation, &values[8]);
    EXPECT_EQ (display.cutoffParameter, &parameter (FILTER_CUTOFF));
    EXPECT_EQ (display.resonanceParameter, &parameter (FILTER_RES));
    EXPECT_EQ (display.state, &processor->state);
}

TEST_F (MainWindowCompositionTest, OpensOnTheTabsTheStateHolds)
{
    build();
    // This reference stays valid across the closing and reopening below because the values belong
    // to the processor, not to the window.
    auto& values = processor->state.values;
    // The processor's own start: the browser, the first effect, the keyboard.
    EXPECT_EQ ((int) values["centerTab"], 2);
    openEditor();
    EXPECT_TRUE (mainUI().presetBrowser->isVisible());
    EXPECT_FALSE (mainUI().scope->isVisible());
    closeEditor();

    // Set while no window is open, so only the next opening can pick the values up.
    values.set ("centerTab", 3);
    values.set ("effectTab", 4);
    values.set ("bottomTab", 3);
    values.set ("currentEffectRackTab", 0);
    openEditor();
    auto& w = mainUI();
    EXPECT_TRUE (w.effectPage->isVisible());
    EXPECT_EQ (w.effectPage->getParentComponent(), w.centerScreen.get());
    // Exactly one panel may show, and only its own tab button may be lit; both follow the 4 stored
    // as effectTab.
    for (int i = 0; i < w.effectPage->panels.size(); ++i)
    {
        EXPECT_EQ (w.effectPage->panels[i]->isVisible(), i == 4) << i;
        EXPECT_EQ (w.effectPage->tabs[i]->nameButton.getToggleState(), i == 4) << i;
    }
    EXPECT_TRUE (w.bottomScreen->lfoPage->isVisible());
    EXPECT_FLOAT_EQ (w.effectPage->tabHeightFraction, 0.083f);

    // A click elsewhere is remembered for the next opening.
    w.centerScreen->tabButtons[5]->triggerClick();
    pumpMessages (20);
    EXPECT_EQ ((int) values["centerTab"], 5);
    closeEditor();
    openEditor();
    EXPECT_TRUE (mainUI().settingsPage->isVisible());
    closeEditor();

    // Without the keys: the scope, the first effect and the keyboard page.
    values.clear();
    openEditor();
    auto& fresh = mainUI();
    EXPECT_TRUE (fresh.scope->isVisible());
    EXPECT_TRUE (fresh.effectPage->panels[0]->isVisible());
    EXPECT_TRUE (fresh.bottomScreen->keys->isVisible());
    EXPECT_TRUE (fresh.centerScreen->tabButtons[0]->getToggleState());
}

TEST_F (MainWindowCompositionTest, TheLibraryPageCoversTheWholeWindowWhileTheLibraryIsMissing)
{
    build();
    // The rest depends on this start: with the library found there would be no page to look at.
    ASSERT_FALSE (processor->state.libraryFound.load());
    openEditor();
    auto& w = mainUI();
    ASSERT_NE (w.findLibraryPage, nullptr);
    EXPECT_EQ (w.findLibraryPage->getBounds(), w.getLocalBounds());
    EXPECT_EQ (w.getLocalBounds(), juce::Rectangle<int> (0, 0, 1800, 1300));
    // The point is the middle of the 1800 by 1300 window. getComponentAt returns the frontmost
    // component there, so the page must lie above everything else, not merely have the right
    // bounds.
    EXPECT_EQ (w.getComponentAt (900, 650), w.findLibraryPage.get());
    closeEditor();

    processor->state.libraryFound = true;
    openEditor();
    EXPECT_EQ (mainUI().findLibraryPage, nullptr);
}

TEST_F (MainWindowCompositionTest, TheDownloadStatusShowsOnlyWhileADownloadRuns)
{
    build();
    ASSERT_NE (processor->libraryDownloader, nullptr);
    processor->libraryDownloader->done = false;
    openEditor();
    EXPECT_TRUE (mainUI().statusLabel.isVisible());
    EXPECT_EQ (mainUI().statusLabel.getText(), "Installing Library...");
    EXPECT_TRUE (mainUI().downloadProgressBar->isVisible());
    closeEditor();

    processor->libraryDownloader->done = true;
    openEditor();
    EXPECT_FALSE (mainUI().statusLabel.isVisible());
    EXPECT_FALSE (mainUI().downloadProgressBar->isVisible());
    closeEditor();

    // A missing downloader is a valid state and must look the same as a finished one. It is
    // removed only after the window has been closed.
    processor->libraryDownloader.reset();
    openEditor();
    EXPECT_FALSE (mainUI().statusLabel.isVisible());
    EXPECT_FALSE (mainUI().downloadProgressBar->isVisible());
}

TEST_F (MainWindowCompositionTest, OnlyTheConvolverShowsTheImpulseResponseButton)
{
    build();
    // The parameter's ranged value equals the item ID, and 4 is the convolver. Size and damping
    // are switched off for it, while width stays usable with all four.
    for (int item = 1; item <= 4; ++item)
    {
        SCOPED_TRACE (item);
        setRanged (REVERB_ALGORITHM, (float) item);
        openEditor();
        auto& w = mainUI();
        const bool convolver = item == 4;
        EXPECT_EQ (w.reverbAlgorithmBox->getSelectedId(), item);
        EXPECT_EQ (w.impulseResponseButton->isVisible(), convolver);
        EXPECT_EQ (w.reverbSizeKnob->isEnabled(), !convolver);
        EXPECT_EQ (w.reverbDampingKnob->isEnabled(), !convolver);
        EXPECT_TRUE (w.reverbWidthKnob->isEnabled());
        closeEditor();
    }

    // A change of the box applies the same rule.
    setRanged (REVERB_ALGORITHM, 1.0f);
    openEditor();
    auto& w = mainUI();
    w.reverbAlgorithmBox->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_TRUE (w.impulseResponseButton->isVisible());
    EXPECT_FALSE (w.reverbSizeKnob->isEnabled());
    EXPECT_EQ (w.reverbAlgorithmBox->getText(), "Convolver");
}
} // namespace

// The status decides what is shown here: done is still false, yet the failed status hides the bar.
// The message counts what is missing, 5 listed less 3 present, hence 2 of 5.
TEST_F (MainWindowCompositionTest, AnEndedDownloadSaysHowItEndedWhereTheBarWas)
{
    build();
    ASSERT_NE (processor->libraryDownloader, nullptr);
    auto& downloader = *processor->libraryDownloader;
    downloader.done = false;
    downloader.listedArchives = 5;
    downloader.presentArchives = 3;
    downloader.status = LibraryDownloader::Status::failed;
    openEditor();
    EXPECT_FALSE (mainUI().downloadProgressBar->isVisible());
    EXPECT_TRUE (mainUI().statusLabel.isVisible());
    EXPECT_EQ (mainUI().statusLabel.getText(), "Library download failed: 2 of 5 instruments missing");
    // The label grows over the bar's place while the bar is hidden, and must give that place up
    // again once the bar returns.
    EXPECT_TRUE (mainUI().statusLabel.getBounds().contains (mainUI().downloadProgressBar->getBounds()));

    // A new start shows the bar again.
    downloader.status = LibraryDownloader::Status::running;
    // Called directly so that the window reads the new status now, without waiting for its timer.
    mainUI().timerCallback();
    EXPECT_TRUE (mainUI().downloadProgressBar->isVisible());
    EXPECT_EQ (mainUI().statusLabel.getText(), "Installing Library...");
    EXPECT_FALSE (mainUI().statusLabel.getBounds().intersects (mainUI().downloadProgressBar->getBounds()));
    closeEditor();
}
