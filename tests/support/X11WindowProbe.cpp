/*
 * Looks at the X server through a connection of its own, to find a window by title and process and
 * post events to it. findViewableWindow walks the tree through search, which asks getOwner and
 * getTitle about the children; the window id it finds is what sendDeleteWindow and sendNudge take.
 * Without a display the size getters give 0, the lookup nothing and the senders false, while
 * getTitle and getOwner rely on having one.
 */
#include "support/X11WindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tavori::test
{
namespace
{
// Reparenting window managers put a client two or three levels below the root.
constexpr int maxDepth = 4;
} // namespace

X11WindowProbe::X11WindowProbe()
    : display (XOpenDisplay (nullptr))
{
    // JUCE looks these atoms up without creating them and offers no close
    // protocol when they are missing, as on a bare Xvfb. A window manager
    // would have made them long before any app starts; so do we.
    if (display != nullptr)
    {
        protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
        deleteWindowAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
        nudgeAtom = XInternAtom (display, "_TAVORI_TEST_NUDGE", False);
        XSync (display, False);
    }
}

X11WindowProbe::~X11WindowProbe()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

int X11WindowProbe::getScreenWidth() const
{
    return display != nullptr ? DisplayWidth (display, DefaultScreen (display)) : 0;
}

int X11WindowProbe::getScreenHeight() const
{
    return display != nullptr ? DisplayHeight (display, DefaultScreen (display)) : 0;
}

std::optional<X11WindowProbe::WindowState> X11WindowProbe::findViewableWindow (const juce::String& title,
                                                                               pid_t pid)
{
    if (display == nullptr)
        return {};
    return search (DefaultRootWindow (display), title, pid, 0);
}

// Goes depth first and stops at the first match. Depth 0 looks at the root's children and depth 3
// at windows four levels down, where maxDepth ends the descent.
std::optional<X11WindowProbe::WindowState>
X11WindowProbe::search (unsigned long window, const juce::String& title, pid_t pid, int depth)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanishes meanwhile fails here; the test's error handler
    // ignores the error.
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return {};

    std::optional<WindowState> found;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        const auto child = children[i];
        XWindowAttributes attributes{};
        // An empty owner never equals pid, so a window without a readable process id cannot match.
        // A window that fails any test, such as an unmapped one, still has its children searched.
        if (getOwner (child) == pid && getTitle (child) == title &&
            XGetWindowAttributes (display, child, &attributes) && attributes.map_state == IsViewable)
            found = WindowState{ child, attributes.width, attributes.height };
        else if (depth + 1 < maxDepth)
            found = search (child, title, pid, depth + 1);
    }
    // A match ends the loop through its condition rather than by a return, so that the list Xlib
    // allocated is freed here.
    if (children != nullptr)
        XFree (children);
    return found;
}

juce::String X11WindowProbe::getTitle (unsigned long window)
{
    XTextProperty property{};
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};

    juce::String title;
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted; such a title is still used,
    // and just the negative error codes are turned away.
    if (Xutf8TextPropertyToTextList (display, &property, &list, &count) >= Success && count > 0 &&
        list != nullptr)
        title = juce::String::fromUTF8 (list[0]);
    if (list != nullptr)
        XFreeStringList (list);
    XFree (property.value);
    return title;
}

std::optional<pid_t> X11WindowProbe::getOwner (unsigned long window)
{
    // True asks for the atom only if it exists: when no client has created it, no window can carry
    // the property.
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return {};

    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> owner;
    // Xlib hands 32-bit items back as unsigned longs, even where those have 64 bits, which is why
    // the value is read through that type.
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                            &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 1)
        owner = (pid_t) * reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return owner;
}

bool X11WindowProbe::sendDeleteWindow (unsigned long window)
{
    if (display == nullptr)
        return false;

    // A window manager sends the message only to windows that ask for it.
    Atom* offered = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols (display, window, &offered, &count) != 0)
    {
        for (int i = 0; i < count; ++i)
            takesDelete = takesDelete || offered[i] == deleteWindowAtom;
        XFree (offered);
    }
    if (!takesDelete)
        return false;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocolsAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindowAtom;
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. True means
    // that the event was sent, not that the window has closed.
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    // Nothing here waits for a reply, so without the flush the event could stay in Xlib's output
    // buffer.
    XFlush (display);
    return sent;
}

// Unlike sendDeleteWindow, this does not ask first whether the window offers a protocol; the
// message carries its type and zeroed data.
bool X11WindowProbe::sendNudge (unsigned long window)
{
    if (display == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = nudgeAtom;
    event.xclient.format = 32;
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XFlush (display);
    return sent;
}
} // namespace tavori::test
