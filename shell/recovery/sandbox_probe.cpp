/*
 * Finds out whether the sandbox can start by starting one. Both tools must first be executable,
 * and the first that is not ends the probe with its reason. Then bubblewrap runs a command that
 * does nothing in new namespaces, while the caller blocks until it has ended. Exit status 0 is
 * success; otherwise the first line on standard error becomes the error.
 */
#include "recovery/sandbox_probe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace tessmora::recovery {
namespace {

std::expected<void, std::string> executable(const std::filesystem::path& program) {
    if (::access(program.c_str(), X_OK) != 0) return std::unexpected(program.string() + ": " + std::strerror(errno));
    return {};
}

// The first line that `program` wrote to standard error, its output otherwise going nowhere; or its exit status.
std::expected<void, std::string> runQuietly(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the dup2 action below gives
    // it a copy as standard error, which survives the exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::unexpected(std::string("no pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    // The pointers borrow from `arguments`, which outlives the spawn; posix_spawn takes them as
    // non-const but does not change the strings.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent's write end is closed by now, otherwise the loop would never see the end of the
    // pipe. Reading to the end before waiting also keeps a program with much to say from blocking
    // on a full pipe.
    std::string said;
    std::array<char, 512> chunk{};
    for (ssize_t read = 0; (read = ::read(pipeEnds[0], chunk.data(), chunk.size())) != 0;) {
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) break;
        said.append(chunk.data(), static_cast<std::size_t>(read));
    }
    ::close(pipeEnds[0]);
    // posix_spawn returns its error number and does not report through errno. There is no child to
    // wait for then, so this comes before waitpid.
    if (spawned != 0) return std::unexpected(arguments[0] + ": " + std::strerror(spawned));
    int status = 0;
    // A signal can interrupt the wait, which is then repeated so that the child is reaped and
    // `status` filled in.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    said = said.substr(0, said.find('\n'));
    if (said.empty()) said = arguments[0] + " ended with status " + std::to_string(WEXITSTATUS(status));
    return std::unexpected(said);
}

}  // namespace

std::expected<void, std::string> probeSandbox(const SandboxTools& tools) {
    if (auto found = executable(tools.bubblewrap); !found) return found;
    if (auto found = executable(tools.busProxy); !found) return found;
    // The namespaces the web content process gets, around a program that does nothing.
    return runQuietly({tools.bubblewrap.string(), "--unshare-pid", "--unshare-ipc", "--unshare-net", "--unshare-uts",
                       "--die-with-parent", "--ro-bind", "/", "/", "true"});
}

}  // namespace tessmora::recovery
