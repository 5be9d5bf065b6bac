#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drop/dropped_file.h"

namespace tessmora::drop {

// A dropped entry as the page is told of it: where a file's bytes can be read once, or nothing when the shell holds
// no bytes of it; a folder with its entries one level down.
struct DroppedEntryRecord {
    EntryKind kind;
    DroppedFile file;
    std::optional<std::string> address;
    std::vector<DroppedEntryRecord> entries;
};

// The steps of a file drag for the page's drop helper (shell-bridge/drag-steps.ts), as JSON text. Coordinates are
// CSS pixels in the viewport. An over step yields the drop effect the page chose ("none" unless it accepted the
// drag), a drop step whether the page accepted the drop.
std::string dragOverStep(double x, double y);
std::string dragLeaveStep();
std::string dropStep(double x, double y, std::span<const DroppedEntryRecord> entries);

}  // namespace tessmora::drop
