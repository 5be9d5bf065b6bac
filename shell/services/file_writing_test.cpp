#include "services/file_writing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>

#include "services/test_bytes.h"
#include "test_support/temp_folder.h"

namespace tessmora::services {
namespace {

TEST(WriteWholeFile, CreatesTheFileWithEveryByte) {
    test_support::TempFolder folder;
    Bytes bytes(3 * 1024 * 1024 + 7);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    ASSERT_TRUE(writeWholeFile(folder.path() / "new.bin", bytes).has_value());
    const std::string written = readText(folder.path() / "new.bin");
    EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));
}

TEST(WriteWholeFile, ReplacesTheContentsCompletely) {
    test_support::TempFolder folder;
    writeText(folder.path() / "kept.zip", "a much longer earlier content");
    ASSERT_TRUE(writeWholeFile(folder.path() / "kept.zip", bytesOf("short")).has_value());
    EXPECT_EQ(readText(folder.path() / "kept.zip"), "short");
    ASSERT_TRUE(writeWholeFile(folder.path() / "kept.zip", Bytes{}).has_value());
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "kept.zip"), 0u);
}

struct FailureCase {
    const char* name;
    std::string path;
    std::string error;
};

class WriteWholeFileFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WriteWholeFileFailure, NamesThePathAndTheSystemError) {
    const auto result = writeWholeFile(GetParam().path, bytesOf("data"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteWholeFileFailure,
    testing::Values(FailureCase{"missingFolder", "/nonexistent-tessmora/a.zip",
                                "cannot open /nonexistent-tessmora/a.zip: No such file or directory"},
                    FailureCase{"folder", "/tmp", "cannot open /tmp: Is a directory"},
                    FailureCase{"deviceFull", "/dev/full", "cannot write /dev/full: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file size limit makes the system accept only part of the bytes; the rest must be tried, and its failure
// reported, instead of calling the short write a success. Runs in a child process so the limit stays there.
TEST(WriteWholeFileDeathTest, ContinuesAShortWriteAndReportsWhereItStops) {
    test_support::TempFolder folder;
    const std::filesystem::path path = folder.path() / "limited.bin";
    const auto writeUnderLimit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto result = writeWholeFile(path, Bytes(5000, 0x5A));
        std::cerr << (result ? std::string("success") : result.error());
        std::exit(std::filesystem::file_size(path) == 1000 ? 0 : 1);
    };
    EXPECT_EXIT(writeUnderLimit(), testing::ExitedWithCode(0), "^cannot write " + path.string() + ": File too large$");
}

}  // namespace
}  // namespace tessmora::services
