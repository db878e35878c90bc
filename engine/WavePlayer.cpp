/*
 * Plays a Wave one stereo frame per call, reading between samples at a fractional position that
 * moves on by a step each frame. process opens the read bracket, processWhileReading picks the
 * single sample or the child for the note, and both routes end in mixHeads. A retrigger request
 * brings in a second head at fadePosition while the old one fades out; position, fadePosition,
 * fadeOutGain and lastRetrigger carry that crossfade from call to call. When nothing can play, the
 * outputs keep the values the caller gave them.
 */
#include "WavePlayer.h"

#include "WaveChannels.h"

#include <cmath>

namespace
{
// Null when the Wave has no children; otherwise the index is already clamped to them. The pointer
// holds only while the caller's ScopedRead is open.
const Wave* childFor (const Wave& w, int note)
{
    const int index = w.getChildIndexForNote (note);
    if (index < 0)
        return nullptr;
    return w.children[index];
}
} // namespace

double WavePlayer::noteToHz (double note) noexcept
{
    // The exponent is note / 12 - 5.75, which is zero at note 69 and gives 440 Hz; note 60 gives
    // about 261.63 Hz. Fractional notes work too.
    return 440.0 * std::pow (2.0, note * 0.0833333333333333 - 5.749999999999997);
}

void WavePlayer::setHostSampleRate (double newRate)
{
    // Written as a negation so that NaN is refused along with zero and negative rates; the
    // previous rate and steps then stay.
    if (!(newRate > 0.0))
        return;
    hostSampleRate = newRate;
    // The old head fades over 20 ms, 882 frames at 44100 Hz. The minimum of 1 keeps the division
    // below from dividing by zero at very low rates.
    const auto fadeLength = juce::jmax (1, (int) (0.02 * newRate));
    fadeOutStep = 1.0f / (float) fadeLength;
    // A gain raised by this much per frame goes from 0 to 1 in 6 ms, about 265 frames at 44100 Hz.
    fadeInStep = (float) (166.66666666666666 / newRate);
}

void WavePlayer::restart()
{
    fadeOutGain = 1.0f;
    fadeInGain = 0.0f;
    fadePosition = 0.0;
    position = reverse ? (double) reverseStart : 0.0;
    lastRetrigger = false;
    // Drops a pending request too, so the next frame plays the main head alone instead of starting
    // a crossfade.
    clearRetrigger();
}

void WavePlayer::process (float& outLeft, float& outRight)
{
    if (wave == nullptr)
        return;

    // The bracket must be open before the Wave's buffer or children are touched, and stays open
    // until the frame is done.
    const Wave::ScopedRead read (*wave);
    if (read.canRead())
        processWhileReading (outLeft, outRight);
}

void WavePlayer::processWhileReading (float& outLeft, float& outRight)
{
    // The acquire load keeps the reads of the buffer and children below from moving ahead of this
    // check.
    if (wave == nullptr || wave->isLoading.load (std::memory_order_acquire))
        return;

    if (wave->buffer != nullptr)
        processSingle (*wave, outLeft, outRight);
    else if (wave->isMultiSample.load (std::memory_order_acquire))
        processMulti (*wave, outLeft, outRight);
}

bool WavePlayer::beginDirectBlock() noexcept
{
    // A pending retrigger is refused because its crossfade needs the frame-by-frame path. No read
    // bracket is opened here, so the caller must hold one for as long as it uses blockChannels.
    if (wave == nullptr || wave->buffer == nullptr || retriggerRequested())
        return false;
    blockChannels = WaveChannels::of (wave);
    if (blockChannels.left == nullptr || blockChannels.length < 2)
        return false;
    // File samples per output frame: a 48000 Hz file on a 96000 Hz host steps by 0.5.
    blockOwnStep = wave->sampleRate / hostSampleRate;
    return true;
}

void WavePlayer::processSingle (const Wave& w, float& outLeft, float& outRight)
{
    const auto c = WaveChannels::of (&w);
    if (c.left == nullptr || c.length < 2)
        return;
    left = c.left;
    right = c.right;

    // Without pitch following the sample still plays at its own speed: one
    // second of the file per second of output, whatever the two rates.
    const double step = followPitch ? baseRatio * pitchFactor : w.sampleRate / hostSampleRate;

    if (!c.canReadAt (position))
    {
        if (retriggerRequested())
        {
            // The old head ran out during the crossfade: the new head carries on.
            clearRetrigger();
            // lastRetrigger tells whether the crossfade had begun: if so the new head goes on from
            // fadePosition, otherwise the request is new in this frame and play starts at 0.
            position = lastRetrigger ? fadePosition : 0.0;
            fadePosition = 0.0;
            fadeOutGain = 1.0f;
            lastRetrigger = false;
            if (!c.canReadAt (position))
                return;
        }
        else if (loop)
            position = 0.0;
        else
            return;
    }

    float mainLeft, mainRight;
    c.readAt (position, mainLeft, mainRight);

    // Asked again here because the branch above may have cleared the request.
    const bool request = retriggerRequested();
    mixHeads (request, c, mainLeft, mainRight, step, step, outLeft, outRight);
}

void WavePlayer::processMulti (const Wave& w, float& outLeft, float& outRight)
{
    const Wave* current = childFor (w, note);
    const auto currentChannels = WaveChannels::of (current);
    // The current note's child must have a sample even while the previous note's child is still
    // the one fading out.
    if (currentChannels.left == nullptr)
        return;

    bool request = retriggerRequested();
    const double step = baseRatio * pitchFactor;

    // While a restart is pending the old head keeps reading the previous note's sample.
    auto mainChannels = currentChannels;
    if (request)
        if (const auto previous = WaveChannels::of (childFor (w, previousNote)); previous.left != nullptr)
            mainChannels = previous;

    // Each head is tested against its own sample.
    if (!(position < (double) (mainChannels.length - 1)))
    {
        if (!request)
            return;

        clearRetrigger();
        fadeOutGain = 1.0f;
        if (lastRetrigger)
        {
            // The old head ran out during the crossfade: the new head carries on.
            position = fadePosition;
        }
        else
            position = 0.0;
        fadePosition = 0.0;
        lastRetrigger = false;
        // With the request cleared, mixHeads takes its plain path and the main head now reads the
        // current note's sample.
        request = false;
        mainChannels = currentChannels;
        if (!mainChannels.canReadAt (position))
            return;
    }

    if (position < 0.0)
        return;

    left = mainChannels.left;
    right = mainChannels.right;
    float mainLeft, mainRight;
    mainChannels.readAt (position, mainLeft, mainRight);

    mixHeads (request, currentChannels, mainLeft, mainRight, step, reverse ? -step : step, outLeft, outRight);
}

void WavePlayer::mixHeads (bool request, const WaveChannels& newHead, float mainLeft, float mainRight,
                           double fadeStep, double mainStep, float& outLeft, float& outRight)
{
    // Only the first frame of a request sets up the fade; later frames find lastRetrigger set and
    // carry on.
    if (request && !lastRetrigger)
    {
        fadePosition = 0.0;
        fadeOutGain = 1.0f;
    }
    lastRetrigger = request;

    if (!request)
    {
        outLeft = mainLeft;
        outRight = mainRight;
        position += mainStep;
        return;
    }

    // Crossfade: the new head at full level, the old one fading out.
    float newLeft = 0.0f, newRight = 0.0f;
    // A new head past the end of its sample adds silence while the old one finishes its fade.
    if (newHead.canReadAt (fadePosition))
        newHead.readAt (fadePosition, newLeft, newRight);
    outLeft = newLeft + fadeOutGain * mainLeft;
    outRight = newRight + fadeOutGain * mainRight;

    fadePosition += fadeStep;
    fadeOutGain -= fadeOutStep;
    // Rounding can carry the gain past zero without hitting it, so anything not above zero ends
    // the fade.
    if (!(fadeOutGain > 0.0f))
    {
        clearRetrigger();
        lastRetrigger = false;
        fadeOutGain = 1.0f;
        // The new head becomes the main one at the place it has already reached, so the sound goes
        // on without a jump.
        position = fadePosition;
        fadePosition = 0.0;
        return;
    }
    position += mainStep;
}
