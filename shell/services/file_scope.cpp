#include "services/file_scope.h"

#include "services/path_resolution.h"

namespace tessmora::services {

void FileScope::allow(const std::filesystem::path& chosen) {
    // Resolved before taking the lock: resolution asks the file system.
    const auto resolved = resolvePath(chosen);
    const std::lock_guard lock(mutex_);
    files_.insert(chosen.string());
    if (resolved) files_.insert(resolved->string());
}

bool FileScope::contains(const std::filesystem::path& resolved) const {
    const std::lock_guard lock(mutex_);
    return files_.contains(resolved.string());
}

}  // namespace tessmora::services
