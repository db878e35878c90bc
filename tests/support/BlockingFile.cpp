/*
 * Holds back whoever reads a FIFO until the test supplies data. waitForReader() opens the write
 * end, which lets the reader's open return while its reads still block; release() then writes the
 * data and closes that end, which the reader sees as end of file.
 */
#include "support/BlockingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavori::test
{
BlockingFile::BlockingFile (const juce::File& path)
    : file (path)
{
    ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
}

BlockingFile::~BlockingFile()
{
    // Frees a reader that may still be blocked before the pipe is deleted.
    if (!released)
        release();
    file.deleteFile();
}

bool BlockingFile::waitForReader()
{
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // A non-blocking open for writing succeeds only once a reader has the pipe open.
    while (fd < 0 && (fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK)) < 0)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

bool BlockingFile::release (const juce::MemoryBlock& data)
{
    // Set before the wait, so that the destructor does not wait a second time after a failure.
    released = true;
    if (!waitForReader())
        return false;

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    auto* bytes = static_cast<const char*> (data.getData());
    size_t written = 0;
    while (written < data.getSize())
    {
        const auto n = ::write (fd, bytes + written, data.getSize() - written);
        if (n <= 0)
            break;
        written += (size_t) n;
    }
    ::close (fd);
    fd = -1;
    return true;
}
} // namespace tavori::test
