// A recursive descent over the JSON grammar. Strings keep their escapes
// decoded to UTF-8 (a surrogate pair included); numbers are read as doubles,
// which holds every id and size the compositor reports exactly.
#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace jackpot::e2e {

namespace {

// Reader walks the text once, keeping its place in at_: each read method starts at at_ and leaves
// it just past what it read, so the methods call one another without passing positions around.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // A whole document is one value followed only by blanks; "1 2" fails at offset 2 with "text
    // after the document".
    JsonValue document() {
        JsonValue value = read_value();
        skip_blanks();
        if (at_ != text_.size()) fail("text after the document");
        return value;
    }

private:
    // The offset reported is at_ when the failure is found, a byte index into the text.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("malformed JSON at offset " + std::to_string(at_) + ": " + what);
    }

    void skip_blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                      text_[at_] == '\r')) {
            ++at_;
        }
    }

    // peek skips blanks before looking, so callers need not. At the end of the text it throws
    // instead of returning a marker, so every caller that needs more input fails with the same
    // message.
    char peek() {
        skip_blanks();
        if (at_ >= text_.size()) fail("the text ends early");
        return text_[at_];
    }

    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++at_;
    }

    // take_word skips no blanks itself; read_value calls it only after peek has skipped them.
    // substr stops at the end of the text, so a short tail just compares unequal.
    bool take_word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // The first character picks the reader for objects, arrays and strings. Otherwise the three
    // literals are tried, and anything else goes to read_number, which fails with "expected a
    // value" when not even a number starts there.
    JsonValue read_value() {
        switch (peek()) {
        case '{':
            return read_object();
        case '[':
            return read_array();
        case '"':
            return JsonValue(read_string());
        default:
            break;
        }
        if (take_word("true")) return JsonValue(true);
        if (take_word("false")) return JsonValue(false);
        if (take_word("null")) return JsonValue();
        return read_number();
    }

    // `open`, items separated by commas, `close`; `read_item` reads each.
    template <typename ReadItem>
    void read_list(char open, char close, ReadItem read_item) {
        expect(open);
        // An empty list such as "[]" or "{}" closes at once, before any item is read.
        if (peek() == close) {
            ++at_;
            return;
        }
        // After each item comes either the closing character or a comma. A comma is always
        // followed by another item, so "[1,]" fails inside read_value at the ']'.
        for (;;) {
            read_item();
            if (peek() == close) {
                ++at_;
                return;
            }
            expect(',');
        }
    }

    JsonValue read_object() {
        JsonValue::Object members;
        read_list('{', '}', [&] {
            if (peek() != '"') fail("expected a member name");
            std::string key = read_string();
            expect(':');
            // When a member name appears twice, the later value replaces the earlier one.
            members.insert_or_assign(std::move(key), read_value());
        });
        return JsonValue(std::move(members));
    }

    JsonValue read_array() {
        JsonValue::Array elements;
        read_list('[', ']', [&] { elements.push_back(read_value()); });
        return JsonValue(std::move(elements));
    }

    unsigned read_hex4() {
        if (at_ + 4 > text_.size()) fail("a short \\u escape");
        const std::string digits(text_.substr(at_, 4));
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
        // strtoul must consume all four characters, or the escape is rejected.
        if (end != digits.c_str() + 4) fail("a \\u escape that is not hexadecimal");
        at_ += 4;
        return static_cast<unsigned>(value);
    }

    // Encodes in 1 to 4 bytes by the code's range; 0xE9 becomes 0xC3 0xA9.
    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    std::string read_string() {
        expect('"');
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("an unterminated string");
            const char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) fail("an unterminated escape");
            const char escaped = text_[at_++];
            // The escapes of one character and what each stands for.
            constexpr std::string_view escapes = "\"\\/bfnrt";
            constexpr std::string_view meanings = "\"\\/\b\f\n\r\t";
            // An escape letter's index in `escapes` picks the character at the same index in
            // `meanings`; 'n' is at index 5, which gives '\n'.
            if (const auto found = escapes.find(escaped); found != std::string_view::npos) {
                out.push_back(meanings[found]);
            } else if (escaped == 'u') {
                unsigned code = read_hex4();
                if (code >= 0xD800 && code < 0xDC00 && take_word("\\u")) {
                    const unsigned low = read_hex4();
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, code);
            } else {
                fail(std::string("an unknown escape \\") + escaped);
            }
        }
    }

    JsonValue read_number() {
        const std::size_t start = at_;
        // Takes the longest run of characters that may occur in a number. strtod must then consume
        // all of it: "1.5e3" reads as 1500.
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        if (at_ == start) fail("expected a value");
        const std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        const double value = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size()) fail("a malformed number");
        return JsonValue(value);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// A missing member, or a lookup on something that is not an object, returns a function-local
// static null. Chained lookups such as tree["a"]["b"] therefore never throw.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    static const JsonValue null;
    const auto* object = std::get_if<std::shared_ptr<Object>>(&value_);
    if (object == nullptr) return null;
    const auto found = (*object)->find(key);
    return found == (*object)->end() ? null : found->second;
}

// Anything that is not an array yields a shared empty array, so a loop over items() simply runs
// zero times.
const JsonValue::Array& JsonValue::items() const {
    static const Array none;
    const auto* array = std::get_if<std::shared_ptr<Array>>(&value_);
    return array == nullptr ? none : **array;
}

// The fallback is used for any other type; a number is never turned into text here.
std::string JsonValue::string_or(const std::string& otherwise) const {
    const auto* text = std::get_if<std::string>(&value_);
    return text == nullptr ? otherwise : *text;
}

double JsonValue::number_or(double otherwise) const {
    const auto* number = std::get_if<double>(&value_);
    return number == nullptr ? otherwise : *number;
}

bool JsonValue::bool_or(bool otherwise) const {
    const auto* flag = std::get_if<bool>(&value_);
    return flag == nullptr ? otherwise : *flag;
}

// Each call parses with a fresh Reader whose view points into `text`. Only the returned values,
// which own their strings, outlive the call.
JsonValue parse_json(std::string_view text) { return Reader(text).document(); }

}  // namespace jackpot::e2e
