/*
 * Spawns a child with posix_spawn and follows it with waitpid. start() stores the pid; isRunning()
 * polls through reap(), which keeps the exit status once the child has ended. waitForExit()
 * repeats that poll, and kill() sends the signal and then blocks in reap(). The const queries look
 * only at what was already reaped, so describeExit() says "still running" until one of the other
 * calls has seen the end.
 */
#include "support/AppProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tavori::test
{
namespace
{
constexpr int pollMs = 20;

// The pointers refer to the strings' own buffers, so the vector passed in must outlive the result
// and stay unchanged. posix_spawn finds the end of argv and envp by the closing null.
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

AppProcess::~AppProcess()
{
    kill();
}

bool AppProcess::start (const juce::File& program, const juce::StringArray& arguments,
                        const juce::StringPairArray& environment, const juce::File& outputFile)
{
    jassert (pid < 0);

    // Keyed by name, so that a given variable replaces the inherited one instead of appearing
    // twice.
    std::map<std::string, std::string> variables;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        // Splits at the first equals sign: "A=b=c" gives the name "A" and the value "b=c". An
        // entry without one is dropped.
        const auto equals = text.find ('=');
        if (equals != std::string::npos)
            variables[text.substr (0, equals)] = text.substr (equals + 1);
    }
    for (const auto& key : environment.getAllKeys())
        variables[key.toStdString()] = environment[key].toStdString();

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
        envStrings.push_back (name + "=" + value);
    std::vector<std::string> argStrings{ program.getFullPathName().toStdString() };
    for (const auto& argument : arguments)
        argStrings.push_back (argument.toStdString());
    auto envp = pointersTo (envStrings);
    auto argv = pointersTo (argStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1: stderr then shares its file offset, and the two
    // streams do not overwrite each other.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t child = -1;
    const auto result = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (result != 0)
        return false;

    // Set only on success, so after a failed start pid stays negative and isRunning() returns
    // false.
    pid = child;
    ended = false;
    status = 0;
    return true;
}

bool AppProcess::reap (bool wait)
{
    // A reaped child is not waited for again, since the system may give its pid to another
    // process.
    if (pid < 0 || ended)
        return ended;
    int childStatus = 0;
    pid_t result;
    // A signal handler can interrupt waitpid, which is no news about the child. With WNOHANG a
    // running child gives 0, and ended stays false.
    do
        result = ::waitpid (pid, &childStatus, wait ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == pid)
    {
        ended = true;
        status = childStatus;
    }
    return ended;
}

bool AppProcess::isRunning()
{
    return pid >= 0 && !reap (false);
}

bool AppProcess::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (pollMs);
    }
    // The loop also ends at once when nothing was started; that case returns false.
    return pid >= 0;
}

void AppProcess::kill()
{
    // This poll keeps SIGKILL away from a pid that was already reaped. A child that ends after it
    // remains a zombie, so its pid is still its own.
    if (!isRunning())
        return;
    ::kill (pid, SIGKILL);
    reap (true);
}

bool AppProcess::exitedNormally() const
{
    return ended && WIFEXITED (status);
}

int AppProcess::getExitCode() const
{
    // -1 covers both a child not yet reaped and one ended by a signal.
    return exitedNormally() ? WEXITSTATUS (status) : -1;
}

juce::String AppProcess::describeExit() const
{
    if (!ended)
        return "still running";
    if (WIFEXITED (status))
        return "exit code " + juce::String (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "killed by signal " + juce::String (WTERMSIG (status)) + " (" +
               juce::String (::strsignal (WTERMSIG (status))) + ")";
    return "status " + juce::String (status);
}
} // namespace tavori::test
