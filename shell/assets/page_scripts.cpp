/*
 * Reads the shell's page scripts out of an embedded set as text and puts the launch values into
 * the start script. Both public functions fetch through scriptText; a missing file or a wrong
 * number of placeholders comes back as an error message in the expected.
 */
#include "assets/page_scripts.h"

#include <nlohmann/json.hpp>

#include "bridge_contract.h"

namespace tessmora::assets {
namespace {

std::expected<std::string, std::string> scriptText(const EmbeddedAssetSet& scripts, std::string_view key) {
    const std::optional<Bytes> bytes = lookupAsset(scripts, key);
    if (!bytes) return std::unexpected("the page script " + std::string(key) + " is missing from the build");
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::expected<std::string, std::string> startScript(const EmbeddedAssetSet& scripts, const LaunchValues& values) {
    auto script = scriptText(scripts, "/start-script.js");
    if (!script) return script;
    const std::string_view placeholder = contract::launchValuesPlaceholder;
    const std::size_t at = script->find(placeholder);
    // Both searches run before the replacement, so a launch value that happens to contain the
    // placeholder text is not counted.
    if (at == std::string::npos || script->find(placeholder, at + 1) != std::string::npos) {
        return std::unexpected("the start script does not name its launch values exactly once");
    }
    // JSON is a JavaScript expression; with its non-ASCII characters escaped it is one in any encoding too.
    const nlohmann::json launch = {
        {"windowLabel", values.windowLabel},
        {"webviewLabel", values.webviewLabel},
        {"key", values.key},
        {"restart", values.restart ? nlohmann::json(*values.restart) : nlohmann::json(nullptr)}};
    // An indent of -1 gives compact JSON without line breaks. dump throws if a value is not valid
    // UTF-8.
    script->replace(at, placeholder.size(), launch.dump(-1, ' ', true));
    return script;
}

std::expected<std::string, std::string> dragEventScript(const EmbeddedAssetSet& scripts) {
    return scriptText(scripts, "/drag-events.js");
}

}  // namespace tessmora::assets
