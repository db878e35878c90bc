#pragma once

#include <juce_core/juce_core.h>

namespace tavori::test
{
// A named pipe standing in for a sample file: a loader that opens it blocks
// until release() is called, so a test can keep a load job running for as
// long as it needs without any timing.
class BlockingFile
{
public:
    explicit BlockingFile (const juce::File& path);
    ~BlockingFile();

    // Waits (bounded) until a reader has opened the pipe; returns whether one did.
    bool waitForReader();
    // Hands the reader the data and closes the pipe; the reader's open ends.
    bool release (const juce::MemoryBlock& data = {});

    const juce::File& getFile() const { return file; }

private:
    juce::File file;
    int fd = -1;
    bool released = false;

    JUCE_DECLARE_NON_COPYABLE (BlockingFile)
};
} // namespace tavori::test
