#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"

using namespace tavori::test;

namespace
{
// Pixels of the area (in window units) brighter than the window's background.
int inked (const juce::Image& image, juce::Rectangle<int> area, float scale)
{
    int count = 0;
    const auto a = (area.toFloat() * scale).toNearestInt().getIntersection (image.getBounds());
    for (int y = a.getY(); y < a.getBottom(); ++y)
        for (int x = a.getX(); x < a.getRight(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
    return count;
}

class MainWindowRenderTest : public EditorFixture, public ::testing::WithParamInterface<float>
{
};

TEST_P (MainWindowRenderTest, EverySectionDrawsSomethingAtBothScales)
{
    const float scale = GetParam();
    build();
    processor->state.libraryFound = true;
    processor->state.values.set ("centerTab", 3);
    openEditor();
    auto& w = mainUI();
    pumpMessages (30);
    const auto suffix = juce::String (scale == 1.0f ? "1" : "0.5");

    const auto image = paintAtScale (w, scale);
    saveSnapshot (image, "MainWindow-effects-" + suffix);
    for (auto* c : { (juce::Component*) w.filterPanel.get(), (juce::Component*) w.centerScreen.get(),
                     (juce::Component*) w.bottomScreen.get(), (juce::Component*) w.masterAttackKnob.get(),
                     (juce::Component*) w.reverbMixKnob.get(), (juce::Component*) w.delayLeftSpeedBox.get(),
                     (juce::Component*) w.presetBox.get(), (juce::Component*) w.centerScreen->tabButtons[0] })
    {
        SCOPED_TRACE (c->getName().toStdString() + " " + c->getBounds().toString().toStdString());
        EXPECT_GT (inked (image, c->getBounds(), scale), 10);
    }

    // The other pages, one after the other.
    const std::pair<int, const char*> centrePages[] = { { 0, "scope" }, { 2, "browser" }, { 5, "settings" } };
    for (const auto& [tab, name] : centrePages)
    {
        w.centerScreen->setTabToShow (tab);
        saveSnapshot (paintAtScale (w, scale), juce::String ("MainWindow-") + name + "-" + suffix);
    }
    const std::pair<int, const char*> lowerPages[] = { { 1, "gestra" }, { 2, "envelopes" }, { 3, "lfos" } };
    for (const auto& [tab, name] : lowerPages)
    {
        w.bottomScreen->setTabToShow (tab);
        const auto lower = paintAtScale (w, scale);
        saveSnapshot (lower, juce::String ("MainWindow-lower-") + name + "-" + suffix);
        EXPECT_GT (inked (lower, w.bottomScreen->getBounds(), scale), 100) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, MainWindowRenderTest, ::testing::Values (1.0f, 0.5f));
} // namespace
