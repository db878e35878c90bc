/*
 * Places the main window's children from one list that pairs control IDs with live components. The
 * layout walks that list, asks for each ID's rectangle in the skin's positions or the built-in
 * table, and sets the ring margins of a knob group when it meets certain IDs, so the list's order
 * matters. The audio notice comes last because its place depends on where the other children ended
 * up. Saving uses the same list the other way round, turning current bounds into attributes, and
 * reloading replaces the positions in the shared state before it sizes the window and runs the
 * layout again.
 */
#include "window/SkinLayoutPass.h"

#include "SkinPositions.h"
#include "window/DownloadAndInstallReports.h"
#include "window/MainUI.h"
#include "window/PlainWindowArt.h"
#include "window/PluginEditor.h"
#include "window/SkinLayout.h"

// Both references are kept, so the window and the state must outlive this object.
SkinLayoutPass::SkinLayoutPass (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

// The list is built afresh on each call, so it holds the pointers of that moment, null where a
// control does not exist. layOut ties work to the entries "FilterType", "FilterRelease", "Mono",
// "DelayOn" and "ChorusOn"; each must stay ahead of the knobs whose margins it sets.
std::vector<std::pair<const char*, juce::Component*>> SkinLayoutPass::layoutControls() const
{
    // A missing screen or an index past its last tab gives null, which the users of the list skip.
    // The numbers are positions in tabButtons, so adding tabs in another order would move the
    // wrong buttons.
    const auto tab = [] (const TabbedScreen* screen, int i) -> juce::Component*
    { return screen != nullptr && i < screen->tabButtons.size() ? screen->tabButtons[i] : nullptr; };
    const auto& w = window;
    // The filter entries take addresses of the panel's members, so unlike the others they have no
    // null case: the panel must exist before this is called.
    auto* filter = w.filterPanel.get();
    return {
        { "Scope", tab (w.centerScreen.get(), 0) },
        { "Seq", tab (w.centerScreen.get(), 1) },
        { "Browser", tab (w.centerScreen.get(), 2) },
        { "Effects", tab (w.centerScreen.get(), 3) },
        { "Settings", tab (w.centerScreen.get(), 5) },
        { "Keys", tab (w.bottomScreen.get(), 0) },
        { "Gestra", tab (w.bottomScreen.get(), 1) },
        { "ADSR", tab (w.bottomScreen.get(), 2) },
        { "LFO", tab (w.bottomScreen.get(), 3) },
        { "Sample", tab (w.bottomScreen.get(), 4) },
        { "CenterScreen", w.centerScreen.get() },
        { "FilterType", &filter->typeKnob },
        { "FilterCutoff", &filter->cutoffKnob },
        { "FilterRes", &filter->resonanceKnob },
        { "FilterEnv", &filter->envAmountKnob },
        { "FilterAttack", &filter->attackKnob },
        { "FilterDecay", &filter->decayKnob },
        { "FilterSustain", &filter->sustainKnob },
        { "FilterRelease", &filter->releaseKnob },
        { "MasterAttack", w.masterAttackKnob.get() },
        { "MasterDecay", w.masterDecayKnob.get() },
        { "MasterSustain", w.masterSustainKnob.get() },
        { "MasterRelease", w.masterReleaseKnob.get() },
        { "MasterVol", w.masterVolumeKnob.get() },
        { "Preset", w.presetBox.get() },
        { "MasterDrive", w.driveKnob.get() },
        { "MasterPan", w.panKnob.get() },
        { "Expansion", w.expansionButton.get() },
        { "PrevPreset", w.previousPresetButton.get() },
        { "NextPreset", w.nextPresetButton.get() },
        { "SavePreset", w.savePresetButton.get() },
        { "LeftMeter", w.leftMeter.get() },
        { "RightMeter", w.rightMeter.get() },
        { "BottomScreen", w.bottomScreen.get() },
        { "Polyphony", w.polyphonySlider.get() },
        { "PitchRange", w.pitchRangeSlider.get() },
        { "AlwaysGlide", w.alwaysGlideButton.get() },
        { "Velocity", w.velocityButton.get() },
        { "VelCurve", w.velocityCurveSlider.get() },
        { "GlideTime", w.glideTimeKnob.get() },
        { "PitchWheel", w.pitchWheelKnob.get() },
        { "ModWheel", w.modWheelKnob.get() },
        { "Mono", w.monoButton.get() },
        { "ReverbOn", w.reverbOnButton.get() },
        { "ReverbAlgo", w.reverbAlgorithmBox.get() },
        { "ReverbPreDelay", w.reverbPreDelayKnob.get() },
        { "ReverbSize", w.reverbSizeKnob.get() },
        { "ReverbDamping", w.reverbDampingKnob.get() },
        { "ReverbMix", w.reverbMixKnob.get() },
        { "ReverbLowpass", w.reverbLowpassKnob.get() },
        { "ReverbWidth", w.reverbWidthKnob.get() },
        { "ReverbIR", w.impulseResponseButton.get() },
        { "DelayOn", w.delayOnButton.get() },
        { "DelayHighpass", w.delayHighpassKnob.get() },
        { "DelaySpeed", w.delaySpeedKnob.get() },
        { "DelayFeedback", w.delayFeedbackKnob.get() },
        { "DelayDamping", w.delayDampingKnob.get() },
        { "DelayMod", w.delayModulationKnob.get() },
        { "DelayMix", w.delayMixKnob.get() },
        { "DelayLeftSpeed", w.delayLeftSpeedBox.get() },
        { "DelayRightSpeed", w.delayRightSpeedBox.get() },
        { "ChorusOn", w.chorusOnButton.get() },
        { "ChorusPredelay", w.chorusPredelayKnob.get() },
        { "ChorusRate", w.chorusRateKnob.get() },
        { "ChorusDepth", w.chorusDepthKnob.get() },
        { "ChorusFeedback", w.chorusFeedbackKnob.get() },
        { "ChorusLowpass", w.chorusLowpassKnob.get() },
        { "ChorusMix", w.chorusMixKnob.get() },
    };
}

juce::Rectangle<int> SkinLayoutPass::positionOf (const char* id) const
{
    // Without any positions element the window's own layout table answers.
    const auto* positions = state.positions.get();
    // An ID the table does not hold comes back as an empty rectangle, which would give its control
    // no size.
    if (positions == nullptr)
        return SkinLayout::boundsOf (id);
    // Only this ID hands the reader a rectangle of its own, and only when a positions element
    // exists; otherwise the table has already answered.
    if (juce::String (id) == "FilterType")
        return SkinPositions::read (positions, id, { 20, 30, 352, 96 });
    return SkinPositions::read (positions, id);
}

void SkinLayoutPass::setRingMargin (const char* marginId, std::initializer_list<tessan::Knob*> knobs) const
{
    // Without positions the ID's prefix picks the constant: "TopKnobModMargin" gives an inset of
    // 2, "BottomKnobModMargin" an inset of 1, both with offset 0.
    const auto margin = state.positions != nullptr
                            ? SkinPositions::readMargin (state.positions.get(), marginId)
                            : SkinPositions::Margin{ (float) (juce::String (marginId).startsWith ("Top")
                                                                  ? SkinLayout::topKnobRingInset
                                                                  : SkinLayout::bottomKnobRingInset),
                                                     SkinLayout::knobRingOffset };
    for (auto* k : knobs)
    {
        // Callers pass plain pointers from the window's members, so a knob that was not made is
        // skipped here.
        if (k == nullptr)
            continue;
        k->ringMargin = margin.inset;
        k->ringOffsetY = margin.offset;
    }
}

// The filter panel and the download bar are dereferenced without a test, so both must exist before
// the first layout.
void SkinLayoutPass::layOut()
{
    auto& w = window;
    // Buttons on the right are measured from the window's right edge. At a width of 1800 the quick
    // save button spans 1520 to 1720, ending where the output gain knob begins, and the reload
    // button spans 1310 to 1510.
    const int width = w.getWidth();
    const auto fixed = [] (juce::Component* c, juce::Rectangle<int> r)
    {
        if (c != nullptr)
            c->setBounds (r);
    };
    // The label's area depends on whether the download bar is visible at the time of this call.
    fixed (&w.statusLabel, DownloadAndInstallReports::statusLabelArea (w.downloadProgressBar->isVisible()));
    fixed (w.downloadProgressBar.get(), { 600, 4, 500, 20 });
    fixed (w.outputGainKnob.get(), { width - 80, 0, 80, 80 });
    fixed (w.createPositionsButton.get(), { 0, 0, 400, 50 });
    fixed (w.quickSaveButton.get(), { width - 280, 0, 200, 50 });
    fixed (w.reloadPositionsButton.get(), { width - 490, 0, 200, 50 });

    auto& f = *w.filterPanel;
    for (const auto& [id, control] : layoutControls())
    {
        const juce::String key (id);
        if (key == "FilterType")
        {
            // The panel sits at the window's origin, so its children's coordinates equal the
            // window's and the filter rectangles need no conversion.
            f.setBounds (0, 0, 400, 800);
            // Each group's margins are set before the loop reaches its first knob, so a knob
            // resized by setBounds already has its new margin.
            setRingMargin ("TopKnobModMargin",
                           { &f.cutoffKnob, &f.resonanceKnob, &f.envAmountKnob, &f.attackKnob, &f.decayKnob,
                             &f.sustainKnob, &f.releaseKnob });
        }
        if (control != nullptr)
            control->setBounds (positionOf (id));
        if (key == "FilterRelease")
            setRingMargin ("TopKnobModMargin",
                           { w.masterAttackKnob.get(), w.masterDecayKnob.get(), w.masterSustainKnob.get(),
                             w.masterReleaseKnob.get(), w.masterVolumeKnob.get(), w.driveKnob.get(),
                             w.panKnob.get() });
        else if (key == "Mono")
            setRingMargin ("BottomKnobModMargin",
                           { w.reverbPreDelayKnob.get(), w.reverbSizeKnob.get(), w.reverbDampingKnob.get(),
                             w.reverbMixKnob.get(), w.reverbLowpassKnob.get(), w.reverbWidthKnob.get() });
        else if (key == "DelayOn")
            setRingMargin ("BottomKnobModMargin",
                           { w.delayHighpassKnob.get(), w.delaySpeedKnob.get(), w.delayFeedbackKnob.get(),
                             w.delayDampingKnob.get(), w.delayModulationKnob.get(), w.delayMixKnob.get() });
        else if (key == "ChorusOn")
            setRingMargin ("BottomKnobModMargin",
                           { w.chorusPredelayKnob.get(), w.chorusRateKnob.get(), w.chorusDepthKnob.get(),
                             w.chorusFeedbackKnob.get(), w.chorusLowpassKnob.get(), w.chorusMixKnob.get() });
    }

    // These pages cover the whole window, whatever the positions say.
    for (juce::Component* page :
         { (juce::Component*) w.findLibraryPage.get(), (juce::Component*) w.missingInstrumentPage.get() })
        if (page != nullptr)
            page->setBounds (w.getLocalBounds());
    // Has to stay last: the search reads the bounds set above.
    placeAudioDeviceNotice();
}

// Gathers every rectangle the notice must avoid, tries the table's place, and scans the window
// only if that is taken or outside it.
void SkinLayoutPass::placeAudioDeviceNotice() const
{
    auto& w = window;
    auto* notice = w.audioDeviceNotice.get();
    if (notice == nullptr)
        return;
    const auto area = w.getLocalBounds();
    juce::RectangleList<int> taken;
    // Both forms of the status area are reserved, and the bar below even while hidden, so the
    // notice need not move when a download starts.
    taken.add (DownloadAndInstallReports::statusLabelArea (false));
    taken.add (DownloadAndInstallReports::statusLabelArea (true));
    if (w.downloadProgressBar != nullptr)
        taken.add (w.downloadProgressBar->getBounds());
    const juce::Component* pages[] = { w.findLibraryPage.get(), w.missingInstrumentPage.get() };
    for (auto* c : w.getChildren())
    {
        // The notice itself is left out, or its present bounds would make its own place count as
        // taken.
        if (c == notice || !c->isVisible())
            continue;
        if (std::find (std::begin (pages), std::end (pages), c) == std::end (pages))
        {
            taken.add (c->getBounds());
            continue;
        }
        // A page fills the window, so its full bounds would leave nothing free. Only its visible
        // children count, converted from the page's coordinates to the window's.
        for (auto* pageChild : c->getChildren())
            if (pageChild->isVisible())
                taken.add (w.getLocalArea (c, pageChild->getBounds()));
    }

    // Nor on a caption, the skin's or the plain window's.
    for (const auto& t : PlainWindowArt::texts (w))
        taken.add (t.area);

    // The whole rectangle must lie inside the window; touching the edge of a taken one is allowed.
    const auto isFree = [&] (juce::Rectangle<int> r)
    { return area.contains (r) && !taken.intersectsRectangle (r); };
    const auto preferred = SkinLayout::audioDeviceNoticeArea();
    auto place = preferred;
    if (!isFree (place))
    {
        // A positions file may have put controls there: the first free place, row by row.
        place = preferred.constrainedWithin (area);
        // If the scan finds nothing, the notice keeps the preferred place pushed inside the
        // window, where it may overlap a control.
        bool found = false;
        // The limits keep each candidate inside the window: a notice 300 wide in a window 1800
        // wide is tried at x = 0, 8, 16 and so on up to 1496. The flag in both conditions ends
        // both loops at the first hit, the topmost row and its leftmost place.
        for (int y = 0; !found && y + preferred.getHeight() <= area.getHeight(); y += 4)
            for (int x = 0; !found && x + preferred.getWidth() <= area.getWidth(); x += 8)
                if (const auto r = preferred.withPosition (x, y); isFree (r))
                {
                    place = r;
                    found = true;
                }
    }
    notice->setBounds (place);
}

// For each table entry the inner loop looks up the component with the same ID; an entry whose
// control is null gets no attribute.
void SkinLayoutPass::createXMLFromPositions()
{
    // The layout table's order is the file's; the window's own list gives the controls.
    juce::XmlElement xml ("Positions");
    // On reloading, only the width and height of this value are used.
    xml.setAttribute ("WindowSize", SkinLayout::toText (window.getBounds()));
    const auto controls = layoutControls();
    for (const auto& c : SkinLayout::controls())
        for (const auto& [key, control] : controls)
            if (juce::String (key) == c.id && control != nullptr)
                xml.setAttribute (c.id, SkinLayout::toText (control->getBounds()));

    // A skin that is no folder under "Skins" gets nothing, silently.
    const auto folder = SkinPositions::skinFolder (state.dataFolder, state.skinName);
    if (folder != juce::File() && folder.isDirectory())
        SkinPositions::write (xml, folder.getChildFile (SkinPositions::fileName));
}

void SkinLayoutPass::reloadPositions()
{
    // Must come first: the size below and the layout at the end both read the state's positions.
    SkinPositions::load (state);
    const auto size = SkinPositions::readWindowSize (state.positions.get());
    if (auto* editor = window.editor)
    {
        // The window keeps its place; only its size follows the file.
        auto* top = editor->getTopLevelComponent();
        // Taken before the editor is initialized again and put back afterwards, in case that moves
        // the window.
        const auto place = top->getPosition();
        editor->initializeEditor (size.getWidth(), size.getHeight(), true, true);
        top->setTopLeftPosition (place);
    }
    else
    {
        window.setSize (size.getWidth(), size.getHeight());
    }
    // JUCE calls resized by itself only when the size changes, so this call applies new rectangles
    // in a window of unchanged size.
    window.resized();
}
