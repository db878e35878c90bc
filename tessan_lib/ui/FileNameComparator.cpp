/*
 * Compares names without their extensions in natural order, so a.wav and a.mp3 tie.
 */
#include "ui/FileNameComparator.h"

namespace tessan
{
int FileNameComparator::compareElements (const juce::File& first, const juce::File& second)
{
    return first.getFileNameWithoutExtension().compareNatural (second.getFileNameWithoutExtension(), false);
}
} // namespace tessan
