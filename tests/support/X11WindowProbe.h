#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

struct _XDisplay;

namespace tavori::test
{
// A connection of the test's own to the X server, for finding another
// process's top-level window and closing it the way a window manager would.
class X11WindowProbe
{
public:
    struct WindowState
    {
        unsigned long window = 0;
        int width = 0;
        int height = 0;
    };

    // Opens the display named by DISPLAY. Create it before starting the app,
    // and keep it while the app runs (it also keeps the server from resetting).
    X11WindowProbe();
    ~X11WindowProbe();

    bool isConnected() const { return display != nullptr; }
    int getScreenWidth() const;
    int getScreenHeight() const;

    // A viewable window of process pid with the given title, searched from
    // the root down, so that frames added by a window manager do not hide it.
    std::optional<WindowState> findViewableWindow (const juce::String& title, pid_t pid);

    // Sends WM_DELETE_WINDOW as a WM_PROTOCOLS client message; false when the
    // window does not take that protocol or the message could not be sent.
    bool sendDeleteWindow (unsigned long window);

    // Sends a client message of a type of our own, which the app ignores.
    // JUCE reads its X connection only when it becomes readable, so an event
    // that Xlib queued during one of JUCE's own round trips waits for the
    // next arrival; a desktop sends plenty, a bare Xvfb none. This is one.
    bool sendNudge (unsigned long window);

private:
    std::optional<WindowState> search (unsigned long window, const juce::String& title, pid_t pid, int depth);
    juce::String getTitle (unsigned long window);
    std::optional<pid_t> getOwner (unsigned long window);

    _XDisplay* display = nullptr;
    unsigned long protocolsAtom = 0;
    unsigned long deleteWindowAtom = 0;
    unsigned long nudgeAtom = 0;

    JUCE_DECLARE_NON_COPYABLE (X11WindowProbe)
};
} // namespace tavori::test
