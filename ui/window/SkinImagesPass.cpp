/*
 * Hands the images of a skin to the window's controls in one pass. loadSkin first has SkinImages
 * read everything, then pairs button images with buttons by index and gives each group of knobs
 * the film strip meant for its place in the window. Validity is tested here before buttons and
 * strips are set, since a skin may leave any image empty. The keyboard page and the window are
 * repainted last, once their new images are in place.
 */
#include "window/SkinImagesPass.h"

#include "window/MainUI.h"
#include "window/SkinImages.h"

SkinImagesPass::SkinImagesPass (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

// The switches, knobs, wheels, meters and the filter panel are dereferenced without a check, so
// they have to exist before this runs. The two tab screens, the preset browser and the family
// buttons may still be null.
void SkinImagesPass::loadSkin (const juce::String& name)
{
    auto& w = window;
    const auto skin = SkinImages::load (state.dataFolder, name);
    // One valid image is enough to replace a button's whole set; the empty ones are passed on with
    // it.
    const auto hasAny = [] (const SkinImages::ButtonImages& b)
    { return b.on.isValid() || b.off.isValid() || b.over.isValid(); };
    w.backgroundImage = skin.background;

    // The button families in their table's order.
    const auto centreTab = [&w] (int i) -> tessan::ImageToggleButton*
    {
        return w.centerScreen != nullptr && i < w.centerScreen->tabButtons.size()
                   ? w.centerScreen->tabButtons[i]
                   : nullptr;
    };
    const auto lowerTab = [&w] (int i) -> tessan::ImageToggleButton*
    {
        return w.bottomScreen != nullptr && i < w.bottomScreen->tabButtons.size()
                   ? w.bottomScreen->tabButtons[i]
                   : nullptr;
    };
    // Entry i has to be the button of family i in SkinLayout::buttonFamilies(), as skin.buttons
    // has no names to match by. For example, entry 11 is "Settings", which is tab button 5 of the
    // centre screen; tab button 4 gets no images here.
    tessan::ImageToggleButton* const familyButtons[]{ w.monoButton.get(),
                                                      w.alwaysGlideButton.get(),
                                                      lowerTab (0),
                                                      lowerTab (1),
                                                      lowerTab (2),
                                                      lowerTab (3),
                                                      lowerTab (4),
                                                      centreTab (0),
                                                      centreTab (1),
                                                      centreTab (2),
                                                      centreTab (3),
                                                      centreTab (5),
                                                      w.previousPresetButton.get(),
                                                      w.nextPresetButton.get(),
                                                      w.savePresetButton.get(),
                                                      w.velocityButton.get() };
    // Stops at the shorter of the two lists, so a family added to only one of them is ignored
    // rather than read out of range.
    for (size_t i = 0; i < skin.buttons.size() && i < std::size (familyButtons); ++i)
        if (auto* b = familyButtons[i]; b != nullptr && hasAny (skin.buttons[i]))
            b->setImages (skin.buttons[i].on, skin.buttons[i].off, skin.buttons[i].over);
    // The skin has no hover image for the switches, so the off image is passed a second time in
    // its place.
    if (skin.switchOn.isValid() || skin.switchOff.isValid())
        for (auto* b : { w.reverbOnButton.get(), w.delayOnButton.get(), w.chorusOnButton.get() })
            b->setImages (skin.switchOn, skin.switchOff, skin.switchOff);

    // Without any image a control keeps its look-and-feel drawing, so a
    // window without skins still shows every control.
    const auto strip = [] (tessan::Knob& knob, const juce::Image& image, int frames, bool vertical)
    {
        if (image.isValid())
            knob.setFilmStrip (image, frames, vertical);
    };
    constexpr int frames = SkinImages::knobFrames;
    for (auto* k : std::initializer_list<tessan::Knob*>{
             w.driveKnob.get(), w.masterVolumeKnob.get(), w.masterAttackKnob.get(), w.masterDecayKnob.get(),
             w.masterSustainKnob.get(), w.masterReleaseKnob.get() })
        strip (*k, skin.topRightKnob, frames, true);
    strip (*w.panKnob, skin.bipolarKnob, frames, true);
    strip (*w.glideTimeKnob, skin.glideKnob, frames, true);
    auto& f = *w.filterPanel;
    // This strip has 5 frames, one count apart from the 128 of the other knobs; a wrong count
    // would cut the image at the wrong places.
    if (skin.hasFilterStrip)
        strip (f.typeKnob, skin.filterStrip, SkinImages::filterFrames, true);
    strip (f.cutoffKnob, skin.topLeftKnob, frames, true);
    strip (f.resonanceKnob, skin.topLeftKnob, frames, true);
    strip (f.envAmountKnob, skin.bipolarKnob, frames, true);
    for (auto* k : { &f.attackKnob, &f.decayKnob, &f.sustainKnob, &f.releaseKnob })
        strip (*k, skin.topLeftKnob, frames, true);
    for (auto* k : std::initializer_list<tessan::Knob*>{
             w.reverbPreDelayKnob.get(), w.reverbSizeKnob.get(), w.reverbWidthKnob.get(),
             w.reverbDampingKnob.get(), w.reverbLowpassKnob.get(), w.reverbMixKnob.get(),
             w.delaySpeedKnob.get(), w.delayDampingKnob.get(), w.delayModulationKnob.get(),
             w.delayFeedbackKnob.get(), w.delayMixKnob.get(), w.delayHighpassKnob.get() })
        strip (*k, skin.bottomLeftKnob, frames, true);
    for (auto* k : std::initializer_list<tessan::Knob*>{
             w.chorusDepthKnob.get(), w.chorusMixKnob.get(), w.chorusFeedbackKnob.get(),
             w.chorusPredelayKnob.get(), w.chorusRateKnob.get(), w.chorusLowpassKnob.get() })
        strip (*k, skin.bottomRightKnob, frames, true);

    // Wheel and meter frames lie side by side, hence false for vertical, where the knobs' frames
    // are stacked.
    for (auto* k : { w.pitchWheelKnob.get(), w.modWheelKnob.get() })
        strip (*k, skin.wheel, SkinImages::stripFrames, false);
    for (auto* k : { w.leftMeter.get(), w.rightMeter.get() })
        strip (*k, skin.led, SkinImages::stripFrames, false);
    // Set even when empty, so a star from an earlier skin does not stay.
    if (w.presetBrowser != nullptr)
        w.presetBrowser->starImage = skin.favourites;

    if (w.bottomScreen != nullptr && w.bottomScreen->keys != nullptr)
    {
        auto& keysPage = *w.bottomScreen->keys;
        keysPage.background = skin.keyboardBackground;
        // A new skin's keys replace every slot, so none of the old skin's stays behind.
        for (int slot = 0; slot < TessanKeyboard::numBlackKeySlots; ++slot)
            keysPage.keyboard->setBlackKeyImage (
                slot, slot < (int) skin.blackKeys.size() ? skin.blackKeys[(size_t) slot] : juce::Image());
        // JUCE calls resized by itself only when the size changes, so the page's layout is run
        // again by hand for the new images.
        keysPage.resized();
        keysPage.repaint();
    }
    // The background was only assigned to a member, which by itself causes no redraw.
    w.repaint();
}
