// Fuzz target: the JSON text handed to the host page.
//
// Any bytes become texts, keys, numbers and nested records and lists; the
// encoded text must be printable ASCII and read back, through a real JSON
// parser, as exactly what was encoded: the same keys in the same order, the
// same numbers, and every text as its UTF-8 decoding in which each byte that
// belongs to no well-formed sequence stands as U+FFFD. Content blocks are
// encoded through the game's own content_block_json.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "web_dom_overlay.hpp"

using namespace tirrow;

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "json_text_fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// ---------------------------------------------------------------------------
// The expected reading of a text: well-formed UTF-8 sequences (Unicode's table
// of well-formed byte sequences) decode to their character; any other byte is
// U+FFFD by itself.

std::size_t well_formed_length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) -> int {
        return k < s.size() ? static_cast<unsigned char>(s[k]) : -1;
    };
    const auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
    const int b0 = at(i), b1 = at(i + 1), b2 = at(i + 2), b3 = at(i + 3);
    if (in(b0, 0x00, 0x7F)) return 1;
    if (in(b0, 0xC2, 0xDF) && in(b1, 0x80, 0xBF)) return 2;
    if (b0 == 0xE0 && in(b1, 0xA0, 0xBF) && in(b2, 0x80, 0xBF)) return 3;
    if ((in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) && in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF))
        return 3;
    if (b0 == 0xED && in(b1, 0x80, 0x9F) && in(b2, 0x80, 0xBF)) return 3;
    if (b0 == 0xF0 && in(b1, 0x90, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF)) return 4;
    if (in(b0, 0xF1, 0xF3) && in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF))
        return 4;
    if (b0 == 0xF4 && in(b1, 0x80, 0x8F) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF)) return 4;
    return 0;
}

std::string expected_text(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = well_formed_length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// What the parser reports, in order, and what it must report.

// Numbers as the parser reports them: integers exactly, others as doubles,
// all held in a long double, which holds every one of them exactly.
using Event = std::variant<std::nullptr_t, bool, long double, std::string>;
enum class Mark { begin_object, end_object, begin_array, end_array, key };
struct Step {
    Mark mark;
    std::string key;
    friend bool operator==(const Step&, const Step&) = default;
};
// What must be read: an integer exactly; a double as the shortest text that
// reads back to it, which a parser keeping integers exact may read as the
// nearest integer, so it is compared after rounding to a double.
struct Real {
    double value;
    friend bool operator==(const Real&, const Real&) = default;
};
using Item = std::variant<Step, Event, Real>;

bool matches(const Item& expected, const Item& read) {
    if (const Real* real = std::get_if<Real>(&expected)) {
        const Event* event = std::get_if<Event>(&read);
        const long double* number = event ? std::get_if<long double>(event) : nullptr;
        return number && static_cast<double>(*number) == real->value;
    }
    return expected == read;
}

std::string describe(const Item& item) {
    if (const Step* s = std::get_if<Step>(&item)) {
        static const char* names[] = {"{", "}", "[", "]", "key "};
        return names[static_cast<int>(s->mark)] + s->key;
    }
    if (const Real* r = std::get_if<Real>(&item)) return std::to_string(r->value);
    const Event& e = std::get<Event>(item);
    if (std::holds_alternative<std::nullptr_t>(e)) return "null";
    if (const bool* b = std::get_if<bool>(&e)) return *b ? "true" : "false";
    if (const long double* d = std::get_if<long double>(&e))
        return std::to_string(static_cast<double>(*d));
    return "\"" + std::get<std::string>(e) + "\"";
}

class Recorder : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<Item> items;
    std::string error;
    bool null() override { return add(Event(nullptr)); }
    bool boolean(bool b) override { return add(Event(b)); }
    bool number_integer(number_integer_t n) override {
        return add(Event(static_cast<long double>(n)));
    }
    bool number_unsigned(number_unsigned_t n) override {
        return add(Event(static_cast<long double>(n)));
    }
    bool number_float(number_float_t d, const string_t&) override {
        return add(Event(static_cast<long double>(d)));
    }
    bool string(string_t& s) override { return add(Event(s)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return add(Step{Mark::begin_object, ""}); }
    bool key(string_t& k) override { return add(Step{Mark::key, k}); }
    bool end_object() override { return add(Step{Mark::end_object, ""}); }
    bool start_array(std::size_t) override { return add(Step{Mark::begin_array, ""}); }
    bool end_array() override { return add(Step{Mark::end_array, ""}); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    bool add(Item item) {
        items.push_back(std::move(item));
        return true;
    }
};

void check_round_trip(const std::string& text, const std::vector<Item>& expected) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) fail("a byte outside printable ASCII", text);
    }
    Recorder recorder;
    if (!nlohmann::json::sax_parse(text, &recorder) || !recorder.error.empty()) {
        fail("the parser rejects the text", recorder.error + "\n" + text);
    }
    if (recorder.items.size() != expected.size()) fail("a different number of values", text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!matches(expected[i], recorder.items[i])) {
            fail("a value reads back differently", "wanted " + describe(expected[i]) + ", read " +
                                                       describe(recorder.items[i]) + "\n" + text);
        }
    }
}

// ---------------------------------------------------------------------------
// Values made from the input, with what the parser must see for each.

Item number_item(double d) {
    if (!std::isfinite(d)) return Event(nullptr);  // JSON has no spelling for these
    return Real{d};
}

Json make_value(FuzzedDataProvider& in, std::vector<Item>& expected, int depth) {
    switch (in.ConsumeIntegralInRange<int>(0, depth > 0 ? 7 : 5)) {
        case 0: expected.emplace_back(Event(nullptr)); return Json(nullptr);
        case 1: {
            const bool b = in.ConsumeBool();
            expected.emplace_back(Event(b));
            return Json(b);
        }
        case 2: {
            const long long n = in.ConsumeIntegral<long long>();
            expected.emplace_back(Event(static_cast<long double>(n)));
            return Json(n);
        }
        case 3: {
            const int n = in.ConsumeIntegral<int>();
            expected.emplace_back(Event(static_cast<long double>(n)));
            return Json(n);
        }
        case 4: {
            std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            expected.push_back(number_item(d));
            return Json(d);
        }
        case 5: {
            std::string s = in.ConsumeRandomLengthString(64);
            expected.emplace_back(Event(expected_text(s)));
            return Json(std::move(s));
        }
        case 6: {
            expected.emplace_back(Step{Mark::begin_array, ""});
            Json::Array items;
            const int n = in.ConsumeIntegralInRange<int>(0, 6);
            for (int i = 0; i < n; ++i) items.push_back(make_value(in, expected, depth - 1));
            expected.emplace_back(Step{Mark::end_array, ""});
            return Json(std::move(items));
        }
        default: {
            expected.emplace_back(Step{Mark::begin_object, ""});
            Json::Object entries;
            const int n = in.ConsumeIntegralInRange<int>(0, 6);
            for (int i = 0; i < n; ++i) {
                std::string key = in.ConsumeRandomLengthString(16);
                expected.emplace_back(Step{Mark::key, expected_text(key)});
                Json value = make_value(in, expected, depth - 1);
                entries.emplace_back(std::move(key), std::move(value));
            }
            expected.emplace_back(Step{Mark::end_object, ""});
            return Json(std::move(entries));
        }
    }
}

std::string css(Color c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

void content_block(FuzzedDataProvider& in) {
    ContentBlock block;
    block.x = in.ConsumeIntegral<int>();
    block.y = in.ConsumeIntegral<int>();
    block.w = in.ConsumeIntegral<int>();
    block.h = in.ConsumeIntegral<int>();
    block.text = in.ConsumeRandomLengthString(200);
    std::vector<Item> expected = {Step{Mark::begin_object, ""}};
    const auto entry = [&](const std::string& key, Item value) {
        expected.emplace_back(Step{Mark::key, expected_text(key)});
        expected.push_back(std::move(value));
    };
    entry("x", Event(static_cast<long double>(block.x)));
    entry("y", Event(static_cast<long double>(block.y)));
    entry("w", Event(static_cast<long double>(block.w)));
    entry("h", Event(static_cast<long double>(block.h)));
    entry("text", Event(expected_text(block.text)));
    const int styles = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < styles; ++i) {
        std::string key = in.ConsumeRandomLengthString(12);
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0: {
                const long long n = in.ConsumeIntegral<long long>();
                block.style.emplace_back(key, n);
                entry(key, Event(static_cast<long double>(n)));
                break;
            }
            case 1: {
                std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                block.style.emplace_back(key, d);
                entry(key, number_item(d));
                break;
            }
            case 2: {
                std::string s = in.ConsumeRandomLengthString(32);
                entry(key, Event(expected_text(s)));
                block.style.emplace_back(key, std::move(s));
                break;
            }
            default: {
                const Color c{in.ConsumeIntegral<std::uint8_t>(),
                              in.ConsumeIntegral<std::uint8_t>(),
                              in.ConsumeIntegral<std::uint8_t>()};
                block.style.emplace_back(key, c);
                entry(key, Event(css(c)));
                break;
            }
        }
    }
    expected.emplace_back(Step{Mark::end_object, ""});
    check_round_trip(content_block_json(block).dump(), expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input as one text.
    const std::string whole(reinterpret_cast<const char*>(data), size);
    std::string text;
    write_json_string(text, whole);
    check_round_trip(text, {Event(expected_text(whole))});

    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 1)) {
        case 0: content_block(in); break;
        default: {
            std::vector<Item> expected;
            const Json value = make_value(in, expected, 4);
            check_round_trip(value.dump(), expected);
            break;
        }
    }
    return 0;
}
