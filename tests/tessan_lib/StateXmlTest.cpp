/*
 * Checks how a plugin's whole state travels through XML: parameters, names, effect order, number
 * arrays, envelopes, matrix, sequencer steps and wavetable names. convertStateToXml writes the
 * registered items as attributes and children of one PluginState element, and updateStateFromXML
 * finds them again by id, so the receiving state must have the same items registered first.
 * Loading suspends processing, tells listeners before and after, and treats absent items by kind:
 * some return to defaults, others keep their value. Later tests feed damaged or unusual text and
 * check what ends up stored.
 */
#include "dsp/BandlimitedWavetable.h"
#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"
#include "state/ZelAudioProcessor.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tessan::FloatArrayParameter;
using tessan::PluginState;
using tessan::ZelAudioParameter;

namespace
{
// Records what the loader calls, and whether processing was suspended meanwhile.
class RecordingProcessor : public tavori::test::TestProcessor
{
public:
    std::vector<juce::String> oldValueCalls;
    float LoadingOldParameterValueFromPreset (juce::String id, float v) override
    {
        oldValueCalls.push_back (id);
        return v;
    }
};

// Puts all notifications into one list, so their order can be checked. The suffix :s marks that
// processing was suspended at the time of the call.
struct Spy : PluginState::Listener
{
    explicit Spy (juce::AudioProcessor& p)
        : processor (p)
    {
    }
    juce::AudioProcessor& processor;
    std::vector<juce::String> calls;
    void beforePresetLoaded() override { calls.push_back (processor.isSuspended() ? "before:s" : "before"); }
    void presetLoaded() override { calls.push_back (processor.isSuspended() ? "loaded:s" : "loaded"); }
    void afterHostHasLoadedState() override { calls.push_back ("host"); }
};

class StateXmlTest : public ::testing::Test
{
protected:
    StateXmlTest()
    {
        // The range runs from -24 to 24 with default 0, which is 0.5 in the 0 to 1 form that
        // getValue and setValue use. Tests that expect 0.5 are checking for this default.
        state.addAudioParameter (new ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
        // The extra true keeps this parameter away from the hook for old presets; a later test
        // expects that hook for gain alone.
        state.addAudioParameter (new ZelAudioParameter ("voices", "Voices", 8.0f, 1.0f, 48.0f, 1.0f, 1.0f),
                                 true);
        state.addStringParameter ("samNa", "---");
        state.addEffectRackOrder (new tessan::EffectRackOrder ("efRa", 12));
        // With true the array is saved as plain decimal numbers; with false, as for trGarr, it is
        // saved in whole hundredths, so 1.0 becomes 100.
        state.addFloatArray (new FloatArrayParameter ("l1Edit", 4, 0.0f, true));
        state.addFloatArray (new FloatArrayParameter ("trGarr", 16, 1.0f, false));
        state.addListener (&spy);
    }
    // spy is declared last and so is destroyed before processor, whose state still holds the
    // pointer to it unless it is removed here.
    ~StateXmlTest() override { state.removeListener (&spy); }

    RecordingProcessor processor;
    PluginState& state = processor.state;
    Spy spy{ processor };
};

juce::StringArray attributeNames (const juce::XmlElement& xml)
{
    juce::StringArray names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.add (xml.getAttributeName (i));
    return names;
}
} // namespace

TEST_F (StateXmlTest, WritesAttributesInOrder)
{
    state.presetName = "";
    state.bankName = "";
    state.presetVersion = 1;
    auto xml = state.convertStateToXml();
    EXPECT_EQ (xml->getTagName(), "PluginState");
    EXPECT_EQ (attributeNames (*xml),
               (juce::StringArray{ "PresetVersion", "gain", "voices", "samNa", "efRa", "l1Edit", "trGarr" }));
    EXPECT_EQ (xml->getStringAttribute ("efRa"), "0,1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_EQ (xml->getStringAttribute ("trGarr"),
               "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100");

    state.presetName = "Lead";
    state.bankName = "Arps";
    xml = state.convertStateToXml();
    EXPECT_EQ (attributeNames (*xml)[0], "preset");
    EXPECT_EQ (attributeNames (*xml)[1], "bank");
}

TEST_F (StateXmlTest, ParameterValuesUseFullDoublePrecision)
{
    state.getParameter ("gain")->setValue (0.123456789f);
    const auto xml = state.convertStateToXml();
    // setAttribute with a double serialises every digit; juce::String (double) would keep six.
    juce::XmlElement expected ("x");
    expected.setAttribute ("v", (double) 0.123456789f);
    EXPECT_EQ (xml->getStringAttribute ("gain"), expected.getStringAttribute ("v"));
    EXPECT_GE (xml->getStringAttribute ("gain").length(), 17);
    EXPECT_EQ ((float) xml->getDoubleAttribute ("gain"), 0.123456789f);
}

TEST_F (StateXmlTest, RoundTripRestoresEverything)
{
    state.presetName = "Pad";
    state.bankName = "Keys";
    state.presetVersion = 1;
    state.getParameter ("gain")->setValue (0.8f);
    state.getParameter ("voices")->setValue (0.25f);
    state.setStringParameter ("samNa", "Rain");
    state.getEffectRackOrder ("efRa")->setFromText ("11,10,9,8,7,6,5,4,3,2,1,0");
    state.getFloatArray ("l1Edit")->setFromString ("0.333333333,-1,0.5,1e-7");
    // Only three of sixteen values are given; the rest stay at 1.0, which the check of index 3
    // confirms after the round trip.
    state.getFloatArray ("trGarr")->setFromString ("50,0,99");
    const auto saved = state.convertStateToXml();

    RecordingProcessor other;
    other.state.addAudioParameter (new ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
    other.state.addAudioParameter (new ZelAudioParameter ("voices", "Voices", 8.0f, 1.0f, 48.0f, 1.0f, 1.0f),
                                   true);
    other.state.addStringParameter ("samNa", "---");
    other.state.addEffectRackOrder (new tessan::EffectRackOrder ("efRa", 12));
    other.state.addFloatArray (new FloatArrayParameter ("l1Edit", 4, 0.0f, true));
    other.state.addFloatArray (new FloatArrayParameter ("trGarr", 16, 1.0f, false));
    other.state.updateStateFromXML (saved.get());

    EXPECT_EQ (other.state.presetName, "Pad");
    EXPECT_EQ (other.state.bankName, "Keys");
    EXPECT_EQ (other.state.loadedPresetVersion, 1);
    EXPECT_FLOAT_EQ (other.state.getParameter ("gain")->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (other.state.getParameter ("voices")->getValue(), 0.25f);
    EXPECT_EQ (other.state.getStringParameter ("samNa")->value, "Rain");
    EXPECT_EQ (other.state.getEffectRackOrder ("efRa")->getAsText(), "11,10,9,8,7,6,5,4,3,2,1,0");
    auto* edit = other.state.getFloatArray ("l1Edit");
    EXPECT_NEAR (edit->getValue (0), 0.333333f, 1e-6); // six significant digits
    EXPECT_FLOAT_EQ (edit->getValue (1), -1.0f);
    EXPECT_FLOAT_EQ (edit->getValue (3), 1e-7f);
    auto* gate = other.state.getFloatArray ("trGarr");
    EXPECT_FLOAT_EQ (gate->getValue (0), 0.5f);
    EXPECT_FLOAT_EQ (gate->getValue (2), 0.99f);
    EXPECT_FLOAT_EQ (gate->getValue (3), 1.0f);
    // Hundredths need care: 0.29 as a float is slightly below 0.29, so cutting its hundredfold to
    // a whole number in double precision would give 28.
    EXPECT_EQ (gate->getAsString(), state.getFloatArray ("trGarr")->getAsString()); // no drift on re-saving
    EXPECT_TRUE (other.oldValueCalls.empty());                                      // "PresetVersion" 1
}

TEST_F (StateXmlTest, RootTagIsComparedIgnoringCase)
{
    juce::XmlElement other ("Settings");
    other.setAttribute ("gain", 1.0);
    state.updateStateFromXML (&other);
    // Neither another tag nor null counts as a load: no listener is called and gain keeps its
    // default.
    state.updateStateFromXML (nullptr);
    EXPECT_TRUE (spy.calls.empty());
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.5f);

    juce::XmlElement lower ("pluginstate");
    lower.setAttribute ("gain", 1.0);
    lower.setAttribute ("PresetVersion", 1);
    state.updateStateFromXML (&lower);
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 1.0f);
}

TEST_F (StateXmlTest, ProcessingIsSuspendedForTheWholeLoad)
{
    juce::XmlElement xml ("PluginState");
    state.updateStateFromXML (&xml);
    // Both calls come while processing is suspended, and the suspension is over when the load
    // returns. The processor itself is told once as well.
    EXPECT_EQ (spy.calls, (std::vector<juce::String>{ "before:s", "loaded:s" }));
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (processor.presetLoadedCalls, 1);
}

TEST_F (StateXmlTest, AbsentItemsReturnToDefaults)
{
    state.presetName = "X";
    state.bankName = "Y";
    state.getParameter ("gain")->setValue (0.9f);
    state.setStringParameter ("samNa", "Rain");
    state.getEffectRackOrder ("efRa")->setFromText ("5,4");
    state.getFloatArray ("trGarr")->setValue (0, 0.2f);

    // An element without attributes is a valid state and not a failed load. Names, version,
    // parameters, strings and effect order fall back to their defaults, but a float array keeps
    // what it had, so trGarr still holds 0.2.
    juce::XmlElement xml ("PluginState");
    state.updateStateFromXML (&xml);
    EXPECT_EQ (state.presetName, "");
    EXPECT_EQ (state.bankName, "");
    EXPECT_EQ (state.loadedPresetVersion, 0);
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.5f);
    EXPECT_EQ (state.getStringParameter ("samNa")->value, "---");
    EXPECT_EQ (state.getEffectRackOrder ("efRa")->getAsText(), "0,1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_FLOAT_EQ (state.getFloatArray ("trGarr")->getValue (0), 0.2f); // unchanged
}

TEST_F (StateXmlTest, OldPresetsRouteEveryOrdinaryParameterThroughTheHook)
{
    for (auto version : { "0", "" })
    {
        processor.oldValueCalls.clear();
        juce::XmlElement xml ("PluginState");
        // The second case leaves the attribute out, and a missing version counts as 0. The hook is
        // called for gain even though the XML has no gain attribute.
        if (juce::String (version).isNotEmpty())
            xml.setAttribute ("PresetVersion", version);
        state.updateStateFromXML (&xml);
        EXPECT_EQ (processor.oldValueCalls, (std::vector<juce::String>{ "gain" })) << version;
    }
}

TEST_F (StateXmlTest, SilentLoadStoresQuietly)
{
    auto* voices = state.getParameter ("voices");
    int calls = 0;
    voices->addCallback ([&calls] (float) { ++calls; });
    juce::Slider slider;
    voices->bind (&slider);
    // Puts the slider out of step with the parameter on purpose. If loading an equal value
    // refreshed the slider, it would leave 3.
    slider.setValue (3.0, juce::dontSendNotification);

    juce::XmlElement same ("PluginState");
    same.setAttribute ("voices", (double) voices->getValue());
    state.updateStateFromXML (&same);
    EXPECT_DOUBLE_EQ (slider.getValue(), 3.0); // equal value: nothing touched

    juce::XmlElement other ("PluginState");
    other.setAttribute ("voices", 1.0);
    state.updateStateFromXML (&other);
    EXPECT_FLOAT_EQ (voices->getValue(), 1.0f);
    // Value 1.0 is the top of the range 1 to 48. The slider follows, but the callback stays
    // uncalled and no asynchronous update is left waiting that could call it later.
    EXPECT_DOUBLE_EQ (slider.getValue(), 48.0);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (voices->isUpdatePending());

    // A locked value survives a load: it stays at 1.0 although the XML says 0.
    voices->valueLocked = true;
    juce::XmlElement locked ("PluginState");
    locked.setAttribute ("voices", 0.0);
    state.updateStateFromXML (&locked);
    EXPECT_FLOAT_EQ (voices->getValue(), 1.0f);
    // The slider is local and ends before the parameter, which belongs to the fixture, so the
    // binding has to be cut first.
    voices->unbindComponents();
}

TEST_F (StateXmlTest, MalformedNumbersReadAsZero)
{
    for (auto text : { "nan", "-nan", "inf", "-inf", "1e999", "garbage" })
    {
        state.getParameter ("gain")->setValue (0.7f);
        state.getParameter ("voices")->setValue (0.7f);
        juce::XmlElement xml ("PluginState");
        xml.setAttribute ("gain", text);
        xml.setAttribute ("voices", text);
        xml.setAttribute ("l1Edit", juce::String (text) + "," + text);
        xml.setAttribute ("PresetVersion", 1);
        state.updateStateFromXML (&xml);
        EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.0f) << text;
        EXPECT_FLOAT_EQ (state.getParameter ("voices")->getValue(), 0.0f) << text;
        EXPECT_FLOAT_EQ (state.getFloatArray ("l1Edit")->getValue (1), 0.0f) << text;
    }
}

TEST (EffectRackOrderText, CompletionAndHostileTokens)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A short list is completed by position, so after 3,1 slot 2 gets 2 and slot 3 gets 3, even
    // though 3 then occurs twice. One number outside 0 to 11 discards the whole text, as 3,12
    // shows. Extra entries in range are kept, so the result can be longer than twelve.
    const Case cases[] = {
        { "", "0,1,2,3,4,5,6,7,8,9,10,11" },
        { "3,1", "3,1,2,3,4,5,6,7,8,9,10,11" },
        { "11,10,9,8,7,6,5,4,3,2,1,0", "11,10,9,8,7,6,5,4,3,2,1,0" },
        { "3,12", "0,1,2,3,4,5,6,7,8,9,10,11" },
        { "-1", "0,1,2,3,4,5,6,7,8,9,10,11" },
        { "2147483647,0", "0,1,2,3,4,5,6,7,8,9,10,11" },
        { "a,b", "0,0,2,3,4,5,6,7,8,9,10,11" }, // malformed numbers read as 0
        { "0,1,2,3,4,5,6,7,8,9,10,11,5", "0,1,2,3,4,5,6,7,8,9,10,11,5" },
    };
    for (const auto& c : cases)
    {
        tessan::EffectRackOrder order ("efRa", 12);
        // Gives the order odd contents first, so a rejected text must bring back the default and
        // not leave the earlier order standing.
        order.setFromText ("7,7,7");
        order.setFromText (c.text);
        EXPECT_EQ (order.getAsText(), c.expected) << c.text;
    }
}

TEST (FloatArrayText, ShortAndLongListsAndPrecision)
{
    FloatArrayParameter gate ("trGarr", 16, 1.0f, false);
    struct Spy : FloatArrayParameter::Listener
    {
        int calls = 0;
        void floatArrayChanged (FloatArrayParameter&) override { ++calls; }
    } spy;
    gate.addListener (&spy);

    // A text without values changes nothing and so notifies nobody. The next call sets two values
    // but notifies once, for the list as a whole, and leaves index 2 at 1.0.
    gate.setFromString ("");
    EXPECT_EQ (spy.calls, 0);
    gate.setFromString ("100,50");
    EXPECT_EQ (spy.calls, 1);
    EXPECT_FLOAT_EQ (gate.getValue (0), 1.0f);
    EXPECT_FLOAT_EQ (gate.getValue (1), 0.5f);
    EXPECT_FLOAT_EQ (gate.getValue (2), 1.0f);

    juce::StringArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.add (juce::String (i));
    gate.setFromString (twenty.joinIntoString (","));
    EXPECT_FLOAT_EQ (gate.getValue (15), 0.15f);
    // Saving cuts rather than rounds: 0.999 is 99.9 hundredths and is written as 99.
    gate.setValue (3, 0.999f);
    EXPECT_TRUE (gate.getAsString().startsWith ("0,1,2,99,"));

    // Whole hundredths survive any number of save and load cycles.
    juce::StringArray all;
    for (int i = 0; i <= 100; ++i)
        all.add (juce::String (i));
    FloatArrayParameter wide ("w", 101, 0.0f, false);
    wide.setFromString (all.joinIntoString (","));
    wide.setFromString (wide.getAsString());
    EXPECT_EQ (wide.getAsString(), all.joinIntoString (","));
    gate.removeListener (&spy);

    FloatArrayParameter shape ("l1Edit", 3, 0.0f, true);
    // Plain arrays keep six significant digits, not six decimals, so 1e-9 survives while 0.1234567
    // becomes 0.123457.
    shape.setFromString ("0.1234567,1e-9,-0.5");
    EXPECT_EQ (shape.getAsString(), "0.123457,1e-09,-0.5");
}

TEST (StateXmlChildren, EnvelopesMatrixAndStepsTravelAsChildrenInOrder)
{
    // Both processors need the same envelopes and destinations before a load. With --- at index 0,
    // the name Dest 7 sits at index 7, which matches the row set below.
    auto makeState = [] (tavori::test::TestProcessor& p)
    {
        juce::StringArray destinations;
        for (int i = 0; i < 63; ++i)
            destinations.add (i == 0 ? juce::String ("---") : "Dest " + juce::String (i));
        p.state.matrixState = std::make_unique<tessan::ModulationMatrixState> (p, destinations);
        p.state.addEnvelope (new tessan::EnvelopeStages ("ex1Sh"));
        p.state.addEnvelope (new tessan::EnvelopeStages ("ex2Sh"));
    };

    tavori::test::TestProcessor a;
    makeState (a);
    a.state.matrixState->setRow (3, 4, 7, "LFO 2", "Dest 7");
    a.state.matrixState->getRow (3)->modAmt = -0.5f;
    a.state.sequencerSteps.addStep (5, 20, 2.0f, true);
    a.state.getEnvelope ("ex2Sh")->setTime (1, 0.3f);
    const auto xml = a.state.convertStateToXml();

    juce::StringArray children;
    for (auto* c : xml->getChildIterator())
        children.add (c->getTagName());
    EXPECT_EQ (children, (juce::StringArray{ "ex1Sh", "ex2Sh", "Matrix", "SeqPreset" }));

    tavori::test::TestProcessor b;
    makeState (b);
    b.state.updateStateFromXML (xml.get());
    auto* row = b.state.matrixState->getRow (3);
    EXPECT_TRUE (row->enabled);
    EXPECT_EQ (row->source, 4);
    EXPECT_EQ (row->dest, 7);
    EXPECT_FLOAT_EQ (row->modAmt, -0.5f);
    ASSERT_EQ (b.state.sequencerSteps.steps.size(), 1);
    EXPECT_EQ (b.state.sequencerSteps.steps[0]->step, 5);
    EXPECT_EQ (b.state.sequencerSteps.steps[0]->row, 20);
    EXPECT_TRUE (b.state.sequencerSteps.steps[0]->reverse);
    EXPECT_NEAR (b.state.getEnvelope ("ex2Sh")->times[1], 0.3f, 1e-6);

    // A locked sequence keeps its steps; a state without "Matrix" clears the destinations only.
    b.state.sequenceLocked = true;
    juce::XmlElement bare ("PluginState");
    // row is read again after this load without being fetched anew, so the matrix has to reuse its
    // row objects. Destination 0 is the --- entry; the source stays at 4, but the row no longer
    // counts as enabled.
    b.state.updateStateFromXML (&bare);
    EXPECT_EQ (b.state.sequencerSteps.steps.size(), 1);
    EXPECT_EQ (row->dest, 0);
    EXPECT_EQ (row->source, 4);
    EXPECT_FALSE (row->enabled);
}

TEST (StateXmlWavetables, PathsLoadBelowTheirFolderOnly)
{
    tavori::test::TestProcessor p;
    const auto root = juce::File::createTempFile ("tables");
    p.state.dataFolder = root.getChildFile ("Tavori3");
    p.state.lfoFolder = p.state.dataFolder.getChildFile ("LFOs");
    p.state.lfoFolder.createDirectory();

    auto writeSine = [] (const juce::File& file, int length)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer now owns the stream and deletes it. Letting go only after the check means
        // that out still frees the stream when no writer could be made.
        out.release();
        juce::AudioBuffer<float> b (1, length);
        for (int i = 0; i < length; ++i)
            b.setSample (0, i,
                         0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) length));
        writer->writeFromAudioSampleBuffer (b, 0, length);
    };
    writeSine (p.state.lfoFolder.getChildFile ("SINE.wav"), 2048);
    writeSine (root.getChildFile ("outside.wav"), 2048);

    auto* table = p.state.addWavetable (new tessan::BandlimitedWavetable ("l1Wa", 0));

    juce::XmlElement good ("PluginState");
    good.setAttribute ("l1Wa", "SINE.wav");
    p.state.updateStateFromXML (&good);
    EXPECT_FALSE (table->missing);
    EXPECT_EQ (p.state.convertStateToXml()->getStringAttribute ("l1Wa"), "SINE.wav");

    // Steps upward with either kind of slash, an absolute path and a home path must all be
    // refused. The table is then marked missing, and its name ends in -MISSING.
    for (auto hostile : { "../outside.wav", "..\\outside.wav", "/etc/passwd", "~/x.wav" })
    {
        juce::XmlElement bad ("PluginState");
        bad.setAttribute ("l1Wa", hostile);
        p.state.updateStateFromXML (&bad);
        EXPECT_TRUE (table->missing) << hostile;
        EXPECT_TRUE (table->tableName.endsWith ("-MISSING")) << hostile;
    }
    root.deleteRecursively();
}

TEST (StateXmlPresets, HostilePresetTextsNeverStoreOutOfRangeValues)
{
    tavori::test::TestProcessor p;
    p.state.addAudioParameter (new ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
    p.state.addFloatArray (new FloatArrayParameter ("trGarr", 16, 1.0f, false));
    const auto file = juce::File::createTempFile (".tessan");
    p.state.getParameter ("gain")->setValue (0.3f);
    ASSERT_TRUE (p.state.savePreset (file));
    const auto text = file.loadFileAsString();

    // A fixed seed repeats the same damage on each run, so the round number in a failure message
    // is enough to find the case.
    juce::Random random (99);
    for (int round = 0; round < 300; ++round)
    {
        juce::String mutated;
        // Three kinds of damage in turn, a hundred rounds each: a text cut short, a bad number,
        // and a cut text followed by random bytes.
        switch (round % 3)
        {
            case 0:
                mutated = text.substring (0, random.nextInt (text.length() + 1));
                break;
            case 1:
                // The new text lands in front of the saved digits instead of replacing them, so
                // -1e300 followed by 0.3 reads as -1e3000.3, an exponent too large for a double.
                mutated =
                    text.replace ("gain=\"", "gain=\"" + juce::String (random.nextBool() ? "nan" : "-1e300"));
                break;
            default:
            {
                juce::MemoryBlock noise;
                noise.setSize ((size_t) random.nextInt (400));
                random.fillBitsRandomly (noise.getData(), noise.getSize());
                mutated = text.substring (0, random.nextInt (text.length())) + noise.toString();
            }
        }
        file.replaceWithText (mutated);
        p.state.loadPreset (file);
        const auto v = p.state.getParameter ("gain")->getValue();
        // The result of loadPreset is not checked, since a damaged file may be refused. Either way
        // the value must lie in range, and NaN fails here too because it compares false with both
        // limits.
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << round;
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE (std::isfinite (p.state.getFloatArray ("trGarr")->getValue (i))) << round;
    }
    file.deleteFile();
}
