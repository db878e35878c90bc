#include "ui/ZelAudioProcessorEditor.h"

#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"
#include "state/TextNumbers.h"
#include "state/UIScaleRatio.h"
#include "state/ZelAudioProcessor.h"

#include <cmath>

namespace tessan
{
namespace
{
constexpr int cornerSize = 20;
// X11 cannot make a window larger than this in either direction.
constexpr double largestWindowSide = 32767.0;

// A saved scale that gives no window at all, or one no window system can
// make, counts as no saved scale.
bool isUsableScale (double s, int baseWidth, int baseHeight)
{
    if (!std::isfinite (s) || s <= 0.0)
        return false;
    const double w = (double) baseWidth * s;
    const double h = (double) baseHeight * s;
    return w >= 1.0 && h >= 1.0 && w <= largestWindowSide && h <= largestWindowSide;
}

// A saved side that reads as no pixels (0, negative, not a number) would
// leave a window of nothing: it counts as absent.
int savedSide (const juce::XmlElement& saved, const char* name, int absent)
{
    if (!saved.hasAttribute (name))
        return absent;
    const int side = parseInt (saved.getStringAttribute (name));
    return side > 0 ? side : absent;
}
} // namespace

ZelAudioProcessorEditor::ZelAudioProcessorEditor (ZelAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
}

ZelAudioProcessorEditor::~ZelAudioProcessorEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    resizer.reset();
    content.reset();
}

void ZelAudioProcessorEditor::setContent (std::unique_ptr<juce::Component> newContent)
{
    content = std::move (newContent);
    if (content != nullptr)
        addAndMakeVisible (content.get());
}

void ZelAudioProcessorEditor::createResizer()
{
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, this);
    addAndMakeVisible (resizer.get());
    resizer->addMouseListener (this, false);
}

juce::File ZelAudioProcessorEditor::getSizeFile() const
{
    return processor.state.dataFolder.getChildFile ("GUISize.txt");
}

void ZelAudioProcessorEditor::setScale (double newScale)
{
    scale = newScale;
    processor.state.values.set (UI_SCALE_RATIO, scale);
    if (content != nullptr)
        content->setTransform (juce::AffineTransform::scale ((float) scale));
}

void ZelAudioProcessorEditor::initializeEditor (int width, int height, bool fixedMaximumSize, bool scaleMode)
{
    // A zero base size would divide by zero below.
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    useScale = scaleMode;
    baseWidth = width;
    baseHeight = height;
    setFixedAspectRatio ((double) ((float) width / (float) height));

    fixedMaximum = fixedMaximumSize;
    if (fixedMaximum)
        setSizeLimits (width / 3, height / 3, width, height);
    else
        setSizeLimits (width / 2, height / 2, 2 * width, 2 * height);

    std::unique_ptr<juce::XmlElement> saved;
    if (const auto file = getSizeFile(); file.existsAsFile())
        saved = std::move (SafeXmlParser::parse (file, SafeXmlParser::maxSmallFileBytes).element);

    double newScale = scale;
    int newWidth = width / 2;
    int newHeight = height / 2;

    if (processor.editorWidth >= 1)
    {
        newScale = (double) ((float) processor.editorWidth / (float) baseWidth);
        newWidth = processor.editorWidth;
        newHeight = processor.editorHeight;
    }
    else if (saved != nullptr && useScale)
    {
        if (saved->hasAttribute ("scale"))
        {
            const auto fileScale = parseFiniteDouble (saved->getStringAttribute ("scale"));
            if (isUsableScale (fileScale, baseWidth, baseHeight))
                newScale = fileScale;
        }
        newWidth = (int) ((double) baseWidth * newScale);
        newHeight = (int) ((double) baseHeight * newScale);
    }
    else if (saved != nullptr)
    {
        newWidth = savedSide (*saved, "width", baseWidth);
        newHeight = savedSide (*saved, "height", baseHeight);
        newScale = (double) ((float) newWidth / (float) baseWidth);
    }
    else
    {
        newScale = 0.5;
    }

    setScale (newScale);
    // A direct change: the limits apply only to the user's resizing. A new
    // base size at an unchanged window size still needs the new layout.
    setBounds (getX(), getY(), newWidth, newHeight);
    resized();
}

void ZelAudioProcessorEditor::applyBoundsToComponent (juce::Component&, juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    setScale ((double) ((float) bounds.getWidth() / (float) baseWidth));
}

void ZelAudioProcessorEditor::resizeEnd()
{
    processor.editorWidth = getWidth();
    processor.editorHeight = getHeight();

    juce::XmlElement size ("GUISize");
    if (useScale)
    {
        size.setAttribute ("scale", scale);
    }
    else
    {
        size.setAttribute ("width", getWidth());
        size.setAttribute ("height", getHeight());
    }
    // A failed write loses only the size for the next start.
    SafeFileReplacement::writeXml (getSizeFile(), size);
}

void ZelAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (resizer == nullptr || e.eventComponent != resizer.get())
        return;

    const int w = fixedMaximum ? baseWidth / 2 : baseWidth;
    const int h = fixedMaximum ? baseHeight / 2 : baseHeight;
    applyBoundsToComponent (*this, { 0, 0, w, h });
    resizeEnd();
}

void ZelAudioProcessorEditor::resized()
{
    if (content != nullptr)
        content->setBounds (0, 0, baseWidth, baseHeight);
    if (resizer != nullptr)
        resizer->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
}
} // namespace tessan
