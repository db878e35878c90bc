/*
 * Convolves by overlap-save in the frequency domain, with time counted in ticks of 64 samples.
 * Each call to process feeds processTick, which answers at once from the head level and adds
 * output that the longer levels finished earlier. When a tick is full, finishTick stores its
 * spectrum and samples, lets runLevel do one slice of work per longer level, and has
 * accumulateHead prepare the head's older partitions for the next tick. All ring positions derive
 * from the tick counter, so it may only be reset together with the histories. Filters come and go
 * between process calls through install and remove.
 */
#include "PartitionedConvolution.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
int order (int fftSize)
{
    int o = 0;
    while ((1 << o) < fftSize)
        ++o;
    return o;
}

// Rounds up, so a partly filled last partition counts. A response of 3000 samples gives level 2,
// which starts at 2048, (952 + 1023) / 1024 = 1 partition, and level 3, which starts at 8192,
// none.
int partitionsFor (int level, int length)
{
    const int start = PartitionedConvolution::levelStart (level);
    const int end = std::min (length, PartitionedConvolution::levelEnd (level));
    const int size = PartitionedConvolution::partitionSize (level);
    return end > start ? (end - start + size - 1) / size : 0;
}

// The head holds every partition it can have; the two middle levels six each.
int fixedCapacity (int level)
{
    return level == 0
               ? PartitionedConvolution::levelStart (1) / PartitionedConvolution::headSize
               : (PartitionedConvolution::levelEnd (level) - PartitionedConvolution::levelStart (level)) /
                     PartitionedConvolution::partitionSize (level);
}
} // namespace

PartitionedConvolution::RealTransform::RealTransform (int transformSize)
    : size (transformSize)
    , fft (order (transformSize))
    , twiddles ((size_t) transformSize + 1)
    , buffer ((size_t) transformSize)
    , result ((size_t) transformSize)
{
    for (int k = 0; k <= size; ++k)
        twiddles[(size_t) k] = std::polar (1.0f, (float) (-juce::MathConstants<double>::pi * k / size));
}

void PartitionedConvolution::RealTransform::forward (const float* input, float* split, int stride) noexcept
{
    // The even samples as real parts, the odd as imaginary; their two
    // spectra are taken apart and joined by the twiddles.
    for (int n = 0; n < size; ++n)
        buffer[(size_t) n] = { input[2 * n], input[2 * n + 1] };
    fft.perform (buffer.data(), result.data(), false);
    // The complex spectrum repeats after size bins, so both k = 0 and k = size read bin 0. Their
    // twiddles are 1 and -1, which yields the sum and the difference of the even and odd parts:
    // the DC and Nyquist bins.
    for (int k = 0; k <= size; ++k)
    {
        const auto z = result[(size_t) (k % size)];
        const auto c = std::conj (result[(size_t) ((size - k) % size)]);
        const auto even = 0.5f * (z + c);
        const auto odd = std::complex<float> (0.0f, -0.5f) * (z - c);
        const auto x = even + twiddles[(size_t) k] * odd;
        split[k] = x.real();
        split[stride + k] = x.imag();
    }
}

void PartitionedConvolution::RealTransform::inverse (const float* split, int stride, float* output) noexcept
{
    // Undoes the split in forward: bin k and its mirror bin give back the even and odd spectra,
    // which are packed again as real and imaginary parts. Bin size is needed too, as the mirror of
    // bin 0.
    for (int k = 0; k < size; ++k)
    {
        const std::complex<float> x (split[k], split[stride + k]);
        const std::complex<float> c (split[size - k], -split[stride + size - k]);
        const auto even = 0.5f * (x + c);
        const auto odd = 0.5f * (x - c) * std::conj (twiddles[(size_t) k]);
        buffer[(size_t) k] = even + std::complex<float> (0.0f, 1.0f) * odd;
    }
    fft.perform (buffer.data(), result.data(), true);
    for (int n = 0; n < size; ++n)
    {
        output[2 * n] = result[(size_t) n].real();
        output[2 * n + 1] = result[(size_t) n].imag();
    }
}

PartitionedConvolution::Filter::Filter (const float* response, int responseLength, int historyCapacity)
    : length (responseLength)
{
    for (int l = 0; l < numLevels; ++l)
    {
        const int size = partitionSize (l);
        const int stride = binStride (l);
        partitions[(size_t) l] = partitionsFor (l, length);
        auto& s = spectra[(size_t) l];
        s.assign ((size_t) partitions[(size_t) l] * 2 * (size_t) stride, 0.0f);
        if (partitions[(size_t) l] == 0)
            continue;

        // The filter uses a transform of its own, because a RealTransform works in its member
        // buffers and the convolution's may be running on the audio thread meanwhile.
        RealTransform fft (size);
        std::vector<float> transform ((size_t) (2 * size));
        const int end = std::min (length, levelEnd (l));
        for (int k = 0; k < partitions[(size_t) l]; ++k)
        {
            // A partition fills only the first half of the transform. The zeros in the second half
            // keep the circular convolution from wrapping into the half of the output that is
            // kept; a short last partition is padded the same way.
            std::fill (transform.begin(), transform.end(), 0.0f);
            const int from = levelStart (l) + k * size;
            std::copy (response + from, response + std::min (end, from + size), transform.begin());
            fft.forward (transform.data(), s.data() + (size_t) k * 2 * (size_t) stride, stride);
        }
    }
    const int longest = partitions[numLevels - 1];
    if (longest > historyCapacity)
        history.assign ((size_t) longest * 2 * (size_t) binStride (numLevels - 1), 0.0f);
}

PartitionedConvolution::PartitionedConvolution()
{
    for (int l = 0; l < numLevels; ++l)
    {
        auto& level = levels[(size_t) l];
        level.size = partitionSize (l);
        level.ticksPerChunk = level.size / headSize;
        level.fft = std::make_unique<RealTransform> (level.size);
        // The head gets 512 / 64 = 8 slots and the middle levels 6 each, enough for any response.
        // The last level has no upper bound, so it starts with none and receives its storage from
        // a filter in install.
        level.capacity = l + 1 < numLevels ? fixedCapacity (l) : 0;
        level.history.assign ((size_t) level.capacity * 2 * (size_t) binStride (l), 0.0f);
        level.transform.assign ((size_t) (2 * level.size), 0.0f);
        level.accumulator.assign ((size_t) (2 * binStride (l)), 0.0f);
        level.output[0].assign ((size_t) level.size, 0.0f);
        level.output[1].assign ((size_t) level.size, 0.0f);
    }
    headSum.assign ((size_t) (2 * binStride (0)), 0.0f);
    headSpectrum.assign ((size_t) (2 * binStride (0)), 0.0f);
    input.assign ((size_t) inputLength, 0.0f);
}

PartitionedConvolution::~PartitionedConvolution()
{
    delete filter;
}

// Leaves the filter in place. The tick counter restarts at 0, and phase -1 keeps each longer level
// idle until its first whole chunk has arrived.
void PartitionedConvolution::clear() noexcept
{
    for (auto& level : levels)
    {
        std::fill (level.history.begin(), level.history.end(), 0.0f);
        std::fill (level.accumulator.begin(), level.accumulator.end(), 0.0f);
        std::fill (level.output[0].begin(), level.output[0].end(), 0.0f);
        std::fill (level.output[1].begin(), level.output[1].end(), 0.0f);
        level.chunk = 0;
        level.phase = -1;
    }
    std::fill (std::begin (headInput), std::end (headInput), 0.0f);
    std::fill (headSum.begin(), headSum.end(), 0.0f);
    std::fill (input.begin(), input.end(), 0.0f);
    position = 0;
    ticks = 0;
}

PartitionedConvolution::Filter* PartitionedConvolution::install (Filter* newFilter) noexcept
{
    auto& last = levels[numLevels - 1];
    const int stride = 2 * binStride (numLevels - 1);
    if (newFilter != nullptr && !newFilter->history.empty() &&
        (int) (newFilter->history.size() / (size_t) stride) > last.capacity)
    {
        // The history moves to the bigger storage, each chunk to its new slot.
        const int newCapacity = (int) (newFilter->history.size() / (size_t) stride);
        // A chunk's slot is its number modulo the capacity, so a plain copy would misplace it:
        // chunk 5 sits in slot 2 of 3 but belongs in slot 5 of 8. With an old capacity of 0 the
        // loop ends before its first modulo.
        const juce::int64 newest = ticks / last.ticksPerChunk - 1;
        for (juce::int64 j = newest; j >= 0 && j > newest - last.capacity; --j)
            std::memcpy (newFilter->history.data() + (size_t) (j % newCapacity) * (size_t) stride,
                         last.history.data() + (size_t) (j % last.capacity) * (size_t) stride,
                         sizeof (float) * (size_t) stride);
        // Swapping avoids allocating or freeing here; the old storage is freed with the new filter
        // when that one is deleted.
        last.history.swap (newFilter->history);
        last.capacity = newCapacity;
        historyCapacity.store (newCapacity);
    }
    auto* previous = filter;
    filter = newFilter;
    // The prepared sum still holds products with the previous filter, so it is rebuilt before the
    // next samples use it.
    accumulateHead();
    return previous;
}

PartitionedConvolution::Filter* PartitionedConvolution::remove() noexcept
{
    auto* previous = filter;
    filter = nullptr;
    clear();
    return previous;
}

void PartitionedConvolution::process (const float* in, float* out, int n) noexcept
{
    // Cuts the input at tick borders. With position at 40, a block of 100 samples runs as 24, 64
    // and 12.
    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, headSize - position);
        processTick (position, count, in + done, out + done);
        done += count;
        position += count;
        if (position == headSize)
            finishTick();
    }
}

void PartitionedConvolution::processTick (int start, int count, const float* in, float* out) noexcept
{
    auto& head = levels[0];
    const int stride = binStride (0);
    std::copy (in, in + count, headInput + headSize + start);

    // The head block as far as it has arrived, the rest zero: the samples so
    // far come out right at once, whatever the block size.
    float* t = head.transform.data();
    const int filled = headSize + start + count;
    std::copy (headInput, headInput + filled, t);
    std::fill (t + filled, t + 2 * headSize, 0.0f);
    // Runs even without a filter, because finishTick stores this spectrum as history for a filter
    // installed later. Each call within a tick transforms the whole block again, so the last one
    // leaves the complete spectrum.
    head.fft->forward (t, headSpectrum.data(), stride);

    if (filter == nullptr || filter->partitions[0] == 0)
    {
        std::fill (out, out + count, 0.0f);
        return;
    }

    // Works on a copy, since headSum has to survive for further calls within the same tick. Only
    // partition 0 meets the current block; the older partitions are already in the sum.
    std::copy (headSum.begin(), headSum.end(), head.accumulator.begin());
    multiplyAdd (head.accumulator.data(), headSpectrum.data(), filter->spectra[0].data(), stride);
    head.fft->inverse (head.accumulator.data(), stride, t);
    for (int i = 0; i < count; ++i)
        out[i] = t[headSize + start + i];

    for (int l = 1; l < numLevels; ++l)
    {
        const auto& level = levels[(size_t) l];
        // The two outputs alternate by chunk parity. The result of input chunk c is played during
        // chunk c + 2, which has the same parity, while runLevel fills the other buffer for the
        // following chunk.
        const auto chunk = ticks / level.ticksPerChunk;
        const float* y =
            level.output[(size_t) (chunk & 1)].data() + (ticks % level.ticksPerChunk) * headSize + start;
        for (int i = 0; i < count; ++i)
            out[i] += y[i];
    }
}

void PartitionedConvolution::finishTick() noexcept
{
    auto& head = levels[0];
    const int stride = 2 * binStride (0);
    // Must come before the tick counter advances: accumulateHead then finds this block at ticks -
    // 1, and runLevel sees its samples as the end of the input.
    std::copy (headSpectrum.begin(), headSpectrum.end(),
               head.history.begin() + (ptrdiff_t) ((ticks % head.capacity) * stride));

    const auto at = (size_t) ((ticks * headSize) & (inputLength - 1));
    std::copy (headInput + headSize, headInput + 2 * headSize, input.begin() + (ptrdiff_t) at);
    ++ticks;

    for (int l = 1; l < numLevels; ++l)
        runLevel (l);

    std::copy (headInput + headSize, headInput + 2 * headSize, headInput);
    accumulateHead();
    position = 0;
}

void PartitionedConvolution::accumulateHead() noexcept
{
    // The head's older partitions against the blocks before the next one.
    auto& head = levels[0];
    const int stride = binStride (0);
    std::fill (headSum.begin(), headSum.end(), 0.0f);
    const int count = filter != nullptr ? std::min (filter->partitions[0], head.capacity) : 0;
    for (int k = 1; k < count; ++k)
    {
        // The second modulo handles the first ticks, when the difference is negative: at tick 0
        // with k = 1, -1 becomes slot 7 of 8, which is still silent.
        const auto slot = ((ticks - k) % head.capacity + head.capacity) % head.capacity;
        multiplyAdd (headSum.data(), head.history.data() + slot * 2 * stride,
                     filter->spectra[0].data() + (size_t) k * 2 * (size_t) stride, stride);
    }
}

void PartitionedConvolution::runLevel (int index) noexcept
{
    // A chunk of input completed at this tick: its transform now, its products
    // over the chunk's ticks, its inverse at the last of them, in time for
    // the chunk after next, where its first partition begins.
    auto& level = levels[(size_t) index];
    const int m = level.ticksPerChunk;
    const int stride = binStride (index);
    if (ticks % m == 0)
    {
        level.chunk = ticks / m - 1;
        level.phase = 0;
    }
    if (level.phase < 0)
        return;

    // Limited to the slots that exist, so a capacity of 0 gives no products and never reaches the
    // modulo below.
    const int available =
        filter != nullptr ? std::min (filter->partitions[(size_t) index], level.capacity) : 0;
    if (level.phase == 0 && level.capacity > 0)
    {
        float* t = level.transform.data();
        // Takes the finished chunk and the one before it. On the longest level these 8192 samples
        // are the entire ring, so the transform cannot wait a tick: the next block would overwrite
        // the oldest samples.
        const juce::int64 end = ticks * headSize;
        for (int i = 0; i < 2 * level.size; ++i)
            t[i] = input[(size_t) ((end - 2 * level.size + i) & (inputLength - 1))];
        level.fft->forward (
            t, level.history.data() + (size_t) (level.chunk % level.capacity) * 2 * (size_t) stride, stride);
        std::fill (level.accumulator.begin(), level.accumulator.end(), 0.0f);
    }

    // Rounded up so that all products fit into the chunk's ticks. Six partitions over 4 ticks give
    // a share of 2: the phases take 0-1, 2-3, 4-5 and nothing.
    const int share = (available + m - 1) / m;
    const int from = level.phase * share;
    const int to = std::min (available, from + share);
    for (int k = from; k < to; ++k)
    {
        const auto slot = ((level.chunk - k) % level.capacity + level.capacity) % level.capacity;
        multiplyAdd (level.accumulator.data(), level.history.data() + (size_t) slot * 2 * (size_t) stride,
                     filter->spectra[(size_t) index].data() + (size_t) k * 2 * (size_t) stride, stride);
    }

    if (level.phase < m - 1)
    {
        ++level.phase;
        return;
    }
    level.phase = -1;
    auto& y = level.output[(size_t) (level.chunk & 1)];
    // Without this the buffer would play its old contents again two chunks later.
    if (available == 0)
    {
        std::fill (y.begin(), y.end(), 0.0f);
        return;
    }
    float* t = level.transform.data();
    level.fft->inverse (level.accumulator.data(), stride, t);
    // The first half is spoiled by circular wrap-around; only the second half is valid output.
    std::copy (t + level.size, t + 2 * level.size, y.begin());
}

void PartitionedConvolution::multiplyAdd (float* acc, const float* x, const float* h, int stride) noexcept
{
    float* accIm = acc + stride;
    const float* xIm = x + stride;
    const float* hIm = h + stride;
#if defined(__SSE2__)
    // Every stride is a multiple of 4 (68, 260, 1028, 4100), so no remainder loop is needed. The
    // padding bins are included, but they stay zero in the spectra.
    for (int b = 0; b < stride; b += 4)
    {
        const __m128 xr = _mm_loadu_ps (x + b), xi = _mm_loadu_ps (xIm + b);
        const __m128 hr = _mm_loadu_ps (h + b), hi = _mm_loadu_ps (hIm + b);
        const __m128 re = _mm_sub_ps (_mm_mul_ps (xr, hr), _mm_mul_ps (xi, hi));
        const __m128 im = _mm_add_ps (_mm_mul_ps (xr, hi), _mm_mul_ps (xi, hr));
        _mm_storeu_ps (acc + b, _mm_add_ps (_mm_loadu_ps (acc + b), re));
        _mm_storeu_ps (accIm + b, _mm_add_ps (_mm_loadu_ps (accIm + b), im));
    }
#else
    for (int b = 0; b < stride; ++b)
    {
        acc[b] += x[b] * h[b] - xIm[b] * hIm[b];
        accIm[b] += x[b] * hIm[b] + xIm[b] * h[b];
    }
#endif
}
