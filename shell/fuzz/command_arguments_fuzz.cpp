// What a page can put into a command before its handler runs: the address, the headers with the permission
// check and the declared body length, and the JSON arguments of the save dialog and of open.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "services/command.h"
#include "services/file_scope.h"
#include "services/file_system_service.h"
#include "services/permission.h"
#include "services/save_command.h"

namespace {

constexpr std::string_view origin = "tessmora://localhost";
constexpr std::string_view key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessmora;
    const std::string_view text = fuzz::textOf(data, size);

    // Arguments of the two commands that take JSON.
    if (const auto options = services::parseSaveArguments({data, size}); options && options->defaultPath) {
        services::dialogStartFor(*options->defaultPath);
    }
    static services::FileScope emptyScope;
    static services::FileSystemService fileSystem(emptyScope);
    services::CommandRequest open;
    open.command = std::string(services::commands::open);
    open.body.assign(data, data + size);
    fuzz::require(!fileSystem.open(open).has_value(), "open finds nothing writable in an empty scope");

    // The same bytes as address, headers and label: split at newlines into command, key, origin, label, length.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 5) {
        const std::size_t end = text.find('\n', start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    parts.resize(5);
    services::CommandRequest request;
    request.command = services::commandFromAddress(std::string(services::ipcEndpoint) + parts[0]);
    services::setHeader(request, "Tessmora-IPC-Key", parts[1]);
    services::setHeader(request, "Origin", parts[2]);
    request.windowLabel = parts[3];
    request.pageAddress = std::string(origin) + "/index.html";
    services::setHeader(request, "Tessmora-Body-Length", parts[4]);
    const auto grant = services::checkPermission(request, key, origin);
    fuzz::require(!grant || (parts[1] == key && parts[2] == origin && parts[3] == "main"),
                  "only the launch key from the app origin's main window passes");
    if (grant) {
        if (const auto length = services::checkDeclaredBodyLength(request, *grant)) {
            fuzz::require(*length <= grant->maxBodyBytes, "no declared body above the command's limit passes");
        }
    }
    return 0;
}
