/*
 * Tests the path of a dropped file from opening it to serving its bytes once. Real files in a
 * temporary folder are opened first, handed to a `DropRegistry`, and read back through the
 * addresses in the records it returns. Time is a fixture member that tests move by hand, so idle
 * limits need no waiting. Several tests compare the number of open descriptors before and after a
 * step to see that files are closed when a drop ends.
 */
#include "drop/drop_registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "drop/dropped_file.h"
#include "test_support/temp_folder.h"

namespace tessmora::drop {
namespace {

constexpr std::string_view origin = "tessmora://localhost";

std::string textOf(const assets::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Linux lists a process's descriptors under /proc/self/fd. The iterator's own descriptor is
// counted too, but equally in each call, so only the difference between two calls means anything.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(OpenDroppedEntry, TellsNameSizeTimeAndTypeAndKeepsTheFileOpen) {
    const test_support::TempFolder folder;
    folder.write("Café photo.JPG", "12345");
    const auto path = folder.path() / "Café photo.JPG";
    // UTIME_OMIT leaves the access time alone. The modification time has nanoseconds, while the
    // page is told milliseconds: 1'700'000'000 s and 123'456'789 ns must become 1'700'000'000'123,
    // with the rest cut off.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    const OpenedEntry entry = openDroppedEntry(path);
    EXPECT_EQ(entry.file.name, "Café photo.JPG");
    EXPECT_EQ(entry.file.size, 5u);
    EXPECT_EQ(entry.file.mediaType, "image/jpeg");
    EXPECT_EQ(entry.file.lastModified, 1'700'000'000'123);
    ASSERT_TRUE(entry.content);
    EXPECT_GE(entry.content->get(), 0);
    // With close-on-exec set, a program started by the shell does not inherit the user's file.
    EXPECT_EQ(::fcntl(entry.content->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

// Each is still described by its name, so the page can say it could not be read, but none is held open.
TEST(OpenDroppedEntry, KeepsNothingButARegularFile) {
    const test_support::TempFolder folder;
    folder.write("real.png", "png");
    std::filesystem::create_symlink(folder.path() / "real.png", folder.path() / "link.png");
    std::filesystem::create_directory(folder.path() / "folder.png");
    // A blocking open of a pipe for reading waits for a writer, and none ever comes here, so an
    // opener that waited would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.png").c_str(), 0600), 0);
    for (const std::string name : {"link.png", "folder.png", "pipe.png", "missing.png"}) {
        const OpenedEntry entry = openDroppedEntry(folder.path() / name);
        EXPECT_EQ(entry.file.name, name);
        // Even the folder and the missing file get this type, so it comes from the name and not
        // from the content.
        EXPECT_EQ(entry.file.mediaType, "image/png");
        EXPECT_FALSE(entry.content) << name;
    }
}

// The limit is the contract's file limit, 32 MiB.
TEST(OpenDroppedEntry, NeverOpensAFileAboveTheLimit) {
    const test_support::TempFolder folder;
    folder.write("exact.png", "");
    folder.write("over.png", "");
    // 33'554'432 is 32 * 1024 * 1024, the largest size still opened; the second file is one byte
    // more.
    std::filesystem::resize_file(folder.path() / "exact.png", 33'554'432);  // sparse: nothing is written
    std::filesystem::resize_file(folder.path() / "over.png", 33'554'433);
    EXPECT_TRUE(openDroppedEntry(folder.path() / "exact.png").content);
    const OpenedEntry over = openDroppedEntry(folder.path() / "over.png");
    // The size is reported although the file is not opened.
    EXPECT_EQ(over.file.size, 33'554'433u);
    EXPECT_FALSE(over.content);
}

TEST(IsFolderImageName, TakesTheStudiosExtensionsInAnyLetterCase) {
    for (const std::string_view name : {"a.jpg", "B.JPEG", "c.Png", "d.webp", "photo.final.jpg"}) {
        EXPECT_TRUE(isFolderImageName(name)) << name;
    }
    // These include a bare extension with no name before it, an image extension that is not the
    // last one, and an empty name.
    for (const std::string_view name : {"a.gif", "jpg", ".jpg", "a.jpg.txt", "a.", "a.jp g", ""}) {
        EXPECT_FALSE(isFolderImageName(name)) << name;
    }
}

std::vector<std::string> namesOf(const std::vector<OpenedEntry>& entries) {
    std::vector<std::string> names;
    for (const OpenedEntry& entry : entries) names.push_back(entry.file.name);
    return names;
}

// A folder is listed one level deep without following a link, and only its image files are held open.
TEST(DropOpener, ListsADroppedFolderOneLevelDeepAndOpensItsImageFilesOnly) {
    const test_support::TempFolder place;
    const auto holiday = place.path() / "Holiday";
    place.write("Holiday/b.JPG", "b");
    place.write("Holiday/a.png", "a");
    place.write("Holiday/notes.txt", "notes");
    place.write("Holiday/Day 1/deeper.jpg", "deeper");
    place.write("elsewhere.jpg", "not dropped");
    // The target lies outside the dropped folder, so following the link would hand over a file
    // that was not dropped.
    std::filesystem::create_symlink(place.path() / "elsewhere.jpg", holiday / "link.jpg");
    ASSERT_EQ(::mkfifo((holiday / "pipe.png").c_str(), 0600), 0);
    place.write("Holiday/huge.webp", "");
    std::filesystem::resize_file(holiday / "huge.webp", readableSizeLimit + 1);

    // Only two files here can be opened, so the bound of 256 has no influence on the outcome.
    DropOpener opener(256);
    const OpenedEntry folder = opener.open(holiday);
    EXPECT_EQ(folder.kind, EntryKind::folder);
    EXPECT_EQ(folder.file.name, "Holiday");
    EXPECT_FALSE(folder.content);
    // A directory is read in no particular order, so the listing has to be sorted. The order is by
    // byte value: "Day 1" precedes "a.png" because capitals come before small letters.
    EXPECT_EQ(namesOf(folder.entries),
              (std::vector<std::string>{"Day 1", "a.png", "b.JPG", "huge.webp", "link.jpg", "notes.txt", "pipe.png"}));
    std::vector<std::tuple<std::string, EntryKind, bool>> seen;
    for (const OpenedEntry& entry : folder.entries) {
        // Holds for "Day 1" as well, whose deeper.jpg must not turn up anywhere.
        EXPECT_TRUE(entry.entries.empty()) << entry.file.name;
        seen.emplace_back(entry.file.name, entry.kind, entry.content.has_value());
    }
    const std::vector<std::tuple<std::string, EntryKind, bool>> expected = {
        {"Day 1", EntryKind::other, false},    {"a.png", EntryKind::file, true},
        {"b.JPG", EntryKind::file, true},      {"huge.webp", EntryKind::file, false},
        {"link.jpg", EntryKind::other, false}, {"notes.txt", EntryKind::file, false},
        {"pipe.png", EntryKind::other, false},
    };
    EXPECT_EQ(seen, expected);
    // The positions rely on the sorted order checked above: 3 is huge.webp and 1 is a.png.
    EXPECT_EQ(folder.entries[3].file.size, readableSizeLimit + 1);
    EXPECT_EQ(folder.entries[1].file.mediaType, "image/png");
}

// A link to a folder is not followed: it reaches the page as an entry that cannot be read, as before.
TEST(DropOpener, TakesALinkToAFolderForAnUnreadableFile) {
    const test_support::TempFolder place;
    place.write("Holiday/a.png", "a");
    std::filesystem::create_directory_symlink(place.path() / "Holiday", place.path() / "Shortcut");
    DropOpener opener(256);
    const OpenedEntry link = opener.open(place.path() / "Shortcut");
    // A link dropped by itself is a file without content, whereas a link found inside a folder is
    // of kind `other`.
    EXPECT_EQ(link.kind, EntryKind::file);
    EXPECT_EQ(link.file.name, "Shortcut");
    EXPECT_FALSE(link.content);
    EXPECT_TRUE(link.entries.empty());
}

TEST(DropOpener, HoldsNoMoreFilesOpenThanItsBoundAcrossFilesAndFolders) {
    const test_support::TempFolder place;
    for (const std::string name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) place.write("Holiday/" + name, name);
    place.write("loose.png", "loose");
    place.write("late.png", "late");
    const std::size_t before = openDescriptors();
    // The bound is shared by successive calls on one opener. Of the three, loose.png takes one and
    // a.jpg and b.jpg take two, which leaves none for c.jpg, d.jpg and late.png.
    DropOpener opener(3);
    const OpenedEntry loose = opener.open(place.path() / "loose.png");
    const OpenedEntry folder = opener.open(place.path() / "Holiday");
    const OpenedEntry late = opener.open(place.path() / "late.png");
    // The entries own their descriptors, so they must still be alive when the count is taken.
    EXPECT_EQ(openDescriptors(), before + 3);
    EXPECT_TRUE(loose.content);
    std::vector<bool> held;
    for (const OpenedEntry& entry : folder.entries) held.push_back(entry.content.has_value());
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(late.content);
    // "late" has four bytes; an entry past the bound is still described in full.
    EXPECT_EQ(late.file.size, 4u);
}

TEST(DropOpener, LooksAtNoMoreEntriesOfAFolderThanTheLimit) {
    const test_support::TempFolder place;
    std::filesystem::create_directory(place.path() / "Huge");
    // One entry more than the 4096 expected below. Pipes are used because making one leaves no
    // descriptor open and needs no content.
    for (int index = 0; index < 4097; ++index) {
        ASSERT_GE(::mkfifo((place.path() / "Huge" / std::to_string(index)).c_str(), 0600), 0);
    }
    DropOpener opener(256);
    EXPECT_EQ(opener.open(place.path() / "Huge").entries.size(), 4096u);
}

// Gives each test its own folder, clock and registry. Members are destroyed in reverse order, so
// the registry closes its files before the folder goes, and the clock its callback reads outlives
// it.
class DropRegistryTest : public testing::Test {
  protected:
    OpenedEntry dropped(std::string_view name, std::string_view bytes) const {
        folder_.write(name, bytes);
        return openDroppedEntry(folder_.path() / name);
    }

    // The order of the list becomes the order of the entries, and so decides the index in each
    // file's address.
    std::vector<OpenedEntry> droppedFiles(std::initializer_list<std::pair<std::string_view, std::string_view>> files) {
        std::vector<OpenedEntry> entries;
        for (const auto& [name, bytes] : files) entries.push_back(dropped(name, bytes));
        return entries;
    }

    // The token of a drop, read back from its first address.
    static std::string tokenOf(const std::vector<DroppedEntryRecord>& records) {
        // The first record must have an address; a drop that begins with a folder or an unreadable
        // file cannot be used here.
        const std::string& address = *records.front().address;
        // 14 is the length of "/dropped-file/". The token runs from there to the last slash, which
        // stands before the index.
        const std::size_t start = address.find("/dropped-file/") + 14;
        return address.substr(start, address.rfind('/') - start);
    }

    // Reading uses the file up, so a second call with the same index gives a 404. The record must
    // have an address.
    std::optional<assets::AssetResponse> read(const std::vector<DroppedEntryRecord>& records, std::size_t index) {
        return registry_.serve(*records.at(index).address);
    }

    test_support::TempFolder folder_;
    DropRegistry::Clock::time_point now_{};
    // The callback looks at `now_` on each call, so a test moves the registry's time simply by
    // adding to that member.
    DropRegistry registry_{std::string(origin), [this] { return now_; }};
};

TEST_F(DropRegistryTest, TellsThePageOfEveryEntryInOrderAndServesEachFileOnce) {
    std::vector<OpenedEntry> entries = droppedFiles({{"a.png", "first"}, {"b", "second"}});
    // The unreadable file goes between the other two. It gets no address but still takes up index
    // 1, which is why "b" is expected at index 2 further down.
    entries.insert(entries.begin() + 1, openDroppedEntry(folder_.path() / "missing.png"));
    const auto records = registry_.open(std::move(entries));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].file.name, "a.png");
    EXPECT_EQ((*records)[1].file.name, "missing.png");
    EXPECT_FALSE((*records)[1].address);
    EXPECT_EQ((*records)[2].file.name, "b");
    const std::string token = tokenOf(*records);
    EXPECT_EQ(*(*records)[0].address, std::string(origin) + droppedFilePath(token, 0));
    EXPECT_EQ(*(*records)[2].address, std::string(origin) + droppedFilePath(token, 2));

    const auto first = read(*records, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(textOf(first->body), "first");
    // "b" is still unread at this point, so the drop is open and the 404 comes from the emptied
    // slot, not from an ended drop.
    EXPECT_EQ(registry_.serve(*(*records)[0].address)->status, 404) << "read twice";
    // Everything from the first "?" or "#" is cut off before the address is matched.
    const auto second = registry_.serve(*(*records)[2].address + "?again#x");
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(textOf(second->body), "second");
}

// The page reads a dropped file when it chooses; a local process may meanwhile swap the path for a link to a file
// the user never dropped, or remove it. What is read is what was dropped.
TEST_F(DropRegistryTest, ServesWhatWasDroppedWhateverHappensAtItsPathSince) {
    folder_.write("secret.txt", "not dropped");
    const auto records = registry_.open(droppedFiles({{"swapped.png", "dropped bytes"}, {"removed.png", "kept"}}));
    std::filesystem::remove(folder_.path() / "swapped.png");
    std::filesystem::create_symlink(folder_.path() / "secret.txt", folder_.path() / "swapped.png");
    std::filesystem::remove(folder_.path() / "removed.png");
    // The registry reads through the descriptor opened at the drop. That stays tied to the
    // original file even when its name points elsewhere or is gone, since the system keeps a
    // removed file's data until the last descriptor closes.
    EXPECT_EQ(textOf(read(*records, 0)->body), "dropped bytes");
    EXPECT_EQ(textOf(read(*records, 1)->body), "kept");
}

// A dropped file is the user's data, not part of the app: shown through its address (an SVG with a script, an
// HTML file) it must stay inert rather than run with the app origin.
TEST_F(DropRegistryTest, ServesDroppedFilesAsInertDownloads) {
    const auto records =
        registry_.open(droppedFiles({{"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script/></svg>"}}));
    const auto served = read(*records, 0);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "application/octet-stream"},
        {"Content-Security-Policy", "sandbox"},
        {"Access-Control-Allow-Origin", std::string(origin)},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Disposition", "attachment"},
    };
    // Compares the whole list, so an added, missing or reordered header fails as well.
    EXPECT_EQ(assets::responseHeaders(*served), expected);
}

TEST_F(DropRegistryTest, TokensAre256RandomBitsAndDifferEveryDrop) {
    std::set<std::string> tokens;
    for (int drop = 0; drop < 20; ++drop) {
        const auto records = registry_.open(droppedFiles({{"a.png", "a"}}));
        ASSERT_TRUE(records);
        const std::string token = tokenOf(*records);
        // 64 hexadecimal digits of 4 bits each make 256 bits.
        EXPECT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(token);
    }
    // A set drops duplicates, so 20 entries mean that no token came twice.
    EXPECT_EQ(tokens.size(), 20u);
}

TEST_F(DropRegistryTest, ADropEndsWithTheNextDropOrWhenClosedAndClosesItsFiles) {
    const std::size_t before = openDescriptors();
    const auto earlier = registry_.open(droppedFiles({{"a.png", "a"}, {"b.png", "b"}}));
    const auto later = registry_.open(droppedFiles({{"c.png", "c"}, {"d.png", "d"}}));
    // Four files were opened in all, and the second `open` closed the first two.
    EXPECT_EQ(openDescriptors(), before + 2);
    // The old records are only text and can still be asked for, but their token no longer matches
    // the registry's.
    EXPECT_EQ(read(*earlier, 0)->status, 404);
    EXPECT_EQ(read(*later, 0)->status, 200);
    registry_.close();
    EXPECT_EQ(read(*later, 1)->status, 404);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(DropRegistryTest, ADropEndsOnceEveryFileHasBeenRead) {
    const std::size_t before = openDescriptors();
    const auto records = registry_.open(droppedFiles({{"a.png", "a"}, {"b.png", "b"}}));
    // The clock has not moved, so this call ends nothing and merely tells that the drop is open.
    EXPECT_TRUE(registry_.closeIfIdle());
    read(*records, 0);
    // The second read brings the count of unread files to zero, which ends the drop without a call
    // to `close`.
    read(*records, 1);
    EXPECT_FALSE(registry_.closeIfIdle()) << "a drop whose every file was read is over";
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(DropRegistryTest, ADropUnreadForAMinuteEndsAndEachReadGivesItAnotherMinute) {
    const auto records = registry_.open(droppedFiles({{"a.png", "a"}, {"b.png", "b"}, {"c.png", "c"}}));
    // The drop opens at 0 s and is read at 59 s. At 118 s only 59 s have passed since that read,
    // so it lives on and is read again. At 178 s exactly 60 s have passed, which already counts as
    // idle, and the third file is lost.
    now_ += std::chrono::seconds(59);
    EXPECT_TRUE(registry_.closeIfIdle());
    EXPECT_EQ(read(*records, 0)->status, 200);
    now_ += std::chrono::seconds(59);
    EXPECT_TRUE(registry_.closeIfIdle());
    EXPECT_EQ(read(*records, 1)->status, 200);
    now_ += std::chrono::seconds(60);
    EXPECT_FALSE(registry_.closeIfIdle());
    EXPECT_EQ(read(*records, 2)->status, 404);
}

TEST_F(DropRegistryTest, HoldsAtMost256FilesOfOneDrop) {
    std::vector<OpenedEntry> entries;
    for (int index = 0; index < 300; ++index) entries.push_back(dropped("f" + std::to_string(index), "x"));
    // Counted while all 300 files are open. The registry keeps 256 and closes the other 44 as it
    // goes through the entries.
    const std::size_t before = openDescriptors();
    const auto records = registry_.open(std::move(entries));
    EXPECT_EQ(openDescriptors(), before - 44);
    ASSERT_EQ(records->size(), 300u);
    // Indexes 0 to 255 fill the 256 places, so 256 is the first record without an address; later
    // ones still carry their names.
    EXPECT_TRUE((*records)[255].address);
    EXPECT_FALSE((*records)[256].address);
    EXPECT_EQ((*records)[299].file.name, "f299");
}

TEST_F(DropRegistryTest, RefusesAddressesThatNameNoUnreadFile) {
    const auto records = registry_.open(droppedFiles({{"a.png", "a"}}));
    const std::string token = tokenOf(*records);
    const std::string base = std::string(origin) + "/dropped-file/";
    // The index must be plain digits without a sign or leading zero, so "00", "+0" and "0x" do not
    // reach file 0. The rest lack an index or a slash, point past the only file, or carry another
    // token, the last one of the right length.
    for (const std::string& wrong :
         {base + token + "/1", base + token + "/-1", base + token + "/0x", base + token + "/", base + token,
          base + token + "/00", base + token + "/+0", base + "0123/0", base, base + std::string(64, '0') + "/0"}) {
        const auto response = registry_.serve(wrong);
        ASSERT_TRUE(response) << wrong;
        EXPECT_EQ(response->status, 404) << wrong;
    }
    // None of the refused addresses may have used up the file or ended the drop.
    EXPECT_EQ(read(*records, 0)->status, 200);
}

TEST_F(DropRegistryTest, LeavesOtherAddressesToTheAssetServer) {
    const auto records = registry_.open(droppedFiles({{"a.png", "a"}}));
    const std::string token = tokenOf(*records);
    // No value at all, rather than a 404, tells the caller that the address is not the registry's
    // to answer. The last two carry the real token but have a different scheme or do not begin
    // with the dropped-file path.
    for (const std::string& other :
         {std::string(origin) + "/index.html", std::string(origin), "other://localhost" + droppedFilePath(token, 0),
          std::string(origin) + "/assets" + droppedFilePath(token, 0)}) {
        EXPECT_FALSE(registry_.serve(other)) << other;
    }
    EXPECT_EQ(read(*records, 0)->status, 200);
}

TEST_F(DropRegistryTest, AFileThatGrewPastTheLimitSinceTheDropIsRefused) {
    const auto records = registry_.open(droppedFiles({{"grown.png", "small at the drop"}}));
    // Changing the size through the path alters the very file the registry holds open. Reading
    // goes in steps of 1 MiB: 32 of them reach the limit exactly, the next finds one more byte,
    // and the file is refused.
    std::filesystem::resize_file(folder_.path() / "grown.png", readableSizeLimit + 1);
    EXPECT_EQ(read(*records, 0)->status, 404);
}

TEST_F(DropRegistryTest, ServesTheImageFilesOfADroppedFolderEachOnce) {
    folder_.write("Holiday/b.jpg", "second");
    folder_.write("Holiday/a.png", "first");
    folder_.write("Holiday/notes.txt", "notes");
    std::vector<OpenedEntry> entries = droppedFiles({{"loose.webp", "loose"}});
    DropOpener opener(256);
    // Indexes run on through the folder: loose.webp has 0, a.png 1 and b.jpg 2. notes.txt takes up
    // 3 without an address, and the folder itself takes none.
    entries.push_back(opener.open(folder_.path() / "Holiday"));
    const std::size_t before = openDescriptors();
    const auto records = registry_.open(std::move(entries));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    const DroppedEntryRecord& holiday = (*records)[1];
    EXPECT_EQ(holiday.kind, EntryKind::folder);
    EXPECT_FALSE(holiday.address);
    ASSERT_EQ(holiday.entries.size(), 3u);
    EXPECT_FALSE(holiday.entries[2].address) << "notes.txt is not held";
    EXPECT_EQ(textOf(registry_.serve(*holiday.entries[1].address)->body), "second");
    EXPECT_EQ(textOf(registry_.serve(*holiday.entries[0].address)->body), "first");
    // loose.webp is still unread, so the drop is open and only this file's slot is empty.
    EXPECT_EQ(registry_.serve(*holiday.entries[0].address)->status, 404) << "read twice";
    EXPECT_EQ(textOf(read(*records, 0)->body), "loose");
    EXPECT_FALSE(registry_.closeIfIdle()) << "a drop whose every held file was read is over";
    // Three files were open when the count was taken; notes.txt was never among them.
    EXPECT_EQ(openDescriptors(), before - 3);
}

TEST_F(DropRegistryTest, KnowsTheAppsOwnPages) {
    EXPECT_TRUE(registry_.isAppPage("tessmora://localhost/index.html"));
    EXPECT_TRUE(registry_.isAppPage("tessmora://localhost/"));
    // The slash after the origin is required. Without it, a longer host name that merely begins
    // with the app's would pass, and the origin must also not count when it appears inside another
    // address.
    for (const std::string_view other : {"tessmora://localhost", "tessmora://localhost.example/index.html",
                                         "https://example.com/tessmora://localhost/", "about:blank", ""}) {
        EXPECT_FALSE(registry_.isAppPage(other)) << other;
    }
}

}  // namespace
}  // namespace tessmora::drop
