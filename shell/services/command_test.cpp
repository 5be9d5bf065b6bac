/*
 * Checks the header store, and the reading of command identifiers through a table of addresses
 * with one test each.
 */
#include "services/command.h"

#include <gtest/gtest.h>

namespace tessmora::services {
namespace {

TEST(CommandHeaders, NamesAreCaseInsensitive) {
    CommandRequest request;
    setHeader(request, "Path", "/tmp/a.zip");
    // The same name in another case replaces the first value instead of adding a second entry.
    setHeader(request, "PATH", "/tmp/b.zip");
    ASSERT_NE(findHeader(request, "path"), nullptr);
    EXPECT_EQ(*findHeader(request, "path"), "/tmp/b.zip");
    EXPECT_EQ(findHeader(request, "options"), nullptr);
}

struct AddressCase {
    // Becomes the end of the test's name, where GoogleTest accepts no spaces or hyphens.
    const char* name;
    std::string_view address;
    std::string_view command;
};

class CommandFromAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(CommandFromAddress, TakesThePathOfTheEndpoint) {
    EXPECT_EQ(commandFromAddress(GetParam().address), GetParam().command);
}

// Query and fragment are cut off. The bare endpoint gives an empty command just as another host or
// scheme does, so the result alone does not tell them apart.
INSTANTIATE_TEST_SUITE_P(Cases, CommandFromAddress,
                         testing::Values(AddressCase{"save", "ipc://localhost/dialog/save", "dialog/save"},
                                         AddressCase{"query", "ipc://localhost/fs/write-file?x=1", "fs/write-file"},
                                         AddressCase{"fragment", "ipc://localhost/fs/open#a", "fs/open"},
                                         AddressCase{"otherHost", "ipc://example.com/dialog/save", ""},
                                         AddressCase{"otherScheme", "https://localhost/dialog/save", ""},
                                         AddressCase{"bareEndpoint", "ipc://localhost/", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessmora::services
