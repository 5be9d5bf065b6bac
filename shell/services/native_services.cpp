#include "services/native_services.h"

#include "services/permission.h"

namespace tessmora::services {

NativeServices::NativeServices(std::string launchKey, std::string appOrigin)
    : launchKey_(std::move(launchKey)), appOrigin_(std::move(appOrigin)) {}

CommandResult NativeServices::handle(const CommandRequest& request, const SaveDialogRunner& runSaveDialog) {
    const auto grant = checkPermission(request, launchKey_, appOrigin_);
    if (!grant) return std::unexpected(grant.error());
    const std::string_view command = grant->command;
    if (command == commands::save) return save(request, fileScope_, runSaveDialog);
    if (command == commands::writeFile) return fileSystem_.writeFile(request);
    if (command == commands::open) return fileSystem_.open(request);
    if (command == commands::write) return fileSystem_.write(request);
    return std::unexpected("no handler for " + request.command);
}

}  // namespace tessmora::services
