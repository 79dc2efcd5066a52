// Typed text to code page 437: the upper half's characters in their places,
// characters code page 437 lacks as "?", and UTF-8 that is not well formed.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/code_page_437.h"

namespace jackpot {
namespace {

TEST(CodePage437Test, EveryByteComesBackFromItsCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte))), byte) << byte;
    }
}

TEST(CodePage437Test, CharactersLandOnTheirBytes) {
    // clang-format off
    const std::pair<char32_t, int> cases[] = {
        {U'A', 65},     {U'~', 126},    {U'\x7f', 127}, {U'Ç', 128}, {U'é', 130}, {U'É', 144},
        {U'ÿ', 152},    {U'₧', 158},    {U'ƒ', 159},    {U'á', 160}, {U'¿', 168}, {U'░', 176},
        {U'┐', 191},    {U'█', 219},    {U'▀', 223},    {U'α', 224}, {U'ß', 225}, {U'µ', 230},
        {U'∩', 239},    {U'≡', 240},    {U'²', 253},    {U'■', 254}, {U'\u00a0', 255},
    };
    // clang-format on
    for (const auto& [character, byte] : cases) {
        EXPECT_EQ(unicode_to_cp437(character), byte) << static_cast<unsigned>(character);
    }
}

TEST(CodePage437Test, MissingCharactersBecomeQuestionMarks) {
    for (char32_t character : {U'€', U'À', U'þ', U'Ā', U'й', U'\u263a', U'\U0001F600', char32_t{0xFFFD}}) {
        EXPECT_EQ(unicode_to_cp437(character), '?') << static_cast<unsigned>(character);
    }
}

TEST(CodePage437Test, DecodesUtf8CharacterByCharacter) {
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"é", "\x82"},
        {"aé€b", "a\x82?b"},
        {"\U0001F600x", "?x"},            // four bytes, one character
        {"\xff", "?"},                     // no character starts with FF
        {"\x80" "a", "?a"},                // a stray continuation byte
        {"\xc3", "?"},                     // cut short at the end
        {"\xc3" "a", "?a"},                // cut short by the next character
        {"\xe2\x82", "?"},
        {"\xc0\xaf", "??"},                // overlong: C0 starts nothing
        {"\xe0\x80\xaf", "?"},             // overlong three-byte form of "/"
        {"\xed\xa0\x80", "?"},             // a surrogate
        {"\xf4\x90\x80\x80", "?"},         // beyond U+10FFFF
    };
    // clang-format on
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(utf8_to_cp437(utf8), expected) << utf8;
}

TEST(CodePage437Test, GlyphsShowTheirSymbolsWhereTheBytesAreControlCharacters) {
    // clang-format off
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x10, U'►'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},
        {0x7F, U'⌂'}, {0x80, U'Ç'}, {0xC9, U'╔'}, {0xFE, U'■'}, {0xFF, U'\u00a0'},
    };
    // clang-format on
    for (const auto& [byte, character] : cases) {
        EXPECT_EQ(glyph_character(byte), character) << int(byte);
    }
}

TEST(CodePage437Test, AppendsUtf8OfEveryLength) {
    std::string text;
    for (char32_t character : {U'a', U'é', U'░', U'\U0001F600'}) append_utf8(text, character);
    EXPECT_EQ(text, "a\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace jackpot
