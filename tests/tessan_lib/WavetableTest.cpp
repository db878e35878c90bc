/*
 * Checks how tessan::Wavetable stores samples, shares storage between tables, loads WAV files and
 * tells its listeners. The file tests work in a TableFolder, a table whose folder lies one level
 * below a temporary root, so that files outside the folder can be made as well. They write bytes,
 * call one of the update methods and then compare the samples, the name, the missing flag and the
 * log of listener calls. Three outcomes are kept apart: a loaded shape, a square wave for unusable
 * content, and an untouched table marked as missing.
 */
#include "dsp/Wavetable.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using tessan::Wavetable;
using namespace tavori::test;

namespace
{
// Recorders share one log of numbers, which shows both how often and in which order they were
// called.
struct RecordingListener : Wavetable::Listener
{
    RecordingListener (std::vector<int>& log, int id)
        : calls (log)
        , number (id)
    {
    }
    void wavetableChanged (Wavetable*) override { calls.push_back (number); }
    std::vector<int>& calls;
    int number;
};

std::vector<float> contents (const Wavetable& t)
{
    // A copy of exactly size samples, so it stays valid when the table later changes its storage,
    // and the extra samples behind the table are left out.
    return std::vector<float> (t.data, t.data + t.size);
}

// The temporary folder is declared first and so destroyed last, after the table that refers to a
// path inside it.
struct TableFolder
{
    TableFolder()
    {
        folder = tmp.get().getChildFile ("LFOs");
        folder.createDirectory();
        table.folder = folder;
    }
    juce::File add (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        auto f = folder.getChildFile (fileName);
        writeFile (f, bytes);
        return f;
    }
    TemporaryFolder tmp;
    juce::File folder;
    Wavetable table;
};
} // namespace

TEST (Wavetable, StartsWithA256SampleAlignedZeroTable)
{
    Wavetable t;
    EXPECT_EQ (t.size, 256);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (t.data) % 16, 0u);
    // The storage holds at least four samples more than the size, and these are zero too, so
    // reading up to index 259 is defined.
    EXPECT_GE (t.buffer->capacity, 260);
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ (t.data[i], 0.0f);
    EXPECT_FALSE (t.missing);
    EXPECT_TRUE (t.tableName.isEmpty());
    EXPECT_EQ (t.numberOfWavetables(), 0);
    EXPECT_EQ (t.getWavetable (0), nullptr);
}

TEST (Wavetable, WaveformCopiesAndResizesAndKeepsNoNaN)
{
    Wavetable t;
    auto saw = sawWave (1000);
    saw[3] = std::numeric_limits<float>::quiet_NaN();
    saw[4] = std::numeric_limits<float>::infinity();
    // Any length is taken here, even 1000, which a file load turns down. NaN and infinity are
    // stored as 0, and the samples around them stay as they are.
    t.updateTableWithWaveform (saw.data(), 1000);
    EXPECT_EQ (t.size, 1000);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (t.data) % 16, 0u);
    EXPECT_EQ (t.data[3], 0.0f);
    EXPECT_EQ (t.data[4], 0.0f);
    EXPECT_EQ (t.data[999], saw[999]);

    // A null pointer or a length of 0 leaves the table as it was.
    t.updateTableWithWaveform (nullptr, 10);
    t.updateTableWithWaveform (saw.data(), 0);
    EXPECT_EQ (t.size, 1000);
}

TEST (Wavetable, SharedStorageSeesWritesOfItsSizeAndOutlivesItsFirstOwner)
{
    auto a = std::make_unique<Wavetable>();
    auto sine = sineWave (512);
    a->updateTableWithWaveform (sine.data(), 512);
    a->tableName = "shape";

    Wavetable b;
    b.referToDataFrom (a.get());
    EXPECT_EQ (b.data, a->data);
    EXPECT_EQ (b.sharedFrom, a->buffer->data);
    EXPECT_EQ (b.size, 512);
    EXPECT_EQ (b.tableName, "shape");

    auto saw = sawWave (512);
    b.updateTableWithWaveform (saw.data(), 512);
    EXPECT_EQ (contents (*a), saw) << "a write of the same size goes into the shared storage";

    auto square = squareWave (256);
    // A new size cannot go into the shared storage, so b moves to its own and a keeps its 512
    // samples.
    b.updateTableWithWaveform (square.data(), 256);
    EXPECT_NE (b.data, a->data);
    EXPECT_EQ (contents (*a), saw);

    // The sharer holds the storage; destroying the first owner frees nothing it reads.
    Wavetable c;
    c.referToDataFrom (a.get());
    // Now the first owner changes size and moves away, then is destroyed. c still reads the old
    // 512 samples, because sharing keeps them alive.
    a->updateTableWithWaveform (square.data(), 256);
    a.reset();
    EXPECT_EQ (contents (c), saw);
}

TEST (Wavetable, RelativePathIsThePathBelowTheFolderOrNothing)
{
    TableFolder f;
    auto inside = f.folder.getChildFile ("sub/x.wav");
    EXPECT_EQ (f.table.setRelativePathFromAbsolute (inside), "sub/x.wav");
    EXPECT_EQ (f.table.relativePath, "sub/x.wav");

    // "LFOs2" starts with the same letters as "LFOs", so comparing the paths as plain text would
    // wrongly count this file as inside. The failed call also clears the path stored before.
    auto sibling = f.tmp.get().getChildFile ("LFOs2/x.wav");
    EXPECT_EQ (f.table.setRelativePathFromAbsolute (sibling), "");
    EXPECT_EQ (f.table.relativePath, "");
}

TEST (Wavetable, FilesOfTableLengthLoad)
{
    struct Case
    {
        int length;
        WavFormat format;
        float tolerance;
    };
    WavFormat float32;
    float32.formatTag = 3;
    float32.bitsPerSample = 32;
    WavFormat stereo24;
    stereo24.channels = 2;
    stereo24.bitsPerSample = 24;

    // The float file must come back exactly, with tolerance 0, while the integer formats may
    // differ by rounding. 1.0e-6 is about eight steps of a 24-bit sample, each 1 / 8388608.
    for (const auto& c :
         { Case{ 1024, {}, 1.0f / 16384 }, Case{ 2048, float32, 0.0f }, Case{ 4096, stereo24, 1.0e-6f } })
    {
        TableFolder f;
        std::vector<int> calls;
        RecordingListener first (calls, 1), second (calls, 2);
        f.table.addListener (&first);
        f.table.addListener (&second);
        // Adding the same listener twice has no effect: it is called once.
        f.table.addListener (&second);
        // Set beforehand to prove that a successful load clears it.
        f.table.missing = true;

        const auto shape = sineWave (c.length, 3);
        auto file = f.add ("sub/Shape.wav", makeWav (shape, c.format));
        f.table.updateTableFromFile (file, false);

        ASSERT_EQ (f.table.size, c.length);
        for (int k = 0; k < c.length; ++k)
            ASSERT_NEAR (f.table.data[k], shape[(size_t) k], c.tolerance) << c.length << " at " << k;
        EXPECT_EQ (f.table.tableName, "Shape");
        EXPECT_FALSE (f.table.missing);
        EXPECT_EQ (f.table.relativePath, "sub/Shape.wav");
        EXPECT_EQ (calls, (std::vector<int>{ 2, 1 })) << "once each, last registered first";
    }
}

TEST (Wavetable, OtherWavContentGivesTheSquareAndKeepsTheName)
{
    WavFormat crashing; // the header that makes JUCE divide INT_MIN by -1
    crashing.bitsPerSample = 72;
    crashing.sampleRate = -1;
    crashing.byteRate = INT_MIN;
    WavFormat manyChannels; // frames larger than JUCE's read buffer would never advance
    manyChannels.channels = 3000;
    // Two bytes for each of 3000 channels make a single frame 6000 bytes long.
    manyChannels.bitsPerSample = 16;
    WavFormat double64;
    double64.formatTag = 3;
    double64.bitsPerSample = 64;

    juce::MemoryBlock garbage;
    garbage.append ("not a riff file at all", 22);
    auto truncated = makeWav (sineWave (2048));
    // A plain WAV header takes 44 bytes, so cutting at 30 leaves no sample data.
    truncated.setSize (30);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // These files exist and end in .wav, so none of them counts as missing. Whatever is wrong
    // inside, the table gets the same square of 2048 samples, keeps its old name and calls its
    // listeners once.
    for (const auto& c : { Case{ "1000 samples", makeWav (sineWave (1000)) },
                           Case{ "8192 samples", makeWav (sineWave (8192)) },
                           Case{ "crashing header", makeWav (sineWave (2048), crashing) },
                           Case{ "3000 channels", makeWav (sineWave (1024), manyChannels) },
                           Case{ "64-bit", makeWav (sineWave (1024), double64) }, Case{ "garbage", garbage },
                           Case{ "truncated", truncated }, Case{ "empty", juce::MemoryBlock() } })
    {
        TableFolder f;
        f.table.tableName = "Before";
        std::vector<int> calls;
        RecordingListener l (calls, 1);
        f.table.addListener (&l);

        f.table.updateTableFromFile (f.add ("Odd.wav", c.bytes), false);
        EXPECT_EQ (contents (f.table), squareWave (2048)) << c.what;
        EXPECT_EQ (f.table.tableName, "Before") << c.what;
        EXPECT_FALSE (f.table.missing) << c.what;
        EXPECT_EQ (calls.size(), 1u) << c.what;
    }
}

TEST (Wavetable, MissingFilesAndOtherExtensionsKeepTheTable)
{
    struct Case
    {
        const char* what;
        const char* fileName;
        bool create;
        juce::String expectedName;
        bool expectMissing;
    };
    // The extension has to be .wav in small letters; other files count as missing even though they
    // exist. The samples then stay, but the name becomes the file's name plus "-MISSING" and the
    // listeners are called. A folder changes nothing and causes no call.
    for (const auto& c : { Case{ "capital extension", "Loud.WAV", true, "Loud-MISSING", true },
                           Case{ "other extension", "Loud.aif", true, "Loud-MISSING", true },
                           Case{ "no such file", "Gone.wav", false, "Gone-MISSING", true },
                           Case{ "a folder", "Folder.wav", false, "Kept", false } })
    {
        TableFolder f;
        const auto saw = sawWave (1024);
        f.table.updateTableWithWaveform (saw.data(), 1024);
        f.table.tableName = "Kept";
        std::vector<int> calls;
        RecordingListener l (calls, 1);
        f.table.addListener (&l);

        auto file = f.folder.getChildFile (c.fileName);
        if (c.create)
            writeFile (file, makeWav (sineWave (2048)));
        if (juce::String (c.what) == "a folder")
            file.createDirectory();

        f.table.updateTableFromFile (file, false);
        EXPECT_EQ (contents (f.table), saw) << c.what;
        EXPECT_EQ (f.table.tableName, c.expectedName) << c.what;
        EXPECT_EQ (f.table.missing, c.expectMissing) << c.what;
        EXPECT_EQ (calls.size(), c.expectMissing ? 1u : 0u) << c.what;
    }

    TableFolder f;
    // An empty File is ignored in the same way as a folder.
    f.table.updateTableFromFile (juce::File(), false);
    EXPECT_TRUE (f.table.tableName.isEmpty());
    EXPECT_FALSE (f.table.missing);
}

TEST (Wavetable, LoadByNameStaysInsideTheFolder)
{
    TableFolder f;
    f.add ("Inside.wav", makeWav (sineWave (1024)));
    // This file really exists with a usable length, so the failures below come from its place
    // outside the folder and not from its absence.
    writeFile (f.tmp.get().getChildFile ("Secret.wav"), makeWav (sawWave (1024)));

    f.table.updateTableFromFile (juce::String ("Inside"), false);
    EXPECT_EQ (f.table.tableName, "Inside");
    EXPECT_EQ (f.table.size, 1024);

    const auto before = contents (f.table);
    // The second name begins inside the folder but climbs out again, ending at the same file. The
    // name shown keeps just the last part of the path.
    for (const char* name : { "../Secret", "sub/../../Secret" })
    {
        f.table.updateTableFromFile (juce::String (name), false);
        EXPECT_EQ (contents (f.table), before) << name;
        EXPECT_EQ (f.table.tableName, "Secret-MISSING") << name;
        EXPECT_TRUE (f.table.missing);
    }

    // The path is resolved against the base passed in, not the table's own folder: from the
    // temporary root, "LFOs/Inside.wav" is the file written above.
    f.table.updateTableFromRelativePath (f.tmp.get(), "LFOs/Inside.wav", false);
    EXPECT_EQ (f.table.tableName, "Inside");
    // An absolute path does not get round the base folder: it ends as missing, under its last
    // part.
    f.table.updateTableFromRelativePath (f.folder, "/etc/passwd", false);
    EXPECT_EQ (f.table.tableName, "passwd-MISSING");
    f.table.tableName = "Kept";
    f.table.updateTableFromRelativePath (f.folder, "", false); // the bare folder: nothing happens
    EXPECT_EQ (f.table.tableName, "Kept");
}

TEST (Wavetable, RemovedListenersAreNotCalled)
{
    TableFolder f;
    std::vector<int> calls;
    RecordingListener l (calls, 1);
    f.table.addListener (&l);
    // Adding a null listener is accepted, and the change call below must cope with it.
    f.table.addListener (nullptr);
    f.table.removeListener (&l);
    // A missing file does cause a change call, so the empty log shows that the removal worked.
    f.table.updateTableFromFile (f.folder.getChildFile ("Gone.wav"), false);
    EXPECT_TRUE (calls.empty());
}
