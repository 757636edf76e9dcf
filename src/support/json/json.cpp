#include "support/json/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vantorel::json {

namespace {

using Json = nlohmann::ordered_json;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Hands the text to the JSON lexer one byte at a time and records how many
// bytes it has taken, which is where reading stands at each event.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char* begin = nullptr;
    std::size_t* consumed = nullptr;

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        *consumed = static_cast<std::size_t>(at - begin);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
};

// Builds the tree from the parser's events; positions come from the byte count.
class TreeBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    TreeBuilder(std::string_view text, const std::size_t* consumed, std::size_t depth_limit)
        : text_(text), consumed_(consumed), depth_limit_(depth_limit) {}

    bool null() { return scalar(Value{}, false); }
    bool boolean(bool b) {
        Value v;
        v.kind = Kind::Boolean;
        v.boolean = b;
        return scalar(std::move(v), false);
    }
    bool number_integer(number_integer_t n) {
        // Only negative literals come here ("-0" included).
        Value v;
        v.kind = Kind::Signed;
        v.signed_number = n;
        return scalar(std::move(v), true);
    }
    bool number_unsigned(number_unsigned_t n) {
        Value v;
        v.kind = Kind::Unsigned;
        v.unsigned_number = n;
        return scalar(std::move(v), true);
    }
    bool number_float(number_float_t n, const string_t&) {
        Value v;
        v.kind = Kind::Float;
        v.float_number = n;
        return scalar(std::move(v), true);
    }
    bool string(string_t& s) {
        Value v;
        v.kind = Kind::String;
        v.text = std::move(s);
        return scalar(std::move(v), false);
    }
    bool binary(binary_t&) { return false; }  // never produced for JSON text
    bool start_object(std::size_t) { return open(Kind::Object); }
    bool start_array(std::size_t) { return open(Kind::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& k) {
        pending_key_ = std::move(k);
        pending_key_end_ = *consumed_;
        last_end_ = pending_key_end_;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        Decoder d(text_);
        std::string what = ex.what();
        if (done_) {
            std::size_t p = last_end_;
            while (p < text_.size() && is_space(text_[p])) ++p;
            error_ = d.error_at("trailing characters", p + 1);
        } else if (what.find("unexpected end of input") != std::string::npos) {
            std::string_view inside = "a value";
            if (!stack_.empty()) inside = stack_.back()->kind == Kind::Array ? "a list" : "an object";
            error_ = d.error_at(fmt::format("EOF while parsing {}", inside), text_.size());
        } else if (what.find("missing closing quote") != std::string::npos) {
            error_ = d.error_at("EOF while parsing a string", text_.size());
        } else {
            // Keep the library's description, drop its own prefix and position.
            std::size_t column = what.find("column ");
            std::size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
            std::string message = colon == std::string::npos ? what : what.substr(colon + 2);
            // The library quotes the bytes it last read: a file the user may
            // not read is never shown in an error.
            if (const std::size_t quoted = message.find("; last read: "); quoted != std::string::npos)
                message.erase(quoted);
            error_ = d.error_at(std::move(message), position);
        }
        return false;
    }

    Error take_error() { return std::move(error_); }
    Value take_root() { return std::move(root_); }

private:
    // Where the value now being reported starts: past the white space and
    // the one separator that follow the previous event.
    std::size_t value_start() const {
        std::size_t p = last_end_;
        while (p < text_.size() && is_space(text_[p])) ++p;
        if (p < text_.size() && (text_[p] == ':' || text_[p] == ',')) {
            ++p;
            while (p < text_.size() && is_space(text_[p])) ++p;
        }
        return p;
    }

    Value* insert(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.kind == Kind::Array) {
            parent.items.push_back(std::move(v));
            return &parent.items.back();
        }
        parent.members.push_back(Member{std::move(pending_key_), pending_key_end_, std::move(v)});
        return &parent.members.back().value;
    }

    bool scalar(Value v, bool number) {
        v.start = value_start();
        std::size_t end = *consumed_;
        // The lexer reads one byte past a number to find its end.
        if (number && end > 0 && !is_digit(text_[end - 1])) --end;
        v.end = end;
        if (number) v.text = std::string(text_.substr(v.start, v.end - v.start));
        last_end_ = end;
        insert(std::move(v));
        if (stack_.empty()) done_ = true;
        return true;
    }

    bool open(Kind kind) {
        std::size_t at = *consumed_;
        if (stack_.size() >= depth_limit_) {
            error_ = Decoder(text_).error_at("recursion limit exceeded", at);
            return false;
        }
        Value v;
        v.kind = kind;
        v.start = at - 1;
        stack_.push_back(insert(std::move(v)));
        last_end_ = at;
        return true;
    }

    bool close() {
        Value* v = stack_.back();
        v->end = *consumed_;
        last_end_ = v->end;
        stack_.pop_back();
        if (stack_.empty()) done_ = true;
        return true;
    }

    std::string_view text_;
    const std::size_t* consumed_;
    std::size_t depth_limit_ = max_depth;
    Value root_;
    std::vector<Value*> stack_;  // open arrays and objects, innermost last
    std::string pending_key_;
    std::size_t pending_key_end_ = 0;
    std::size_t last_end_ = 0;
    bool done_ = false;
    Error error_;
};

// The shortest text that reads back as the same double, in the notation
// messages use (1.5, 100.0, 1e20, 0.001, 1.5e-7).
std::string float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    std::string out;
    if (s[0] == '-') {
        out = "-";
        s.erase(0, 1);
    }
    std::size_t e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits += c;
    int n = static_cast<int>(digits.size());
    int k = exp - (n - 1);  // value = digits × 10^k
    int kk = exp + 1;       // position of the decimal point
    if (k >= 0 && kk <= 16) {
        out += digits + std::string(static_cast<std::size_t>(k), '0') + ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk)) + "." + digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-kk), '0') + digits;
    } else if (n == 1) {
        out += digits + "e" + std::to_string(kk - 1);
    } else {
        out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(kk - 1);
    }
    return out;
}

// A string quoted with its control characters escaped, as messages show it.
std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\0': out += "\\0"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// A literal without fraction or exponent: an integer beyond 64 bits.
bool integer_literal(std::string_view literal) {
    return !literal.empty() && literal.find_first_of(".eE") == std::string_view::npos;
}

std::string one_of(std::span<const std::string_view> names) {
    if (names.empty()) return "there are no variants";
    if (names.size() == 1) return fmt::format("`{}`", names[0]);
    if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("`{}`", names[i]);
    }
    return out;
}

}  // namespace

Result<Value> parse(std::string_view text, std::size_t depth_limit) {
    if (text.starts_with("\xEF\xBB\xBF")) return fail(Decoder(text).error_at("expected value", 1));
    // The library takes a NUL for the end of the input, so that whatever
    // follows one would pass unread; JSON allows none anywhere.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail(Decoder(text).error_at("unexpected NUL character", nul + 1));
    std::size_t consumed = 0;
    CountingIterator first{text.data(), text.data(), &consumed};
    CountingIterator last{text.data() + text.size(), text.data(), &consumed};
    TreeBuilder builder(text, &consumed, depth_limit);
    bool ok = false;
    try {
        ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception& e) {
        return fail(fmt::format("cannot parse JSON: {}", e.what()));
    }
    if (!ok) return fail(builder.take_error());
    return builder.take_root();
}

Error Decoder::error_at(std::string message, std::size_t consumed) const {
    if (is_fixed_) consumed = fixed_;
    consumed = std::min(consumed, text_.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return Error(fmt::format("{} at line {} column {}", message, line, consumed - line_start));
}

std::size_t Decoder::position_of(const Value& value) const {
    if (is_fixed_) return fixed_;
    return value.kind == Kind::Array || value.kind == Kind::Object ? value.start : value.end;
}

Error Decoder::invalid_type(const Value& value, std::string_view expected) const {
    return error_at(fmt::format("invalid type: {}, expected {}", describe(value), expected), position_of(value));
}

Error Decoder::invalid_value(const Value& value, std::string_view expected) const {
    return error_at(fmt::format("invalid value: {}, expected {}", describe(value), expected), position_of(value));
}

Decoder Decoder::fixed_at(std::size_t consumed) const {
    Decoder d(text_);
    d.fixed_ = is_fixed_ ? fixed_ : consumed;
    d.is_fixed_ = true;
    return d;
}

std::string describe(const Value& value) {
    switch (value.kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return fmt::format("boolean `{}`", value.boolean);
    case Kind::Unsigned: return fmt::format("integer `{}`", value.unsigned_number);
    case Kind::Signed:
        return fmt::format("integer `{}`", value.text.empty() ? std::to_string(value.signed_number) : value.text);
    case Kind::Float: return fmt::format("floating point `{}`", float_text(value.float_number));
    case Kind::String: return "string " + debug_quoted(value.text);
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
    }
    return "value";
}

Result<std::uint64_t> read_u64(const Decoder& d, const Value& value, std::string_view expected) {
    switch (value.kind) {
    case Kind::Unsigned: return value.unsigned_number;
    case Kind::Signed: return fail(d.invalid_value(value, expected));
    case Kind::Float:
        if (integer_literal(value.text))
            return fail(d.error_at(fmt::format("invalid value: integer `{}`, expected {}", value.text, expected),
                                   d.position_of(value)));
        return fail(d.invalid_type(value, expected));
    default: return fail(d.invalid_type(value, expected));
    }
}

Result<std::uint32_t> read_u32(const Decoder& d, const Value& value) {
    auto n = read_u64(d, value, "u32");
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n > std::numeric_limits<std::uint32_t>::max()) return fail(d.invalid_value(value, "u32"));
    return static_cast<std::uint32_t>(*n);
}

Result<std::string> read_string(const Decoder& d, const Value& value) {
    if (value.kind != Kind::String) return fail(d.invalid_type(value, "a string"));
    return value.text;
}

Result<bool> read_bool(const Decoder& d, const Value& value) {
    if (value.kind != Kind::Boolean) return fail(d.invalid_type(value, "a boolean"));
    return value.boolean;
}

Result<std::vector<std::string>> read_string_list(const Decoder& d, const Value& value) {
    return read_list<std::string>(d, value, [&](const Value& item) { return read_string(d, item); });
}

Result<std::map<std::string, std::string>> read_string_map(const Decoder& d, const Value& value) {
    if (value.kind != Kind::Object) return fail(d.invalid_type(value, "a map"));
    std::map<std::string, std::string> out;
    for (const Member& m : value.members) {
        auto s = read_string(d, m.value);
        if (!s) return std::unexpected(std::move(s.error()));
        out.insert_or_assign(m.key, std::move(*s));
    }
    return out;
}

Result<std::size_t> read_variant(const Decoder& d, const Value& value, std::span<const std::string_view> names,
                                 bool empty_object_is_unit) {
    auto find = [&](const std::string& name, std::size_t at) -> Result<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return i;
        return fail(d.error_at(fmt::format("unknown variant `{}`, expected {}", name, one_of(names)), at));
    };
    if (value.kind == Kind::String) return find(value.text, d.position_of(value));
    if (value.kind != Kind::Object) return fail(d.invalid_type(value, "string or map"));
    if (value.members.size() != 1) return fail(d.invalid_value(value, "map with a single key"));
    const Member& only = value.members.front();
    auto index = find(only.key, only.key_end);
    if (!index) return index;
    const Value& unit = only.value;
    bool is_unit =
        unit.kind == Kind::Null || (empty_object_is_unit && unit.kind == Kind::Object && unit.members.empty());
    if (!is_unit) return fail(d.invalid_type(unit, "unit"));
    return index;
}

Status read_record(const Decoder& d, const Value& value, const RecordShape& shape,
                   const std::function<Status(std::size_t, const Value&)>& on_field) {
    const auto& fields = shape.fields;
    if (value.kind == Kind::Object) {
        std::vector<bool> seen(fields.size(), false);
        for (const Member& m : value.members) {
            auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == m.key; });
            if (it == fields.end()) continue;
            std::size_t i = static_cast<std::size_t>(it - fields.begin());
            if (seen[i]) return fail(d.error_at(fmt::format("duplicate field `{}`", m.key), m.key_end));
            seen[i] = true;
            if (auto s = on_field(i, m.value); !s) return s;
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].required && !seen[i])
                return fail(d.error_at(fmt::format("missing field `{}`", fields[i].name), value.end));
        return {};
    }
    if (value.kind == Kind::Array && shape.array_form) {
        std::size_t given = std::min(value.items.size(), fields.size());
        for (std::size_t i = 0; i < given; ++i)
            if (auto s = on_field(i, value.items[i]); !s) return s;
        for (std::size_t i = given; i < fields.size(); ++i)
            if (fields[i].required)
                return fail(d.error_at(fmt::format("invalid length {}, expected struct {} with {} elements",
                                                   value.items.size(), shape.name, fields.size()),
                                       value.end));
        if (value.items.size() > fields.size())
            return fail(d.error_at("trailing characters", value.items[fields.size()].start + 1));
        return {};
    }
    return fail(d.invalid_type(value, fmt::format("struct {}", shape.name)));
}

std::string write_pretty(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string write_compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vantorel::json
