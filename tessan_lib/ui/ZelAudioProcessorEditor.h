#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tessan
{
class ZelAudioProcessor;

// The framework's plug-in editor: one content component laid out at a base
// size and scaled as a whole, and a resize corner that keeps the base size's
// aspect ratio. The editor is its own bounds constrainer. It restores its size
// from the host state or from "GUISize.txt" in the data folder, saves it at
// the end of every user resize, and publishes the current scale as "uiRatio"
// in the state's run-time values.
//
// Threads: message thread only.
class ZelAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::ComponentBoundsConstrainer
{
public:
    explicit ZelAudioProcessorEditor (ZelAudioProcessor& owner);
    ~ZelAudioProcessorEditor() override;

    // Base size, limits and the first size. Call after setContent and
    // createResizer, and again whenever the base size changes.
    void initializeEditor (int width, int height, bool fixedMaximumSize, bool scaleMode);

    void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;
    void resizeEnd() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override;

    // The size file, in the state's data folder.
    juce::File getSizeFile() const;

    juce::Component* getContent() const { return content.get(); }
    juce::ResizableCornerComponent* getResizer() const { return resizer.get(); }
    double getScale() const { return scale; }
    int getBaseWidth() const { return baseWidth; }
    int getBaseHeight() const { return baseHeight; }
    bool hasFixedMaximum() const { return fixedMaximum; }

protected:
    // Takes ownership of the content and shows it as a child.
    void setContent (std::unique_ptr<juce::Component> newContent);
    // The resize corner: resizes this editor through this constrainer; the
    // editor hears its mouse events (double-click resets the size).
    void createResizer();

private:
    void setScale (double newScale);

    bool useScale = false;
    std::unique_ptr<juce::Component> content;
    ZelAudioProcessor& processor;
    int baseWidth = 400;
    int baseHeight = 200;
    double scale = 0.5;
    bool fixedMaximum = false;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAudioProcessorEditor)
};
} // namespace tessan
