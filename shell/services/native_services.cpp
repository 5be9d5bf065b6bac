/*
 * Checks each page request against the current launch key and the app origin, then passes it to
 * the save dialog or to the file system service. The key is shared state: requests read it under a
 * shared lock, and a new page replaces it under an exclusive one. File changes check it again
 * through a gate at the moment they happen.
 */
#include "services/native_services.h"

#include "services/launch_key.h"
#include "services/permission.h"

namespace tessmora::services {

NativeServices::NativeServices(std::string launchKey, std::string appOrigin)
    : launchKey_(std::move(launchKey)), appOrigin_(std::move(appOrigin)) {}

std::string NativeServices::launchKey() const {
    const std::shared_lock lock(keyMutex_);
    return launchKey_;
}

std::expected<std::string, std::string> NativeServices::startNewPage() {
    // Drawn before anything changes, so a failure here leaves the old key and the open files as
    // they were.
    auto key = makeLaunchKey();
    if (!key) return std::unexpected(key.error());
    {
        // Waits for a change to a file that the old page's request has under way.
        const std::unique_lock lock(keyMutex_);
        launchKey_ = *key;
    }
    // Follows the key change; closed earlier, a request with the old key could still pass the gate
    // and open another file.
    fileSystem_.closeAll();
    return key;
}

std::expected<std::uint64_t, std::string> NativeServices::admit(const CommandRequest& request) const {
    const auto grant = checkPermission(request, launchKey(), appOrigin_);
    if (!grant) return std::unexpected(grant.error());
    return checkDeclaredBodyLength(request, *grant);
}

std::expected<void, std::string> NativeServices::checkHeaders(const CommandRequest& request) {
    return fileSystem_.checkHeaders(request);
}

void NativeServices::handle(const CommandRequest& request, const SaveDialogRunner& runSaveDialog,
                            CommandReplyHandler reply) {
    // Checked again, since the key may have changed after `admit`.
    const auto grant = checkPermission(request, launchKey(), appOrigin_);
    if (!grant) return reply(std::unexpected(grant.error()));
    if (request.body.size() > grant->maxBodyBytes) {
        return reply(std::unexpected("refused: the body is more than " + request.command + " carries"));
    }
    const std::string_view command = grant->command;
    if (command == commands::save) {
        if (!claimDialog(request.windowLabel)) {
            return reply(std::unexpected("save: a save dialog is already open for this window"));
        }
        return save(request, fileScope_, runSaveDialog,
                    [this, label = request.windowLabel, reply = std::move(reply)](CommandResult result) {
                        // Released before the reply, so a page that saves again on receiving it is
                        // not refused.
                        releaseDialog(label);
                        reply(std::move(result));
                    });
    }
    if (command == commands::writeFile) return fileSystem_.writeFile(request, reply, pageGate(request));
    if (command == commands::open) return reply(fileSystem_.open(request, pageGate(request)));
    if (command == commands::write) return reply(fileSystem_.write(request, pageGate(request)));
    reply(std::unexpected("no handler for " + request.command));
}

ChangeGate NativeServices::pageGate(const CommandRequest& request) const {
    return [this, &request](const std::function<void()>& change) {
        // Held until `change` returns, which keeps `startNewPage` waiting. The key is read
        // directly because `launchKey()` would lock the same mutex twice on one thread. `request`
        // is held by reference and must outlive the gate.
        const std::shared_lock lock(keyMutex_);
        if (!checkPermission(request, launchKey_, appOrigin_)) return false;
        change();
        return true;
    };
}

bool NativeServices::claimDialog(const std::string& windowLabel) {
    const std::lock_guard lock(dialogsMutex_);
    // False when the label is already in the set.
    return windowsWithDialog_.insert(windowLabel).second;
}

void NativeServices::releaseDialog(const std::string& windowLabel) {
    const std::lock_guard lock(dialogsMutex_);
    windowsWithDialog_.erase(windowLabel);
}

}  // namespace tessmora::services
