/*
 * Registers itself as the file chooser for its lifetime and answers file requests through the
 * message loop.
 */
#include "ui/PackageChooser.h"

#include <gtest/gtest.h>

namespace tavori::test
{
PackageChooser::PackageChooser()
{
    FileChooserPresenter::set (this);
}

PackageChooser::~PackageChooser()
{
    FileChooserPresenter::set (nullptr);
}

void PackageChooser::chooseFolder (const juce::String&, const juce::File&,
                                   std::function<void (const juce::File&)>)
{
    ADD_FAILURE() << "the import asks for a file";
}

void PackageChooser::chooseFile (const juce::String&, const juce::File&, const juce::String& patterns,
                                 std::function<void (const juce::File&)> done)
{
    patternsAsked.add (patterns);
    // The lambda holds copies of the callback and the answer, so changing `answer` afterwards does
    // not alter a request already made.
    juce::MessageManager::callAsync ([done, file = answer] { done (file); });
}
} // namespace tavori::test
