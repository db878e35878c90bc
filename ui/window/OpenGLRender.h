#pragma once

#include <juce_opengl/juce_opengl.h>

// The editor's optional OpenGL rendering: the context attached to the
// editor's top-level component, and the fallback to the window's ordinary
// renderer when the first paint finds no OpenGL 3.2. The 100 ms timer runs
// a requested detach on the message thread.
//
// Threads: attach and detach on the message thread; the first-paint test
// runs in the editor's paint, which with a context attached runs on JUCE's
// OpenGL thread under the message-manager lock.
class OpenGLRender : public juce::Timer
{
public:
    OpenGLRender();
    ~OpenGLRender() override;

    void timerCallback() override;

    // Attaches the context to the editor's top-level component.
    void attachOpenGL (juce::Component& editorComponent);
    // Detaches the context and gives the window back its last rendering engine.
    void detachOpenGL();

    // The first-paint test, on the first paint through the context: reads
    // its version and requests a detach below 3.2, else stops the timer.
    // Runs once; paints by the ordinary renderer do not count.
    void checkVersionOnFirstPaint();

    // Whether a context with this version text and numbers may stay.
    static bool isUsableVersion (const char* versionText, int major, int minor);

    // Attached to a component; JUCE makes the native context only once it is on screen.
    bool isAttached() const { return context.getTargetComponent() != nullptr; }

    bool firstPaint = true;
    bool detachRequested = false;
    juce::OpenGLContext context;
    juce::Component* target = nullptr;
    juce::Component* editor = nullptr;
    bool attached = false;
    // What the first-paint test read.
    juce::String versionText;
    int versionMajor = 0;
    int versionMinor = 0;

    static constexpr int timerIntervalMs = 100;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLRender)
};
