// A small JSON reader for what the compositor's IPC answers (swaymsg): a
// document read whole into values that the tests look into by key.
//
//     const JsonValue tree = parse_json(text);
//     for (const JsonValue& node : tree["nodes"].items()) ...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jackpot::e2e {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue, std::less<>>;

    JsonValue() = default;  // null
    explicit JsonValue(bool value) : value_(value) {}
    explicit JsonValue(double value) : value_(value) {}
    explicit JsonValue(std::string value) : value_(std::move(value)) {}
    explicit JsonValue(Array value) : value_(std::make_shared<Array>(std::move(value))) {}
    explicit JsonValue(Object value) : value_(std::make_shared<Object>(std::move(value))) {}

    // The member `key` of an object; null when this is no object or lacks it.
    const JsonValue& operator[](std::string_view key) const;
    // The elements of an array; none when this is no array.
    const Array& items() const;
    // The value, or `otherwise` when it is of another type.
    std::string string_or(const std::string& otherwise) const;
    double number_or(double otherwise) const;
    bool bool_or(bool otherwise) const;

private:
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> value_;
};

// Reads a whole JSON document; throws std::runtime_error naming the offset
// where it is malformed.
JsonValue parse_json(std::string_view text);

}  // namespace jackpot::e2e
