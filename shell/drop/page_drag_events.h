#pragma once

#include <span>
#include <string>
#include <string_view>

#include "drop/dropped_file.h"

namespace tessmora::drop {

// The script placed into the main frame at document start that turns a file drag, taken natively, into ordinary
// dragenter/dragover/dragleave/drop events at the pointer (document.elementFromPoint). Their dataTransfer lists
// the "Files" type throughout and, on drop only, holds the dropped files as File objects, whose bytes the script
// fetches once from the paths of the drop. A file above the size limit becomes a File of the right size whose
// bytes are never fetched.
std::string pageDragScript();

// Function bodies for the web view to run in the page for one step of a drag. Coordinates are CSS pixels in the
// viewport. `over` yields the drop effect the page chose ("none" unless it accepted the drag), `drop` yields
// whether the page accepted the drop.
std::string dragOverCall(double x, double y);
std::string dragLeaveCall();
// The files' addresses are absolute, under `origin`, so they never name anything of another page's origin.
std::string dropCall(double x, double y, std::string_view origin, std::string_view token,
                     std::span<const DroppedFile> files);

}  // namespace tessmora::drop
