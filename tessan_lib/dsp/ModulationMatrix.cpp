/*
 * Keeps the audio side of the routing in step with the state's rows. The state reports row changes
 * through the listener callbacks: rowUpdated edits the connection list and the buffers of the
 * destinations involved, while createConnections rebuilds both from nothing. Both work under the
 * processor's callback lock, which the query methods do not take. The state must outlive this
 * object, since the destructor still calls it.
 */
#include "dsp/ModulationMatrix.h"

#include "state/SuspensionHolder.h"
#include "state/ZelAudioProcessor.h"

namespace tessan
{
ModulationMatrix::ModulationMatrix (ModulationMatrixState* matrixState)
    : rowCount (matrixState->getNumRows())
    , state (matrixState)
{
    // Room for every row, so routing changes never reallocate the list the audio thread walks.
    connections.ensureStorageAllocated (juce::jmax (rowCount, state->rows.size()));
    state->addListener (this);
}

ModulationMatrix::~ModulationMatrix()
{
    // Unregistering comes first, so that no row change can allocate a buffer again once they are
    // freed.
    state->removeListener (this);
    const juce::ScopedLock sl (getCallbackLock());
    connections.clear();
    for (int dest = 0; dest < numDestinations; ++dest)
        freeBuffer (dest);
}

const juce::CriticalSection& ModulationMatrix::getCallbackLock() const
{
    return state->getProcessor().getCallbackLock();
}

bool ModulationMatrix::isRouted (const MatrixRow& row) const
{
    return row.source > 0 && state->isValidSource (row.source) && row.dest > 0 && isBufferIndex (row.dest);
}

// Looks at the destination alone: a row that is disabled or has no valid source still counts and
// keeps the buffer.
bool ModulationMatrix::isTargetedByAnyRow (int dest) const
{
    for (auto* r : state->rows)
        if (r->dest == dest)
            return true;
    return false;
}

void ModulationMatrix::allocateBuffer (int dest)
{
    // An existing buffer keeps its contents, since other rows may share it.
    if (isBufferIndex (dest) && destinationBuffers[dest] == nullptr)
        destinationBuffers[dest] = new float[bufferSize]();
}

void ModulationMatrix::freeBuffer (int dest)
{
    if (!isBufferIndex (dest))
        return;
    delete[] destinationBuffers[dest];
    destinationBuffers[dest] = nullptr;
}

void ModulationMatrix::freeBufferUnlessTargeted (int dest)
{
    if (isBufferIndex (dest) && !isTargetedByAnyRow (dest))
        freeBuffer (dest);
}

void ModulationMatrix::createConnections()
{
    SuspensionHolder suspension (state->getProcessor().getSuspension());
    suspension.hold();
    {
        const juce::ScopedLock sl (getCallbackLock());
        // clearQuick keeps the list's storage. The buffers are all replaced, so pointers fetched
        // earlier through getDestinationBuffer are invalid afterwards.
        connections.clearQuick();
        for (int dest = 0; dest < numDestinations; ++dest)
            freeBuffer (dest);

        for (auto* r : state->rows)
        {
            if (isRouted (*r))
            {
                connections.add (r);
                allocateBuffer (r->dest);
            }
        }
    }
    suspension.release();
}

void ModulationMatrix::rowUpdated (MatrixRow* row, bool apply)
{
    if (!apply || row == nullptr)
        return;

    const juce::ScopedLock sl (getCallbackLock());
    // previousDest must still hold the target from before this change. A move from 12 to 20
    // allocates 20, then frees 12 unless another row points there.
    const int previous = row->previousDest;

    if (isRouted (*row))
    {
        if (!connections.contains (row))
            connections.add (row);
        allocateBuffer (row->dest);
        if (row->dest != previous)
            freeBufferUnlessTargeted (previous);
    }
    else
    {
        connections.removeFirstMatchingValue (row);
        freeBufferUnlessTargeted (previous);
    }
}

// Acts only on a row that is off: its target's buffer is zeroed, other rows' sums included, so no
// old values linger.
void ModulationMatrix::rowEnabled (MatrixRow* row)
{
    if (row == nullptr || row->enabled || !isBufferIndex (row->dest))
        return;

    const juce::ScopedLock sl (getCallbackLock());
    if (auto* buffer = destinationBuffers[row->dest])
        juce::FloatVectorOperations::clear (buffer, bufferSize);
}

bool ModulationMatrix::isAnySourceBeingUsed (int source1, int source2, int source3, int source4) const
{
    const int ids[] = { source1, source2, source3, source4 };
    for (auto* r : state->rows)
    {
        if (!r->enabled)
            continue;
        for (int id : ids)
            if (id > 0 && r->source == id)
                return true;
    }
    return false;
}

bool ModulationMatrix::isVoiceDestination (int dest) const
{
    if (dest == pitchDestination || dest == volumeDestination)
        return isBufferIndex (dest);
    return dest >= 1 && dest < state->firstGlobalDestination;
}

bool ModulationMatrix::isLfoDestination (int dest) const
{
    // With a first global destination of 50 and 4 LFOs this covers 42 to 49. The limit of 1 keeps
    // destination 0 out when the first global one is small.
    const int first = state->firstGlobalDestination;
    return dest >= juce::jmax (1, first - 2 * lfoCount) && dest < first;
}

bool ModulationMatrix::isGlobalDestination (int dest) const
{
    return dest >= state->firstGlobalDestination && isBufferIndex (dest) && dest != pitchDestination;
}

float* ModulationMatrix::getDestinationBuffer (int dest) const
{
    return isBufferIndex (dest) ? destinationBuffers[dest] : nullptr;
}
} // namespace tessan
