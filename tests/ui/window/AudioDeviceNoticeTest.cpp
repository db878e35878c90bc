/*
 * Opens the editor as a stand-alone application without a running device and checks where the
 * notice lies and how it reads in the rendered window. One test runs without a skin and with three
 * skins, at two sizes; the other moves the layout so that the usual place is taken. In both, a
 * StandaloneScope has to exist before openWithoutDevice() creates the editor, and
 * expectClearOfEverything() then compares the notice with all that shares the window.
 */
#include "ui/EditorFixture.h"

#include "SkinStyle.h"
#include "SkinWriter.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "window/PlainWindowArt.h"
#include "window/SkinLayout.h"

#include <map>

using namespace tavori::test;
using tavori::skins::SkinStyle;
using tavori::skins::SkinWriter;

namespace
{
// JUCE's answer to "is this a stand-alone application", as in the app.
class StandaloneScope
{
public:
    // JUCE only asks whether this pointer is set, so a function that creates nothing is enough.
    StandaloneScope()
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~StandaloneScope() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    // Initialised before the constructor's body runs, so it holds the pointer from before the
    // change, and the destructor can put it back for the tests that follow.
    decltype (juce::JUCEApplicationBase::createInstance) previous = juce::JUCEApplicationBase::createInstance;
};

// The stand-alone window opened where no output device runs.
class AudioDeviceNoticeTest : public EditorFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // The order matters: skin and settings are on disk before build(), and the device is released
    // and libraryFound set before openEditor(), so the window finds all of it when it is created.
    // An empty skin name writes neither skin nor settings.
    void openWithoutDevice (const juce::String& skin, bool libraryFound = true)
    {
        if (skin.isNotEmpty())
        {
            std::vector<SkinStyle> styles;
            for (const auto& s : SkinStyle::all())
                if (s.name == skin)
                    styles.push_back (s);
            // A name that matches no style, or two, stops here instead of testing the wrong look.
            ASSERT_EQ (styles.size(), 1u) << skin;
            ASSERT_TRUE (SkinWriter (settingsRoot(), styles).write (false).ok());
            dataFolder()
                .getChildFile ("Settings.txt")
                .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings SkinName=\"" + skin +
                                  "\" Rainbow=\"0\" Voices=\"24\"/>\n");
        }
        build();
        processor->releaseResources();
        processor->state.libraryFound = libraryFound;
        openEditor();
    }

    // The notice shares the window with nothing visible but the full-window pages it may lie on.
    static void expectClearOfEverything (MainUI& w)
    {
        const auto& notice = *w.audioDeviceNotice;
        const auto place = notice.getBounds();
        for (auto* c : w.getChildren())
        {
            if (c == &notice || !c->isVisible())
                continue;
            // Such a page covers the window, so its own bounds would always meet the notice. Its
            // children are compared instead, converted from page to window coordinates.
            if (c == w.findLibraryPage.get() || c == w.missingInstrumentPage.get())
            {
                for (auto* pageChild : c->getChildren())
                    EXPECT_FALSE (!pageChild->isVisible() ||
                                  w.getLocalArea (c, pageChild->getBounds()).intersects (place))
                        << "over the page's " << pageChild->getName() << " "
                        << pageChild->getBounds().toString();
                continue;
            }
            EXPECT_FALSE (c->getBounds().intersects (place))
                << "over " << c->getName() << " " << c->getComponentID() << " " << c->getBounds().toString();
        }
        // Captions are painted rather than being child components, so the loop above can't see
        // them.
        if (!w.backgroundImage.isValid())
            for (const auto& t : PlainWindowArt::texts (w))
                EXPECT_FALSE (t.area.intersects (place)) << "over the caption " << t.text;
    }
};

TEST_P (AudioDeviceNoticeTest, ShowsAtOnceOnItsOwnFieldReadableAndClearOfEveryControl)
{
    const StandaloneScope standalone;
    const juce::String skin (GetParam());
    openWithoutDevice (skin);
    auto& w = mainUI();
    auto& notice = *w.audioDeviceNotice;

    // No timer tick, no layout change yet: placed, shown and on top.
    EXPECT_TRUE (notice.isVisible());
    // The last child is the topmost one in JUCE.
    EXPECT_EQ (w.getIndexOfChildComponent (&notice), w.getNumChildComponents() - 1);
    EXPECT_TRUE (w.getLocalBounds().contains (notice.getBounds()));
    EXPECT_GT (notice.getHeight(), 20);
    // Both start as true, so the check below passes only if the notice really turns its clicks
    // off.
    bool clicks = true, childClicks = true;
    notice.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "the controls around it must answer";
    EXPECT_TRUE (notice.getText().contains ("No audio device could be opened"));
    EXPECT_TRUE (notice.getText().contains ("Options > Audio/MIDI Settings..."));
    expectClearOfEverything (w);

    // Each line whole in its font, and not shrunk to nothing.
    const auto font = notice.fittedFont();
    // The height limit is needed beside the width check: a font shrunk far enough would make any
    // line fit.
    EXPECT_GE (font.getHeight(), 16.0f);
    for (const auto& line : juce::StringArray::fromLines (notice.getText()))
        EXPECT_LE (font.getStringWidthFloat (line), (float) notice.textArea().getWidth()) << line;

    const auto name = skin.isEmpty() ? juce::String ("no skin") : skin;
    for (const double scale : { 1.0, 0.5 })
    {
        SCOPED_TRACE (name + " at " + juce::String (scale));
        // As the user's resize sets it.
        editor->applyBoundsToComponent (
            *editor, { 0, 0, juce::roundToInt (1800 * scale), juce::roundToInt (1300 * scale) });
        // Lets work posted by the resize run before the picture is taken.
        pumpMessages (5);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        saveSnapshot (image, "NoDevice-" + name.removeCharacters (" ") + "-" + (scale == 1.0 ? "1" : "0.5"));
        ASSERT_TRUE (notice.isVisible());

        // Its own field under the text, whatever the skin drew there, and ink that stands out from it.
        const auto area = editor->getLocalArea (&notice, notice.getLocalBounds()).reduced (3);
        // Counts how often each exact colour occurs. The text covers less than the ground it
        // stands on, so the most frequent colour is the field.
        std::map<juce::uint32, int> counts;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];
        const auto field = std::max_element (counts.begin(), counts.end(),
                                             [] (auto& a, auto& b) { return a.second < b.second; });
        const juce::Colour under (field->first);
        // Exact equality also shows that the field is opaque: a skin shining through would shift
        // the colour.
        EXPECT_EQ (under, notice.fieldColour);
        // Blended glyph edges with less contrast are left out. Half the scale leaves about a
        // quarter of the pixels, 1500 / 4 = 375, and thinner strokes blend more, hence the lower
        // limit of 100.
        int ink = 0;
        for (const auto& [argb, n] : counts)
            if (SkinStyle::contrast (juce::Colour (argb), under) >= 4.5)
                ink += n;
        EXPECT_GT (ink, scale == 1.0 ? 1500 : 100) << "text that contrasts with its field";
    }
}

INSTANTIATE_TEST_SUITE_P (Skins, AudioDeviceNoticeTest, ::testing::Values ("", "Black", "Light", "Skin 1"),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters, digits and underscores and may
                              // not be empty: "Skin 1" becomes "Skin1", and the empty name needs a
                              // word of its own.
                              const juce::String s (info.param);
                              return s.isEmpty() ? std::string ("NoSkin")
                                                 : s.removeCharacters (" ").toStdString();
                          });

TEST_F (AudioDeviceNoticeTest, OverTheLibraryPageAndAMovedLayoutItFindsAFreePlace)
{
    const StandaloneScope standalone;
    // A positions file that puts the preset box where the notice would go,
    // in a window with room to spare below.
    auto positions = SkinLayout::createPositionsElement();
    positions->setAttribute ("WindowSize", "0 0 1800 1360");
    // Moved only 40 to the left, so the preset box still overlaps the usual place without matching
    // it.
    positions->setAttribute ("Preset",
                             SkinLayout::toText (SkinLayout::audioDeviceNoticeArea().translated (-40, 0)));
    writeSkinPositions (positions->toString());
    openWithoutDevice ({}, false);
    auto& w = mainUI();
    // Shows that the positions file was read. With the default layout the usual place would be
    // free and the test would prove nothing.
    ASSERT_NE (processor->state.positions, nullptr);
    ASSERT_NE (w.findLibraryPage, nullptr);
    ASSERT_TRUE (w.findLibraryPage->isVisible());
    EXPECT_TRUE (w.audioDeviceNotice->isVisible());
    EXPECT_NE (w.audioDeviceNotice->getBounds(), SkinLayout::audioDeviceNoticeArea());
    EXPECT_TRUE (w.getLocalBounds().contains (w.audioDeviceNotice->getBounds()));
    expectClearOfEverything (w);

    // The page closed: the layout stays clear after the next tick.
    w.findLibraryPage->setVisible (false);
    // Called directly instead of waiting for the timer. The tick and the layout each get the
    // chance to move the notice; putting it back in its usual place would lay it over the preset
    // box.
    w.timerCallback();
    w.resized();
    expectClearOfEverything (w);
}
} // namespace
