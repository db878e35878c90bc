/*
 * Replaces a block's notes with the step pattern played over the held keys. processMidiBlock cuts
 * the block into spans at the incoming events: handleMidiEvent updates the held notes between
 * spans, and processSequencer runs the step clock across each span and emits the notes that start
 * or end in it. Clocks and note lists are relative to spanStart, so each span ends by subtracting
 * its length from them. Settings arrive through atomics, and emptying the held notes is a flag
 * that the playback calls pick up.
 */
#include "dsp/StepSequencer.h"

#include "state/Rounding.h"

#include <algorithm>
#include <cmath>

namespace tessan
{
StepSequencer::StepSequencer (SequencerSteps& stepsToPlay)
    : sequencerSteps (stepsToPlay)
{
    // The size checks before each push keep these three lists within their reserved storage, so
    // playing never makes them reallocate.
    heldNotes.reserve ((size_t) maxHeldNotes);
    playingNotes.reserve ((size_t) maxPlayingNotes);
    pendingNoteOns.reserve ((size_t) maxPendingNoteOns);
    outputMidi.ensureSize ((size_t) outputMidiBytes);
    heldMidiNotes.setListener (this);
}

StepSequencer::~StepSequencer() = default;

//==============================================================================
void StepSequencer::setEnabled (bool shouldBeOn)
{
    // Switching either way drops the keys held so far, so they must be pressed again to sound.
    enabled.store (shouldBeOn, std::memory_order_relaxed);
    clearHeldNotes();
}

void StepSequencer::setSpeed (double rate)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(rate > 0.0 && std::isfinite (rate)))
        return;
    speedRate.store (rate, std::memory_order_relaxed);
    updateSamplesPerStep();
}

void StepSequencer::setNumSteps (float value)
{
    numSteps.store (roundHalfToEven (value), std::memory_order_relaxed);
}

void StepSequencer::setArpMode (float value)
{
    const int mode = roundHalfToEven (value);
    arpMode.store (mode, std::memory_order_relaxed);
    sequencerSteps.arpMode = mode;
}

void StepSequencer::setRetrigger (bool shouldRetrigger)
{
    retrigger.store (shouldRetrigger, std::memory_order_relaxed);
}

void StepSequencer::setHumanize (bool shouldHumanize)
{
    humanize.store (shouldHumanize, std::memory_order_relaxed);
    sequencerSteps.human = shouldHumanize;
}

void StepSequencer::clearHeldNotes() noexcept
{
    // The release store pairs with the acquiring exchange in takeClearRequest.
    clearRequested.store (true, std::memory_order_release);
}

void StepSequencer::prepareToPlay (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    // Must follow the store above, since it reads the new rate back.
    updateSamplesPerStep();
    clearHeldNotes();
}

void StepSequencer::updateSamplesPerStep() noexcept
{
    const double rate = speedRate.load (std::memory_order_relaxed);
    // speedRate starts at 0, so the default step length stands until setSpeed has been given a
    // rate.
    if (rate <= 0.0)
        return;
    // A quarter of the note length per step; the rounding term is the
    // single-precision 0.4999 widened. Clamped so that no tempo a host reports
    // can make a step empty (an endless loop) or overflow the clocks.
    const double length = 0.25 * sampleRate.load (std::memory_order_relaxed) / rate + (double) 0.4999f;
    // The cast truncates, so the added 0.4999 rounds to nearest with exact halves going down: rate
    // 2 at 44100 gives 5512.5, then 5512.9999, then 5512.
    samplesPerStep.store ((int) juce::jlimit (1.0, 1.0e9, length), std::memory_order_relaxed);
}

//==============================================================================
void StepSequencer::processMidiBlock (juce::MidiBuffer& midi,
                                      const juce::AudioPlayHead::CurrentPositionInfo& position,
                                      int numSamples)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    startBlock();

    int start = 0;
    int remaining = numSamples;
    // An empty block plays no span, but its events still update the held notes.
    bool closed = numSamples <= 0;

    for (const auto metadata : midi)
    {
        if (metadata.samplePosition < 0)
            continue;

        const auto message = metadata.getMessage();
        // The block's last span has been played, so a note handled here begins to sound in the
        // next block at the earliest.
        if (closed)
        {
            handleMidiEvent (message);
            continue;
        }

        const int gap = metadata.samplePosition - start;
        // An event at or past the block's end: the rest of the block is played first, then the
        // event is handled.
        if (gap >= remaining)
        {
            processSequencer (position, start, remaining);
            closed = true;
        }
        else if (gap >= (firstSplitPending ? 1 : splitThreshold))
        {
            // The first cut may be as short as one sample, later ones need 128. With events at 10,
            // 60 and 200 the spans are 0 to 10 and 10 to 200; the event at 60 is handled before
            // the second span, yet a first note there still starts at 60 because its clock is set
            // from its own position.
            firstSplitPending = false;
            processSequencer (position, start, gap);
            start = metadata.samplePosition;
            remaining -= gap;
        }
        handleMidiEvent (message);
    }

    if (!closed)
        processSequencer (position, start, remaining);

    // The incoming events end up in outputMidi, where the next startBlock clears them.
    midi.swapWith (outputMidi);
}

void StepSequencer::startBlock()
{
    takeClearRequest();
    outputMidi.clear();
    firstSplitPending = true;
    spanStart = 0;
    // The block's copy of the pattern; the voices read the same copy after us.
    sequencerSteps.acquireStepsForBlock();
}

void StepSequencer::takeClearRequest() noexcept
{
    // The plain load comes first so that the usual case, no request, costs no atomic write. The
    // exchange makes sure one request empties the list once.
    if (clearRequested.load (std::memory_order_relaxed) &&
        clearRequested.exchange (false, std::memory_order_acq_rel))
        heldNotes.clear();
}

//==============================================================================
void StepSequencer::handleMidiEvent (const juce::MidiMessage& message)
{
    takeClearRequest();
    const int position = (int) message.getTimeStamp();

    if (message.isNoteOn())
    {
        if ((int) heldNotes.size() >= maxHeldNotes)
            return;
        addHeldNote (message.getNoteNumber());
        // The list was empty before this note, so the clock starts afresh; further keys join the
        // running pattern without moving it.
        if (heldNotes.size() == 1)
        {
            if (retrigger.load (std::memory_order_relaxed))
                nextStep.store (0, std::memory_order_relaxed);
            // Set one step back because processSequencer adds a step before it tests the clock. At
            // position 100 with 5512 samples per step this is -5412, and the first step then falls
            // exactly on 100.
            stepTime = freeRunTime = position - spanStart - samplesPerStep.load (std::memory_order_relaxed);
            // Sets the level of every step until the list has been emptied and a new first key
            // arrives.
            firstNoteVelocity = (float) message.getVelocity() / 127.0f;
        }
        return;
    }

    // The true makes a note-on with velocity 0 count as a release; isNoteOn above refuses such a
    // message.
    if (message.isNoteOff (true))
    {
        // With the list already empty, as after a clear request, a release still goes on to
        // addNoteOffs and so ends notes that were left sounding.
        if (!heldNotes.empty())
        {
            const auto it = std::find (heldNotes.begin(), heldNotes.end(), message.getNoteNumber());
            if (it == heldNotes.end())
                return;
            // Removes one entry, so a key that arrived twice has to be released twice.
            heldNotes.erase (it);
        }
        if (heldNotes.empty())
            addNoteOffs (position);
        return;
    }

    outputMidi.addEvent (message, position);
}

void StepSequencer::addHeldNote (int note)
{
    // Modes 0 and 1 keep the order of pressing. Higher modes insert in rising pitch, which the up
    // and down patterns of pickHeldNote build on; equal notes are kept side by side.
    if (arpMode.load (std::memory_order_relaxed) < 2)
        heldNotes.push_back (note);
    else
        heldNotes.insert (std::upper_bound (heldNotes.begin(), heldNotes.end(), note), note);
}

//==============================================================================
void StepSequencer::processSequencer (const juce::AudioPlayHead::CurrentPositionInfo& position, int start,
                                      int length)
{
    takeClearRequest();
    spanStart = start;
    const int n = length;
    // Read once, so that the step added before the clock loops and the one taken off after them
    // are equal.
    const int sps = samplesPerStep.load (std::memory_order_relaxed);
    const int stepCount = numSteps.load (std::memory_order_relaxed);
    const bool retrig = retrigger.load (std::memory_order_relaxed);

    if (!retrig)
    {
        // Between spans the clock holds the last step's time relative to the next span, a negative
        // number. With 200 samples per step, a span of 512 and a clock at 0, steps fall at 200 and
        // 400; the loop stops at 600, and 600 - 712 leaves -112, which is 400 - 512.
        freeRunTime += sps;
        while (freeRunTime < n)
        {
            freeRunStep = (freeRunStep + 1) % stepCount;
            freeRunTime += sps;
        }
        freeRunTime -= sps + n;
    }

    // Starts the waiting notes that fall in this span and closes the gaps in place, keeping the
    // others in order.
    auto kept = pendingNoteOns.begin();
    for (auto& note : pendingNoteOns)
    {
        if (note.onTime < n)
            addNoteOn (note);
        else
            *kept++ = note;
    }
    pendingNoteOns.erase (kept, pendingNoteOns.end());

    bool hostStopped = false;
    if (!heldNotes.empty())
    {
        // The sequencer's own clock is used while the host stands still, and under retrigger even
        // while it plays, since the pattern then follows the keys and not the song position.
        if (!position.isPlaying || retrig)
        {
            stepTime += sps;
            while (stepTime < n)
            {
                // Notes ending at a step's time end before it starts, so a
                // repeated note is not cut by its own predecessor.
                endNotesDueBefore (stepTime + 1);
                addNoteOnsForStep (n, 0);
                // Moved on after the step has been played, because addNoteOnsForStep takes the
                // step to play from nextStep and its time from stepTime.
                nextStep.store ((nextStep.load (std::memory_order_relaxed) + 1) % stepCount,
                                std::memory_order_relaxed);
                stepTime += sps;
            }
            stepTime -= sps + n;
            // True for the span in which the host is first seen stopped while keys are held.
            hostStopped = !position.isPlaying && wasPlaying;
        }
        else
        {
            // Every sample of the span once: block position start + i is host
            // time h. Afterwards nextStep names the step after the one
            // playing, as in free-running play, for the editor and the voices.
            const juce::int64 hostStart = juce::jmax ((juce::int64) 0, position.timeInSamples) + start;
            // Widened before multiplying: a step may be up to 1.0e9 samples long, so 16 of them
            // would overflow an int.
            const juce::int64 cycle = (juce::int64) stepCount * sps;
            int step = 0;
            for (int i = 0; i < n; ++i)
            {
                // With 16 steps of 5512 samples the cycle is 88192, so host sample 100000 lies
                // 11808 into it, in step 2.
                step = (int) (((hostStart + i) % cycle) / sps);
                // lastHostStep outlives the span, so a step that runs across a span border is not
                // started twice, while a jump of the host to another step starts that one at once.
                if (step != lastHostStep)
                {
                    lastHostStep = step;
                    nextStep.store (step, std::memory_order_relaxed);
                    endNotesDueBefore (i + 1);
                    stepTime = i;
                    addNoteOnsForStep (n, 0);
                }
            }
            // An empty span has worked out no step, so nextStep is left alone.
            if (n > 0)
                nextStep.store ((step + 1) % stepCount, std::memory_order_relaxed);
            // Keeps the last step's time relative to the next span, so the own clock can take over
            // from it when the host stops.
            stepTime -= n;
        }
    }
    else
    {
        // Without retrigger the pattern keeps running silently, and the next key joins it where it
        // has got to.
        nextStep.store (retrig ? 0 : freeRunStep, std::memory_order_relaxed);
    }

    endNotesDueBefore (n);

    if (hostStopped)
    {
        // addNoteOffs takes a block position, here the span's last sample. It also empties both
        // note lists, so the shift below finds nothing left to move.
        addNoteOffs (start + n - 1);
        nextStep.store (0, std::memory_order_relaxed);
        heldNotes.clear();
    }

    // From here on every time counts from the next span's start.
    for (auto& note : playingNotes)
        note.offTime -= n;
    for (auto& note : pendingNoteOns)
    {
        note.onTime -= n;
        note.offTime -= n;
    }

    wasPlaying = position.isPlaying;
    // Events handled before the next span measure their positions from here.
    spanStart = start + n;
}

int StepSequencer::pickHeldNote (int counter) const noexcept
{
    const int k = (int) heldNotes.size();
    if (k == 0)
        return 0;

    // A negative counter picks the last held note.
    const int s = counter < 0 ? k - 1 : counter;
    int index = s % k;
    // With three held notes, modes below 3 give 0 1 2 and start over, mode 3 gives 2 1 0, mode 4
    // gives 0 1 2 2 1 0 and mode 5 gives 2 1 0 0 1 2. The last two repeat after 2k steps and play
    // each turning note twice.
    switch (arpMode.load (std::memory_order_relaxed))
    {
        case 3:
            index = k - 1 - s % k;
            break;
        case 4:
        {
            const int d = s % (2 * k);
            index = d < k ? d : 2 * k - 1 - d;
            break;
        }
        case 5:
        {
            const int d = s % (2 * k);
            index = d < k ? k - 1 - d : d - k;
            break;
        }
        default:
            break;
    }
    return heldNotes[(size_t) index];
}

void StepSequencer::addNoteOnsForStep (int spanLength, int)
{
    auto& pattern = sequencerSteps.getPlayingSteps();
    const int current = nextStep.load (std::memory_order_relaxed);
    const int heldNote = pickHeldNote (current);
    const int sps = samplesPerStep.load (std::memory_order_relaxed);
    const bool humanized = humanize.load (std::memory_order_relaxed);

    for (auto& entry : pattern)
    {
        // Several entries may share a step, which then sounds as a chord.
        if (entry.step != current)
            continue;

        float factor = 1.0f;
        // Humanizing only lowers the level, to between 0.8 and 1 times that of the first key.
        if (humanized)
            factor = 0.8f + 0.2f * humanizeRandom.nextFloat();

        // Row 24 plays the held note itself and smaller rows lie higher: held note 60 gives 72 at
        // row 12 and 48 at row 36. Results outside 1 to 127 are skipped, not clamped.
        const int note = heldNote - entry.row + 24;
        if (note < 1 || note > 127)
            continue;

        SequencerStep played = entry;
        played.note = note;
        played.onTime = stepTime;
        // Sounds for 95% of its length, so that successive notes are detached: length 1 at 5512
        // samples per step lasts 5236.
        played.offTime = stepTime + (int) ((double) sps * ((double) entry.length * 0.95));
        played.velocity = firstNoteVelocity * factor;

        // A voice starting this note reads the block's copy of the pattern, in block positions.
        entry.note = note;
        entry.onTime = spanStart + played.onTime;
        entry.offTime = spanStart + played.offTime;
        entry.velocity = played.velocity;

        // The loops in processSequencer call this with a step inside the span. A start beyond it
        // can come from firstNoteTrigger, and such a note waits in pendingNoteOns, or is dropped
        // if that list is full.
        if (stepTime >= spanLength)
        {
            if ((int) pendingNoteOns.size() < maxPendingNoteOns)
                pendingNoteOns.push_back (played);
        }
        else
        {
            addNoteOn (played);
        }
    }
}

void StepSequencer::addNoteOn (const SequencerStep& note)
{
    // Without room to remember its note-off the note is not started at all.
    if ((int) playingNotes.size() >= maxPlayingNotes)
        return;
    playingNotes.push_back (note);
    outputMidi.addEvent (juce::MidiMessage::noteOn (1, note.note, toMidiVelocity (note.velocity)),
                         spanStart + note.onTime);
}

void StepSequencer::endNotesDueBefore (int limit)
{
    // One pass that keeps the order of the notes still sounding.
    auto kept = playingNotes.begin();
    for (auto& note : playingNotes)
    {
        // Strictly before the limit: a note ending at or after it stays listed for a later call.
        if (note.offTime < limit)
            outputMidi.addEvent (juce::MidiMessage::noteOff (1, note.note, (juce::uint8) 0),
                                 spanStart + note.offTime);
        else
            *kept++ = note;
    }
    playingNotes.erase (kept, playingNotes.end());
}

void StepSequencer::addNoteOffs (int time)
{
    for (const auto& note : playingNotes)
        outputMidi.addEvent (juce::MidiMessage::noteOff (1, note.note, toMidiVelocity (note.velocity)), time);
    playingNotes.clear();
    // Waiting notes are dropped too, otherwise they would start after everything had been
    // silenced.
    pendingNoteOns.clear();
    outputMidi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), time);
}

//==============================================================================
void StepSequencer::firstNoteTrigger (juce::MidiMessage& message)
{
    // Made relative to the span, since addNoteOn adds spanStart back when it writes the event.
    stepTime = (int) message.getTimeStamp() - spanStart;
    firstNoteVelocity = (float) message.getVelocity() / 127.0f;
    addNoteOnsForStep (triggerSpanLength, 0);
}

void StepSequencer::lastNoteTrigger (juce::MidiMessage& message)
{
    // The notes are forgotten without note-offs of their own; controller 123, All Notes Off, is
    // what ends them.
    playingNotes.clear();
    pendingNoteOns.clear();
    outputMidi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), (int) message.getTimeStamp());
}

juce::uint8 StepSequencer::toMidiVelocity (float velocity) noexcept
{
    // Clamped before the cast, since a value above 255 would wrap in eight bits.
    return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f));
}
} // namespace tessan
