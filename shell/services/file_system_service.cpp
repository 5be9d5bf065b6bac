#include "services/file_system_service.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "services/path_resolution.h"

namespace tessmora::services {
namespace {

// Only the default options exist: the studio never asks for others, and guessing what others mean could write
// differently from what the page expects.
bool isDefaultOptionsText(const std::string* text) {
    return text == nullptr || text->empty() || *text == "undefined" || *text == "null";
}

std::expected<std::filesystem::path, std::string> writablePath(const std::filesystem::path& given,
                                                               const FileScope& scope) {
    auto resolved = resolvePath(given);
    if (!resolved || !scope.contains(*resolved)) return std::unexpected("forbidden path: " + given.string());
    return resolved;
}

CommandReply nothing() { return CommandReply{}; }

}  // namespace

std::expected<std::filesystem::path, std::string> FileSystemService::writeFileTarget(
    const CommandRequest& request) const {
    const std::string* header = findHeader(request, headerNames::path);
    if (header == nullptr) return std::unexpected("write file: missing path header");
    if (!isDefaultOptionsText(findHeader(request, headerNames::options))) {
        return std::unexpected("write file: unsupported options");
    }
    auto given = pathFromHeader(*header);
    if (!given) return std::unexpected(given.error());
    return writablePath(*given, scope_);
}

std::expected<std::shared_ptr<FileSystemService::OpenFile>, std::string> FileSystemService::openFileOf(
    const CommandRequest& request) {
    const std::string* header = findHeader(request, headerNames::handle);
    if (header == nullptr) return std::unexpected("write: missing handle header");
    std::uint64_t handle = 0;
    const char* end = header->data() + header->size();
    if (const auto [stop, error] = std::from_chars(header->data(), end, handle); error != std::errc{} || stop != end) {
        return std::unexpected("write: malformed handle " + *header);
    }
    const std::lock_guard lock(handlesMutex_);
    const auto found = handles_.find(handle);
    if (found == handles_.end()) return std::unexpected("write: unknown handle " + *header);
    return found->second;
}

void FileSystemService::closeAll() {
    const std::lock_guard lock(handlesMutex_);
    handles_.clear();  // a write still under way keeps its file until it ends
}

std::expected<void, std::string> FileSystemService::checkHeaders(const CommandRequest& request) {
    if (request.command == commands::writeFile) {
        if (auto path = writeFileTarget(request); !path) return std::unexpected(path.error());
    } else if (request.command == commands::write) {
        if (auto file = openFileOf(request); !file) return std::unexpected(file.error());
    }
    return {};
}

void FileSystemService::writeFile(const CommandRequest& request, const CommandReplyHandler& reply,
                                  const ChangeGate& gate) const {
    auto path = writeFileTarget(request);
    if (!path) return reply(std::unexpected(path.error()));
    const auto replaced = writeWholeFile(*path, request.body, gate);
    if (!replaced) return reply(std::unexpected(replaced.error()));
    reply(nothing());  // before `replaced` goes, with the blocks of a file that may be as large as this one
}

CommandResult FileSystemService::open(const CommandRequest& request, const ChangeGate& gate) {
    const auto arguments = nlohmann::json::parse(request.body, nullptr, false);
    if (!arguments.is_object() || !arguments.contains("path") || !arguments["path"].is_string()) {
        return std::unexpected("open: expected {\"path\": text}");
    }
    if (arguments.contains("options") && !arguments["options"].is_null()) {
        return std::unexpected("open: unsupported options");
    }
    auto given = pathFromText(arguments["path"].get<std::string>());
    if (!given) return std::unexpected(given.error());
    auto path = writablePath(*given, scope_);
    if (!path) return std::unexpected(path.error());

    // A place is taken under the lock, so parallel opens cannot pass the limit together; the file is opened
    // outside it, so a slow file system holds up no write to another handle.
    {
        const std::lock_guard lock(handlesMutex_);
        if (handles_.size() + opening_ >= maxOpenFiles) {
            return std::unexpected("open: " + std::to_string(maxOpenFiles) + " files are open already");
        }
        ++opening_;
    }
    auto file = openForWriting(*path, gate);
    const std::lock_guard lock(handlesMutex_);
    --opening_;
    if (!file) return std::unexpected(file.error());
    const std::uint64_t handle = nextHandle_++;
    handles_.emplace(handle, std::make_shared<OpenFile>(std::move(*file), std::move(*path)));
    return CommandReply{CommandReply::Kind::json, nlohmann::json(handle).dump()};
}

CommandResult FileSystemService::write(const CommandRequest& request, const ChangeGate& gate) {
    // The handle stays valid while this block is written, without holding the table's lock.
    auto file = openFileOf(request);
    if (!file) return std::unexpected(file.error());
    std::expected<void, std::string> written;
    const auto writeBlock = [&] { written = writeAll((*file)->descriptor, request.body, (*file)->path); };
    if (!gate) {
        writeBlock();
    } else if (!gate(writeBlock)) {
        return std::unexpected("write: the page that opened " + (*file)->path.string() + " is gone");
    }
    if (!written) return std::unexpected(written.error());
    return nothing();
}

}  // namespace tessmora::services
