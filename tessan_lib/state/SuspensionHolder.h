#pragma once

#include "state/ProcessingSuspension.h"

namespace tessan
{
// One party's claim on a ProcessingSuspension. A holder holds at most one
// suspension at a time: hold() while held and release() while free do nothing.
// Destroying a holder releases it.
class SuspensionHolder
{
public:
    explicit SuspensionHolder (ProcessingSuspension& owner);
    ~SuspensionHolder();

    void hold();
    void release();
    bool isHeld() const;

private:
    friend class ProcessingSuspension;
    ProcessingSuspension& suspension;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SuspensionHolder)
};
} // namespace tessan
