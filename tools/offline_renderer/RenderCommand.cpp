/*
 * Turns command-line arguments into one offline render of a MIDI file and reports the outcome as
 * an exit code. Parsing fills an Options, which then steers a fixed sequence: read the phrase,
 * check it and the paths, build the processor on the chosen root, load the preset, write the WAV.
 * A step that fails ends the run with its message on err. The settings root has to be in place
 * before the processor is built, and the default preset is known only after that, which is why the
 * output is checked twice.
 */
#include "offline_renderer/RenderCommand.h"

#include "PluginProcessor.h"
#include "offline_renderer/OfflineRenderer.h"
#include "platform/SettingsRoot.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tavori::render
{
namespace
{
// What parse() gathers for run(). A path that was not given stays an empty juce::File, and run()
// tests for that to choose the default preset and root.
struct Options
{
    Options()
    {
        // A fixed tail cuts long releases and reverbs off.
        settings.tailUntilQuiet = true;
    }

    juce::File input, output, preset, root;
    OfflineRenderer::Settings settings;
    bool floatSamples = false;
};

// Relative paths count from the working directory; getChildFile() returns an absolute path
// unchanged, so both forms work.
juce::File fromArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

// The whole text as a number, nothing before or after it.
std::optional<double> parseNumber (const juce::String& text)
{
    // strtod skips leading white space by itself, so " 48000" has to be refused here.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed != text)
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (text.toRawUTF8(), &end);
    // The end pointer catches trailing text such as "48k". The finite test refuses "inf" and
    // "nan", which strtod accepts, and "1e999", which overflows to infinity.
    if (end == nullptr || *end != '\0' || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseWholeNumber (const juce::String& text)
{
    // Nine digits at most keep the value, up to 999999999, inside an int. A sign is no digit, so
    // "-1" is refused too.
    if (text.isEmpty() || text.length() > 9 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getIntValue();
}

// Empty on success, else what was wrong.
juce::String parse (const juce::StringArray& arguments, Options& options)
{
    juce::StringArray files;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        const auto hasValue = i + 1 < arguments.size();
        if (arg == "--float")
        {
            options.floatSamples = true;
            continue;
        }
        if (!arg.startsWith ("--"))
        {
            files.add (arg);
            continue;
        }
        if (!hasValue)
            return arg + " needs a value.";
        // The next argument is taken as the value whatever it looks like: "--tail --float" reports
        // "--float" as a bad number and does not switch the float format on.
        const auto value = arguments[++i];
        if (arg == "--rate")
        {
            const auto rate = parseNumber (value);
            if (!rate)
                return "--rate takes a number of Hz, not \"" + value + "\".";
            options.settings.sampleRate = *rate;
        }
        else if (arg == "--block")
        {
            const auto block = parseWholeNumber (value);
            if (!block)
                return "--block takes a whole number of samples, not \"" + value + "\".";
            options.settings.blockSize = *block;
        }
        else if (arg == "--tail")
        {
            const auto tail = parseNumber (value);
            if (!tail)
                return "--tail takes a number of seconds, not \"" + value + "\".";
            options.settings.tailSeconds = *tail;
            // A fixed tail replaces the default wait for quiet; without this line the given
            // seconds would have no effect.
            options.settings.tailUntilQuiet = false;
        }
        else if (arg == "--preset")
            options.preset = fromArgument (value);
        else if (arg == "--root")
            options.root = fromArgument (value);
        else
            return "Unknown option " + arg + ".";
    }
    if (files.size() != 2)
        return "Give one MIDI file and one WAV file.";
    options.input = fromArgument (files[0]);
    options.output = fromArgument (files[1]);
    // Ranges are checked while still parsing, so a rate or block size out of range ends as
    // badUsage with the usage text, not as failed.
    if (const auto check = OfflineRenderer::checkSettings (options.settings); check.failed())
        return check.getErrorMessage();
    return {};
}
} // namespace

juce::String RenderCommand::getUsage()
{
    // The default root shown is the one in force at the call. run() prints the usage only before
    // it applies --root, so the text names the default even when --root was given.
    return "Usage: tavori_render [options] INPUT.mid OUTPUT.wav\n"
           "  Plays a MIDI file through the instrument and writes what it sounds like.\n"
           "  --preset FILE  the sound (default: the data folder's Presets/Init.tessan)\n"
           "  --rate HZ      sample rate (default 44100)\n"
           "  --block N      samples per processed block (default 512)\n"
           "  --tail S       seconds rendered after the last event (default: until the\n"
           "                 sound has stayed below " +
           juce::String (OfflineRenderer::quietDecibels, 0) + " dBFS for " +
           juce::String (OfflineRenderer::quietSeconds, 0) + " s, at most " +
           juce::String (OfflineRenderer::longestTailSeconds, 0) +
           " s)\n"
           "  --root DIR     settings root holding the library (default: " +
           tessan::SettingsRoot::get().getFullPathName() +
           ")\n"
           "  --float        32-bit float samples instead of 24-bit\n";
}

int RenderCommand::run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    // Help wins over everything else on the line, even over arguments that parse() would refuse.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        out << getUsage();
        return rendered;
    }
    Options options;
    if (const auto problem = parse (arguments, options); problem.isNotEmpty())
    {
        err << problem << "\n" << getUsage();
        return badUsage;
    }

    // Everything the input and output decide is checked before the slow part.
    MidiPhrase phrase;
    if (const auto read = phrase.read (options.input); read.failed())
    {
        err << read.getErrorMessage() << "\n";
        return failed;
    }
    // Both checks run before the loop starts, and the first failure is the one reported. The
    // preset is still an empty file here if none was given.
    for (const auto& check :
         { OfflineRenderer::checkRender (phrase, options.settings),
           OfflineRenderer::checkOutput (options.output, { options.input, options.preset }) })
        if (check.failed())
        {
            err << check.getErrorMessage() << "\n";
            return failed;
        }
    if (options.root != juce::File() && !options.root.isDirectory())
    {
        err << "There is no settings root " << options.root.getFullPathName() << ".\n";
        return failed;
    }

    // Declared before the processor so that it is destroyed after it: the override then covers the
    // processor's whole life, including its destructor.
    std::optional<tessan::SettingsRoot::ScopedOverride> useRoot;
    if (options.root != juce::File())
        useRoot.emplace (options.root);
    const auto processor = std::make_unique<TavoriAudioProcessor>();
    OfflineRenderer renderer (*processor);
    const auto preset =
        options.preset != juce::File()
            ? options.preset
            : processor->state.presetsFolder.getChildFile ("Init." + processor->state.presetExtension);
    // Guards the default preset as well, whose path comes from the processor's state and so was
    // not available to the earlier check.
    if (const auto check = OfflineRenderer::checkOutput (options.output, { preset }); check.failed())
    {
        err << check.getErrorMessage() << "\n";
        return failed;
    }

    if (const auto loaded = renderer.loadPreset (preset); loaded.failed())
    {
        err << loaded.getErrorMessage() << "\n";
        return failed;
    }
    // The render goes on, but the user hears why some notes are missing.
    for (const auto& warning : renderer.getWarnings())
        err << "Warning: " << warning << "\n";

    const auto begin = std::chrono::steady_clock::now();
    if (const auto written =
            renderer.renderToWav (phrase, options.settings, options.output, options.floatSamples);
        written.failed())
    {
        err << written.getErrorMessage() << "\n";
        return failed;
    }
    // Covers rendering and writing the WAV, but not the preset load.
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    // The WAV is already in place at this point and stays there; the exit code and the message
    // tell the caller not to rely on it.
    if (renderer.getNonFiniteSamples() > 0)
    {
        err << options.output.getFullPathName() << " holds " << renderer.getNonFiniteSamples()
            << " samples that are not finite numbers.\n";
        return failed;
    }

    // Taken from the samples really rendered, since a tail that waits for quiet has no length
    // known beforehand. With 441000 samples at 44100 Hz this is 10 s; if that took 2 s, the report
    // says 5.0 x real time.
    const auto seconds = (double) renderer.getRenderedSamples() / options.settings.sampleRate;
    out << "Rendered " << juce::String (seconds, 2) << " s of " << options.input.getFileName() << " with "
        << preset.getFileNameWithoutExtension() << " to " << options.output.getFullPathName() << " ("
        << juce::String (options.settings.sampleRate, 0) << " Hz, blocks of " << options.settings.blockSize
        << ", " << juce::String (elapsed > 0.0 ? seconds / elapsed : 0.0, 1) << " x real time).\n";
    return rendered;
}
} // namespace tavori::render
