#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started with posix_spawn, with its own environment. The
// destructor kills it (SIGTERM, then SIGKILL) if it is still running and
// reaps it, so nothing outlives its owner.
class ChildProcess
{
public:
    // Searches PATH for program. Throws std::runtime_error if it cannot start.
    // extraEnvironment entries ("NAME=value") replace the inherited ones; the
    // descriptors in keepOpen stay open in the child; quiet sends its output
    // to /dev/null.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
        const std::vector<std::string> &extraEnvironment = {},
        const std::vector<int> &keepOpen = {}, bool quiet = false);
    ~ChildProcess();

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    bool running();

    // The raw wait status once the process has ended, or nothing if it is
    // still running after timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Resource usage of the ended process (valid after waitForExit succeeded).
    const rusage &usage() const { return m_usage; }

    // Asks it to stop, then kills it; returns once it is reaped.
    void terminate();

    // Runs a program to its end and returns its exit status; -1 if it was
    // killed or had to be killed after timeout.
    static int run(const std::string &program, const std::vector<std::string> &arguments,
        const std::vector<std::string> &extraEnvironment = {},
        std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    bool reap(int options);

    pid_t m_pid = -1;
    std::optional<int> m_status;
    rusage m_usage {};
};

// The exit status as a readable text: "exit 0", "signal 11", ...
std::string describeWaitStatus(std::optional<int> status);
