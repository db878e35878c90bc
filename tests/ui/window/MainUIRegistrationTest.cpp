/*
 * Opens and closes the plug-in window on a prepared processor and checks that the links made on
 * opening are gone after closing. A baseline of listener counts is taken before the first opening,
 * expectRegistered looks at the open window, and expectUnregistered compares the processor with
 * the baseline afterwards. poke then sets off the processor's notifications, so that a leftover
 * pointer would be used after its target was freed. Further tests close the window while a pool
 * job or an audio thread is still running, where the order of teardown matters.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "state/EffectRackOrder.h"
#include "state/ModulationMatrixState.h"

#include <atomic>
#include <thread>

using namespace tavori::test;

namespace
{
class MainUIRegistrationTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
    }

    // Runs on the calling thread, so a test can read the scope's state as soon as this returns.
    // The length matches the block size given to prepareToPlay.
    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Throws instead of using ASSERT_NE, because that macro returns without a value and can't be
    // used in a function that returns a reference.
    tessan::StringParameter& reverbIrName() const
    {
        auto* s = processor->state.getStringParameter (REVERB_IR_NAME);
        if (s == nullptr)
            throw std::runtime_error ("no REVERB_IR_NAME");
        return *s;
    }

    void expectRegistered (MainUI& window)
    {
        auto& p = *processor;
        EXPECT_TRUE (p.mainWindowOpen.load());
        EXPECT_TRUE (p.audioListenersEnabled.load());
        // Size and first entry together prove that the scope is the sole audio listener. An entry
        // left by an earlier window would make the size 2.
        EXPECT_EQ (p.audioListeners.size(), 1);
        EXPECT_EQ (p.audioListeners.getFirst(), window.scope.get());
        EXPECT_TRUE (p.state.listeners.contains (&window));
        EXPECT_TRUE (reverbIrName().listeners.contains (&window.impulseResponses));
        EXPECT_EQ (parameter (PITCH_WHEEL).slider, window.pitchWheelKnob.get());
        EXPECT_EQ (parameter (MOD_WHEEL).slider, window.modWheelKnob.get());
        EXPECT_EQ (p.expansionInstaller.listener, &window.reports);
        EXPECT_TRUE (p.state.getEffectRackOrder (EFFECT_RACK)->listeners.contains (window.effectPage.get()));
    }

    // What reached the window reaches nothing freed once it closed (ASan
    // watches): parameter refreshes and listeners, string changes, preset
    // loads, levels, matrix and rack-order changes.
    void poke()
    {
        auto& p = *processor;
        setNormalised (PITCH_WHEEL, 0.9f);
        setNormalised (MOD_WHEEL, 0.4f);
        // Going to 1 and then to 0 makes at least one real change, whatever the parameter held
        // before.
        setNormalised (MONO_POLY, 1.0f);
        setNormalised (MONO_POLY, 0.0f);
        setNormalised (FILTER_CUTOFF, 0.3f);
        // Parameter refreshes are delivered through the message loop, so it has to run here for
        // them to reach a leftover control.
        pumpMessages (50);
        p.state.setStringParameter (REVERB_IR_NAME, "Hall");
        p.state.callListeners ([] (tessan::PluginState::Listener& l) { l.presetLoaded(); });
        // Raising the flag by hand gives the tick levels to hand on without rendering audio.
        p.levelMeter->levelsReady = true;
        p.levelMeter->timerCallback();
        p.state.matrixState->setRowEnabled (12, true);
        p.state.matrixState->setRowEnabled (12, false);
        p.state.getEffectRackOrder (EFFECT_RACK)->notifyListeners();
    }

    // Holds counts for the two lists whose size without a window is not assumed. The other links
    // are compared with fixed values such as nullptr or an empty list.
    struct Baseline
    {
        int irListeners = 0;
        int rackOrderListeners = 0;
    };

    // For the "before" value, call this with no window open, or the window's own listeners are
    // counted in and the later comparison proves nothing.
    Baseline takeBaseline() const
    {
        auto& p = *processor;
        Baseline b;
        b.irListeners = reverbIrName().listeners.size();
        b.rackOrderListeners = p.state.getEffectRackOrder (EFFECT_RACK)->listeners.size();
        return b;
    }

    void expectUnregistered (const Baseline& before)
    {
        auto& p = *processor;
        const auto now = takeBaseline();
        EXPECT_EQ (now.irListeners, before.irListeners);
        EXPECT_EQ (now.rackOrderListeners, before.rackOrderListeners);
        EXPECT_EQ (p.expansionInstaller.listener, nullptr);
        // Without a downloader there is no callback to look at. The cast asks whether the function
        // object is empty.
        if (p.libraryDownloader != nullptr)
            EXPECT_FALSE ((bool) p.libraryDownloader->onAvailablePresets);
        EXPECT_FALSE (p.mainWindowOpen.load());
        EXPECT_FALSE (p.audioListenersEnabled.load());
        EXPECT_TRUE (p.audioListeners.isEmpty());
        // One listener remains because one is there before any window opens, as the first test
        // asserts.
        EXPECT_EQ (p.state.listeners.size(), 1);
        for (auto* param : p.state.parameters)
        {
            SCOPED_TRACE (param->parameterID.toStdString());
            // A parameter can be tied to several kinds of control, so each link is checked. One
            // still set here would belong to the closed window.
            EXPECT_EQ (param->slider, nullptr);
            EXPECT_EQ (param->linkedSlider, nullptr);
            EXPECT_EQ (param->button, nullptr);
            EXPECT_EQ (param->linkedButton, nullptr);
            EXPECT_EQ (param->comboBox, nullptr);
            EXPECT_EQ (param->linkedComboBox, nullptr);
            EXPECT_EQ (param->label, nullptr);
        }
    }
};

// The second round opens a window on what the first one left behind, so a stale entry shows up as
// a wrong count or a wrong pointer.
TEST_F (MainUIRegistrationTest, OpenCloseAndOpenAgainLeaveNoRegistrationBehind)
{
    const auto before = takeBaseline();
    ASSERT_EQ (processor->state.listeners.size(), 1);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        expectRegistered (mainUI());
        closeEditor();
        expectUnregistered (before);
    }
    poke();
}

// Closing has to stop the job, wait for it, and then clear the callback while the browser still
// exists. Clearing first would leave the call count at 0; not waiting would leave finished false
// and let the callback repaint a freed browser.
TEST_F (MainUIRegistrationTest, ClosingWaitsForThePresetListingToStopBeforeDroppingItsCallback)
{
    auto* downloader = processor->libraryDownloader.get();
    ASSERT_NE (downloader, nullptr);
    if (downloader->pool == nullptr)
        downloader->pool = std::make_unique<juce::ThreadPool> (LibraryDownloader::poolThreads);

    // A listing that takes long to notice the stop and then still calls the callback.
    struct SlowListing : juce::ThreadPoolJob
    {
        SlowListing (LibraryDownloader& d)
            : juce::ThreadPoolJob ("AvailablePresets")
            , downloader (d)
        {
        }
        JobStatus runJob() override
        {
            // The test waits for this before closing. A job still queued could be removed without
            // running, and the callback would never be called.
            running = true;
            while (!shouldExit())
                juce::Thread::sleep (1);
            // Keeps the job alive well past the stop request, so a close that doesn't wait returns
            // while finished is still false.
            juce::Thread::sleep (300);
            juce::StringArray list;
            // Works on a copy and skips an empty one, so a callback cleared too early shows as a
            // missing call, not as an exception.
            if (auto callback = downloader.onAvailablePresets)
                callback (list);
            finished = true;
            return jobHasFinished;
        }
        LibraryDownloader& downloader;
        std::atomic<bool> running{ false };
        std::atomic<bool> finished{ false };
    };

    openEditor();
    auto* browser = mainUI().presetBrowser.get();
    std::atomic<int> calls{ 0 };
    // Set after opening, so this is the callback in place when the window closes. The repaint
    // touches the browser, which makes a late call visible to ASan.
    downloader->onAvailablePresets = [&calls, browser] (juce::StringArray&)
    {
        ++calls;
        browser->repaint();
    };
    SlowListing job (*downloader);
    // With false the pool does not delete the job, which lives on this stack. It must have left
    // the pool before the test returns.
    downloader->pool->addJob (&job, false);
    while (!job.running.load())
        juce::Thread::sleep (1);

    closeEditor();
    EXPECT_TRUE (job.finished.load()) << "the window went while the job could still call into it";
    EXPECT_EQ (calls.load(), 1);
    EXPECT_FALSE ((bool) downloader->onAvailablePresets);
    EXPECT_FALSE (downloader->pool->contains (&job));
}

TEST_F (MainUIRegistrationTest, TheScopeHearsBlocksOnlyWhileTheWindowIsOpen)
{
    openEditor();
    auto& scope = *mainUI().scope;
    // A full block is passed over when the next sample arrives.
    renderBlock();
    // The 512 samples fill the scope exactly, so the index stands at blockLength and nothing is
    // ready until the second block brings one more sample.
    EXPECT_EQ (scope.collectIndex, StereoScope::blockLength);
    EXPECT_FALSE (scope.blockReady.load());
    renderBlock();
    EXPECT_TRUE (scope.blockReady.load());
    scope.blockReady = false;

    // The flag goes first: with it clear the list is not walked.
    processor->audioListenersEnabled = false;
    // The scope is still in the list at this point, so an unmoved index shows that the flag alone
    // keeps the audio away.
    const int collected = scope.collectIndex;
    renderBlock();
    EXPECT_EQ (scope.collectIndex, collected);
    EXPECT_FALSE (scope.blockReady.load());
    processor->audioListenersEnabled = true;

    closeEditor();
    renderBlock(); // a freed scope would be called here
    EXPECT_TRUE (processor->audioListeners.isEmpty());
}

TEST_F (MainUIRegistrationTest, OpeningAndClosingDuringPlaybackNeverReachesAFreedScope)
{
    // A host's audio thread: blocks under the callback lock, with notes coming and going.
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int n = 0; !stop.load(); ++n)
            {
                midi.clear();
                // Notes start at n = 0, 8, 16 with pitches 48, 56, 64 and then repeat. Each is
                // released five blocks later, at n = 5, 13, 21.
                if (n % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
                else if (n % 8 == 5)
                    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
                {
                    // The inner braces release the lock before the count and the yield, so another
                    // thread can take it between blocks.
                    const juce::ScopedLock sl (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                ++blocks;
                std::this_thread::yield();
            }
        });

    const auto before = takeBaseline();
    for (int round = 0; round < 50; ++round)
    {
        openEditor();
        if (round == 0)
            expectRegistered (mainUI());
        // Each window hears the running audio before it closes again.
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) eventTimeoutMs;
        // The deadline turns a scope that hears nothing into a failed check instead of an endless
        // loop.
        bool heard = false;
        while (!(heard = mainUI().scope->blockReady.load()) && juce::Time::getMillisecondCounter() < until)
            std::this_thread::yield();
        EXPECT_TRUE (heard) << round;
        closeEditor();
        // Two more blocks are needed because the first may have begun before the count was read.
        // From 100 the wait ends at 102, and that last block ran entirely with the window closed.
        const int after = blocks.load();
        while (blocks.load() < after + 2 && juce::Time::getMillisecondCounter() < until)
            std::this_thread::yield();
    }
    stop = true;
    // The thread uses this function's locals by reference, so it has to end before they go, and
    // before the processor is inspected.
    audio.join();
    EXPECT_TRUE (processor->audioListeners.isEmpty());
    EXPECT_FALSE (processor->audioListenersEnabled.load());
    expectUnregistered (before);
    poke();
}

TEST_F (MainUIRegistrationTest, WheelsAreBoundToTheirParameters)
{
    openEditor();
    auto& window = mainUI();
    pumpMessages (50); // the parameters' pending refreshes
    // The wheel moves the parameter, as the user's drag would.
    window.pitchWheelKnob->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter (PITCH_WHEEL).getValue(), 0.25f);
    window.modWheelKnob->setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter (MOD_WHEEL).getValue(), 0.5f);
}
} // namespace
