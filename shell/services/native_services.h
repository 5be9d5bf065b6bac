#pragma once

#include <string>

#include "command.h"
#include "file_scope.h"
#include "file_system_service.h"
#include "save_dialog.h"

namespace tessmora::services {

// Everything the page can ask of the shell: the permission check, then the granted command's handler. One instance
// lives for the run; its launch key goes into the page's start-up script and nowhere else.
class NativeServices {
  public:
    NativeServices(std::string launchKey, std::string appOrigin, SaveDialogRunner runSaveDialog);

    const std::string& launchKey() const { return launchKey_; }

    // Runs on a worker thread of the task runtime; may wait for the user while the save dialog is open.
    CommandResult handle(const CommandRequest& request);

  private:
    const std::string launchKey_;
    const std::string appOrigin_;
    const SaveDialogRunner runSaveDialog_;
    FileScope fileScope_;
    FileSystemService fileSystem_{fileScope_};
};

}  // namespace tessmora::services
