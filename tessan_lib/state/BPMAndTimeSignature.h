#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace tessan
{
// The tempo notifier. The audio thread publishes the host's tempo and time
// signature; a 250 ms timer on the message thread tells the listeners once per
// tick when something changed. The four values travel as one snapshot behind a
// sequence counter, so no reader ever sees half of a change.
class BPMAndTimeSignature : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void BPMOrTimeSigChanged (double bpm, int numerator, int denominator) = 0;
    };

    struct Snapshot
    {
        double bpm = 120.0;
        double bpmReciprocal = 1.0 / 120.0;
        int denominator = 4;
        int numerator = 4;
    };

    BPMAndTimeSignature();
    ~BPMAndTimeSignature() override;

    void timerCallback() override;

    // Audio thread: stores the values and flags a change when any of the three
    // differs from the stored ones. Never blocks.
    void setFromHost (double newBpm, int newNumerator, int newDenominator);

    // Any thread.
    Snapshot getSnapshot() const;
    double getBpm() const { return getSnapshot().bpm; }
    double getBpmReciprocal() const { return getSnapshot().bpmReciprocal; }
    int getNumerator() const { return getSnapshot().numerator; }
    int getDenominator() const { return getSnapshot().denominator; }
    bool isChangePending() const { return changed.load (std::memory_order_acquire); }

    void addListener (Listener* l);
    void removeListener (Listener* l);
    bool isListening (Listener* l) const { return listeners.contains (l); }

private:
    juce::ListenerList<Listener> listeners;

    std::atomic<double> bpm{ 120.0 };
    std::atomic<double> bpmReciprocal{ 1.0 / 120.0 };
    std::atomic<int> denominator{ 4 };
    std::atomic<int> numerator{ 4 };
    std::atomic<bool> changed{ false };
    std::atomic<unsigned> sequence{ 0 };

    // Lets a listener find out, when it goes, whether the notifier is still there to leave.
    JUCE_DECLARE_WEAK_REFERENCEABLE (BPMAndTimeSignature)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BPMAndTimeSignature)
};
} // namespace tessan
