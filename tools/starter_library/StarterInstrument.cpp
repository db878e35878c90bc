/*
 * Maps file numbers, counted from 1, to notes and file names. With first note 24 and step 3, file
 * 13 sounds at note 60.
 */
#include "starter_library/StarterInstrument.h"

namespace tavori::starter
{
StarterInstrument::StarterInstrument (juce::String folder, int first, int step, int files)
    : folderName (std::move (folder))
    , firstNote (first)
    , noteStep (step)
    , numFiles (files)
{
}

int StarterInstrument::getNoteForFile (int fileNumber) const
{
    return firstNote + (fileNumber - 1) * noteStep;
}

juce::String StarterInstrument::getFileName (int fileNumber)
{
    return juce::String (fileNumber) + ".tessanx";
}
} // namespace tavori::starter
