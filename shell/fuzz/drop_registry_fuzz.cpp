// App-scheme addresses against the dropped-file registry, with one drop open (files, a folder it holds no bytes of,
// and a folder opened with its image files): only the exact address of a held file answers with bytes, and only with
// that file's bytes, once; every other address under the dropped-file path is not found, and every address outside
// it is left to the asset server.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "drop/drop_registry.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::string_view origin = "tessmora://localhost";
const std::array<std::string, 5> contents = {"first file", "second file", "third file", "fourth file", "fifth file"};
constexpr std::size_t looseFiles = 3;

// A folder of its own with the dropped files, a folder the drop holds no bytes of, and an album whose two images
// (the last two contents) the drop holds beside a file it does not open.
struct Setting {
    std::filesystem::path folder;

    Setting() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessmora-fuzz-XXXXXX").string();
        folder = std::filesystem::canonical(::mkdtemp(pattern.data()));
        for (std::size_t index = 0; index < looseFiles; ++index) {
            std::ofstream(folder / std::to_string(index), std::ios::binary) << contents[index];
        }
        std::filesystem::create_directory(folder / "folder");
        std::filesystem::create_directory(folder / "album");
        std::ofstream(folder / "album" / "3.jpg", std::ios::binary) << contents[3];
        std::ofstream(folder / "album" / "4.png", std::ios::binary) << contents[4];
        std::ofstream(folder / "album" / "notes.txt", std::ios::binary) << "not held";
    }

    std::vector<tessmora::drop::OpenedEntry> entries() const {
        std::vector<tessmora::drop::OpenedEntry> opened;
        for (std::size_t index = 0; index < looseFiles; ++index) {
            opened.push_back(tessmora::drop::openDroppedEntry(folder / std::to_string(index)));
        }
        opened.push_back(tessmora::drop::openDroppedEntry(folder / "folder"));
        tessmora::drop::DropOpener opener(256);
        opened.push_back(opener.open(folder / "album"));
        return opened;
    }
};

// The address cut at its query or fragment, as the registry reads it.
std::string_view withoutSuffix(std::string_view address) { return address.substr(0, address.find_first_of("?#")); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessmora;
    static const Setting setting;
    drop::DropRegistry registry{std::string(origin)};
    const auto records = registry.open(setting.entries());
    fuzz::require(records && records->size() == looseFiles + 2, "every entry is told of");
    const auto& album = records->back().entries;
    fuzz::require(!(*records)[looseFiles].address && !records->back().address, "a folder has no address");
    fuzz::require(album.size() == 3 && !album[2].address, "the album's other file is not held");
    // Where each content can be read: the loose files, then the album's images.
    std::array<std::string, contents.size()> addresses;
    for (std::size_t index = 0; index < contents.size(); ++index) {
        const auto& address = index < looseFiles ? (*records)[index].address : album[index - looseFiles].address;
        fuzz::require(address.has_value(), "every held file has an address");
        addresses[index] = *address;
    }

    const std::string_view text = fuzz::textOf(data, size);
    const std::string& first = addresses.front();
    const std::string underTheDrop = first.substr(0, first.rfind('/') + 1);
    std::array<bool, contents.size()> served{};
    for (const std::string& address :
         {std::string(text), std::string(origin) + std::string(text), underTheDrop + std::string(text)}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto response = registry.serve(address);
            const std::string_view path = withoutSuffix(address);
            const bool underThePath = path.starts_with(std::string(origin) + "/dropped-file/");
            fuzz::require(response.has_value() == underThePath, "only the dropped-file path is answered here");
            if (!response) continue;
            fuzz::require(response->allowOrigin == origin, "every answer allows the app origin only");
            if (response->status != 200) {
                fuzz::require(response->status == 404, "a refusal is not found");
                continue;
            }
            std::size_t index = contents.size();
            for (std::size_t candidate = 0; candidate < contents.size(); ++candidate) {
                if (path == addresses[candidate]) index = candidate;
            }
            fuzz::require(index < contents.size(), "bytes come only from the exact address of a held file");
            fuzz::require(!served[index], "a file is served once");
            served[index] = true;
            fuzz::require(std::string(response->body.begin(), response->body.end()) == contents[index],
                          "a file's bytes are its own");
        }
    }
    return 0;
}
