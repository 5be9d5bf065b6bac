// App-scheme addresses as the web view hands them over, through key resolution and the asset server: every
// address is answered with a file of the embedded set (the page document when it names none), never anything else.
#include "assets/embedded_asset_set.h"
#include "assets/serve.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::string_view origin = "tessmora://localhost";
constexpr std::string_view policy = "default-src 'self'; script-src 'self'";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessmora;
    const std::string_view text = fuzz::textOf(data, size);
    const assets::EmbeddedAssetSet& set = assets::embeddedAssetSet();

    for (const std::string& address : {std::string(text), std::string(origin) + std::string(text)}) {
        const assets::AssetResponse response = assets::serveAsset({set, policy, origin}, address);
        fuzz::require(response.status == 200, "an address of the app scheme gets status 200");
        fuzz::require(response.allowOrigin == origin, "every answer allows the app origin only");
        fuzz::require(!response.body.empty(), "every answer is a file of the set");
    }
    if (const auto key = assets::resolveKey(set, text)) {
        fuzz::require(set.find(*key) != nullptr, "a resolved key names a file of the set");
    }
    return 0;
}
