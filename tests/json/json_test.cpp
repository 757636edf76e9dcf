/*
 * Checks the JSON layer from text to typed values and back: parsing into values with positions,
 * decoding them with exact error messages, and writing. A text is parsed first; the Decoder is
 * then built on that same text, because values carry byte offsets that it turns into the line and
 * column of a message. Lines and columns count from 1, and most expectations are whole messages,
 * so a change in wording or position fails here. Parsing keeps repeated keys, and it is the record
 * reader that decides whether they are allowed.
 */
#include "support/json/json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace vantorel::json {
namespace {

// Success gives the word "parsed", which matches no expected message, so a text accepted by
// mistake shows up as a plain mismatch.
std::string parse_error(std::string_view text) {
    auto v = parse(text);
    if (v) return "parsed";
    return v.error().to_string();
}

TEST(JsonParse, RefusesWhatIsNotExactlyOneValue) {
    // The text is a std::string, as a NUL may stand in the middle: those cases pass their length,
    // while a plain literal would end at the NUL.
    struct Case {
        std::string text;
        std::string error;
    };
    // When the text ends too early, the column is that of the last byte read: 5 for the five bytes
    // of "[1, 2", and 0 for empty text. Otherwise it is the offending byte, as with the x in
    // column 4. A byte order mark is refused and not skipped.
    const Case cases[] = {
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"[1]\n\n  ]", "trailing characters at line 3 column 3"},
        {"[1, 2", "EOF while parsing a list at line 1 column 5"},
        {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        // A NUL, which the library would take for the end of the text.
        {std::string("{}\0x", 4), "unexpected NUL character at line 1 column 3"},
        {std::string("[1,\0 2]", 7), "unexpected NUL character at line 1 column 4"},
        {std::string("\"a\0b\"", 5), "unexpected NUL character at line 1 column 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
    // Other syntax errors keep the library's description and our position.
    EXPECT_TRUE(parse_error("{\"a\" 1}").ends_with("at line 1 column 6")) << parse_error("{\"a\" 1}");
    // ... but never the bytes it last read: the file may be one the user may not read.
    for (const char* text : {"root:x:0:0:secret", "{\"a\": secret}", "[\"ok\", tru secret]"})
        EXPECT_EQ(parse_error(text).find("secret"), std::string::npos) << parse_error(text);
}

TEST(JsonParse, LimitsNestingTo128Levels) {
    std::string ok = std::string(128, '[') + std::string(128, ']');
    EXPECT_TRUE(parse(ok).has_value());
    std::string deep = std::string(129, '[') + std::string(129, ']');
    // The bracket that goes one level too deep is named, here the 129th byte. The missing closing
    // brackets of the longer text below therefore never matter.
    EXPECT_EQ(parse_error(deep), "recursion limit exceeded at line 1 column 129");
    // Far deeper input stops at the limit rather than exhausting the stack.
    std::string very_deep(1'000'000, '[');
    EXPECT_EQ(parse_error(very_deep), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonParse, RecordsPositionsOfValuesAndKeys) {
    // Positions are byte offsets into this text with the end one past the last byte. The number 12
    // takes bytes 6 and 7, so its start is 6 and its end 8.
    std::string_view text = "{\"a\": 12,\n \"b\" : [true, \"x\"], \"a\": -3}";
    auto v = parse(text);
    ASSERT_TRUE(v) << v.error().to_string();
    ASSERT_EQ(v->members.size(), 3u);  // the repeated key is kept
    const Member& a = v->members[0];
    EXPECT_EQ(a.key, "a");
    EXPECT_EQ(text.substr(a.value.start, a.value.end - a.value.start), "12");
    // key_end is just past the closing quote of the key, here 4, so the key's quotes are included.
    EXPECT_EQ(text.substr(0, a.key_end), "{\"a\"");
    const Value& b = v->members[1].value;
    EXPECT_EQ(text.substr(b.start, b.end - b.start), "[true, \"x\"]");
    EXPECT_EQ(text.substr(b.items[1].start, b.items[1].end - b.items[1].start), "\"x\"");
    // The minus sign makes the value Signed, which has its own number member.
    EXPECT_EQ(v->members[2].value.kind, Kind::Signed);
    EXPECT_EQ(v->members[2].value.signed_number, -3);
    EXPECT_EQ(v->end, text.size());
}

// Decodes `text` as {"n": <number>} with the given reader; the message or "ok".
template <typename F>
std::string field_error(std::string_view text, F read) {
    auto v = parse(text);
    if (!v) return v.error().to_string();
    // The decoder must get the text that was parsed; with another one the offsets would give wrong
    // lines and columns.
    Decoder d(text);
    auto r = read(d, v->members.at(0).value);
    return r ? "ok" : r.error().to_string();
}

TEST(JsonDecode, ScalarMessages) {
    auto u32 = [](const Decoder& d, const Value& v) { return read_u32(d, v); };
    // The last argument is only the type name shown in messages; the range is that of 64 bits.
    auto usize = [](const Decoder& d, const Value& v) { return read_u64(d, v, "usize"); };
    auto str = [](const Decoder& d, const Value& v) { return read_string(d, v); };
    auto boolean = [](const Decoder& d, const Value& v) { return read_bool(d, v); };
    EXPECT_EQ(field_error("{\"n\": 4294967295}", u32), "ok");
    // The column is the last digit: six bytes come before the number and it has ten digits, which
    // gives 16. The value is one above the largest that fits.
    EXPECT_EQ(field_error("{\"n\": 4294967296}", u32),
              "invalid value: integer `4294967296`, expected u32 at line 1 column 16");
    EXPECT_EQ(field_error("{\"n\": -1}", u32), "invalid value: integer `-1`, expected u32 at line 1 column 8");
    EXPECT_EQ(field_error("{\"n\": 1.5}", u32), "invalid type: floating point `1.5`, expected u32 at line 1 column 9");
    // Any number with a fraction or an exponent is a floating point number and is refused, even
    // when its value is whole, as 2000 is.
    EXPECT_EQ(field_error("{\"n\": 2e3}", u32),
              "invalid type: floating point `2000.0`, expected u32 at line 1 column 9");
    for (auto [literal, shown] : {std::pair{"1e20", "1e20"},
                                  {"0.00001", "0.00001"},
                                  {"1.5e-7", "1.5e-7"},
                                  {"-0.0", "-0.0"},
                                  {"123456.5", "123456.5"}}) {
        std::string text = fmt::format("{{\"n\": {}}}", literal);
        // Only the closing brace follows the number, so the length less one is the column of its
        // last character. For 1e20 the text has 11 bytes and the column is 10.
        EXPECT_EQ(
            field_error(text, u32),
            fmt::format("invalid type: floating point `{}`, expected u32 at line 1 column {}", shown, text.size() - 1));
    }
    EXPECT_EQ(field_error("{\"n\": 18446744073709551615}", usize), "ok");
    EXPECT_EQ(field_error("{\"n\": 18446744073709551616}", usize),
              "invalid value: integer `18446744073709551616`, expected usize at line 1 column 26");
    EXPECT_EQ(field_error("{\"n\": \"7\"}", u32), "invalid type: string \"7\", expected u32 at line 1 column 9");
    // For a list or an object the position is the byte before its opening bracket, column 6 here,
    // whereas for a scalar it is the scalar's last byte.
    EXPECT_EQ(field_error("{\"n\": [1]}", u32), "invalid type: sequence, expected u32 at line 1 column 6");
    EXPECT_EQ(field_error("{\"n\": null}", str), "invalid type: null, expected a string at line 1 column 10");
    EXPECT_EQ(field_error("{\"n\": \"a\\\"b\\n\"}", boolean),
              "invalid type: string \"a\\\"b\\n\", expected a boolean at line 1 column 14");
    EXPECT_EQ(field_error("{\"n\": {}}", boolean), "invalid type: map, expected a boolean at line 1 column 6");
    EXPECT_EQ(field_error("{\"n\": false}", str),
              "invalid type: boolean `false`, expected a string at line 1 column 11");
}

TEST(JsonDecode, Variants) {
    static constexpr std::array<std::string_view, 3> three = {"not_changed", "changed", "deleted"};
    static constexpr std::array<std::string_view, 2> two = {"accept", "decline"};
    // The last argument settles what may follow the name in object form: with false only null,
    // with true an empty object as well. Both forms, the bare string and the object with one key,
    // are read either way.
    auto strict = [](const Decoder& d, const Value& v) { return read_variant(d, v, three, false); };
    auto loose = [](const Decoder& d, const Value& v) { return read_variant(d, v, two, true); };
    EXPECT_EQ(field_error("{\"n\": \"changed\"}", strict), "ok");
    EXPECT_EQ(field_error("{\"n\": {\"deleted\": null}}", strict), "ok");
    // Names are compared with their case. Three names are listed after "one of", while two, as
    // below, are joined by "or".
    EXPECT_EQ(field_error("{\"n\": \"Changed\"}", strict),
              "unknown variant `Changed`, expected one of `not_changed`, `changed`, `deleted` at line 1 column 15");
    EXPECT_EQ(field_error("{\"n\": {\"changed\": {}}}", strict),
              "invalid type: map, expected unit at line 1 column 18");
    EXPECT_EQ(field_error("{\"n\": {\"decline\": {}}}", loose), "ok");
    EXPECT_EQ(field_error("{\"n\": {\"Accept\": null}}", loose),
              "unknown variant `Accept`, expected `accept` or `decline` at line 1 column 15");
    // No key and two keys fail alike, before any name is looked at: both names below are valid.
    EXPECT_EQ(field_error("{\"n\": {}}", loose),
              "invalid value: map, expected map with a single key at line 1 column 6");
    EXPECT_EQ(field_error("{\"n\": {\"accept\": null, \"decline\": null}}", loose),
              "invalid value: map, expected map with a single key at line 1 column 6");
    EXPECT_EQ(field_error("{\"n\": {\"accept\": 1}}", loose),
              "invalid type: integer `1`, expected unit at line 1 column 18");
    EXPECT_EQ(field_error("{\"n\": 3}", loose), "invalid type: integer `3`, expected string or map at line 1 column 7");
}

TEST(JsonDecode, RecordsInObjectAndArrayForm) {
    // The flag marks a required field. Only b may be missing, and only in object form.
    static constexpr std::array<Field, 3> fields = {Field{"a", true}, Field{"b", false}, Field{"c", true}};
    RecordShape shape{"Thing", fields, true};
    auto read = [&](std::string_view text) -> std::string {
        auto v = parse(text);
        if (!v) return v.error().to_string();
        Decoder d(text);
        // Collects the fields in the order the callback gets them, which for an object is the
        // order of the text and not that of the field table.
        std::string seen;
        auto s = read_record(d, *v, shape, [&](std::size_t i, const Value& value) -> Status {
            auto n = read_u32(d, value);
            if (!n) return std::unexpected(n.error());
            seen += fmt::format("{}={};", fields[i].name, *n);
            return {};
        });
        return s ? seen : s.error().to_string();
    };
    // An unknown key is passed over together with its whole value, however nested, and the
    // callback never sees it.
    EXPECT_EQ(read("{\"c\": 3, \"x\": [\"skipped\", {}], \"a\": 1}"), "c=3;a=1;");
    EXPECT_EQ(read("{\"a\": 1, \"A\": 2, \"c\": 3}"), "a=1;c=3;");
    EXPECT_EQ(read("{\"a\": 1, \"x\": 0, \"x\": 0, \"c\": 3}"), "a=1;c=3;");
    // A repeated known field is refused at the end of the second key, column 12, before its value
    // is read. A repeated unknown key, as above, is ignored.
    EXPECT_EQ(read("{\"a\": 1, \"a\": 2}"), "duplicate field `a` at line 1 column 12");
    EXPECT_EQ(read("{\"a\": 1}"), "missing field `c` at line 1 column 8");
    EXPECT_EQ(read("[1, 2, 3]"), "a=1;b=2;c=3;");
    // In array form the place alone tells which field is meant, so all three must be there, b
    // included. A fourth element is refused too, at its own column.
    EXPECT_EQ(read("[1, 2]"), "invalid length 2, expected struct Thing with 3 elements at line 1 column 6");
    EXPECT_EQ(read("[1, 2, 3, 4]"), "trailing characters at line 1 column 11");
    EXPECT_EQ(read("\"x\""), "invalid type: string \"x\", expected struct Thing at line 1 column 3");
}

TEST(JsonWrite, PrettyFormWithoutFinalLineFeed) {
    // The ordered kind keeps keys as they were inserted, so z comes out before a; the library's
    // default object would sort them.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["z"] = "caf\xC3\xA9 / \x01\t";
    j["a"] = nlohmann::ordered_json::array();
    j["o"] = nlohmann::ordered_json::object();
    // This byte is not valid UTF-8, on which the library's dump throws by default. The writer puts
    // the replacement character in its place, so one bad string doesn't stop the whole text from
    // being written.
    j["bad"] = std::string("\xFF");
    EXPECT_EQ(write_pretty(j),
              "{\n  \"z\": \"caf\xC3\xA9 / \\u0001\\t\",\n  \"a\": [],\n  \"o\": {},\n  \"bad\": \"\xEF\xBF\xBD\"\n}");
}

TEST(JsonDecode, NullableFieldsAndAssign) {
    const std::string text = "[null, 7, \"x\"]";
    auto root = parse(text);
    ASSERT_TRUE(root);
    Decoder d(text);
    std::function<Result<std::uint32_t>(const Value&)> u32 = [&](const Value& v) { return read_u32(d, v); };
    // Starts with a value, so that null can be seen to clear it rather than leave it.
    std::optional<std::uint32_t> out = 5;
    // Null leaves no value; a value is read; a failure passes through and leaves the target alone.
    ASSERT_TRUE(assign(read_nullable(root->items[0], u32), out));
    EXPECT_EQ(out, std::nullopt);
    ASSERT_TRUE(assign(read_nullable(root->items[1], u32), out));
    EXPECT_EQ(out, 7u);
    // The third item is a string and the reader's own error comes through, with its column: the
    // closing quote is byte 13 of the text.
    const Status failed = assign(read_nullable(root->items[2], u32), out);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().to_string(), "invalid type: string \"x\", expected u32 at line 1 column 13");
    EXPECT_EQ(out, 7u);
}

}  // namespace
}  // namespace vantorel::json
