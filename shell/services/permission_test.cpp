/*
 * Runs checkPermission over a table of requests and compares the exact refusal text, then checks
 * the permission set itself. granted builds a request that passes, refused adds the expected
 * refusal to such a request, and with applies the change that should cause it; requestFor turns
 * the finished case into a CommandRequest. The checks stop at the first failure, so a case must
 * satisfy the earlier ones to reach the one it aims at.
 */
#include "services/permission.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessmora::services {
namespace {

// The origin has no trailing "/", because isAppAddress looks for that character right after it.
constexpr std::string_view appOrigin = "tessmora://localhost";
constexpr std::string_view launchKey = "0123456789abcdef0123456789abcdef";

// key and origin are optional so that a case can tell an absent header from an empty one: without
// a key the refusal is "no launch key", with an empty key it is "wrong launch key".
struct PermissionCase {
    const char* name;
    std::optional<std::string> key;
    std::string windowLabel;
    std::string pageAddress;
    std::optional<std::string> origin;
    std::string command;
    std::optional<std::string> refusal;  // nothing: granted
};

CommandRequest requestFor(const PermissionCase& c) {
    CommandRequest request;
    request.command = c.command;
    request.windowLabel = c.windowLabel;
    request.pageAddress = c.pageAddress;
    // The header is left out altogether when the case holds nothing, which is what makes
    // findHeader return null for noKey and noOrigin.
    if (c.key) setHeader(request, "Tessmora-IPC-Key", *c.key);
    if (c.origin) setHeader(request, "Origin", *c.origin);
    return request;
}

// The baseline that other cases vary: right key, main window, a page under the origin and a
// matching Origin header. Any refusal of a case built on it comes from its command or from a later
// change.
PermissionCase granted(const char* name, std::string_view command) {
    return {name,
            std::string(launchKey),
            "main",
            "tessmora://localhost/index.html",
            std::string(appOrigin),
            std::string(command),
            std::nullopt};
}

// Sets only the expected text. The request stays acceptable unless the command is outside the
// permission set or a change is applied through with.
PermissionCase refused(const char* name, std::string_view command, std::string refusal) {
    PermissionCase c = granted(name, command);
    c.refusal = std::move(refusal);
    return c;
}

// The case is taken by value, so the change edits a copy and the result can be used directly in
// the list of values.
PermissionCase with(PermissionCase c, auto change) {
    change(c);
    return c;
}

class PermissionCheck : public testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionCheck, GrantsExactlyTheFourCommandsToLocalContentOfTheMainWindow) {
    const PermissionCase& c = GetParam();
    const auto result = checkPermission(requestFor(c), launchKey, appOrigin);
    // error() needs a result without a value and the arrow needs one with a value, so each branch
    // asserts its state first; a failed ASSERT leaves the test before the access.
    if (c.refusal) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), *c.refusal);
    } else {
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->command, c.command);
    }
}

// Command and window follow this prefix. For the empty command the expected text therefore has two
// spaces in a row.
const std::string notAllowed = "refused: command ";
// wrongKey and staleKey have the full 32 characters and so reach the byte comparison; keyPrefix
// with 16, paddedKey and keyWithNul with 33 and duplicatedKey with 66 already differ in length.
// lookAlikeHost starts with the origin but has "." where "/" must follow. The lambda at the end
// names each test after its case, and GoogleTest needs such names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionCheck,
    testing::Values(
        granted("save", commands::save), granted("writeFile", commands::writeFile), granted("open", commands::open),
        granted("write", commands::write),
        with(granted("rootPageWithQuery", commands::save),
             [](PermissionCase& c) { c.pageAddress = "tessmora://localhost/?lang=de"; }),
        with(granted("deepPage", commands::writeFile),
             [](PermissionCase& c) { c.pageAddress = "tessmora://localhost/assets/x.html?a#b"; }),
        with(refused("noKey", commands::save, "refused: no launch key"), [](PermissionCase& c) { c.key.reset(); }),
        with(refused("wrongKey", commands::save, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = "0123456789abcdef0123456789abcdeF"; }),
        with(refused("emptyKey", commands::save, "refused: wrong launch key"), [](PermissionCase& c) { c.key = ""; }),
        with(refused("keyPrefix", commands::save, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = std::string(launchKey.substr(0, 16)); }),
        // An earlier launch's key, the key sent twice (a header repeated reaches the shell joined by ", "), the
        // key in upper case or padded: none is this launch's key.
        with(refused("staleKey", commands::writeFile, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = "fedcba9876543210fedcba9876543210"; }),
        with(refused("duplicatedKey", commands::writeFile, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = std::string(launchKey) + ", " + std::string(launchKey); }),
        with(refused("upperCasedKey", commands::writeFile, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = "0123456789ABCDEF0123456789ABCDEF"; }),
        with(refused("paddedKey", commands::writeFile, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = " " + std::string(launchKey); }),
        with(refused("keyWithNul", commands::writeFile, "refused: wrong launch key"),
             [](PermissionCase& c) { c.key = std::string(launchKey) + std::string(1, '\0'); }),
        with(refused("otherView", commands::writeFile, notAllowed + "fs/write-file not allowed for window about"),
             [](PermissionCase& c) { c.windowLabel = "about"; }),
        with(refused("remotePage", commands::writeFile, "refused: not local content"),
             [](PermissionCase& c) { c.pageAddress = "https://example.com/index.html"; }),
        with(refused("lookAlikeHost", commands::writeFile, "refused: not local content"),
             [](PermissionCase& c) { c.pageAddress = "tessmora://localhost.example.com/index.html"; }),
        with(refused("bareOriginAsAddress", commands::save, "refused: not local content"),
             [](PermissionCase& c) { c.pageAddress = "tessmora://localhost"; }),
        with(refused("frameOfOtherOrigin", commands::writeFile, "refused: not local content"),
             [](PermissionCase& c) { c.origin = "https://example.com"; }),
        with(refused("opaqueOrigin", commands::writeFile, "refused: not local content"),
             [](PermissionCase& c) { c.origin = "null"; }),
        with(refused("noOrigin", commands::save, "refused: not local content"),
             [](PermissionCase& c) { c.origin.reset(); }),
        refused("readFile", "fs/read-file", notAllowed + "fs/read-file not allowed for window main"),
        refused("readTextFile", "fs/read-text-file", notAllowed + "fs/read-text-file not allowed for window main"),
        refused("openDialog", "dialog/open", notAllowed + "dialog/open not allowed for window main"),
        refused("remove", "fs/remove", notAllowed + "fs/remove not allowed for window main"),
        refused("windowClose", "window/close", notAllowed + "window/close not allowed for window main"),
        refused("unknown", "nonsense", notAllowed + "nonsense not allowed for window main"),
        refused("caseVariant", "FS/WRITE-FILE", notAllowed + "FS/WRITE-FILE not allowed for window main"),
        refused("empty", "", notAllowed + " not allowed for window main")),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermissionSet, HoldsExactlyFourGrantsForTheMainWindow) {
    ASSERT_EQ(permissionSet.size(), 4u);
    for (const CommandGrant& grant : permissionSet) EXPECT_EQ(grant.windowLabel, "main");
    // The cases above compare only the command of a grant, so the service is checked here, by
    // position: the dialog grant has to stay first in the array.
    EXPECT_EQ(permissionSet[0].service, Service::saveDialog);
    EXPECT_EQ(permissionSet[1].service, Service::fileSystem);
}

}  // namespace
}  // namespace tessmora::services
