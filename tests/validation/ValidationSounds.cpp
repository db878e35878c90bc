/*
 * Defines the sounds the validation suite plays and the functions that turn a loaded preset into
 * them. A table row names a preset and may carry a function that changes the processor's state
 * once that preset is loaded. switchOn() and setRanged() throw on an unknown parameter, and the
 * matrix set-ups throw on an unknown source or destination, so a renamed identifier does not pass
 * as an unchanged sound.
 */
#include "validation/ValidationSounds.h"

#include "Identifiers.h"

#include <stdexcept>

namespace tavori::test
{
namespace
{
// Shared by the rows that try out one feature, so that they differ only in their set-up.
const char* const softTines = "ALL/Keys/Soft Tines.tavoriPreset";
} // namespace

const std::vector<ValidationSound>& validationSounds()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. A row with {} holds an empty std::function, which throws when called; test it first.
    static const std::vector<ValidationSound> sounds = {
        { "Init", "Init.tessan", {} },
        { "Soft Tines", softTines, {} },
        { "Chorus Tines", "ALL/Keys/Chorus Tines.tavoriPreset", {} },
        { "Warm Haze", "ALL/Pads/Warm Haze.tavoriPreset", {} },
        { "Haze And Air", "ALL/Pads/Haze And Air.tavoriPreset", {} },
        { "808 Boom", "ALL/Bass/808 Boom.tavoriPreset", {} },
        { "808 Punch", "ALL/Bass/808 Punch.tavoriPreset", {} },
        { "Sequencer", softTines, startSequencer },
        { "LFOs", softTines, routeLfos },
        // The effects, each alone on the same sound.
        { "Reverb", softTines, switchOn (REVERB_ONOFF) },
        { "Compressor", softTines, switchOn (COMPRESSOR_ONOFF) },
        { "Phaser", softTines, switchOn (PHASER_ONOFF) },
        { "Chorus", softTines, switchOn (CHORUS_ONOFF) },
        { "Delay", softTines, switchOn (DELAY_ONOFF) },
        { "Panner", softTines, switchOn (PANNER_ONOFF) },
        { "Trance Gate", softTines, switchOn (TRANCE_GATE_ONOFF) },
        { "EQ", softTines, switchOn (MULTIEQ_ONOFF) },
        { "Distortion", softTines, switchOn (MULTI_DISTORTION_ONOFF) },
        { "Vibrato", softTines, switchOn (VIBRATO_ONOFF) },
        { "Tremolo", softTines, switchOn (TREMOLO_ONOFF) },
        { "Reverse", softTines, switchOn (REVERSE_ON) },
        // The whole rack: all twelve in the stored order, then in another with
        // an LFO on an input of every modulatable effect.
        { "All Effects", softTines, switchOnAllEffects },
        { "All Effects Modulated", softTines, modulateAllEffects },
    };
    return sounds;
}

const ValidationSound& findValidationSound (const juce::String& name)
{
    // The match is exact, including case, and the first row with the name wins.
    for (const auto& sound : validationSounds())
        if (name == sound.name)
            return sound;
    throw std::runtime_error (("no validation sound " + name).toStdString());
}

std::function<void (TavoriAudioProcessor&)> switchOn (const juce::String& parameterId)
{
    // The id is captured by value because the function outlives the call that made it. The
    // parameter is looked up only when the function runs, on the processor it is given.
    return [parameterId] (TavoriAudioProcessor& p)
    {
        if (auto* parameter = p.state.getParameter (parameterId))
            parameter->setValue (1.0f);
        else
            throw std::runtime_error (("no parameter " + parameterId).toStdString());
    };
}

void switchOnAllEffects (TavoriAudioProcessor& processor)
{
    // The rack's order is left alone here; modulateAllEffects() sets its own after this call.
    for (auto* id : { &REVERB_ONOFF, &COMPRESSOR_ONOFF, &PHASER_ONOFF, &CHORUS_ONOFF, &DELAY_ONOFF,
                      &PANNER_ONOFF, &TRANCE_GATE_ONOFF, &MULTIEQ_ONOFF, &MULTI_DISTORTION_ONOFF,
                      &VIBRATO_ONOFF, &TREMOLO_ONOFF, &REVERSE_ON })
        switchOn (*id) (processor);
}

void modulateAllEffects (TavoriAudioProcessor& processor)
{
    switchOnAllEffects (processor);
    auto* order = processor.state.getEffectRackOrder (EFFECT_RACK);
    // Index 11 moves to the front and the others shift back one place. The list has to name all
    // twelve effects, 0 to 11, once each.
    order->setFromText ("11,0,1,2,3,4,5,6,7,8,9,10");
    order->notifyListeners();
    auto& matrix = *processor.state.matrixState;
    const int source = matrix.sourceNames.indexOf ("LFO 2");
    int row = 0;
    // Ten destinations for twelve effects, in rows 0 to 9: the EQ and the reverse effect have no
    // entry.
    for (const char* destination :
         { "Reverb Size", "Comp Threshold", "Phaser Rate", "Chorus Depth", "Delay Speed", "Panner Rate",
           "Trance Gate Speed", "Distortion Amount", "Vibrato Depth", "Tremolo Rate" })
    {
        const int d = matrix.destinationNames.indexOf (destination);
        if (source < 0 || d < 0)
            throw std::runtime_error ("no matrix source or destination");
        matrix.setRow (row, source, d, "LFO 2", destination);
        matrix.setRowEnabled (row, true);
        setRanged (processor, processor.parameterTables->rowAmountIds[row], 0.5f);
        matrix.getRow (row)->modAmt = 0.5f;
        ++row;
    }
    processor.state.getParameter (LFO2_SPEED)->setValue (0.5f);
}

void setRanged (TavoriAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.state.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    // setValue() takes a position from 0 to 1, so the parameter's own range does the conversion:
    // on a linear range from 0 to 10, a value of 5 is passed on as 0.5.
    p->setValue (p->getRange().convertTo0to1 (value));
}

void startSequencer (TavoriAudioProcessor& processor)
{
    auto& steps = processor.state.sequencerSteps;
    // The second argument runs 0, 5, 10, 3, 8, 1, 6, 11: eight different values, because 5 and 12
    // share no factor.
    for (int step = 0; step < 8; ++step)
        steps.addStep (step, (step * 5) % 12, 1.0f, false);
    // The pattern and its length are in place before the sequencer is switched on.
    setRanged (processor, SEQ_STEPS, 8.0f);
    processor.state.getParameter (SEQ_ON)->setValue (1.0f);
}

void routeLfos (TavoriAudioProcessor& processor)
{
    auto& matrix = *processor.state.matrixState;
    const auto route =
        [&matrix, &processor] (int row, const juce::String& source, const juce::String& destination)
    {
        const int s = matrix.sourceNames.indexOf (source);
        const int d = matrix.destinationNames.indexOf (destination);
        // indexOf() gives -1 for an unknown name; this stops before such an index reaches the row.
        if (s < 0 || d < 0)
            throw std::runtime_error ("no matrix source or destination");
        matrix.setRow (row, s, d, source, destination);
        matrix.setRowEnabled (row, true);
        // As the page's amount slider sets it: the slider's parameter, and the row.
        setRanged (processor, processor.parameterTables->rowAmountIds[row], 0.5f);
        matrix.getRow (row)->modAmt = 0.5f;
    };
    route (0, "LFO 1", "Filter Cutoff");
    route (1, "LFO 2", "Master Pan");
    // Positions on the 0 to 1 scale, not the ranged values setRanged() takes.
    processor.state.getParameter (LFO1_SPEED)->setValue (0.6f);
    processor.state.getParameter (LFO2_SPEED)->setValue (0.4f);
}
} // namespace tavori::test
