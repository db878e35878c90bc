/*
 * Edits, searches, saves and restores the rows of the modulation matrix. Each setter checks the
 * row index, takes the processor's callback lock, changes the row and calls the listeners before
 * releasing the lock. JUCE's lock is re-entrant, so a callback may use another setter on the same
 * thread. Loading announces itself through beforeMatrixStateChanged, then updates and reports the
 * rows one by one. The searches and getStateAsXml take no lock themselves.
 */
#include "state/ModulationMatrixState.h"

#include "state/TextNumbers.h"
#include "state/ZelAudioProcessor.h"

namespace tessan
{
namespace
{
// Same text as the MatrixRow defaults and the first source name; setRow compares names with it to
// detect an unset side.
const juce::String noneName{ "---" };
}

// Keeps a pointer to the owner, whose lock the setters take, so the processor must outlive calls
// to them.
ModulationMatrixState::ModulationMatrixState (ZelAudioProcessor& owner, const juce::StringArray& destinations)
    : processor (&owner)
    , sourceNames ({ "---", "ADSR 1", "ADSR 2", "LFO 1", "LFO 2", "Expression 1", "Expression 2",
                     "Expression 3", "Expression 4" })
    , destinationNames (destinations)
{
    rows.ensureStorageAllocated (56);
    for (int i = 0; i < numRows; ++i)
        rows.add (new MatrixRow());
}

ModulationMatrixState::~ModulationMatrixState() = default;

void ModulationMatrixState::setRow (int row, int source, int dest, const juce::String& sourceName,
                                    const juce::String& destName)
{
    if (!isRowIndex (row))
    {
        jassertfalse;
        return;
    }

    const juce::ScopedLock sl (processor->getCallbackLock());
    auto* r = rows.getUnchecked (row);

    // The names decide, not the ids: two real names switch the row on, while a destination of
    // "---" clears both ids even when a source is given.
    if (sourceName != noneName && destName != noneName)
    {
        r->enabled = true;
        r->dest = dest;
        r->source = source;
    }
    else if (destName == noneName)
    {
        r->enabled = false;
        r->dest = 0;
        r->source = 0;
    }

    r->index = row;
    r->sourceName = sourceName;
    r->destName = destName;

    // Scanned after the row has changed, so this row counts too, as do disabled rows. If rows 0
    // and 3 use source 2 and row 0 is cleared, row 3 still makes source 2 used.
    bool used = false;
    if (source >= 1)
        for (auto* other : rows)
            used = used || other->source == source;

    callListeners ([&] (Listener& l) { l.sourceEnabled (source, used, r->enabled); });
    callListeners ([&] (Listener& l) { l.rowUpdated (r, true); });
    callListeners ([&] (Listener& l) { l.rowEnabled (r); });
    // Set after the callbacks: while a row moves from destination 5 to 9, listeners see dest 9 and
    // previousDest 5.
    r->previousDest = dest;
}

// Changes the flag but keeps source and destination, so a row can be switched off and on without
// losing its routing.
void ModulationMatrixState::setRowEnabled (int row, bool enabled, bool)
{
    if (!isRowIndex (row))
    {
        jassertfalse;
        return;
    }

    // The audio thread reads the flag while it renders: change it under the lock.
    const juce::ScopedLock sl (processor->getCallbackLock());
    auto* r = rows.getUnchecked (row);
    r->enabled = enabled;
    r->index = row;
    callListeners ([&] (Listener& l) { l.rowEnabled (r); });
}

void ModulationMatrixState::setDestinationForRow (int row, int dest, const juce::String& destName)
{
    if (!isRowIndex (row))
    {
        jassertfalse;
        return;
    }

    const juce::ScopedLock sl (processor->getCallbackLock());
    auto* r = rows.getUnchecked (row);
    r->dest = dest;
    r->destName = destName;
    r->index = row;

    // Choosing a destination also switches on a row the user had disabled, provided it has a
    // source; without one the flag stays as it was.
    if (dest == 0)
        r->enabled = false;
    else if (r->source > 0)
        r->enabled = true;

    callListeners ([&] (Listener& l) { l.rowUpdated (r, true); });
    callListeners ([&] (Listener& l) { l.rowEnabled (r); });
    r->previousDest = dest;
}

// Disabled rows are included, and dest 0 returns the unrouted ones. The pointers remain owned by
// rows.
juce::Array<MatrixRow*> ModulationMatrixState::getListOfRowsRoutedToDestination (int dest) const
{
    juce::Array<MatrixRow*> routed;
    for (auto* r : rows)
        if (r->dest == dest)
            routed.add (r);
    return routed;
}

int ModulationMatrixState::findFreeRow (int first, int last) const
{
    if (last == -1)
        last = rows.size() - 1;

    // Only the destination counts, so a row with a source but no destination is free. Bounds
    // outside the table are cut to it.
    for (int i = juce::jmax (first, 0); i <= last && i < rows.size(); ++i)
        if (rows.getUnchecked (i)->dest == 0)
            return i;
    return -1;
}

std::unique_ptr<juce::XmlElement> ModulationMatrixState::getStateAsXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("Matrix");
    for (int n = 0; n < rows.size(); ++n)
    {
        const auto* r = rows.getUnchecked (n);
        // Row 3 gives keys such as "Row3dest"; setStateFromXml must build the same ones. It does
        // not read the saved index but uses the row's position.
        const juce::String prefix = "Row" + juce::String (n);
        element->setAttribute (prefix + "source", r->source);
        element->setAttribute (prefix + "sourceName", r->sourceName);
        element->setAttribute (prefix + "dest", r->dest);
        element->setAttribute (prefix + "destName", r->destName);
        element->setAttribute (prefix + "enabled", r->enabled ? 1 : 0);
        element->setAttribute (prefix + "modAmt", (double) r->modAmt);
        element->setAttribute (prefix + "index", r->index);
    }
    return element;
}

void ModulationMatrixState::setStateFromXml (const juce::XmlElement& stateElement)
{
    const juce::XmlElement* matrix = nullptr;
    for (auto* child : stateElement.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Matrix"))
        {
            matrix = child;
            break;
        }
    }

    const juce::ScopedLock sl (processor->getCallbackLock());
    callListeners ([] (Listener& l) { l.beforeMatrixStateChanged(); });

    for (int n = 0; n < rows.size(); ++n)
    {
        auto* r = rows.getUnchecked (n);

        if (matrix != nullptr)
        {
            const juce::String prefix = "Row" + juce::String (n);
            // A missing attribute leaves that field as it was, so an incomplete element merges
            // with the current row.
            if (matrix->hasAttribute (prefix + "source"))
                r->source = parseInt (matrix->getStringAttribute (prefix + "source"));
            if (matrix->hasAttribute (prefix + "sourceName"))
                r->sourceName = matrix->getStringAttribute (prefix + "sourceName");
            if (matrix->hasAttribute (prefix + "dest"))
                r->dest = parseInt (matrix->getStringAttribute (prefix + "dest"));
            if (matrix->hasAttribute (prefix + "destName"))
                r->destName = matrix->getStringAttribute (prefix + "destName");
            if (matrix->hasAttribute (prefix + "enabled"))
                r->enabled = matrix->getBoolAttribute (prefix + "enabled");
            if (matrix->hasAttribute (prefix + "modAmt"))
                r->modAmt = parseFiniteFloat (matrix->getStringAttribute (prefix + "modAmt"));

            // The audio side indexes its buffers with these ids.
            if (r->source != 0 && !isValidSource (r->source))
            {
                // With the nine names set in the constructor, ids 1 to 8 pass; a saved 9 or -1
                // becomes 0 here.
                r->source = 0;
                r->sourceName = noneName;
            }
            if (r->dest != 0 && !isValidDestination (r->dest))
            {
                r->dest = 0;
                r->destName = noneName;
            }

            r->index = n;
            // Set before rowUpdated, unlike in the setters, so a listener can no longer read the
            // replaced destination from the row; beforeMatrixStateChanged is the last call that
            // still sees it.
            r->previousDest = r->dest;
        }
        else
        {
            r->dest = 0;
            r->destName = noneName;
            r->enabled = false;
            r->modAmt = 1.0f;
            r->index = n;
            r->previousDest = 0;
        }

        callListeners ([&] (Listener& l) { l.rowUpdated (r, false); });
    }
}

void ModulationMatrixState::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ModulationMatrixState::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}
} // namespace tessan
