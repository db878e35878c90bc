/*
 * A combo box that paints its own text and can add two step arrows, a hover tint, an outline and a
 * progress bar. Arrow clicks move currentIndex and select that item; the asynchronous notification
 * then returns through comboBoxChanged, which reads the index back, so popup choices and arrow
 * steps stay in line. JUCE's label is kept hidden and serves paint as the source of font, border
 * and justification. The timer polls progressValue and asks for a repaint, and paintOverChildren
 * draws the bar.
 */
#include "ui/ZelComboBox.h"

#include "audio/PolledFloat.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace tessan
{
namespace
{
// A NaN compares as equal, so a broken source never repaints without end.
bool sameProgress (float a, float b)
{
    return a == b || std::isnan (a) || std::isnan (b);
}
} // namespace

ZelComboBox::ZelComboBox (bool arrows)
    : juce::ComboBox (juce::String())
    , withArrows (arrows)
{
    // The box listens to itself so that every notified selection change reaches comboBoxChanged.
    addListener (this);
    setRepaintsOnMouseActivity (true);
    if (withArrows)
    {
        previousButton = std::make_unique<juce::TextButton> ("<");
        nextButton = std::make_unique<juce::TextButton> (">");
        for (auto* b : { previousButton.get(), nextButton.get() })
        {
            // Added hidden: the arrows appear only between mouseEnter and mouseExit or a selection
            // change.
            addChildComponent (b);
            b->setAlwaysOnTop (true);
            b->addListener (this);
            // Moving onto a button keeps the box's hover state.
            b->addMouseListener (this, false);
        }
    }
}

ZelComboBox::~ZelComboBox()
{
    stopTimer();
    removeListener (this);
    for (auto* b : { nextButton.get(), previousButton.get() })
        if (b != nullptr)
        {
            b->removeMouseListener (this);
            b->removeListener (this);
        }
    nextButton.reset();
    previousButton.reset();
}

juce::Label* ZelComboBox::findLabel() const
{
    // JUCE replaces the label when the look-and-feel changes, so it is looked up each time and no
    // pointer to it is stored.
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;
    return nullptr;
}

void ZelComboBox::setArrowsVisible (bool visible)
{
    if (!withArrows)
        return;
    previousButton->setVisible (visible);
    nextButton->setVisible (visible);
}

void ZelComboBox::mouseEnter (const juce::MouseEvent&)
{
    mouseIsOver = true;
    setArrowsVisible (true);
    repaint();
}

void ZelComboBox::mouseExit (const juce::MouseEvent&)
{
    mouseIsOver = false;
    setArrowsVisible (false);
    repaint();
}

void ZelComboBox::mouseDown (const juce::MouseEvent& event)
{
    // A press on an arrow steps; it must not open the popup as well.
    if (withArrows &&
        (event.eventComponent == previousButton.get() || event.eventComponent == nextButton.get()))
        return;
    juce::ComboBox::mouseDown (event);
}

void ZelComboBox::resized()
{
    juce::ComboBox::resized();
    if (withArrows)
    {
        previousButton->setBoundsRelative (0.0f, 0.0f, 0.2f, 1.0f);
        nextButton->setBoundsRelative (0.8f, 0.0f, 0.2f, 1.0f);
    }
    // Hidden after the base class has placed it: its bounds still serve paint, but it must not
    // draw the text a second time.
    if (auto* textLabel = findLabel())
        textLabel->setVisible (false);
}

void ZelComboBox::buttonClicked (juce::Button* button)
{
    // Without arrows both pointers are null, so a null button would match if it were not ruled
    // out.
    if (button == previousButton.get() && button != nullptr)
    {
        // Also stops at -1, when nothing is selected; the next arrow goes from -1 to item 0.
        if (currentIndex <= 0)
            return;
        --currentIndex;
    }
    else if (button == nextButton.get() && button != nullptr)
    {
        if (currentIndex >= getNumItems() - 1)
            return;
        ++currentIndex;
    }
    else
    {
        return;
    }
    // currentIndex has already moved, so a second click before the notification arrives steps on
    // from the new item.
    setSelectedId (getItemId (currentIndex), juce::sendNotificationAsync);
}

void ZelComboBox::timerCallback()
{
    if (progressValue == nullptr)
        return;
    const float value = PolledFloat::read (progressValue);
    // Repaints only on a change; the step to 1 counts as one, and that repaint removes the bar.
    if (!sameProgress (value, lastProgressValue))
    {
        repaint();
        lastProgressValue = value;
    }
}

void ZelComboBox::comboBoxChanged (juce::ComboBox*)
{
    currentIndex = getSelectedItemIndex();
    mouseIsOver = false;
    setArrowsVisible (false);
    repaint();
}

juce::Colour ZelComboBox::getTextColour() const
{
    const bool second = (bool) getProperties().getWithDefault ("Colour2", false);
    return findColour (second ? TessanDefaultLookAndFeel::secondColourId
                              : TessanDefaultLookAndFeel::mainColourId);
}

juce::String ZelComboBox::getDisplayedText() const
{
    if (!itemTexts.isEmpty())
        return itemTexts[getSelectedItemIndex()]; // empty for -1 or past the end
    if (auto* textLabel = findLabel())
        return textLabel->getText();
    return getText();
}

void ZelComboBox::paint (juce::Graphics& g)
{
    const auto tc = getTextColour();
    const int w = getWidth();
    const int h = getHeight();

    // Passing true counts the child arrows as part of the box, so the tint stays while the mouse
    // is on them.
    if (highlightOnHover && isMouseOver (true))
    {
        g.setGradientFill (juce::ColourGradient (tc.withAlpha ((juce::uint8) 0x66), (float) (w / 2),
                                                 (float) (h / 2), juce::Colours::white.withAlpha (0.0f),
                                                 0.9f * (float) w, 0.8f * (float) h, true));
        g.fillAll();
        if (withArrows)
        {
            const auto shade =
                juce::Colour ((juce::uint8) (tc.getRed() * 0.625), (juce::uint8) (tc.getGreen() * 0.625),
                              (juce::uint8) (tc.getBlue() * 0.625), (juce::uint8) 0x99);
            g.setColour (shade);
            // The shaded bands lie under the arrows, which take the same 20% at each side: at a
            // width of 200, 0 to 40 and 160 to 200.
            g.fillRect (0, 0, (int) (0.2 * w), h);
            g.fillRect ((int) (0.8 * w), 0, (int) (0.2 * w), h);
        }
    }

    juce::ComboBox::paint (g);

    if (auto* textLabel = findLabel())
    {
        // The label's font, reduced to fit the box: at height 20 a 24 high font becomes 19. The
        // lower limit keeps the height above zero for the division below, even in an empty box.
        const float fontHeight =
            juce::jlimit (0.1f, 10000.0f, juce::jmin (0.95f * (float) h, textLabel->getFont().getHeight()));
        const juce::Font font (fontHeight, juce::Font::plain);
        const auto border = textLabel->getBorderSize();
        const juce::Rectangle<int> area (border.getLeft(), border.getTop(),
                                         textLabel->getWidth() - border.getLeftAndRight(),
                                         textLabel->getHeight() - border.getTopAndBottom());
        g.setFont (font);
        g.setColour (tc);
        // As many lines as fit, but at least one: an area 40 high with a font of 15 gives two.
        g.drawFittedText (getDisplayedText(), area, textLabel->getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          textLabel->getMinimumHorizontalScale());
    }

    if (drawOutline)
    {
        // The inset of 2 on each side keeps the whole stroke inside the component.
        const juce::Rectangle<float> outline (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f);
        g.setColour (tc.withAlpha ((juce::uint8) 0x1A));
        g.fillRoundedRectangle (outline, 4.0f);
        g.setColour (tc);
        g.drawRoundedRectangle (outline, 4.0f, 1.0f);
    }
}

void ZelComboBox::paintOverChildren (juce::Graphics& g)
{
    if (progressValue == nullptr)
        return;
    const float value = PolledFloat::read (progressValue);
    // No bar for NaN or for a finished load at exactly 1; a value of 0.25 at width 200 draws 50
    // pixels.
    if (std::isnan (value) || value == 1.0f)
        return;
    g.setColour (findColour (TessanDefaultLookAndFeel::mainColourId));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth() * value, 4.0f));
}
} // namespace tessan
