#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace tavori::test
{
// A program run as a child process with environment variables of its own and
// its output in a file. The destructor kills a child that still runs, so a
// failing test never leaves one behind.
class AppProcess
{
public:
    AppProcess() = default;
    ~AppProcess();

    // Starts the program with this process's environment (sanitizer options
    // included) plus the given variables, which replace any of the same name;
    // stdin is /dev/null, stdout and stderr go to outputFile. False when it
    // could not be started.
    bool start (const juce::File& program, const juce::StringArray& arguments,
                const juce::StringPairArray& environment, const juce::File& outputFile);

    bool isRunning();
    // Polls until the child has ended or the time is up; true when it ended.
    bool waitForExit (int timeoutMs);
    // Ends a running child with SIGKILL and reaps it.
    void kill();

    pid_t getPid() const { return pid; }
    // Ended through exit(), not by a signal.
    bool exitedNormally() const;
    int getExitCode() const;
    // "exit code N" or "killed by signal N (name)", for failure messages.
    juce::String describeExit() const;

private:
    bool reap (bool wait);

    pid_t pid = -1;
    bool ended = false;
    int status = 0;

    JUCE_DECLARE_NON_COPYABLE (AppProcess)
};
} // namespace tavori::test
