/*
 * The constructor installs this object as the alert presenter and the destructor sets null, not
 * the previous presenter, so two instances must not be nested.
 */
#include "ui/RecordingAlerts.h"

namespace tavori::test
{
RecordingAlerts::RecordingAlerts()
{
    AlertPresenter::set (this);
}

RecordingAlerts::~RecordingAlerts()
{
    AlertPresenter::set (nullptr);
}

void RecordingAlerts::show (juce::MessageBoxIconType, const juce::String& title, const juce::String&,
                            const juce::StringArray&, juce::Component*, std::function<void (int)> done)
{
    titles.add (title);
    if (done)
        done (0);
}
} // namespace tavori::test
