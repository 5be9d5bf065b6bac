#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/serve.h"
#include "drop/drag_steps.h"
#include "drop/dropped_file.h"

namespace tessmora::drop {

// The path under the app origin where the page reads entry `index` of the drop named by `token`.
std::string droppedFilePath(std::string_view token, std::size_t index);

// The files of the one drop being delivered, each readable once by the page under an unguessable path of the app
// scheme, from the file opened when the drop happened. Nothing is ever read that the user did not drop in that
// gesture, and nothing stays readable after it: the drop ends once every file has been read, when the next drop
// comes, when `closeIfIdle` finds it unread for `idleLimit`, or when it is closed. Opened on the main thread and read
// from the app scheme's workers, hence the lock.
class DropRegistry {
  public:
    using Clock = std::chrono::steady_clock;

    // The studio reads a drop's files one after another as it inspects them, each within a few seconds.
    static constexpr std::chrono::seconds idleLimit{60};
    // A drop of thousands of entries keeps no more descriptors open than this (the drop's DropOpener opens no more
    // either); the entries beyond reach the page as files it cannot read. The studio takes at most 24 images.
    static constexpr std::size_t maxHeldFiles = 256;

    explicit DropRegistry(std::string origin, std::function<Clock::time_point()> now = Clock::now);

    const std::string& origin() const { return origin_; }

    // Whether the web view shows a page of the app origin; only such a page is given dropped files.
    bool isAppPage(std::string_view pageAddress) const;

    // Holds the open files of one drop (its folders' included) under a new token (256 random bits from the
    // system's generator), closing an earlier drop's. Returns what the page is told of each entry, in the drop's
    // order; nothing when no unguessable token could be made, and then nothing is held.
    std::optional<std::vector<DroppedEntryRecord>> open(std::vector<OpenedEntry> entries);

    // Ends the drop: whatever the page has not read by now stays unreadable, and its files are closed.
    void close();

    // Ends the drop if no file of it was read for `idleLimit`. Whether a drop is still open afterwards.
    bool closeIfIdle();

    // Answers an app-scheme address under the dropped-file path, nothing for any other address.
    std::optional<assets::AssetResponse> serve(std::string_view address);

  private:
    // Holds an entry's open file (and a folder's) and says what the page is told of it; the lock is held.
    DroppedEntryRecord holdLocked(OpenedEntry entry);
    std::optional<services::UniqueFd> take(std::string_view token, std::string_view index);
    // Forgets the drop's token and closes its files; the lock is held.
    void endLocked();

    const std::string origin_;
    const std::function<Clock::time_point()> now_;
    std::mutex lock_;
    std::string token_;
    std::vector<std::optional<services::UniqueFd>> unread_;
    std::size_t unreadCount_ = 0;
    Clock::time_point lastUse_;
};

}  // namespace tessmora::drop
