/*
 * Creates a folder under an unused temporary name and removes it recursively on destruction.
 */
#include "support/TempFolder.h"

namespace tavori::test
{
TempFolder::TempFolder()
    : folder (juce::File::createTempFile ("tavori-test-folder"))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}
} // namespace tavori::test
