#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

#include "services/command.h"
#include "services/file_scope.h"
#include "services/file_system_service.h"
#include "services/save_command.h"

namespace tessmora::services {

// Everything the page can ask of the shell: the permission check, then the granted command's handler. One instance
// lives for the run; the key of the page shown now goes into that page's start-up script and nowhere else.
class NativeServices {
  public:
    NativeServices(std::string launchKey, std::string appOrigin);

    std::string launchKey() const;
    const std::string& appOrigin() const { return appOrigin_; }

    // The page is gone (its web content process ended): the next page gets a new key, which this returns, so
    // nothing the old page sent is granted any more, and the files it opened for streamed writing are closed.
    // Its save dialog is the window system's to close.
    std::expected<std::string, std::string> startNewPage();

    // What may be decided from a request's headers, label and page alone: the permission check and the declared
    // body length, which this returns. The platform calls it before it touches the body, and reads no body of a
    // request refused here.
    std::expected<std::uint64_t, std::string> admit(const CommandRequest& request) const;

    // What the rest of an admitted request's headers decide, before its body is read: a write names a file in the
    // scope or an open handle. Runs on a worker thread, as it may touch the file system.
    std::expected<void, std::string> checkHeaders(const CommandRequest& request);

    // Runs on a worker thread of the task runtime and replies once. Most commands reply before it returns; a save
    // replies when the user has answered the dialog of the calling window, which the window system supplies. A
    // window has one save dialog at a time: a second save while it is open fails at once.
    void handle(const CommandRequest& request, const SaveDialogRunner& runSaveDialog, CommandReplyHandler reply);

  private:
    // Changes a file for `request` only while its key is the page's key, and holds off a new page meanwhile: a write
    // of a page that is gone never lands after the next page has loaded.
    ChangeGate pageGate(const CommandRequest& request) const;
    bool claimDialog(const std::string& windowLabel);
    void releaseDialog(const std::string& windowLabel);

    mutable std::shared_mutex keyMutex_;
    std::string launchKey_;
    const std::string appOrigin_;
    FileScope fileScope_;
    FileSystemService fileSystem_{fileScope_};
    std::mutex dialogsMutex_;
    std::set<std::string, std::less<>> windowsWithDialog_;
};

}  // namespace tessmora::services
