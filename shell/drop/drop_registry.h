#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.h"
#include "drop/dropped_file.h"

namespace tessmora::drop {

// The path under the app origin where the page reads file `index` of the drop named by `token`.
std::string droppedFilePath(std::string_view token, std::size_t index);

// The files of the one drop being delivered, each readable once by the page under an unguessable path of the app
// scheme. No path is ever read unless the user dropped it in that gesture, and nothing stays readable after it.
// Opened on the main thread and read from the app scheme's workers, hence the lock.
class DropRegistry {
  public:
    explicit DropRegistry(std::string origin);

    const std::string& origin() const { return origin_; }

    // Whether the web view shows a page of the app origin; only such a page is given dropped files.
    bool isAppPage(std::string_view pageAddress) const;

    // Makes the readable files of one drop readable, each once, under the returned token (256 random bits from
    // the system's generator). An earlier drop's files stop being readable. Nothing when no unguessable token
    // could be made.
    std::optional<std::string> open(std::span<const DroppedFile> files);

    // Ends the drop: whatever the page has not read by now stays unreadable.
    void close(std::string_view token);

    // Answers an app-scheme address under the dropped-file path, nothing for any other address.
    std::optional<assets::AssetResponse> serve(std::string_view address);

  private:
    std::optional<DroppedFile> take(std::string_view token, std::string_view index);

    const std::string origin_;
    std::mutex lock_;
    std::string token_;
    std::vector<std::optional<DroppedFile>> unread_;
};

}  // namespace tessmora::drop
