#include "OpenGLRender.h"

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
    if (!firstPaint)
        return;

    const char* versionText = nullptr;
    GLint major = 0;
    GLint minor = 0;
    // A paint without a current context (the ordinary renderer drew the
    // window) has no version to read, and the GL entry points may not be
    // loaded yet.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
    {
        versionText = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_VERSION));
        juce::gl::glGetIntegerv (juce::gl::GL_MAJOR_VERSION, &major);
        juce::gl::glGetIntegerv (juce::gl::GL_MINOR_VERSION, &minor);
    }

    if (!isUsableVersion (versionText, (int) major, (int) minor))
        detachRequested = true;
    else if (!detachRequested)
        stopTimer();

    firstPaint = false;
}
