#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

#if JUCE_LINUX
namespace
{
// JUCE installs these only inside a real application; without them the first
// test window under Xvfb takes the process down on any X error.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
int ignoreXIOError (Display*)
{
    return 0;
}
} // namespace
#endif

#if defined(__SANITIZE_ADDRESS__)
// The leak check runs at exit, after the GL driver that JUCE's OpenGL context
// loaded has been unloaded again: the driver's own blocks, held by its
// globals, would then look leaked. Libraries stay loaded in the test process.
extern "C" int dlclose (void*)
{
    return 0;
}
#endif

int main (int argc, char** argv)
{
#if JUCE_LINUX
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    XSetIOErrorHandler (ignoreXIOError);
#endif
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new tavori::test::TestEnvironment());
    return RUN_ALL_TESTS();
}
