#include "AtmosphereComponent.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The atmosphere page in a window on the desktop; its sample menu is JUCE's
// own pop-up, driven through the windows' peers as the desktop's mouse drives them.
class AtmosphereWindowTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "the pop-up menu needs a display";
        build();
        processor->sampleLayerWave.clear();
        for (const auto* name : { "Air.wav", "Bell.wav", "Choir.wav" })
        {
            const auto file = dataFolder().getChildFile ("Samples").getChildFile (name);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (writeSampleFile (file, SampleFormat::wav, 1, 44100.0, 4410));
        }
        page = std::make_unique<AtmosphereComponent> (&processor->state);
        page->setLookAndFeel (&processor->state.getLookAndFeel());
        window.setSize (1456, 312);
        page->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*page);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        window.toFront (true);
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        pumpMessages (100);
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        if (page != nullptr)
            page->setLookAndFeel (nullptr);
        window.removeFromDesktop();
        page.reset();
    }

    void send (juce::ComponentPeer& target, juce::Point<float> inWindow, juce::ModifierKeys mods)
    {
        time += 30;
        // The X event handler sets these before it hands an event to the peer;
        // the pop-up polls them.
        juce::ModifierKeys::currentModifiers = mods;
        target.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, time);
    }

    // The pop-up's window: the desktop component that is neither ours nor a tooltip.
    juce::Component* findMenuWindow() const
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i);
                c != &window && c->isShowing() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    juce::Component window;
    std::unique_ptr<AtmosphereComponent> page;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
};
} // namespace

TEST_F (AtmosphereWindowTest, ASampleChosenFromThePopUpWithTheMouseLoadsAndShows)
{
    // A click in the middle of the menu, between its arrows, opens the pop-up.
    const auto centre = page->sampleCombo.getBounds().getCentre().toFloat();
    send (*peer, centre, {});
    send (*peer, centre, left);
    send (*peer, centre, {});
    juce::Component* menu = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (menu = findMenuWindow()) != nullptr; }, 3000));
    ASSERT_GE (menu->getNumChildComponents(), 4); // "---" and the three files
    pumpMessages (300); // a release this soon after opening would count as the opening click's

    // Item 3 is "Bell": hover, press, release. The pointer itself stays where it
    // is (other test processes share it); every event highlights the item again.
    auto* menuPeer = menu->getPeer();
    ASSERT_NE (menuPeer, nullptr);
    const auto item =
        menu->getChildComponent (2)->getBounds().getCentre().toFloat() * menu->getDesktopScaleFactor();
    send (*menuPeer, item, {});
    pumpMessages (150);
    send (*menuPeer, item, left);
    pumpMessages (50);
    send (*menuPeer, item, left);
    send (*menuPeer, item, {});

    const auto bell = dataFolder().getChildFile ("Samples/Bell.wav");
    ASSERT_TRUE (runMessageLoopUntil (
        [&] { return processor->sampleLayerWave.getFile() == bell && !processor->sampleLayerWave.isBusy(); },
        5000));
    EXPECT_EQ (processor->sampleLayerWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (processor->state.getStringParameter (SAMPLE_NAME)->value, "Bell");
    EXPECT_EQ (page->sampleCombo.getText(), "Bell");
    EXPECT_EQ (page->sampleCombo.getSelectedItemIndex(), 2);
    EXPECT_EQ (parameter (SAMPLE_ON).getValue(), 1.0f);
    EXPECT_EQ (findMenuWindow(), nullptr);
}
