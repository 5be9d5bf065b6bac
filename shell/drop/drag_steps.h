#pragma once

#include <optional>
#include <span>
#include <string>

#include "drop/dropped_file.h"

namespace tessmora::drop {

// A dropped entry as the page is told of it: where its bytes can be read once, or nothing when the shell holds no
// bytes of it.
struct DroppedFileRecord {
    DroppedFile file;
    std::optional<std::string> address;
};

// The steps of a file drag for the page's drop helper (shell-bridge/drag-steps.ts), as JSON text. Coordinates are
// CSS pixels in the viewport. An over step yields the drop effect the page chose ("none" unless it accepted the
// drag), a drop step whether the page accepted the drop.
std::string dragOverStep(double x, double y);
std::string dragLeaveStep();
std::string dropStep(double x, double y, std::span<const DroppedFileRecord> files);

}  // namespace tessmora::drop
