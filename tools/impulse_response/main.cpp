// Writes the built-in impulse response: tavori_impulse_response <file.wav>
#include "ImpulseResponseGenerator.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for a file that could not be written.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }

    const auto bytes = ImpulseResponseGenerator::writeWave();
    FILE* file = std::fopen (argv[1], "wb");
    if (file == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here. It runs even after a
    // short write.
    const bool closed = std::fclose (file) == 0;
    if (!written || !closed)
    {
        std::fprintf (stderr, "writing %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
