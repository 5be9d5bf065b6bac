/*
 * Turns drag positions and dropped entries into the JSON text sent to the page. The three public
 * functions build an object whose "kind" names the step, and `text` serializes it; a drop first
 * converts its records through `entryOf`, which calls itself for a folder's entries.
 */
#include "drop/drag_steps.h"

#include <nlohmann/json.hpp>

namespace tessmora::drop {
namespace {

// Names that are not UTF-8 get U+FFFD.
std::string text(const nlohmann::json& step) {
    // The library's default handler throws on invalid UTF-8, so one badly encoded name would cost
    // the whole step. The indent of -1 keeps the text on one line.
    return step.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json entryOf(const DroppedEntryRecord& record) {
    switch (record.kind) {
        case EntryKind::folder: {
            // Made an array up front: a default json value is null, and an empty folder would
            // otherwise be sent as null instead of [].
            nlohmann::json entries = nlohmann::json::array();
            for (const DroppedEntryRecord& entry : record.entries) entries.push_back(entryOf(entry));
            return {{"kind", "folder"},
                    {"name", record.file.name},
                    {"lastModified", record.file.lastModified},
                    {"entries", std::move(entries)}};
        }
        case EntryKind::other:
            return {{"kind", "other"}, {"name", record.file.name}};
        case EntryKind::file:
            break;
    }
    return {
        {"kind", "file"},
        {"name", record.file.name},
        {"size", record.file.size},
        {"type", record.file.mediaType},
        {"lastModified", record.file.lastModified},
        {"address", record.address ? nlohmann::json(*record.address) : nlohmann::json(nullptr)},
    };
}

}  // namespace

std::string dragOverStep(double x, double y) { return text({{"kind", "over"}, {"x", x}, {"y", y}}); }

std::string dragLeaveStep() { return text({{"kind", "leave"}}); }

std::string dropStep(double x, double y, std::span<const DroppedEntryRecord> entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const DroppedEntryRecord& record : entries) list.push_back(entryOf(record));
    return text({{"kind", "drop"}, {"x", x}, {"y", y}, {"entries", std::move(list)}});
}

}  // namespace tessmora::drop
