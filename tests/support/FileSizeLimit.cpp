/*
 * Lowers the process's soft file size limit in the constructor and restores the limit and the
 * signal action in the destructor.
 */
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace tavori::test
{
FileSizeLimit::FileSizeLimit (juce::int64 bytes)
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ (sigaction (SIGXFSZ, &ignore, &previousAction), 0);
    EXPECT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    auto limited = previous;
    // The hard limit stays, since without privileges it could not be raised again.
    limited.rlim_cur = (rlim_t) bytes;
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    EXPECT_EQ (setrlimit (RLIMIT_FSIZE, &previous), 0);
    EXPECT_EQ (sigaction (SIGXFSZ, &previousAction, nullptr), 0);
}
} // namespace tavori::test
