/*
 * Checks the text handed to the page for a file drag. The calls are compared by parsing their
 * arguments back as JSON, so spacing and key order do not matter, while the script is only
 * searched for its opening and the entry point's name, not run. The helper spells out that same
 * name, which ties the calls to the script.
 */
#include "drop/page_drag_events.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "drop/drop_registry.h"

namespace tessmora::drop {
namespace {

// The arguments of "return __TESSMORA_DROP__.<method>(...);", read back as JSON.
nlohmann::json argumentsOf(const std::string& call, std::string_view method) {
    const std::string start = "return __TESSMORA_DROP__." + std::string(method) + "(";
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; a mismatch is recorded and the parsing still goes on.
    EXPECT_TRUE(call.starts_with(start)) << call;
    EXPECT_TRUE(call.ends_with(");")) << call;
    std::string list = "[";
    // The 2 stands for the closing parenthesis and semicolon. With brackets around the rest, a
    // call without arguments reads back as an empty array.
    list += std::string_view(call).substr(start.size(), call.size() - start.size() - 2);
    list += "]";
    return nlohmann::json::parse(list);
}

TEST(PageDragEvents, PointerStepsCarryTheirPosition) {
    EXPECT_EQ(argumentsOf(dragOverCall(12.5, 30), "over"), nlohmann::json::parse("[12.5, 30]"));
    EXPECT_EQ(argumentsOf(dragLeaveCall(), "leave"), nlohmann::json::array());
}

TEST(PageDragEvents, TheDropListsEveryFileAndAddressesOnlyForReadableOnes) {
    const std::vector<DroppedFile> files = {
        {"/home/u/a.png", "a.png", 3, 1'700'000'000'123, "image/png"},
        {"/home/u/huge.jpg", "huge.jpg", readableSizeLimit + 1, 5, "image/jpeg"},
        {"/home/u/notes", "\"quoted\" \xff name", 0, 0, ""},
    };
    const auto arguments =
        argumentsOf(dropCall(4, 5.5, "tessmora://localhost", "0123456789abcdef0123456789abcdef", files), "drop");
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], 4);
    EXPECT_EQ(arguments[1], 5.5);
    // An address ends in the file's place in the whole list, so the third file gets /2 although
    // the second has no address. The lone byte 0xFF in its name comes back as U+FFFD.
    EXPECT_EQ(arguments[2], nlohmann::json::parse(R"([
      {"name": "a.png", "size": 3, "type": "image/png", "lastModified": 1700000000123,
       "address": "tessmora://localhost/dropped-file/0123456789abcdef0123456789abcdef/0"},
      {"name": "huge.jpg", "size": 33554433, "type": "image/jpeg", "lastModified": 5, "address": null},
      {"name": "\"quoted\" \ufffd name", "size": 0, "type": "", "lastModified": 0,
       "address": "tessmora://localhost/dropped-file/0123456789abcdef0123456789abcdef/2"}
    ])"));
}

TEST(PageDragEvents, TheScriptDefinesTheEntryPointTheCallsUse) {
    const std::string script = pageDragScript();
    EXPECT_NE(script.find("'__TESSMORA_DROP__'"), std::string::npos);
    EXPECT_TRUE(script.starts_with("(() => {"));
}

}  // namespace
}  // namespace tessmora::drop
