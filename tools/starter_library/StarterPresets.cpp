/*
 * Builds the starter presets from a table of sounds and saves each through a real processor. The
 * saving path goes from saveAll to saveSound, which takes one table entry, sets instrument,
 * parameters, sample layers, LFO shape and routes on a new processor's state, then writes the
 * preset file. The helpers return an error text, empty on success, and the first error ends the
 * whole run. The scratch root override has to be in force before a processor is constructed,
 * because saveSound compares the state's data folder with the scratch one before changing
 * anything.
 */
#include "starter_library/StarterPresets.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "PluginProcessor.h"
#include "platform/SettingsRoot.h"
#include "starter_library/AtmosphereSynth.h"
#include "starter_library/ReleaseThumpSynth.h"
#include "starter_library/StarterLibraryWriter.h"
#include "state/FrequencyParameter.h"
#include "state/FrequencyParameterType.h"

#include <cmath>
#include <memory>

namespace tavori::starter
{
namespace
{
// One parameter at its ranged value (seconds, Hz, dB, percent as 0..1, choice
// as its number).
struct Setting
{
    // Held by reference, so it has to name a string that outlives the table; a temporary built
    // inside the braces would dangle.
    const juce::String& id;
    float value;
};

// One modulation-matrix row with its amount (-1..1).
struct Route
{
    // Counts from 0 and picks the matching amount parameter, so 0 goes with ROW1_AMOUNT and 3 is
    // the highest row accepted.
    int row;
    // Both names are looked up in the matrix's own lists, so a spelling that differs from the list
    // entry makes saving fail.
    const char* source;
    const char* destination;
    float amount;
};

// Filled by position in makeSounds: preset, settings, LFO shape, routes. Reordering the members
// changes what the brace lists there mean.
struct Sound
{
    StarterPresets::Preset preset;
    std::vector<Setting> settings;
    juce::String lfo1Shape; // a file of "LFOs"; empty keeps the default sine
    std::vector<Route> routes;
};

constexpr float lowpass = 3.0f; // FILTER_TYPE's "Lowpass"

// The result is relative to the data folder: "Keys" and "Soft Tines" give "Presets/ALL/Keys/Soft
// Tines.tavoriPreset". The bank becomes a folder, which saveSound creates when needed.
juce::String presetPath (const juce::String& bank, const juce::String& name)
{
    return "Presets/ALL/" + bank + "/" + name + ".tavoriPreset";
}

// Everything the presets change from the defaults; the rest stays as a fresh
// processor has it.
std::vector<Sound> makeSounds()
{
    // These have to equal the folder names the instruments report, since applyInstrument compares
    // them exactly and returns an error when none matches.
    const juce::String tines ("keys soft tines");
    const juce::String pad ("pad warm haze");
    const juce::String bass ("bass blakk rims 808");

    std::vector<Sound> sounds;
    // Stays first in the list, because getPresets keeps this order and promises the start-up
    // preset at the front.
    sounds.push_back (
        { { "Presets/Init.tessan", tines }, { { ENV_ATTACK, 0.002f }, { ENV_RELEASE, 0.4f } }, {}, {} });

    // Keys: the tines decay on their own; the envelope only shapes the release.
    sounds.push_back ({ { presetPath ("Keys", "Soft Tines"), tines, false, true },
                        { { ENV_ATTACK, 0.002f },
                          { ENV_RELEASE, 0.35f },
                          { FILTER_TYPE, lowpass },
                          { FILTER_CUTOFF, 9000.0f },
                          { FILTER_RES, 0.1f },
                          { RELEASE_SAMPLE_ON, 1.0f },
                          { RELEASE_SAMPLE_LEVEL, -9.0f },
                          { REVERB_ONOFF, 1.0f },
                          { REVERB_MIX, 0.15f },
                          { REVERB_SIZE, 0.4f } },
                        {},
                        {} });
    // Both sample flags are left out here and default to false, so saveSound writes "---" and an
    // empty location for both layers.
    sounds.push_back ({ { presetPath ("Keys", "Chorus Tines"), tines },
                        { { ENV_ATTACK, 0.002f },
                          { ENV_RELEASE, 0.6f },
                          { FILTER_TYPE, lowpass },
                          { FILTER_CUTOFF, 6000.0f },
                          { FILTER_RES, 0.15f },
                          { CHORUS_ONOFF, 1.0f },
                          { CHORUS_MIX, 0.35f },
                          { CHORUS_RATE, 0.6f },
                          { REVERB_ONOFF, 1.0f },
                          { REVERB_MIX, 0.2f },
                          { REVERB_SIZE, 0.55f } },
                        {},
                        {} });

    // Pads: slow envelopes over the looping body, a slowly breathing filter.
    sounds.push_back ({ { presetPath ("Pads", "Warm Haze"), pad },
                        { { ENV_ATTACK, 0.35f },
                          { ENV_DECAY, 0.5f },
                          { ENV_SUSTAIN, 1.0f },
                          { ENV_RELEASE, 1.2f },
                          { FILTER_TYPE, lowpass },
                          { FILTER_CUTOFF, 5000.0f },
                          { FILTER_RES, 0.12f },
                          { LFO1_SPEED, 0.15f },
                          { CHORUS_ONOFF, 1.0f },
                          { CHORUS_MIX, 0.25f },
                          { REVERB_ONOFF, 1.0f },
                          { REVERB_MIX, 0.3f },
                          { REVERB_SIZE, 0.7f } },
                        "TRIANGLE.wav",
                        { { 0, "LFO 1", "Filter Cutoff", 0.1f } } });
    // The third member turns on usesAtmosphere, which is what supplies the sample's name and
    // location. The SAMPLE_ settings only switch the layer on and shape it, so the flag and the
    // settings have to go together.
    sounds.push_back ({ { presetPath ("Pads", "Haze And Air"), pad, true },
                        { { ENV_ATTACK, 0.5f },
                          { ENV_RELEASE, 1.5f },
                          { FILTER_TYPE, lowpass },
                          { FILTER_CUTOFF, 4000.0f },
                          { FILTER_RES, 0.1f },
                          { SAMPLE_ON, 1.0f },
                          { SAMPLE_LOOP, 1.0f },
                          { SAMPLE_LEVEL, -14.0f },
                          { SAMPLE_ATTACK, 0.8f },
                          { SAMPLE_RELEASE, 1.5f },
                          { REVERB_ONOFF, 1.0f },
                          { REVERB_MIX, 0.35f },
                          { REVERB_SIZE, 0.75f } },
                        {},
                        {} });

    // Bass: the 808's long boom, and a short punchy one for quick lines.
    sounds.push_back ({ { presetPath ("Bass", "808 Boom"), bass },
                        { { ENV_ATTACK, 0.001f }, { ENV_RELEASE, 0.25f }, { VOLUME, -4.0f } },
                        {},
                        {} });
    // With sustain at 0 a held note fades over the 0.45 s decay, whereas the preset above leaves
    // decay and sustain at their defaults.
    sounds.push_back ({ { presetPath ("Bass", "808 Punch"), bass },
                        { { ENV_ATTACK, 0.001f },
                          { ENV_DECAY, 0.45f },
                          { ENV_SUSTAIN, 0.0f },
                          { ENV_RELEASE, 0.12f },
                          { FILTER_TYPE, lowpass },
                          { FILTER_CUTOFF, 2500.0f },
                          { FILTER_DRIVE, 0.2f },
                          { VOLUME, -4.0f } },
                        {},
                        {} });
    return sounds;
}

// Sets a parameter by its ranged value, whatever mapping it uses.
juce::String setRanged (tessan::PluginState& state, const juce::String& id, float value)
{
    auto* p = state.getParameter (id);
    // An unknown identifier ends the save with a message, so a renamed parameter can't silently
    // drop out of a preset.
    if (p == nullptr)
        return "The instrument has no parameter " + id + ".";

    // Places the value between two base-10 logarithms. With limits 1 and 4, which is 10 to 10000,
    // a value of 1000 gives (3 - 1) / (4 - 1) = 0.667. The value must be above zero, as its
    // logarithm isn't finite otherwise.
    const auto logarithmic = [value] (double logMinimum, double logMaximum)
    { return (float) ((std::log10 ((double) value) - logMinimum) / (logMaximum - logMinimum)); };
    float normalised;
    // The logarithmic limits may sit on the parameter itself or on its type, so both are tried
    // before the plain range. The range is used only when there is no type at all; another kind of
    // type is refused, since its mapping isn't known here.
    if (auto* frequency = dynamic_cast<tessan::FrequencyParameter*> (p))
        normalised = logarithmic (frequency->logMinimum, frequency->logMaximum);
    else if (auto* type = dynamic_cast<tessan::FrequencyParameterType*> (p->getParameterType()))
        normalised = logarithmic (type->logMinimum, type->logMaximum);
    else if (p->getParameterType() == nullptr)
        normalised = p->getRange().convertTo0to1 (value);
    else
        return "No ranged value can be set for " + id + ".";

    p->setValue (normalised);
    const auto reached = p->getRangedValue();
    // Reads the value back to catch one that was clamped or snapped to a step. The tolerance is
    // 0.001 up to a magnitude of 1 and relative above it: 0.15 may be off by 0.001, 9000 by 9.
    if (std::abs (reached - value) > 1.0e-3f * juce::jmax (1.0f, std::abs (value)))
        return id + " cannot take the value " + juce::String (value) + ".";
    return {};
}

juce::String applyInstrument (tessan::PluginState& state, const juce::String& folderName)
{
    for (const auto& instrument : StarterLibraryWriter::makeInstruments())
    {
        // Matching uses the plain folder name; only the scrambled form goes into the state.
        if (instrument->getFolderName() != folderName)
            continue;
        state.setStringParameter (INSTRUMENT_NAME, InstrumentNameScramble::scramble (folderName));
        auto* start = state.getParameter (INSTRUMENT_START_NOTE);
        auto* range = state.getParameter (INSTRUMENT_RANGE);
        if (start == nullptr || range == nullptr)
            return "The instrument has no instrument layout parameters.";
        // A load reads them back as truncate(value x 60 + 0.4999) and
        // truncate(value x 12 + 0.4999), which gives back these whole numbers.
        start->setValue ((float) instrument->getFirstNote() / 60.0f);
        // A first note of 36 is stored as 0.6 and read as 36.4999, cut to 36. A step of 3 is
        // stored as 0.25 and read as 3.4999, cut to 3.
        range->setValue ((float) instrument->getNoteStep() / 12.0f);
        return {};
    }
    return "No starter instrument is called " + folderName + ".";
}

juce::String applyRoutes (tessan::PluginState& state, const std::vector<Route>& routes)
{
    auto* matrix = state.matrixState.get();
    // A missing matrix matters only to a sound that has routes; the others can still be saved.
    if (matrix == nullptr)
        return routes.empty() ? juce::String() : juce::String ("The instrument has no modulation matrix.");
    // Indexed by the route's row, so its length has to agree with the limit of 4 checked below.
    static const juce::String* const amountIds[] = { &ROW1_AMOUNT, &ROW2_AMOUNT, &ROW3_AMOUNT, &ROW4_AMOUNT };
    for (const auto& route : routes)
    {
        const auto source = matrix->sourceNames.indexOf (route.source);
        const auto destination = matrix->destinationNames.indexOf (route.destination);
        // A name that isn't found gives -1, and entry 0 is refused as well, so a route needs a
        // real entry at both ends. The row is checked here, before it indexes amountIds.
        if (source <= 0 || destination <= 0 || !juce::isPositiveAndBelow (route.row, 4))
            return juce::String ("Cannot route ") + route.source + " to " + route.destination + ".";
        matrix->setRow (route.row, source, destination, route.source, route.destination);
        if (const auto error = setRanged (state, *amountIds[route.row], route.amount); error.isNotEmpty())
            return error;
        // The amount lives both in the row's parameter and in the matrix row itself, so both get
        // the same value.
        matrix->getRow (route.row)->modAmt = route.amount;
    }
    return {};
}

juce::String saveSound (const Sound& sound, const juce::File& dataFolder)
{
    // A fresh processor per sound, so that nothing of the previous one stays.
    const auto processor = std::make_unique<TavoriAudioProcessor>();
    auto& state = processor->state;
    // The LFO shapes below are read from the state's own folder while the preset is saved under
    // dataFolder. Stopping here keeps the two from belonging to different roots.
    if (state.dataFolder != dataFolder)
        return "The processor did not take the scratch settings root.";

    if (auto error = applyInstrument (state, sound.preset.instrumentFolder); error.isNotEmpty())
        return error;
    for (const auto& setting : sound.settings)
        if (auto error = setRanged (state, setting.id, setting.value); error.isNotEmpty())
            return error;

    const juce::String atmosphere (AtmosphereSynth::fileName);
    const juce::String release (ReleaseThumpSynth::fileName);
    // The name drops the extension while the location keeps it. Both are written for every sound,
    // with "---" and an empty location when the layer is unused.
    state.setStringParameter (SAMPLE_NAME, sound.preset.usesAtmosphere
                                               ? atmosphere.upToLastOccurrenceOf (".", false, false)
                                               : juce::String ("---"));
    // The location is relative, so the scratch root's path doesn't end up in this field.
    state.setStringParameter (SAMPLE_LOCATION,
                              sound.preset.usesAtmosphere ? "Samples/" + atmosphere : juce::String());
    state.setStringParameter (RELEASE_SAMPLE_NAME, sound.preset.usesReleaseSample
                                                       ? release.upToLastOccurrenceOf (".", false, false)
                                                       : juce::String ("---"));
    state.setStringParameter (RELEASE_SAMPLE_LOCATION,
                              sound.preset.usesReleaseSample ? "Release Samples/" + release : juce::String());

    if (sound.lfo1Shape.isNotEmpty())
    {
        auto* table = state.getWavetable (LFO1_WAVETABLE);
        const auto file = state.lfoFolder.getChildFile (sound.lfo1Shape);
        // A missing shape file is an error, so the preset isn't saved with the default sine in its
        // place.
        if (table == nullptr || !file.existsAsFile())
            return "No LFO shape " + sound.lfo1Shape + " to use.";
        table->updateTableFromFile (file, false);
    }
    if (auto error = applyRoutes (state, sound.routes); error.isNotEmpty())
        return error;

    const auto target = dataFolder.getChildFile (sound.preset.relativePath);
    // An existing bank folder counts as success, so presets sharing a bank can be saved one after
    // another.
    if (!target.getParentDirectory().createDirectory() || !state.savePreset (target))
        return "Could not save " + target.getFullPathName() + ".";
    return {};
}
} // namespace

// Builds the same table that saveAll uses and keeps only the descriptions, so the list and the
// saved files can't drift apart. No processor is created.
std::vector<StarterPresets::Preset> StarterPresets::getPresets()
{
    std::vector<Preset> presets;
    for (const auto& sound : makeSounds())
        presets.push_back (sound.preset);
    return presets;
}

juce::String StarterPresets::saveAll (const juce::File& scratchRoot)
{
    // Has to stay alive until the loop is done, because each sound constructs its own processor
    // and that has to find the scratch root.
    const tessan::SettingsRoot::ScopedOverride useScratch (scratchRoot);
    const auto dataFolder = scratchRoot.getChildFile ("Tavori3");
    // Presets saved before an error stay in the scratch folder; nothing is removed here.
    for (const auto& sound : makeSounds())
        if (auto error = saveSound (sound, dataFolder); error.isNotEmpty())
            return error;
    return {};
}
} // namespace tavori::starter
