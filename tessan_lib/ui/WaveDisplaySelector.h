#pragma once

#include "dsp/Wavetable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tessan
{
class PluginState;

// The button that shows a wavetable's cycle and chooses another table. Under
// the mouse it shows "<" and ">" (previous and next table) and "Edit"; a click
// on the curve opens a menu of the tables, as text or as thumbnails, or of the
// ".wav" files under the preset folders in file-list mode. It follows its
// table as a listener and tells its own listeners when the table changed.
//
// Threads: message thread, except wavetableChanged, which runs on the thread
// that changed the table. Off the message thread it only hands the change to
// the asynchronous update, which takes the name and position over (and tells
// the edit listeners) on the message thread, so no paint reads a string being
// replaced. modulationValue and the table's load progress are polled as
// relaxed atomics.
class WaveDisplaySelector : public juce::Button,
                            public juce::Button::Listener,
                            public Wavetable::Listener,
                            public juce::Slider::Listener,
                            public juce::Timer,
                            public juce::AsyncUpdater
{
public:
    class EditListener
    {
    public:
        virtual ~EditListener() = default;
        virtual void editClicked (WaveDisplaySelector* selector) = 0;
        virtual void wavetableChanged (WaveDisplaySelector* selector) = 0;
    };

    WaveDisplaySelector();
    ~WaveDisplaySelector() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void wavetableChanged (Wavetable* table) override;
    void wavetableSizeChanged (Wavetable* table) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void handleAsyncUpdate() override;

    // A null table changes nothing.
    void setWavetable (Wavetable* table);
    // The ".wav" files of every preset sub-folder's "LFOs" (none for "FAVORITES").
    void createWaveformFileList();
    // The closed curve paintButton fills and strokes, for the current table.
    juce::Path createCurve (int width, int height) const;

    // Shows a menu and returns the chosen id (0 when dismissed). Empty: JUCE's
    // modal menu. Tests put their own chooser here.
    std::function<int (const juce::PopupMenu&, const juce::PopupMenu::Options&)> menuRunner;

    bool darkenOnHover = true;
    float menuItemWidth = 200.0f;
    float menuItemHeight = 100.0f;
    juce::ListenerList<EditListener> editListeners;
    std::unique_ptr<juce::TextButton> editButton;
    juce::String hoverName;
    float shownLoadProgress = 0.0f;
    std::unique_ptr<juce::TextButton> previousButton;
    std::unique_ptr<juce::TextButton> nextButton;
    bool useFileList = false;
    juce::File currentFile;
    bool smoothCurve = false;
    float curveSmoothing = 1.0f;
    bool mouseIsOver = false;
    bool thumbnailMenu = false;
    bool showCentreLine = false;
    bool wasModulated = false;
    const float* modulationValue = nullptr;
    float phase = 0.0f;
    bool invert = false;
    juce::Slider* positionSlider = nullptr;
    PluginState* state = nullptr;
    float position = 0.0f;
    juce::String tableName;
    int drawHeight = 0;
    Wavetable* wavetable = nullptr;
    juce::Array<juce::File> fileList;
    float lastSliderValue = 0.0f;

private:
    struct FolderFiles
    {
        juce::String name;
        juce::Array<juce::File> files;
    };
    // The preset sub-folders in file-name order, without "FAVORITES", each with
    // its "LFOs" files in the same order.
    juce::Array<FolderFiles> findLfoFolders() const;

    bool isMultiFrame() const;
    int frameCount() const;
    // Highest frame index, never below 0.
    float lastFrame() const;
    float readModulation() const;
    void takeTableChange();
    void stepBy (int delta);
    void showNameListMenu();
    void showFileListMenu();
    int runMenu (const juce::PopupMenu& menu, int itemThatMustBeVisible);
    void setChildButtonsVisible (bool visible, bool withEdit);

    std::atomic<bool> tableChangePending{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplaySelector)
};
} // namespace tessan
