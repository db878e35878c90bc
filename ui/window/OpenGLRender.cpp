#include "window/OpenGLRender.h"

OpenGLRender::OpenGLRender()
{
    startTimer (timerIntervalMs);
}

OpenGLRender::~OpenGLRender()
{
    stopTimer();
    context.detach();
}

void OpenGLRender::timerCallback()
{
    if (!detachRequested)
        return;
    detachOpenGL();
    detachRequested = false;
    stopTimer();
}

void OpenGLRender::attachOpenGL (juce::Component& editorComponent)
{
    editor = &editorComponent;
    target = editorComponent.getTopLevelComponent();

    if (auto* peer = editorComponent.getPeer())
        peer->setCurrentRenderingEngine (0);

    context.attachTo (*target);
    // Takes effect when the native context is made, once the target is on screen.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    attached = true;
}

void OpenGLRender::detachOpenGL()
{
    context.detach();
    attached = false;

    if (target == nullptr || editor == nullptr)
        return;
    if (auto* peer = editor->getPeer())
    {
        const auto engines = peer->getAvailableRenderingEngines();
        if (!engines.isEmpty())
            peer->setCurrentRenderingEngine (engines.size() - 1);
    }
}

bool OpenGLRender::isUsableVersion (const char* versionText, int major, int minor)
{
    if (versionText == nullptr)
        return false;
    return major > 3 || (major == 3 && minor >= 2);
}

void OpenGLRender::checkVersionOnFirstPaint()
{
    // Only a paint through the context can test it: the window's ordinary
    // renderer also paints the editor (on the message thread, with no
    // current context), and the GL entry points may not be loaded then.
    if (!firstPaint || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;

    GLint major = 0;
    GLint minor = 0;
    const auto* text = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_VERSION));
    juce::gl::glGetIntegerv (juce::gl::GL_MAJOR_VERSION, &major);
    juce::gl::glGetIntegerv (juce::gl::GL_MINOR_VERSION, &minor);

    versionText = text != nullptr ? juce::String (text) : juce::String();
    versionMajor = (int) major;
    versionMinor = (int) minor;

    if (!isUsableVersion (text, versionMajor, versionMinor))
        detachRequested = true;
    else if (!detachRequested)
        stopTimer();

    firstPaint = false;
}
