/*
 * Sets up the surroundings of a single voice and drives it by hand, so that a test can set
 * parameters, route modulation, play a note and measure what comes out. The constructor registers
 * the parameters and attaches the expression shapes. makeVoice then builds the voice on that state
 * and gives it pointers to the rig's own flags and buffers, so a test changes those members
 * directly. render needs a voice made beforehand, and each voice leaves through dropVoice.
 */
#include "VoiceFixture.h"

#include "Identifiers.h"
#include "WavePlayer.h"

#include <cmath>

namespace tavori::test
{
void fillRootSine (Wave& wave, int numFrames, double sampleRate, double rootNote)
{
    const double hz = WavePlayer::noteToHz (rootNote);
    fillWave (wave, numFrames, sampleRate, rootNote,
              [=] (int i)
              { return 0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate); });
}

void makeInstrument (Wave& wave, int firstNote, int noteStep, std::vector<std::unique_ptr<Wave>> children)
{
    // The instrument has no buffer of its own: the sound lies in the children, and release()
    // passes each of them to wave.children.
    wave.buffer.reset();
    wave.children.clear();
    for (auto& c : children)
        wave.children.add (c.release());
    wave.multiSampleInfo = MultiSampleInfo{ firstNote, noteStep };
    wave.isMultiSample = true;
}

// N crossings enclose N - 1 periods. Crossings at 10, 110 and 210 with a rate of 44100 give 2 *
// 44100 / 200 = 441 Hz. With fewer than two crossings the result is 0.
double measureFrequency (const std::vector<float>& x, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        // A sample of exactly zero counts once: in -0.1, 0, 0.1 only the first pair matches. The
        // strict test on the left also keeps the divisor below above zero.
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) (-x[i - 1] / (x[i] - x[i - 1]));
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    // A start at or past the end gives 0 and keeps the unsigned difference from wrapping.
    return x.size() > from ? std::sqrt (sum / (double) (x.size() - from)) : 0.0;
}

VoiceRig::VoiceRig()
{
    std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
    state.matrixState->firstGlobalDestination = 19;
    tables = std::make_unique<ParameterTables> (state, &listener);
    tables->addVoiceParameters (LAYERALL);
    tables->addGlobalParameters();

    const juce::String shapes[] = { EXPRESSION1_SHAPE, EXPRESSION2_SHAPE, EXPRESSION3_SHAPE,
                                    EXPRESSION4_SHAPE };
    for (int k = 0; k < DravikVoice::numExpressionSlots; ++k)
        synthSlots[k].attach (state.getEnvelope (shapes[k]));
}

VoiceRig::~VoiceRig()
{
    dropVoice();
}

void VoiceRig::dropVoice()
{
    // The callbacks capture the voice: the processor unbinds them before deleting voices.
    for (auto* p : state.parameters)
        p->clearCallbacks();
    voice.reset();
}

// Every trial really sets the parameter. The search needs a ranged value that does not fall as the
// normalised one rises; a wanted value outside the range ends at the nearer limit.
void VoiceRig::set (const juce::String& id, float rangedValue)
{
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        p->setValue (mid);
        if (p->getRangedValue() < rangedValue)
            lo = mid;
        else
            hi = mid;
    }
    // Of the two ends, the one nearer the wanted value.
    p->setValue (lo);
    // Read before hi overwrites it. A stepped parameter may read 2 at lo and 3 at hi: a wanted 2.2
    // goes back to lo, a tie stays at hi.
    const float atLo = p->getRangedValue();
    p->setValue (hi);
    if (std::abs (atLo - rangedValue) < std::abs (p->getRangedValue() - rangedValue))
        p->setValue (lo);
}

void VoiceRig::route (int row, int source, int dest, float amount)
{
    auto& m = *state.matrixState;
    m.setRow (row, source, dest, m.sourceNames[source], m.destinationNames[dest]);
    m.getRow (row)->modAmt = amount;
}

void VoiceRig::Voice::start (int n, int velocity14, int pitchbend14, int pressure14, int timbre14)
{
    // The note is put in place without a synthesiser, and before noteStarted, which takes no
    // arguments.
    currentlyPlayingNote = juce::MPENote (
        1, n, juce::MPEValue::from14BitInt (velocity14), juce::MPEValue::from14BitInt (pitchbend14),
        juce::MPEValue::from14BitInt (pressure14), juce::MPEValue::from14BitInt (timbre14));
    noteStarted();
}

void VoiceRig::Voice::stop (int offVelocity14, bool tail)
{
    currentlyPlayingNote.noteOffVelocity = juce::MPEValue::from14BitInt (offVelocity14);
    currentlyPlayingNote.keyState = juce::MPENote::off;
    noteStopped (tail);
}

VoiceRig::Voice& VoiceRig::makeVoice (double sampleRate)
{
    // The old voice goes first: clearing callbacks after the new one is built would also remove
    // those it had bound.
    dropVoice();
    voice = std::make_unique<Voice> (state, sampleLayer, instrument, release);
    voice->portamentoTime = &portamento;
    voice->mono = &mono;
    voice->noteHeld = &noteHeld;
    voice->glideAlways = &glideAlways;
    voice->legato = &legato;
    voice->glideFromNote = &glideFromNote;
    voice->synthLfo1Buffer = synthLfo1;
    voice->synthLfo2Buffer = synthLfo2;
    voice->synthEnvelope1Buffer = synthEnvelopes[0];
    voice->synthEnvelope2Buffer = synthEnvelopes[1];
    for (int k = 0; k < DravikVoice::numExpressionSlots; ++k)
        voice->synthExpressionSlots[k] = &synthSlots[k];
    for (auto& slot : synthSlots)
        slot.setSampleRate (sampleRate);
    voice->setCurrentSampleRate (sampleRate);
    return *voice;
}

// Returns numSamples frames even if the voice ends early, the rest being silence. 1000 samples in
// blocks of 512 render as 512 and 488. rightOut is appended to, not cleared.
std::vector<float> VoiceRig::render (int numSamples, int block, std::vector<float>* rightOut)
{
    std::vector<float> out;
    out.reserve ((size_t) numSamples);
    juce::AudioBuffer<float> buffer (2, block);
    for (int done = 0; done < numSamples; done += block)
    {
        const int n = juce::jmin (block, numSamples - done);
        buffer.clear();
        if (voice->isActive())
            voice->renderNextBlock (buffer, 0, n);
        for (int i = 0; i < n; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            if (rightOut != nullptr)
                rightOut->push_back (buffer.getSample (1, i));
        }
    }
    return out;
}
} // namespace tavori::test
