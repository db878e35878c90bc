#pragma once

#include "state/ListenerCalls.h"
#include "state/MatrixRow.h"

#include <juce_core/juce_core.h>

namespace tessan
{
class ZelAudioProcessor;

// The saved half of the modulation routing: 32 rows of source, destination,
// amount and on/off, the display names of sources and destinations, and the
// current modulation value of every destination for the knobs' rings. Every
// row change runs under the processor's callback lock and reaches the listeners
// (the audio-side matrices among them) while that lock is held.
class ModulationMatrixState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rowUpdated (MatrixRow* row, bool apply) = 0;
        virtual void sourceEnabled (int source, bool used, bool rowEnabled) = 0;
        virtual void matrixStateChanged (bool rebuild) = 0;
        virtual void beforeMatrixStateChanged() {}
        virtual void rowEnabled (MatrixRow*) {}
    };

    static constexpr int numDestinationValues = 150;
    static constexpr int defaultNumRows = 32;

    ModulationMatrixState (ZelAudioProcessor& owner, const juce::StringArray& destinationNames);
    ~ModulationMatrixState();

    //==============================================================================
    // Callers pass row indices 0 .. numRows - 1 and ids from the name lists.
    void setRow (int row, int source, int dest, const juce::String& sourceName, const juce::String& destName);
    void setRowEnabled (int row, bool enabled, bool unused = false);
    void setDestinationForRow (int row, int dest, const juce::String& destName);

    // The rows whose destination is dest, in row order.
    juce::Array<MatrixRow*> getListOfRowsRoutedToDestination (int dest) const;
    // First row from first to last (both included; last = -1 means the last row)
    // without a destination, or -1.
    int findFreeRow (int first, int last = -1) const;

    std::unique_ptr<juce::XmlElement> getStateAsXml() const;
    // Applies the "Matrix" child of a "PluginState" element; without one, every
    // row loses its destination and keeps its source.
    void setStateFromXml (const juce::XmlElement& stateElement);

    // Ids that index the name lists; anything else means "none".
    bool isValidSource (int source) const { return juce::isPositiveAndBelow (source, sourceNames.size()); }
    bool isValidDestination (int dest) const
    {
        return juce::isPositiveAndBelow (dest, destinationNames.size());
    }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    ZelAudioProcessor& getProcessor() const { return *processor; }
    MatrixRow* getRow (int row) const { return rows[row]; }
    int getNumRows() const { return numRows; }

    //==============================================================================
    // Written by the audio thread while the matrix is summed, read by the knobs;
    // both sides go through PolledFloat (relaxed atomics).
    float destinationValues[numDestinationValues] = {};
    int firstGlobalDestination = 129;

private:
    ZelAudioProcessor* processor;

public:
    juce::StringArray sourceNames;
    juce::StringArray destinationNames;

private:
    juce::Array<Listener*> listeners;

public:
    juce::OwnedArray<MatrixRow> rows;

private:
    int numRows = defaultNumRows;

    bool isRowIndex (int row) const { return juce::isPositiveAndBelow (row, rows.size()); }

    // Last registered first; when a call removes listeners, go on from the new end.
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        callLastFirst (listeners, callback);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrixState)
};
} // namespace tessan
