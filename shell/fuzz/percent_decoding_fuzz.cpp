// Percent-decoding and UTF-8 repair, used for every app-scheme path and every path header.
#include "fuzz/fuzz_input.h"
#include "text/percent_decoding.h"

// Feeds one input through lenient decoding, UTF-8 repair and strict decoding, and aborts as soon
// as their results disagree, with the leniently decoded bytes as the reference for the later
// checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessmora;
    const std::string_view text = fuzz::textOf(data, size);

    const std::string decoded = text::percentDecode(text);
    fuzz::require(decoded.size() <= text.size(), "decoding never grows the text");
    const std::string repaired = text::repairUtf8(decoded);
    fuzz::require(text::isValidUtf8(repaired), "repaired text is valid UTF-8");
    fuzz::require(!text::isValidUtf8(decoded) || repaired == decoded, "valid UTF-8 is left as it is");
    const auto strict = text::percentDecodeUtf8(text);
    fuzz::require(strict.has_value() == text::isValidUtf8(decoded), "strict decoding refuses exactly invalid UTF-8");
    // An empty result passes here, because the check above has already tied every refusal to
    // invalid UTF-8.
    fuzz::require(!strict || *strict == decoded, "strict decoding decodes the same bytes");
    return 0;
}
