#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

#include <array>

namespace tessan
{
class BPMAndTimeSignature;

// An editable multi-point curve (breakpoint times 0..1 and amplitudes joined by
// bent segments) rendered into a fixed table of points. The expression sources
// use it as their shape: voices read `table` on the audio thread without a
// lock, so the table is refilled in place and always keeps its size.
class EnvelopeStages
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void envelopeChanged (const juce::String& envelopeName) = 0;
    };

    static constexpr int tableSize = 256;

    explicit EnvelopeStages (const juce::String& name, int unused1 = 0, bool unused2 = false,
                             int unused3 = 0);
    ~EnvelopeStages();

    // Appends a breakpoint with curve type 0 and a straight segment; nobody is told.
    void addStage (float time, float amplitude);
    // An index at or past the end appends instead; a negative one changes
    // nothing. The listeners are told in every case.
    void setTime (int index, float time);
    void setCurve (int index, float curve);

    // Renders the breakpoints into `table`. The table always holds tableSize
    // points; another count is rendered at that size.
    void createShapeAsDiscretArray (int points);

    std::unique_ptr<juce::XmlElement> getStateAsXml() const;
    // Applies the child of a "PluginState" element named after this envelope
    // (ignoring case), tells the listeners and renders; returns false and keeps
    // everything when there is no such child.
    bool setStateFromXml (const juce::XmlElement& stateElement);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getNumStages() const { return times.size(); }

    //==============================================================================
    juce::String name;
    // The last lookup (source value 0..1) and the level read there: written
    // by the voices on the audio thread, read by the editor on its timer.
    std::atomic<float> currentInput{ 0.0f };
    std::atomic<float> currentOutput{ 0.0f };
    juce::int32 mode = 0;
    juce::int32 polarity = 0;
    juce::int32 grid = 0;
    juce::int32 trigger = 1;
    juce::String presetName{ "Default" };
    BPMAndTimeSignature* tempo = nullptr;
    juce::int32 source = 0;
    std::array<float, tableSize> table{};
    bool tableEnabled = true;

private:
    juce::Array<Listener*> listeners;

public:
    double sampleRate = 44100.0;
    bool sustainOn = false;
    bool loopFlag = false;
    bool loopFlag2 = false;
    juce::int32 loopStart = 3;
    juce::int32 loopEnd = -1;
    juce::Array<float> times;
    juce::Array<float> amps;
    juce::Array<int> curveTypes;
    juce::Array<float> curves;

private:
    void callListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeStages)
};
} // namespace tessan
