// Code page 437, the screen's character set: typed text into its bytes, and
// the characters its glyphs show.
//
// The desktop hands over typed text as Unicode (UTF-8); the key queue holds
// code page 437 bytes. Characters 0 to 127 keep their value; the 128 characters
// of bytes 128 to 255 are looked up; every other character becomes "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jackpot {

// The code page 437 byte of a Unicode character, or '?' when code page 437
// lacks it.
std::uint8_t unicode_to_cp437(char32_t character);

// The Unicode character of a code page 437 byte (0 to 127 map to themselves).
char32_t cp437_to_unicode(std::uint8_t byte);

// The character the glyph of a byte shows: the symbols of bytes 1 to 31 and
// 127 (☺ ... ▼, ⌂) where the bytes are control characters, a space for the
// blank glyph of byte 0, else the byte's own character.
char32_t glyph_character(std::uint8_t byte);

// Appends a character to UTF-8 text.
void append_utf8(std::string& text, char32_t character);

// Decodes the UTF-8 character that starts at text[at] (at < text.size()) and
// advances `at` past it. A malformed sequence (a stray continuation byte, a
// truncated or overlong sequence, a surrogate or a value beyond U+10FFFF) gives
// U+FFFD, the replacement character, and `at` moves past its bytes up to the
// first that cannot continue it.
char32_t next_utf8_character(std::string_view text, std::size_t& at);

// Decodes UTF-8 text into code page 437 bytes, one byte per character. A
// malformed sequence (a stray continuation byte, a truncated or overlong
// sequence, a surrogate or a value beyond U+10FFFF) counts as one character that
// code page 437 lacks, so it becomes "?".
std::string utf8_to_cp437(std::string_view text);

}  // namespace jackpot
