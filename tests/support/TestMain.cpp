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
