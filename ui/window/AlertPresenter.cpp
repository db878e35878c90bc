/*
 * Gives callers one replaceable place to show alerts, with JUCE's alert windows as the fallback.
 */
#include "window/AlertPresenter.h"

namespace
{
class AlertWindowPresenter : public AlertPresenter
{
public:
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, juce::Component* associated,
               std::function<void (int)> done) override
    {
        // JUCE takes over the callback object and deletes it after use; an empty done passes null.
        auto* callback = done ? juce::ModalCallbackFunction::create (std::move (done)) : nullptr;
        if (buttons.size() >= 2)
            juce::AlertWindow::showOkCancelBox (icon, title, message, buttons[0], buttons[1], associated,
                                                callback);
        else
            juce::AlertWindow::showMessageBoxAsync (icon, title, message, buttons[0], associated, callback);
    }
};

// Not owned, so an installed presenter must be replaced through set before it is destroyed.
AlertPresenter* installed = nullptr;
} // namespace

AlertPresenter& AlertPresenter::get()
{
    // Built on the first call and kept until the program exits.
    static AlertWindowPresenter window;
    return installed != nullptr ? *installed : window;
}

void AlertPresenter::set (AlertPresenter* presenter)
{
    installed = presenter;
}
