/*
 * Fills, resamples and shares single-period tables while oscillators may be reading them. A file
 * load passes through the path check, the WAV reader and updateTableWithWaveform, which writes
 * into the current block if its layout fits and otherwise publishes a new one. Publishing swaps
 * the atomic pointer first and then waits for readers, and only after that may the old block go. A
 * file that cannot be found changes just the name and the missing flag, whereas one that is found
 * but refused is replaced by a square wave; both end in a call to the listeners.
 */
#include "dsp/Wavetable.h"

#include "audio/WavHeaderValidator.h"
#include "dsp/FFT.h"
#include "dsp/WavetableReader.h"
#include "platform/RelativePath.h"
#include "state/ListenerCalls.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tessan
{
namespace
{
constexpr int squareLength = 2048;
// JUCE's WAV reader reads through a buffer of this many bytes and never
// advances when one frame is larger, so such files must not reach it.
constexpr int wavReaderBufferBytes = 480 * 3 * 4;
constexpr float largestSample = 1.0e6f;

bool isTableLength (juce::int64 length)
{
    // Takes the 64-bit length so that the test comes before readTableFile narrows it to int.
    return length == 1024 || length == 2048 || length == 4096;
}

// The first channel of a WAV file of a table length, or false.
bool readTableFile (const juce::File& file, std::vector<float>& samples)
{
    // The header check comes first, before JUCE's parser gets to open the file.
    if (!WavHeaderValidator::isSafe (file))
        return false;

    juce::WavAudioFormat format;
    // release() hands the stream over to createReaderFor; the true argument makes it delete the
    // stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    // Stereo at 24 bits gives 2 * 24 / 8 = 6 bytes per frame. The limit is 5760 bytes, which 1440
    // channels of 32 bits just reach. The negated sample rate test also refuses NaN.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8;
    if (!(reader->sampleRate > 0.0) || reader->numChannels < 1 || bytesPerFrame <= 0 ||
        bytesPerFrame > wavReaderBufferBytes || reader->bitsPerSample > 32 ||
        !isTableLength (reader->lengthInSamples))
        return false;

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (1, length);
    if (!reader->read (&buffer, 0, length, 0, true, false))
        return false;

    samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    return true;
}

// Eight zeros behind a table of size 1: setLayout gets min (54, 8 - 2) = 6 as the read limit, so
// an interpolated read touches at most indices 6 and 7.
float silence[8] = {};
} // namespace

// Built before main, so the audio thread never runs its construction.
static const Wavetable::Storage silentStorage (silence, (int) std::size (silence), 1, 1, 1);

//==============================================================================
Wavetable::Storage::Storage (int numFloats, int tableSize, int numTables, int tableStride)
{
    // Three spare floats pay for the alignment. If the address ends in 4, the skip is 12 bytes or
    // 3 floats, and numFloats still remain; if it is already aligned, the spare floats simply add
    // to the capacity.
    const auto total = juce::jmax (numFloats, 1) + 3;
    memory.reset (new float[(size_t) total]());
    auto address = reinterpret_cast<std::uintptr_t> (memory.get());
    const auto skip = (int) (((16 - (address & 15)) & 15) / sizeof (float));
    data = memory.get() + skip;
    capacity = total - skip;
    setLayout (tableSize, numTables, tableStride);
}

Wavetable::Storage::Storage (float* external, int numFloats, int tableSize, int numTables, int tableStride)
    : data (external)
    , capacity (numFloats)
{
    // memory stays empty here, so the block is not freed with the Storage and its owner must keep
    // it alive for as long.
    setLayout (tableSize, numTables, tableStride);
}

void Wavetable::Storage::setLayout (int tableSize, int numTables, int tableStride)
{
    // data and capacity must be set before this runs, because the read limit depends on capacity.
    // A table of 256 with a capacity of 260 gets min (13824, 258) = 258, so index 259, the next
    // one, is the last float. The product is taken in 64 bits so that a large size cannot
    // overflow.
    size = juce::jmax (tableSize, 1);
    tables = juce::jmax (numTables, 1);
    stride = tableStride;
    // size x 54 is the oscillator's own bound; the block's end is the hard one.
    readLimit = (juce::int32) juce::jmax ((juce::int64) 0,
                                          juce::jmin ((juce::int64) size * 54, (juce::int64) capacity - 2));
}

//==============================================================================
Wavetable::Wavetable()
    : buffer (std::make_shared<Storage> (260, 256, 1, 256))
{
    data = buffer->data;
    published.store (buffer.get());
}

Wavetable::~Wavetable() = default;

const Wavetable::Storage& Wavetable::getSilentStorage()
{
    return silentStorage;
}

std::shared_ptr<Wavetable::Storage> Wavetable::publish (std::shared_ptr<Storage> next)
{
    // previous keeps the old block alive through the wait below. Releasing it earlier could free
    // memory that an oscillator is still reading.
    auto previous = std::move (buffer);
    buffer = std::move (next);
    data = buffer->data;
    // The sequentially consistent store pairs with beginRead: either the wait sees the reader
    // inside its read, or that reader loads the new pointer. Republishing the same block retires
    // nothing, so the wait is skipped.
    published.store (buffer.get(), std::memory_order_seq_cst);
    if (previous != buffer)
        WavetableReader::waitForReadersToLeave();
    return previous;
}

void Wavetable::copySanitised (float* dest, const float* source, int length)
{
    for (int i = 0; i < length; ++i)
    {
        const auto v = source[i];
        dest[i] = std::isfinite (v) ? juce::jlimit (-largestSample, largestSample, v) : 0.0f;
    }
}

void Wavetable::referToDataFrom (Wavetable* other)
{
    if (other == nullptr || other == this)
        return;

    // The block is shared, not copied. If the other table later publishes a new block, this one
    // stays on the old one, which its shared_ptr keeps alive. Listeners are not called here.
    publish (other->buffer);
    sharedFrom = other->buffer->data;
    size = other->size;
    tableName = other->tableName;
    folder = other->folder;
    nameList = other->nameList;
    isExpansionTable = other->isExpansionTable;
    tableCount = other->tableCount;
}

void Wavetable::updateTableWithWaveform (float const* samples, int length)
{
    if (samples == nullptr || length < 1)
        return;

    // A shared block of this layout is written in place, so the tables that share it see the change.
    if (buffer == nullptr || buffer->tables != 1 || buffer->size != length || buffer->capacity < length + 1)
        publish (std::make_shared<Storage> (length + 4, length, 1, length));

    sharedFrom = nullptr;
    size = length;
    // Must follow publish, which points data at the new block.
    copySanitised (data, samples, length);
}

void Wavetable::copyWavetable (float* dest, int destSize, float* source, int sourceSize)
{
    if (dest == nullptr || source == nullptr || !isPowerOfTwo (destSize) || !isPowerOfTwo (sourceSize))
        return;

    std::vector<float> input ((size_t) sourceSize);
    // Cleaning comes before the transform, since a single NaN sample would otherwise spread to the
    // whole result.
    copySanitised (input.data(), source, sourceSize);

    float sum = 0.0f;
    for (auto v : input)
        sum += v;
    const float mean = sum / (float) sourceSize;

    std::vector<double> sourceRe (input.begin(), input.end()), sourceIm ((size_t) sourceSize, 0.0);
    fft (sourceSize, sourceRe.data(), sourceIm.data());

    // Only the harmonics both sizes can hold, positive side only: the real part
    // of the forward transform below then rebuilds the period once.
    std::vector<double> re ((size_t) destSize, 0.0), im ((size_t) destSize, 0.0);
    // From 2048 to 1024 samples this gives 512, so harmonics 1 to 511 are copied and 511 is then
    // cleared, leaving 1 to 510. Bin 0 is left out because the mean is added back at the end.
    const int harmonics = juce::jmin (sourceSize, destSize) / 2;
    for (int h = 1; h < harmonics; ++h)
    {
        re[(size_t) h] = sourceRe[(size_t) h];
        im[(size_t) h] = sourceIm[(size_t) h];
    }
    if (destSize >= 2)
        re[(size_t) (destSize / 2 - 1)] = im[(size_t) (destSize / 2 - 1)] = 0.0;

    fft (destSize, re.data(), im.data());

    // A sine of amplitude 1 gives a bin of magnitude sourceSize / 2, 1024 for 2048 samples, so
    // dividing by that restores the level. Transforming forward twice reverses time, which is why
    // the loop reads from the end.
    const double scale = sourceSize >= 2 ? (double) (sourceSize / 2) : 1.0;
    for (int i = 0; i < destSize; ++i)
        dest[i] = (float) (re[(size_t) (destSize - 1 - i)] / scale + mean);
}

//==============================================================================
void Wavetable::updateTableFromFile (juce::File file, bool)
{
    if (skipFileLoads)
        return;

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && file.getFileExtension() == ".wav")
    {
        // Stored before the read, so the path is kept even when the file is refused.
        setRelativePathFromAbsolute (file);

        std::vector<float> samples;
        if (readTableFile (file, samples))
        {
            updateTableWithWaveform (samples.data(), (int) samples.size());
            tableName = file.getFileNameWithoutExtension();
            missing = false;
        }
        else
        {
            // A refused file gives 1024 samples of 1 followed by 1024 of -1; tableName and missing
            // keep their earlier values.
            std::vector<float> square ((size_t) squareLength, -1.0f);
            std::fill (square.begin(), square.begin() + squareLength / 2, 1.0f);
            updateTableWithWaveform (square.data(), squareLength);
        }
        loaded = loaded2 = true;
        callListeners();
        return;
    }

    // An empty name or a directory is ignored without a call to the listeners.
    const auto missingName = file.getFileNameWithoutExtension();
    if (missingName.isEmpty() || file.isDirectory())
        return;
    markMissing (missingName);
}

void Wavetable::updateTableFromFile (juce::String tableFileName, bool flag)
{
    if (skipFileLoads)
        return;
    updateTableFromRelativePath (folder, tableFileName + ".wav", flag);
}

void Wavetable::updateTableFromRelativePath (const juce::File& root, const juce::String& path, bool flag)
{
    // Tested here as well because the refused path below reaches markMissing without passing
    // through updateTableFromFile.
    if (skipFileLoads)
        return;
    if (RelativePath::isSafe (path))
    {
        if (const auto file = RelativePath::resolve (root, path); file != juce::File())
            updateTableFromFile (file, flag);
        return;
    }

    // Refused like a missing file, so the table keeps its waveform and shows the name.
    const auto lastPart = path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    // "../bank/saw.wav" ends up as "saw". A last part such as ".wav" has nothing before the dot,
    // so it is used whole.
    const auto withoutExtension = lastPart.upToLastOccurrenceOf (".", false, false);
    const auto missingName = withoutExtension.isNotEmpty() ? withoutExtension : lastPart;
    if (missingName.isNotEmpty())
        markMissing (missingName);
}

void Wavetable::markMissing (const juce::String& missingName)
{
    // Only the name and the flag change; the published waveform keeps sounding.
    tableName = missingName + "-MISSING";
    missing = true;
    callListeners();
}

juce::String Wavetable::setRelativePathFromAbsolute (juce::File& file)
{
    relativePath = RelativePath::below (folder, file);
    return relativePath;
}

//==============================================================================
void Wavetable::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void Wavetable::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void Wavetable::callListeners()
{
    callLastFirst (listeners, [this] (Listener& l) { l.wavetableChanged (this); });
}
} // namespace tessan
