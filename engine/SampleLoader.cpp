#include "SampleLoader.h"

#include "FlacStreamProbe.h"
#include "Wave.h"

#include "audio/WavHeaderValidator.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double maxSeconds = 60.0;
constexpr int framesPerRead = 1 << 16;
constexpr juce::int64 maxBytesPerFrame = 480 * 3 * 4;

std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::String& extension, bool& isWav,
                                                       bool& isFlac)
{
    isWav = extension == ".tessan" || extension == ".wav";
    isFlac = extension == ".tessanx";
    if (isWav)
        return std::make_unique<juce::WavAudioFormat>();
    if (isFlac)
        return std::make_unique<juce::FlacAudioFormat>();
    if (extension == ".aiff" || extension == ".aif")
        return std::make_unique<juce::AiffAudioFormat>();
    return {};
}

// A float file may hold NaNs or infinities; they must never reach the output.
void replaceNonFinite (juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

SampleLoader::SampleLoader (Wave& owner)
    : juce::ThreadPoolJob ("SampleLoad")
    , wave (&owner)
{
}

juce::ThreadPoolJob::JobStatus SampleLoader::runJob()
{
    load (*this);
    return jobHasFinished;
}

void SampleLoader::load (juce::ThreadPoolJob& controller)
{
    auto& w = *wave;
    w.isLoading = true;

    // Read aside: a file that does not load must not take the old sample with it.
    double newSampleRate = w.sampleRate;
    juce::String problem;
    auto newBuffer = readFile (w.getFile(), newSampleRate, controller, problem);

    if (controller.shouldExit())
    {
        // Only a Wave being destroyed stops its jobs.
        w.loadJobEnded();
        return;
    }

    const bool loaded = newBuffer != nullptr;
    std::unique_ptr<juce::AudioBuffer<float>> oldBuffer;
    {
        const juce::ScopedLock sl (w.lock);
        if (loaded)
        {
            const Wave::ScopedReplace replace (w);
            oldBuffer = std::move (w.buffer);
            w.numSamples = newBuffer->getNumSamples();
            w.buffer = std::move (newBuffer);
            w.sampleRate = newSampleRate;
        }
        // An instrument whose single-file load failed keeps its children playing.
        if (loaded || w.children.isEmpty())
            w.isMultiSample = false;
        w.loadWarning = problem;
    }
    oldBuffer.reset();
    w.loadResult = loaded ? Wave::LoadResult::loaded : Wave::LoadResult::failed;
    w.isLoading = false;
    w.loadJobEnded();
    w.callListeners();
}

std::unique_ptr<juce::AudioBuffer<float>> SampleLoader::readFile (const juce::File& file, double& sampleRate,
                                                                  juce::ThreadPoolJob& controller,
                                                                  juce::String& problem)
{
    const auto path = file.getFullPathName();
    problem.clear();
    const auto refuse = [&problem, &path] (const juce::String& why)
    {
        problem = "The sample file " + path + " cannot be loaded: " + why + ".";
        return std::unique_ptr<juce::AudioBuffer<float>>();
    };

    bool isWav = false, isFlac = false;
    const auto format = formatForExtension (file.getFileExtension(), isWav, isFlac);
    if (format == nullptr)
        return refuse ("it is not a sound file this instrument reads");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (!stream->openedOk())
        return refuse (file.exists() ? "it cannot be opened" : "it is missing");

    if (isWav && !tessan::WavHeaderValidator::isSafe (*stream))
        return refuse ("its header is damaged");
    stream->setPosition (0);

    const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->numChannels < 1)
        return refuse ("it is damaged or not a sound file");

    auto rate = reader->sampleRate;
    if (rate == 0.0)
        rate = 44100.0;
    if (!std::isfinite (rate) || rate < 0.0)
        return refuse ("its header is damaged");

    // Computed in 64 bits: a crafted rate or length must not overflow.
    const auto maxFrames =
        (juce::int64) std::min (rate * maxSeconds, (double) std::numeric_limits<int>::max());
    const auto claimed = reader->lengthInSamples;
    auto frames = std::min (claimed, maxFrames);
    bool cutShort = false;

    if (isFlac)
    {
        // Compressed data may hold many frames per byte, but not without end:
        // a header claiming more must not make us allocate for it.
        if (claimed > file.getSize() * maxFlacFramesPerByte)
            return refuse ("its header claims " + juce::String (claimed) + " frames, more than its " +
                           juce::String (file.getSize()) + " bytes can hold");
    }
    else
    {
        // JUCE's WAV and AIFF readers copy whole frames through a buffer of
        // 5760 bytes and never finish a read when a frame is larger.
        const auto bits = (juce::int64) reader->bitsPerSample;
        const auto bytesPerFrame = (juce::int64) reader->numChannels * bits / 8;
        if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || bytesPerFrame < 1 ||
            bytesPerFrame > maxBytesPerFrame)
            return refuse ("its sample format is not one this instrument reads");

        // Uncompressed data cannot hold more frames than the file has bytes
        // for; a header claiming more must not make us allocate for it.
        const auto held = file.getSize() / bytesPerFrame;
        cutShort = frames > held;
        frames = std::min (frames, held);
    }

    if (frames < 2)
        return refuse ("it holds no sound");

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    try
    {
        buffer = std::make_unique<juce::AudioBuffer<float>> (2, (int) frames);
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("there is not enough memory");
    }
    buffer->clear();

    for (int start = 0; start < (int) frames; start += framesPerRead)
    {
        if (controller.shouldExit())
            return {};
        const auto count = std::min (framesPerRead, (int) frames - start);
        if (!reader->read (buffer.get(), start, count, start, true, true))
            return refuse ("it is damaged");
    }

    // JUCE's FLAC reader fills what it cannot decode with silence.
    if (isFlac && !FlacStreamProbe::holdsFrames (file, frames))
        cutShort = true;
    if (cutShort)
        problem = "The sample file " + path +
                  " is damaged: it holds less sound than its header says, the rest plays silent.";

    if (reader->numChannels == 1)
        buffer->copyFrom (1, 0, *buffer, 0, 0, buffer->getNumSamples());

    replaceNonFinite (*buffer);
    sampleRate = rate;
    return buffer;
}
