#include "JackStartupQuiet.h"

#include <atomic>
#include <dlfcn.h>

namespace
{
std::atomic<bool> applied{ false };

void ignoreMessage (const char*) {}
} // namespace

void JackStartupQuiet::apply()
{
    if (applied.load())
        return;
    // The same library JUCE opens later; the handle stays open, so the
    // handlers set here stay in force.
    void* library = dlopen ("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY);
    if (library == nullptr)
        return;
    using SetHandler = void (*) (void (*) (const char*));
    auto* setError = reinterpret_cast<SetHandler> (dlsym (library, "jack_set_error_function"));
    auto* setInfo = reinterpret_cast<SetHandler> (dlsym (library, "jack_set_info_function"));
    if (setError != nullptr)
        setError (ignoreMessage);
    if (setInfo != nullptr)
        setInfo (ignoreMessage);
    applied = setError != nullptr || setInfo != nullptr;
}

bool JackStartupQuiet::isApplied()
{
    return applied.load();
}
