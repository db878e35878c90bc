#pragma once

#include <juce_core/juce_core.h>

#include <sys/resource.h>

#include <csignal>

namespace tavori::test
{
// While it lives, no file this process writes grows beyond the given size, as
// on a full disk: the kernel cuts the write that crosses the limit short and
// refuses the ones after it. Works without root and without a file system of
// its own; the signal the kernel sends for a refused write is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (juce::int64 bytes);
    ~FileSizeLimit();

private:
    rlimit previous{};
    struct sigaction previousAction
    {
    };

    JUCE_DECLARE_NON_COPYABLE (FileSizeLimit)
};
} // namespace tavori::test
