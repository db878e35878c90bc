#include "ui/EditorFixture.h"
#include "ui/WindowPointer.h"

#include "Identifiers.h"
#include "support/MessageLoop.h"

#include <cstdlib>
#include <set>

using namespace tavori::test;

namespace
{
// The real editor window on the desktop, driven by pointer events through
// its peer, as the desktop delivers them.
class MainWindowDesktopTest : public EditorFixture, protected WindowPointer
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real window needs a display";
        build();
        openEditor();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        attachPointer (*editor);
        ASSERT_NE (peer, nullptr);
        pumpMessages (50);
        if (auto* page = mainUI().findLibraryPage.get())
            page->setVisible (false);
    }

    void TearDown() override
    {
        if (peer != nullptr)
            send (editor.get(), { -50.0f, -50.0f }, {});
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

TEST_F (MainWindowDesktopTest, TheThreeModulationPagesShowInTheLowerTabScreenOfTheRealWindow)
{
    auto& lower = *mainUI().bottomScreen;
    const std::pair<int, juce::Component*> tabs[] = { { 1, lower.gestraPage.get() },
                                                      { 2, lower.envelopePage.get() },
                                                      { 3, lower.lfoPage.get() } };
    for (const auto& [tab, page] : tabs)
    {
        SCOPED_TRACE (tab);
        click (lower.tabButtons[tab]);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return page->isShowing(); }, 10000));
        EXPECT_EQ ((int) processor->state.values["bottomTab"], tab);
        EXPECT_GT (page->getWidth(), 100);
        for (const auto& [other, otherPage] : tabs)
            EXPECT_TRUE (other == tab || !otherPage->isShowing()) << other;

        // The page draws: not one flat colour.
        const auto image =
            editor->createComponentSnapshot (editor->getLocalArea (page, page->getLocalBounds()));
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 3u);
    }
}

TEST_F (MainWindowDesktopTest, ADestinationButtonDraggedOntoAKnobRoutesItsRow)
{
    auto& w = mainUI();
    auto& lower = *w.bottomScreen;
    click (lower.tabButtons[1]);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return lower.gestraPage->isShowing(); }, 10000));

    // Slot 1's second destination button is row 17 of EXPRESSION1.
    // Its "Dest" switch shows the slot's buttons in place of its editor.
    click (lower.gestraPage->destToggles[0]);
    auto* button = lower.gestraPage->destinationButtons[1];
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button->isShowing(); }, 10000));
    ASSERT_EQ ((int) button->getProperties()["Row"], 17);
    auto& cutoff = w.filterPanel->cutoffKnob;
    const auto start = button->getLocalBounds().getCentre().toFloat();
    send (button, start, {});
    send (button, start, left);
    const auto over = editor->getLocalPoint (&cutoff, cutoff.getLocalBounds().getCentre().toFloat());
    const auto from = editor->getLocalPoint (button, start);
    for (int i = 1; i <= 6; ++i)
        send (editor.get(), from + (over - from) * ((float) i / 6.0f), left);
    EXPECT_TRUE (w.modulationDrag.dragging);
    EXPECT_EQ (w.modulationDrag.dropTarget, &cutoff);
    send (editor.get(), over, {});

    const auto* row = processor->state.matrixState->getRow (17);
    EXPECT_EQ (row->dest, 7);
    EXPECT_EQ (row->source, 5);
    EXPECT_FALSE (w.modulationDrag.dragging);
    EXPECT_EQ (cutoff.getComponentEffect(), nullptr);
    EXPECT_FALSE (processor->isSuspended());
}
} // namespace

namespace
{
TEST_F (MainWindowDesktopTest, TheRealImpulseResponseMenuOpensOnTheButtonAndADismissalChangesNothing)
{
    auto& w = mainUI();
    w.reverbAlgorithmBox->setSelectedId (MainUI::convolverItemId, juce::sendNotificationSync);
    pumpMessages (20);
    ASSERT_TRUE (w.impulseResponseButton->isVisible());
    const auto folder = dataFolder().getChildFile ("Impulse Responses");
    folder.createDirectory();
    folder.getChildFile ("IR 1.wav").replaceWithText ("x");
    const auto caption = w.impulseResponseButton->getButtonText();

    click (w.impulseResponseButton.get());
    // It is there once something can dismiss it.
    EXPECT_TRUE (runMessageLoopUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    pumpMessages (20);
    EXPECT_EQ (w.impulseResponseButton->getButtonText(), caption);
}
} // namespace
