#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tessan
{
class MultiFloatArrayParameter;
class ZelAudioProcessor;

// One period of a waveform held as floats, loaded from a WAV file, a drawn
// waveform or another table. Tables are written on the message thread; an
// oscillator reads the storage the table has published (getPublishedStorage(),
// inside a WavetableReader read), so storage that is replaced is freed only
// after every reader has let go of it.
class Wavetable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void wavetableChanged (Wavetable* table) = 0;
        virtual void wavetableSizeChanged (Wavetable*) {}
    };

    // A block of table memory and how the tables lie in it. The layout never
    // changes after construction; a table of another layout gets a new block.
    class Storage
    {
    public:
        // numFloats zeroed floats starting at a 16-byte boundary.
        Storage (int numFloats, int tableSize, int numTables, int tableStride);
        // Wraps memory owned elsewhere (the silent table).
        Storage (float* external, int numFloats, int tableSize, int numTables, int tableStride);

        float* data = nullptr;
        juce::int32 capacity = 0; // floats from data to the end of the block
        juce::int32 size = 0;
        juce::int32 tables = 1;
        juce::int32 stride = 0;
        // Largest first index of an interpolated read; the next one still lies in the block.
        juce::int32 readLimit = 0;

    private:
        void setLayout (int tableSize, int numTables, int tableStride);
        std::unique_ptr<float[]> memory;

        JUCE_DECLARE_NON_COPYABLE (Storage)
    };

    Wavetable();
    virtual ~Wavetable();

    virtual void referToDataFrom (Wavetable* other);
    virtual void updateTableFromFile (juce::File file, bool unused);
    virtual void updateTableFromFile (juce::String tableFileName, bool unused);
    virtual void updateTableWithWaveform (float const* samples, int length);
    virtual Wavetable* getWavetable (int) { return nullptr; }
    virtual int numberOfWavetables() { return tableCount; }
    virtual int addWavetable() { return 0; }
    // Resamples one period of sourceSize samples to destSize samples by FFT.
    virtual void copyWavetable (float* dest, int destSize, float* source, int sourceSize);
    virtual void setNumberOfWavetables (int) {}
    virtual void clearWavetable() {}
    virtual void updateTableFromMultiFloatArray (MultiFloatArrayParameter*, bool) {}
    virtual void removeWavetable (int) {}

    // Loads relativePath below root; a path that would leave root is treated as
    // a missing file of its last component's name.
    void updateTableFromRelativePath (const juce::File& root, const juce::String& relativePath, bool flag);

    // Stores and returns the path of file below folder ("/" separators), empty
    // when the file does not lie inside folder.
    juce::String setRelativePathFromAbsolute (juce::File& file);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    // Calls wavetableChanged on every listener, last registered first.
    void callListeners();

    // What oscillators read; call only inside a WavetableReader read.
    const Storage* getPublishedStorage() const noexcept { return published.load (std::memory_order_seq_cst); }
    // Zeros for oscillator lanes without a table.
    static const Storage& getSilentStorage();

    juce::String name;
    ZelAudioProcessor* owner = nullptr;
    bool missing = false;
    bool isExpansionTable = false;
    juce::StringArray nameList;
    juce::File folder;
    juce::Array<Listener*> listeners;
    // Shared with the tables that refer to it; the last holder frees it.
    std::shared_ptr<Storage> buffer;
    float* data = nullptr;
    float* sharedFrom = nullptr;
    juce::int32 size = 256;
    juce::String tableName;
    juce::String relativePath;
    juce::int32 tableCount = 0;
    // While set, both updateTableFromFile operations return at once: a drawn
    // waveform stands in for whatever table file a preset names.
    bool skipFileLoads = false;
    // Set by every file load that reads a file; whoever waits for a new file
    // clears the one it reads.
    bool loaded = false;
    bool loaded2 = false;
    // Progress of a load in 0..1 (1 when none runs); a loader on another thread
    // writes it through PolledFloat, the selector polls it.
    float loadProgress = 1.0f;
    // While set, the selector's position stops following its slider and modulation.
    bool hold = false;
    // The table holds several frames (numberOfWavetables, getWavetable).
    bool isMultiFrame = false;

protected:
    // Makes next the table's storage, then waits until no reader still reads the
    // previous one, which is returned (destroyed by the caller unless kept).
    std::shared_ptr<Storage> publish (std::shared_ptr<Storage> next);
    // Copies with every non-finite sample read as 0, so that no NaN reaches a table.
    static void copySanitised (float* dest, const float* source, int length);

private:
    void markMissing (const juce::String& missingName);

    std::atomic<Storage*> published{ nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wavetable)
};
} // namespace tessan
