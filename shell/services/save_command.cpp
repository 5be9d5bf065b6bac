/*
 * Turns the page's save command into a native dialog and a reply. save() parses the JSON body into
 * options and hands them to the runner with a callback; control returns through that callback once
 * the user has answered, and a usable path goes into the shared FileScope before the reply. The
 * helpers for pattern, start folder, purpose and title keep no state, though the folder ones ask
 * the file system what exists.
 */
#include "services/save_command.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "text/percent_decoding.h"

namespace tessmora::services {
namespace {

using nlohmann::json;

// Absent and null both give nothing. contains() has to come first, as operator[] on a const json
// must not be given a missing key. A value of another type makes get() throw, which
// parseSaveArguments turns into its error.
std::optional<std::string> optionalText(const json& options, const char* name) {
    if (!options.contains(name) || options[name].is_null()) return std::nullopt;
    return options[name].get<std::string>();
}

std::vector<FileFilter> filtersFrom(const json& options) {
    std::vector<FileFilter> filters;
    if (!options.contains("filters") || options["filters"].is_null()) return filters;
    // get_ref throws unless the value is an array; a plain loop would take {} for an empty list.
    for (const json& entry : options["filters"].get_ref<const json::array_t&>()) {
        filters.push_back(
            {entry.at("name").get<std::string>(), entry.at("extensions").get<std::vector<std::string>>()});
    }
    return filters;
}

}  // namespace

std::expected<SaveDialogOptions, std::string> parseSaveArguments(std::span<const std::uint8_t> body) {
    // With exceptions off, a malformed or empty body yields a discarded value, which the object
    // check then refuses.
    const json arguments = json::parse(body.begin(), body.end(), nullptr, false);
    if (!arguments.is_object()) return std::unexpected("save: arguments are not a JSON object");
    if (!arguments.contains("options") || arguments["options"].is_null()) return SaveDialogOptions{};
    const json& options = arguments["options"];
    if (!options.is_object()) return std::unexpected("save: options are not an object");
    try {
        SaveDialogOptions parsed;
        parsed.title = optionalText(options, "title");
        parsed.defaultPath = optionalText(options, "defaultPath");
        parsed.filters = filtersFrom(options);
        if (options.contains("canCreateDirectories") && !options["canCreateDirectories"].is_null()) {
            parsed.canCreateDirectories = options["canCreateDirectories"].get<bool>();
        }
        return parsed;
    } catch (const json::exception& error) {
        return std::unexpected(std::string("save: invalid options: ") + error.what());
    }
}

std::string filterPattern(std::string_view extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        // ASCII letters only: the user's locale must not change a pattern, and other bytes stand for themselves.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // ASCII cases differ in bit 0x20 alone: 'J' (0x4A) gives 'j' (0x6A). For other characters
        // lower equals upper, which sends them to the later branches.
        const char lower = letter ? static_cast<char>(c | 0x20) : c;
        const char upper = letter ? static_cast<char>(c & ~0x20) : c;
        if (lower != upper) {
            pattern += {'[', lower, upper, ']'};
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            pattern += {'[', c, ']'};
        } else {
            pattern += c;
        }
    }
    return pattern;
}

DialogStart dialogStartFor(std::string_view defaultPath) {
    const std::filesystem::path path(defaultPath);
    std::error_code error;
    // With an error_code, a path that is missing or cannot be examined counts as no directory
    // instead of throwing, and is split below.
    if (!path.empty() && std::filesystem::is_directory(path, error)) return {path, std::nullopt};
    DialogStart start;
    if (path.has_parent_path()) start.folder = path.parent_path();
    if (path.has_filename()) start.suggestedName = path.filename().string();
    return start;
}

std::filesystem::path defaultSaveFolder(const std::optional<std::filesystem::path>& lastChosenFile,
                                        const std::optional<std::filesystem::path>& pictures,
                                        const std::filesystem::path& home) {
    std::error_code error;
    if (lastChosenFile && std::filesystem::is_directory(lastChosenFile->parent_path(), error)) {
        return lastChosenFile->parent_path();
    }
    if (pictures && !pictures->empty() && std::filesystem::is_directory(*pictures, error)) return *pictures;
    return home;
}

dialogs::DialogPurpose savePurpose(const SaveDialogOptions& options) {
    std::string type;
    // The first filter outranks the suggested name: filter "webp" with name "a.zip" means an
    // image. A first filter without extensions leaves the choice to the name.
    if (!options.filters.empty() && !options.filters.front().extensions.empty()) {
        type = options.filters.front().extensions.front();
    } else if (options.defaultPath) {
        // extension() keeps the dot: "PHOTOS.ZIP" gives ".ZIP", then "ZIP", and "zip" after the
        // lowering below.
        type = std::filesystem::path(*options.defaultPath).extension().string();
        if (!type.empty()) type.erase(0, 1);
    }
    std::ranges::transform(type, type.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return type == "zip" ? dialogs::DialogPurpose::saveArchive : dialogs::DialogPurpose::saveImage;
}

std::string saveDialogTitle(const SaveDialogOptions& options, dialogs::Language language) {
    if (options.title) return *options.title;
    return std::string(dialogs::dialogTitle(savePurpose(options), language));
}

void save(const CommandRequest& request, FileScope& scope, const SaveDialogRunner& runDialog,
          CommandReplyHandler reply) {
    auto options = parseSaveArguments(request.body);
    if (!options) return reply(std::unexpected(options.error()));
    // `scope` is held by reference until the user answers, so it must outlive the dialog. The
    // options are a local of save(): a runner that needs them after returning has to copy them.
    runDialog(*options, [&scope, reply = std::move(reply)](std::optional<std::string> chosen) {
        if (!chosen) return reply(CommandReply{CommandReply::Kind::json, "null"});
        // The page can write back only UTF-8 paths, and JSON cannot carry other bytes unchanged.
        if (!text::isValidUtf8(*chosen)) return reply(std::unexpected("save: the chosen path is not valid UTF-8"));
        scope.allow(*chosen);
        // dump() adds quotes and escapes, and would throw on invalid UTF-8, which the check above
        // has turned away.
        reply(CommandReply{CommandReply::Kind::json, json(*chosen).dump()});
    });
}

}  // namespace tessmora::services
