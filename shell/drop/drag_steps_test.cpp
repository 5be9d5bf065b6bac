/*
 * Parses the step texts back and compares them as JSON values, so neither key order nor number
 * formatting matters.
 */
#include "drop/drag_steps.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

namespace tessmora::drop {
namespace {

TEST(DragSteps, PointerStepsCarryTheirPosition) {
    // 30 is written from a double and parsed from an integer literal; the two still compare equal
    // as JSON numbers.
    EXPECT_EQ(nlohmann::json::parse(dragOverStep(12.5, 30)),
              nlohmann::json::parse(R"({"kind":"over","x":12.5,"y":30})"));
    EXPECT_EQ(nlohmann::json::parse(dragLeaveStep()), nlohmann::json::parse(R"({"kind":"leave"})"));
}

TEST(DragSteps, TheDropListsEveryEntryInOrderWithAnAddressOnlyWhereTheShellHoldsBytes) {
    // One entry with an address, one a single byte over the size limit, and one whose name needs
    // both quote escaping and the replacement of a byte that is not UTF-8.
    const std::vector<DroppedFileRecord> files = {
        {{"a.png", 3, 1'700'000'000'123, "image/png"}, "tessmora://localhost/dropped-file/t/0"},
        {{"huge.jpg", readableSizeLimit + 1, 5, "image/jpeg"}, std::nullopt},
        {{"\"quoted\" \xff name", 0, 0, ""}, std::nullopt},
    };
    const auto step = nlohmann::json::parse(dropStep(4, 5.5, files));
    EXPECT_EQ(step["kind"], "drop");
    EXPECT_EQ(step["x"], 4);
    EXPECT_EQ(step["y"], 5.5);
    EXPECT_EQ(step["files"], nlohmann::json::parse(R"([
        {"name": "a.png", "size": 3, "type": "image/png", "lastModified": 1700000000123,
         "address": "tessmora://localhost/dropped-file/t/0"},
        {"name": "huge.jpg", "size": 33554433, "type": "image/jpeg", "lastModified": 5, "address": null},
        {"name": "\"quoted\" \ufffd name", "size": 0, "type": "", "lastModified": 0, "address": null}
    ])"));
}

}  // namespace
}  // namespace tessmora::drop
