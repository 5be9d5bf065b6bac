/*
 * Turns percent-escaped text into bytes and checks or repairs those bytes as UTF-8. Decoding and
 * UTF-8 handling are separate passes, because one character may be spread over several escapes.
 * repairUtf8() and isValidUtf8() both step through the input with scanSequence(), so they agree on
 * what is valid; percentDecodeUtf8() refuses what repairUtf8() would replace.
 */
#include "percent_decoding.h"

#include <cstdint>

namespace tessmora::text {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Negative, since 0 is a real digit value.
    return -1;
}

struct Utf8Scan {
    std::size_t length;  // bytes taken: the whole sequence, or its maximal invalid prefix (at least 1)
    bool valid;
};

// Scans the UTF-8 sequence starting at `pos`. Overlong forms, surrogates and values above U+10FFFF are
// invalid; an invalid sequence covers its maximal prefix, so it becomes one U+FFFD as in browsers.
Utf8Scan scanSequence(std::string_view bytes, std::size_t pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byteAt(pos);
    if (lead < 0x80) return {1, true};
    std::size_t length = 0;
    // Narrowing this range for four lead bytes rules out overlong forms (E0, F0), surrogates (ED)
    // and values above U+10FFFF (F4).
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A stray continuation byte (80 to BF), C0, C1, or F5 and above cannot start a sequence,
        // so it is consumed alone.
        return {1, false};
    }
    std::size_t taken = 1;
    while (taken < length) {
        if (pos + taken >= bytes.size()) return {taken, false};
        const std::uint8_t next = byteAt(pos + taken);
        const bool inRange = taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        // The offending byte is not counted, so it is scanned next as a possible lead: E2 82 78
        // yields a length of 2, and the "x" survives.
        if (!inRange) return {taken, false};
        ++taken;
    }
    return {length, true};
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: in "%4" the index 2 equals the size, so the "%" is
        // copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not
                // read again, so "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string repairUtf8(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Utf8Scan scan = scanSequence(bytes, pos);
        if (scan.valid) {
            out.append(bytes.substr(pos, scan.length));
        } else {
            out.append(replacement);
        }
        // The length is at least 1 even for invalid input, so the loop always ends.
        pos += scan.length;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Scan scan = scanSequence(bytes, pos);
        if (!scan.valid) return false;
        pos += scan.length;
    }
    return true;
}

std::optional<std::string> percentDecodeUtf8(std::string_view text) {
    std::string decoded = percentDecode(text);
    if (!isValidUtf8(decoded)) return std::nullopt;
    return decoded;
}

}  // namespace tessmora::text
