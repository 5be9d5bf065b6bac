/*
 * Checks the JSON of the drag steps by parsing it again and comparing values. Key order and
 * spacing therefore do not matter, while a missing or additional key in a compared object does.
 */
#include "drop/drag_steps.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

namespace tessmora::drop {
namespace {

TEST(DragSteps, PointerStepsCarryTheirPosition) {
    // The double 30 may be written as 30.0; the library compares numbers by value, so it still
    // equals the integer 30.
    EXPECT_EQ(nlohmann::json::parse(dragOverStep(12.5, 30)),
              nlohmann::json::parse(R"({"kind":"over","x":12.5,"y":30})"));
    EXPECT_EQ(nlohmann::json::parse(dragLeaveStep()), nlohmann::json::parse(R"({"kind":"leave"})"));
}

TEST(DragSteps, TheDropListsEveryEntryInOrderWithAnAddressOnlyWhereTheShellHoldsBytes) {
    // Covers a file with an address, one a byte over the size limit, a name with quotes and a byte
    // that is not UTF-8, and a folder with two kinds of entry. The addresses are plain sample text
    // here, since the step copies them unchanged.
    const std::vector<DroppedEntryRecord> entries = {
        {EntryKind::file, {"a.png", 3, 1'700'000'000'123, "image/png"}, "tessmora://localhost/dropped-file/t/0", {}},
        {EntryKind::file, {"huge.jpg", readableSizeLimit + 1, 5, "image/jpeg"}, std::nullopt, {}},
        {EntryKind::file, {"\"quoted\" \xff name", 0, 0, ""}, std::nullopt, {}},
        {EntryKind::folder,
         {"Holiday", 0, 7, ""},
         std::nullopt,
         {
             {EntryKind::other, {"Day 1", 0, 0, ""}, std::nullopt, {}},
             {EntryKind::file, {"b.jpg", 4, 8, "image/jpeg"}, "tessmora://localhost/dropped-file/t/3", {}},
         }},
    };
    const auto step = nlohmann::json::parse(dropStep(4, 5.5, entries));
    EXPECT_EQ(step["kind"], "drop");
    EXPECT_EQ(step["x"], 4);
    EXPECT_EQ(step["y"], 5.5);
    EXPECT_EQ(step["entries"], nlohmann::json::parse(R"([
        {"kind": "file", "name": "a.png", "size": 3, "type": "image/png", "lastModified": 1700000000123,
         "address": "tessmora://localhost/dropped-file/t/0"},
        {"kind": "file", "name": "huge.jpg", "size": 33554433, "type": "image/jpeg", "lastModified": 5,
         "address": null},
        {"kind": "file", "name": "\"quoted\" \ufffd name", "size": 0, "type": "", "lastModified": 0, "address": null},
        {"kind": "folder", "name": "Holiday", "lastModified": 7, "entries": [
            {"kind": "other", "name": "Day 1"},
            {"kind": "file", "name": "b.jpg", "size": 4, "type": "image/jpeg", "lastModified": 8,
             "address": "tessmora://localhost/dropped-file/t/3"}
        ]}
    ])"));
}

}  // namespace
}  // namespace tessmora::drop
