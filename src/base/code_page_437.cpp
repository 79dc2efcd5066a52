// Code page 437 conversions: the Unicode characters of bytes 128 to 255 and the
// decoding of UTF-8 typed text into code page 437 bytes.
#include "base/code_page_437.h"

#include <array>

namespace jackpot {

namespace {

// Unicode characters of the code page 437 bytes 128 to 255.
constexpr std::array<char16_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231 αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255 °∙·√ⁿ² ■ no-break space
};

// The symbols the glyphs of bytes 1 to 31 show, where the bytes themselves
// are control characters.
constexpr std::array<char16_t, 32> control_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7    ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15  ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31 ↑↓→←∟↔▲▼
};

// The replacement character, which next_utf8_character returns for any sequence it cannot decode.
// It has no place in upper_half, so utf8_to_cp437 turns it into '?'.
constexpr char32_t malformed = 0xFFFD;

}  // namespace

// Decodes one character starting at text[at] and leaves at just past the bytes it used, so the
// caller must keep at below text.size(). A bad lead byte is used up alone. A sequence broken by a
// byte that is not a continuation stops before that byte, which is then read as the start of the
// next character.
char32_t next_utf8_character(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int continuation_count = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2. Leads
    // above F4 would start values beyond 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation_count = 1;
        value = lead & 0x1F;
        // smallest is the lowest value a sequence of this length may carry; anything below it has
        // a shorter form.
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation_count = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation_count = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return malformed;  // a continuation byte or a lead byte no character uses
    }
    for (int i = 0; i < continuation_count; ++i) {
        // Text that ends partway through a sequence is malformed, and at is left at text.size(),
        // so the caller's loop stops.
        if (at >= text.size()) return malformed;
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return malformed;  // the next character starts here
        value = (value << 6) | (next & 0x3F);
        ++at;
    }
    // Rejects overlong forms, values past the last Unicode character and UTF-16 surrogates. For
    // example, E0 80 80 decodes to 0, which is below 0x800, so it is malformed.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return malformed;
    return value;
}

// Searches all 128 entries in order. Any character outside ASCII and upper_half becomes '?', and
// 0x00A0 becomes byte 255.
std::uint8_t unicode_to_cp437(char32_t character) {
    if (character < 0x80) return static_cast<std::uint8_t>(character);
    for (std::size_t i = 0; i < upper_half.size(); ++i) {
        if (upper_half[i] == character) return static_cast<std::uint8_t>(0x80 + i);
    }
    return '?';
}

// Bytes below 128 are ASCII and map to the same value.
char32_t cp437_to_unicode(std::uint8_t byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{upper_half[byte - 0x80u]};
}

// Byte 0 shows a space, 1 to 31 show the symbols of control_glyphs, 127 shows ⌂, and every other
// byte shows the character cp437_to_unicode gives it.
char32_t glyph_character(std::uint8_t byte) {
    if (byte < control_glyphs.size()) return control_glyphs[byte];
    if (byte == 0x7F) return 0x2302;  // ⌂
    return cp437_to_unicode(byte);
}

// The range of the character picks 1 to 4 bytes. For example, U+00C7 is below 0x800, so it is
// written as 0xC0|3 = 0xC3 followed by 0x80|0x07 = 0x87.
void append_utf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (character >> 12)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (character >> 18)));
        text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

// Each decoded character gives exactly one byte and takes at least one input byte, so the result
// is never longer than the input and the reserve covers it. For example, "é" (C3 A9) becomes byte
// 0x82.
std::string utf8_to_cp437(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) result.push_back(static_cast<char>(unicode_to_cp437(next_utf8_character(text, at))));
    return result;
}

}  // namespace jackpot
