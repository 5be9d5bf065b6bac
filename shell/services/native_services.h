#pragma once

#include <string>

#include "services/command.h"
#include "services/file_scope.h"
#include "services/file_system_service.h"
#include "services/save_dialog.h"

namespace tessmora::services {

// Everything the page can ask of the shell: the permission check, then the granted command's handler. One instance
// lives for the run; its launch key goes into the page's start-up script and nowhere else.
class NativeServices {
  public:
    NativeServices(std::string launchKey, std::string appOrigin);

    const std::string& launchKey() const { return launchKey_; }
    const std::string& appOrigin() const { return appOrigin_; }

    // Runs on a worker thread of the task runtime. The window system supplies the dialog of the calling window;
    // the call waits for the user while it is open.
    CommandResult handle(const CommandRequest& request, const SaveDialogRunner& runSaveDialog);

  private:
    const std::string launchKey_;
    const std::string appOrigin_;
    FileScope fileScope_;
    FileSystemService fileSystem_{fileScope_};
};

}  // namespace tessmora::services
