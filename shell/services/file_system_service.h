#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "services/command.h"
#include "services/file_scope.h"
#include "services/file_writing.h"

namespace tessmora::services {

// The file-system service's three granted commands. Every path is resolved and must be in the scope before the
// file system is touched.
class FileSystemService {
  public:
    explicit FileSystemService(const FileScope& scope) : scope_(scope) {}

    // Each command changes a file only through `gate`, while the page that sent it is the page shown (every change
    // runs without one).

    // Write file: the body is the bytes; the headers "path" (percent-encoded UTF-8) and "options" (absent, empty,
    // "undefined" or "null": create the file, or replace its contents). Replies nothing, once the file is in place;
    // the file it replaced is let go of after the reply.
    void writeFile(const CommandRequest& request, const CommandReplyHandler& reply, const ChangeGate& gate = {}) const;

    // Open: JSON {"path": text, "options": absent or null} opens the file for streamed writing, created or emptied.
    // Replies the handle as a JSON number; it stays open for the run. There is no command that closes a handle, so
    // at most `maxOpenFiles` are ever open: past that, open is refused, and no page can take every descriptor of
    // the process.
    CommandResult open(const CommandRequest& request, const ChangeGate& gate = {});

    static constexpr std::size_t maxOpenFiles = 16;

    // Write: the body is one block for the open file named by the "handle" header. Replies nothing.
    CommandResult write(const CommandRequest& request, const ChangeGate& gate = {});

    // Closes every file opened for streamed writing; their handles are unknown from now on.
    void closeAll();

    // What a request's headers alone decide, before any byte of its body is read: a write file needs a path in the
    // scope, a write a handle that is open. Other commands carry their arguments in the body.
    std::expected<void, std::string> checkHeaders(const CommandRequest& request);

  private:
    struct OpenFile {
        UniqueFd descriptor;
        std::filesystem::path path;
    };

    std::expected<std::filesystem::path, std::string> writeFileTarget(const CommandRequest& request) const;
    std::expected<std::shared_ptr<OpenFile>, std::string> openFileOf(const CommandRequest& request);

    const FileScope& scope_;
    std::mutex handlesMutex_;
    std::map<std::uint64_t, std::shared_ptr<OpenFile>> handles_;
    std::size_t opening_ = 0;  // opens under way outside the lock, counted against the limit
    std::uint64_t nextHandle_ = 1;
};

}  // namespace tessmora::services
