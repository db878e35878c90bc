#pragma once

#include "state/ModulationMatrixState.h"

namespace tessan
{
// The audio-side half of the modulation routing. It follows the rows of a
// ModulationMatrixState and keeps the list of routed rows (connections) and one
// zeroed buffer per destination that some routed row targets; the owner sums
// row amount x source buffer into those buffers each sub-block. Connections
// and buffers change only under the processor's callback lock, on the thread
// that changes the routing, never during an audio block.
class ModulationMatrix : public ModulationMatrixState::Listener
{
public:
    static constexpr int numDestinations = 130;
    static constexpr int bufferSize = 4096;

    explicit ModulationMatrix (ModulationMatrixState* state);
    ~ModulationMatrix() override;

    void rowUpdated (MatrixRow* row, bool apply) override;
    void sourceEnabled (int, bool, bool) override {}
    void matrixStateChanged (bool) override {}
    void beforeMatrixStateChanged() override {}
    void rowEnabled (MatrixRow* row) override;

    // Rebuilds connections and buffers from all rows, with processing suspended.
    void createConnections();

    // True when an enabled row uses one of the sources; ids of 0 or less are ignored.
    bool isAnySourceBeingUsed (int source1, int source2, int source3, int source4) const;

    // Who computes a destination, from the state's first global destination G
    // and the LFO count L: each voice 1 .. G - 1 and the pitch and volume
    // destinations; of those, G - 2L .. G - 1 are the LFO levels and speeds,
    // which the synthesiser also computes for its global LFOs; the synthesiser's
    // global matrix G and above except the pitch destination.
    bool isVoiceDestination (int dest) const;
    bool isLfoDestination (int dest) const;
    bool isGlobalDestination (int dest) const;

    // Null when no routed row targets the destination.
    float* getDestinationBuffer (int dest) const;

    //==============================================================================
    juce::Array<MatrixRow*> connections;
    // The owner's source buffers by source id (index 0 unused).
    float* const* sourceBuffers = nullptr;
    float* destinationBuffers[numDestinations] = {};
    int pitchDestination = 60;
    int volumeDestination = 61;
    int lfoCount = 4;
    int rowCount = 0;

private:
    ModulationMatrixState* state;

    static bool isBufferIndex (int dest) { return juce::isPositiveAndBelow (dest, numDestinations); }
    bool isRouted (const MatrixRow& row) const;
    bool isTargetedByAnyRow (int dest) const;
    void allocateBuffer (int dest);
    void freeBuffer (int dest);
    void freeBufferUnlessTargeted (int dest);
    const juce::CriticalSection& getCallbackLock() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMatrix)
};
} // namespace tessan
