// The "path" header of a write, through decoding, file: URLs, resolution and the scope check: whatever the page
// sends, only the one file that the dialog returned is ever found writable.
#include <unistd.h>

#include <filesystem>

#include "fuzz/fuzz_input.h"
#include "services/file_scope.h"
#include "services/path_resolution.h"

namespace {

// A folder of its own holding a chosen file, a link to it and a link to a folder outside, so that dots, links and
// file: forms have something to resolve.
struct Setting {
    std::filesystem::path folder;
    std::filesystem::path chosen;
    tessmora::services::FileScope scope;

    Setting() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessmora-fuzz-XXXXXX").string();
        folder = std::filesystem::canonical(::mkdtemp(pattern.data()));
        std::filesystem::create_directory(folder / "a");
        chosen = folder / "a" / "out.zip";
        std::filesystem::create_symlink(chosen, folder / "link.zip");
        std::filesystem::create_directory_symlink("/etc", folder / "etc");
        scope.allow(chosen);
        // Run from inside it, so relative paths resolve here too.
        std::filesystem::current_path(folder);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessmora;
    static Setting setting;
    const auto given = services::pathFromHeader(fuzz::textOf(data, size));
    if (!given) return 0;
    const auto resolved = services::resolvePath(*given);
    if (!resolved) return 0;
    fuzz::require(resolved->is_absolute(), "a resolved path is absolute");
    if (setting.scope.contains(*resolved)) {
        fuzz::require(*resolved == setting.chosen, "only the chosen file is writable");
    }
    return 0;
}
