/*
 * Starts a program as a child process with posix_spawnp and keeps its process id until its wait
 * status is collected. The child inherits this process's environment with named variables
 * overridden, reads standard input from /dev/null, and optionally writes its output there too. All
 * descriptors above 2 are closed except those listed to keep, and the child runs in its own
 * process group. reap, running and waitForExit collect the status through wait4, and terminate
 * escalates from SIGTERM to SIGKILL. run waits once for an exit code, and describeWaitStatus turns
 * a collected status into text.
 */
#include "childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace {

std::string variableName(const std::string &entry)
{
    // An entry without '=' yields the whole entry as its name, since find returns npos.
    return entry.substr(0, entry.find('='));
}

} // namespace

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
    const std::vector<std::string> &extraEnvironment, const std::vector<int> &keepOpen, bool quiet)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string &extra : extraEnvironment)
            replaced = replaced || variableName(extra) == variableName(text);
        if (!replaced)
            environment.push_back(text);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    std::vector<char *> argv;
    // posix_spawnp takes non-const char pointers, so the name and arguments are copied into local
    // strings; these vectors are not resized afterwards, so the pointers stay valid through the
    // call.
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> args = arguments;
    for (std::string &argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets standard input from /dev/null and every descriptor above
    // 2 closed, but for those it is meant to keep.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Scans at most 1024 descriptors; if sysconf reports -1 the bound is -1 and no descriptor is
    // closed.
    const int highest = int(sysconf(_SC_OPEN_MAX) > 1024 ? 1024 : sysconf(_SC_OPEN_MAX));
    for (int fd = 3; fd < highest; ++fd) {
        bool keep = false;
        for (int kept : keepOpen)
            keep = keep || kept == fd;
        // Only descriptors that are open in this process get a close action.
        if (!keep && fcntl(fd, F_GETFD) != -1)
            posix_spawn_file_actions_addclose(&actions, fd);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a terminal's signals stay with us.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // A process group of 0 makes the child's own pid its group id.
    posix_spawnattr_setpgroup(&attributes, 0);

    const int error
        = posix_spawnp(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess()
{
    terminate();
}

bool ChildProcess::reap(int options)
{
    // The status is collected only once; later calls and a process that never started report it as
    // gone.
    if (m_status || m_pid <= 0)
        return true;
    int status = 0;
    pid_t result;
    do {
        // wait4 also fills m_usage with the child's resource usage; a call interrupted by a signal
        // is retried.
        result = wait4(m_pid, &status, options, &m_usage);
    } while (result < 0 && errno == EINTR);
    if (result == m_pid) {
        m_status = status;
        return true;
    }
    if (result < 0) {
        // Any other failure means the child can no longer be waited for; -1 marks it as lost, the
        // text describeWaitStatus gives.
        m_status = -1;
        return true;
    }
    // Reached only with WNOHANG while the child is still running.
    return false;
}

bool ChildProcess::running()
{
    return !reap(WNOHANG);
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Polls every 5 ms, so the wait can overshoot the deadline by about that much.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

void ChildProcess::terminate()
{
    if (m_pid <= 0 || !running())
        return;
    kill(m_pid, SIGTERM);
    // Three seconds of grace after SIGTERM, then SIGKILL and a blocking reap, so the child is
    // always reaped before this returns.
    if (waitForExit(std::chrono::seconds(3)))
        return;
    kill(m_pid, SIGKILL);
    reap(0);
}

int ChildProcess::run(const std::string &program, const std::vector<std::string> &arguments,
    const std::vector<std::string> &extraEnvironment, std::chrono::milliseconds timeout)
{
    ChildProcess process(program, arguments, extraEnvironment);
    const std::optional<int> status = process.waitForExit(timeout);
    // A timeout or a death by signal both give -1; a child still running at the timeout is
    // terminated when process is destroyed.
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

std::string describeWaitStatus(std::optional<int> status)
{
    if (!status)
        return "still running";
    // -1 is the value reap stores when wait4 failed.
    if (*status == -1)
        return "lost";
    if (WIFEXITED(*status))
        return "exit " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}
