#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace tessmora::services {

// The files the page may write: each path the save dialog returned during this run, as one exact file in two forms
// (as returned and resolved). Paths compare byte for byte, so wildcard characters count literally. The set only
// grows; handlers on several worker threads share it.
class FileScope {
  public:
    void allow(const std::filesystem::path& chosen);
    bool contains(const std::filesystem::path& resolved) const;

  private:
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> files_;
};

}  // namespace tessmora::services
