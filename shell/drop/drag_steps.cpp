/*
 * Builds each drag step as a JSON object and turns it into text through one helper, so the
 * replacement of invalid UTF-8 holds for all of them.
 */
#include "drop/drag_steps.h"

#include <nlohmann/json.hpp>

namespace tessmora::drop {
namespace {

// Names that are not UTF-8 get U+FFFD.
std::string text(const nlohmann::json& step) {
    // -1 keeps the text on one line; the default error handler would throw on such a name.
    return step.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string dragOverStep(double x, double y) { return text({{"kind", "over"}, {"x", x}, {"y", y}}); }

std::string dragLeaveStep() { return text({{"kind", "leave"}}); }

std::string dropStep(double x, double y, std::span<const DroppedFileRecord> files) {
    // Made an array at once, so a drop without files sends [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const DroppedFileRecord& record : files) {
        list.push_back({
            {"name", record.file.name},
            {"size", record.file.size},
            {"type", record.file.mediaType},
            {"lastModified", record.file.lastModified},
            {"address", record.address ? nlohmann::json(*record.address) : nlohmann::json(nullptr)},
        });
    }
    return text({{"kind", "drop"}, {"x", x}, {"y", y}, {"files", std::move(list)}});
}

}  // namespace tessmora::drop
