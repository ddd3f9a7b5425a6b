// json_text: values as the ASCII JSON text that the host page and the progress
// report read.
//
//  [X] Json: null, true/false, whole numbers, doubles, texts, arrays and
//      objects whose keys keep their order
//  [X] dump: separators ", " and ": ", ASCII only (\uXXXX in lowercase
//      hexadecimal, surrogate pairs past U+FFFF), numbers in their shortest
//      round-trip form, bytes that are not UTF-8 written as U+FFFD
//  [X] dump_compact: the same without the spaces
//  [X] hex_color: a colour as "#rrggbb"
//
// Plain C++ with no SDL: the game and the report both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tirrow {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;  // keys keep their order

    Json() : value_(nullptr) {}
    Json(std::nullptr_t) : value_(nullptr) {}
    Json(bool b) : value_(b) {}
    Json(int i) : value_(static_cast<long long>(i)) {}
    Json(long long i) : value_(i) {}
    Json(double d) : value_(d) {}
    Json(const char* s) : value_(std::string(s)) {}
    Json(std::string s) : value_(std::move(s)) {}
    Json(Array a) : value_(std::move(a)) {}
    Json(Object o) : value_(std::move(o)) {}

    // A list of texts, as the page takes the lines of a bar or a dialog.
    static Json lines(const std::vector<std::string>& lines);

    // Separators ", " and ": "; ASCII only, \uXXXX in lowercase hexadecimal
    // (surrogate pairs past U+FFFF); numbers in their shortest round-trip form.
    std::string dump() const;
    // The same without the spaces, for figures too many to be read by eye.
    std::string dump_compact() const;

    friend bool operator==(const Json&, const Json&) = default;

private:
    void write(std::string& out, bool spaced) const;
    std::variant<std::nullptr_t, bool, long long, double, std::string, Array, Object> value_;
};

// A text as a JSON string literal, quotes included. Bytes that are not valid
// UTF-8 are written as U+FFFD.
void write_json_string(std::string& out, std::string_view text);

// A colour as the page's styles and the report's take it: "#rrggbb", in
// lowercase hexadecimal.
std::string hex_color(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace tirrow
