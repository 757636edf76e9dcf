/*
 * Joins complete PDFs into one by renumbering objects in their text, without decoding a stream.
 * join() reads each part with read_part and read_catalog, gives each kept object a new number,
 * copies those objects with their references patched, then writes one page tree, structure tree,
 * destination tree, catalog and cross-reference table for the whole. Lexer feeds Parser, which
 * builds Values, and find_patches, which only notes what has to be renumbered. Tokens, keys and
 * values are offsets or views into the parts' bytes, so those bytes must stay in place until the
 * join ends. A catalog or tree with keys the join does not handle ends in an error.
 */
#include "outputs/report/pdf_join.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

// Named, not anonymous: the module is compiled in batches of files.
namespace pdf_join_detail {

using Bytes = std::vector<std::uint8_t>;

// --- reading ---

enum class TokenKind : std::uint8_t {
    // A word starting with a digit, sign or dot; "0.5" and even "1a" count, and integer_of later
    // decides whether it is a whole number.
    Number,
    // Any other bare word, such as obj, R, endobj, true or the f and n of the cross-reference
    // table.
    Keyword,
    Name,
    String,
    HexString,
    DictOpen,
    DictClose,
    ArrayOpen,
    ArrayClose,
    End
};

// Offsets count from the start of the part's text, with `end` one past the last character. The
// default kind End serves find_patches as "no token yet".
struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t begin = 0;
    std::size_t end = 0;
};

bool is_white(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// These end a word without white space between, so "/Kids[" gives a name and then an array
// opening.
bool is_delimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The tokens of the objects' text outside their streams.
class Lexer {
public:
    // `limit` is exclusive and must not pass the text's end, since characters are indexed after a
    // check against it alone.
    Lexer(std::string_view text, std::size_t at, std::size_t limit) : text_(text), at_(at), limit_(limit) {}

    std::size_t position() const { return at_; }

    // At the limit this gives an End token, and does so again on each further call, so callers
    // need no separate end test.
    Result<Token> next() {
        skip_white_and_comments();
        if (at_ >= limit_) return Token{TokenKind::End, at_, at_};
        const std::size_t begin = at_;
        const char c = text_[at_];
        // The token runs from `begin`, not from the present position, so a branch may move on
        // before calling this.
        auto single = [&](TokenKind kind, std::size_t length) {
            at_ += length;
            return Token{kind, begin, at_};
        };
        switch (c) {
        case '/':
            // The slash stays part of the name, which is why keys are compared as "/Root" and not
            // "Root".
            ++at_;
            while (at_ < limit_ && !is_white(text_[at_]) && !is_delimiter(text_[at_])) ++at_;
            return Token{TokenKind::Name, begin, at_};
        case '(': return literal_string();
        case '<':
            // "<<" must be tried first, or a dictionary would be read as a hex string up to its
            // first '>'.
            if (at_ + 1 < limit_ && text_[at_ + 1] == '<') return single(TokenKind::DictOpen, 2);
            while (at_ < limit_ && text_[at_] != '>') ++at_;
            if (at_ >= limit_) return fail(fmt::format("an unclosed string at byte {}", begin));
            // The position stands on the '>', so one more character closes the token: "<0041>"
            // spans six characters.
            return single(TokenKind::HexString, 1);
        case '>':
            if (at_ + 1 < limit_ && text_[at_ + 1] == '>') return single(TokenKind::DictClose, 2);
            return fail(fmt::format("a stray '>' at byte {}", begin));
        case '[': return single(TokenKind::ArrayOpen, 1);
        case ']': return single(TokenKind::ArrayClose, 1);
        case ')':
        case '{':
        case '}': return fail(fmt::format("an unexpected '{}' at byte {}", c, begin));
        // White space, comments and all delimiters are dealt with by now, so the loop below takes
        // at least one character and the lexer cannot stand still.
        default: break;
        }
        while (at_ < limit_ && !is_white(text_[at_]) && !is_delimiter(text_[at_])) ++at_;
        const bool number = is_digit(c) || c == '+' || c == '-' || c == '.';
        return Token{number ? TokenKind::Number : TokenKind::Keyword, begin, at_};
    }

private:
    // A comment stops before its line end, which the next turn of the loop then drops as white
    // space.
    void skip_white_and_comments() {
        while (at_ < limit_) {
            if (is_white(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '%') {
                while (at_ < limit_ && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
            } else {
                return;
            }
        }
    }

    // Parentheses may nest: for "(a(b)c)" the depth goes 1, 2, 1, 0 and the token ends at the last
    // one, both outer parentheses included.
    Result<Token> literal_string() {
        const std::size_t begin = at_;
        int depth = 0;
        while (at_ < limit_) {
            const char c = text_[at_++];
            if (c == '\\') {
                // The escaped character is skipped, so "\)" does not close the string. A backslash
                // just before the limit moves past it, and the loop ends in the error below.
                ++at_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return Token{TokenKind::String, begin, at_};
            }
        }
        return fail(fmt::format("an unclosed string at byte {}", begin));
    }

    // The whole part's text, not the stretch being read, so that token offsets hold for the part.
    std::string_view text_;
    std::size_t at_;
    std::size_t limit_;
};

// The whole text must be an unsigned number: "0000000015" gives 15, while an empty text, "-1",
// "+5", "1.0" or a value past 64 bits gives nothing.
std::optional<std::uint64_t> integer_of(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A value as far as joining needs it: a reference's object number, and the
// items of an array or the keys and values of a dictionary.
struct Value {
    // Other stands for bare keywords such as true or null, which joining only copies.
    enum class Kind : std::uint8_t { Number, Reference, Name, String, Other, Array, Dictionary } kind = Kind::Other;
    // Brackets are included, so the stretch can be copied as a complete value.
    std::size_t begin = 0, end = 0;  // its text
    std::uint32_t object = 0;        // of a reference
    // keys[k] belongs to items[k]; for an array this stays empty. The views point into the part's
    // text, slash included.
    std::vector<std::string_view> keys;
    std::vector<Value> items;  // of an array, or the values of the keys

    // The first of two equal keys wins, and an array has no keys, so it gives null. The pointer
    // lasts as long as `items` is left alone.
    const Value* find(std::string_view key) const {
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k] == key) return &items[k];
        return nullptr;
    }
};

// Bounds the recursion of value_from. The outermost value has depth 0, so depth 32 still passes
// and 33 fails.
constexpr int kDeepestValue = 32;

// token() and value() share one position and can be mixed: read_part takes the cross-reference
// table token by token and then the trailer dictionary as one value.
class Parser {
public:
    Parser(std::string_view text, std::size_t at, std::size_t limit) : text_(text), lexer_(text, at, limit) {}

    std::size_t position() const { return lexer_.position(); }

    Result<Token> token() { return lexer_.next(); }

    Result<Value> value(int depth = 0) {
        auto first = lexer_.next();
        if (!first) return fail(std::move(first.error()));
        return value_from(*first, depth);
    }

private:
    std::string_view text(const Token& t) const { return text_.substr(t.begin, t.end - t.begin); }

    // Takes a token already read, because the loop over an array or dictionary must look at each
    // token for the closing bracket before it can treat it as a value.
    Result<Value> value_from(const Token& first, int depth) {
        if (depth > kDeepestValue) return fail("values nested too deeply");
        Value v;
        v.begin = first.begin;
        v.end = first.end;
        switch (first.kind) {
        case TokenKind::Number: {
            v.kind = Value::Kind::Number;
            // "n g R" is a reference.
            const Lexer saved = lexer_;
            // Looks two tokens ahead. In "[12 0 R]" the 12 finds 0 and R and becomes a reference;
            // in "[0 0 612 792]" the first 0 finds 0 and 612, so the lexer goes back to just after
            // it. An error met while looking ahead is dropped too, and reading on meets it again.
            auto generation = lexer_.next();
            auto r = generation && generation->kind == TokenKind::Number ? lexer_.next() : generation;
            const auto number = integer_of(text(first));
            if (number && *number <= 0xFFFFFFFFu && generation && generation->kind == TokenKind::Number && r &&
                r->kind == TokenKind::Keyword && text(*r) == "R") {
                v.kind = Value::Kind::Reference;
                // The check above keeps the number within 32 bits; whether the part has such an
                // object is for object_value or the numbering to find.
                v.object = static_cast<std::uint32_t>(*number);
                v.end = r->end;
            } else {
                lexer_ = saved;
            }
            return v;
        }
        case TokenKind::Name: v.kind = Value::Kind::Name; return v;
        case TokenKind::String:
        case TokenKind::HexString: v.kind = Value::Kind::String; return v;
        case TokenKind::Keyword: return v;
        case TokenKind::ArrayOpen:
        case TokenKind::DictOpen: {
            const bool array = first.kind == TokenKind::ArrayOpen;
            v.kind = array ? Value::Kind::Array : Value::Kind::Dictionary;
            const TokenKind close = array ? TokenKind::ArrayClose : TokenKind::DictClose;
            for (;;) {
                auto t = lexer_.next();
                if (!t) return fail(std::move(t.error()));
                // Tested where an item or a key would start, so "[ ]" and "<< >>" end here with no
                // items.
                if (t->kind == close) {
                    v.end = t->end;
                    return v;
                }
                if (t->kind == TokenKind::End) return fail(fmt::format("an unclosed value at byte {}", first.begin));
                if (!array) {
                    if (t->kind != TokenKind::Name)
                        return fail(fmt::format("a key that is no name at byte {}", t->begin));
                    // Keys and items stay of equal length in a returned value: if reading the item
                    // fails, the whole value is given up.
                    v.keys.push_back(text(*t));
                    t = lexer_.next();
                    if (!t) return fail(std::move(t.error()));
                }
                auto item = value_from(*t, depth + 1);
                if (!item) return fail(std::move(item.error()));
                v.items.push_back(std::move(*item));
            }
        }
        // Reached by "<< /A >>", where the closing token is taken as the value of /A, by a bracket
        // of the wrong kind in an array, and by an object with no text.
        case TokenKind::DictClose:
        case TokenKind::ArrayClose:
        case TokenKind::End: break;
        }
        return fail(fmt::format("no value at byte {}", first.begin));
    }

    std::string_view text_;
    Lexer lexer_;
};

// A place in an object's text that joining rewrites: an object number
// before "0 R", or a key into the structure parent tree.
struct Patch {
    // Covers only the old digits. The new number may be longer or shorter, as apply_patches writes
    // the text anew and does not overwrite it.
    std::size_t begin = 0;
    std::uint32_t length = 0;
    // Chooses the rule: true adds the part's shift to the value, false looks the value up in the
    // part's new numbers.
    bool struct_parent = false;
    std::uint64_t value = 0;  // the object number or the key
};

// The header from `begin` to `value_begin` is replaced, the text up to `value_end` is copied with
// patches, and the rest up to `end` is copied as it stands.
struct Object {
    // Stays false for free entries and for numbers the table skips, whose offsets mean nothing.
    bool present = false;
    std::size_t begin = 0;        // of "n 0 obj"
    std::size_t value_begin = 0;  // just after "obj"
    std::size_t value_end = 0;    // before "stream" or "endobj"
    std::size_t end = 0;          // after "endobj"
    // A half-open range of indexes into Part::patches; indexes, because that vector moves as it
    // grows.
    std::size_t first_patch = 0, last_patch = 0;
};

struct Part {
    // A view of the caller's bytes, so moving a Part leaves the views and offsets taken from it
    // good.
    std::string_view text;
    std::vector<Object> objects;       // by object number
    std::vector<std::uint32_t> order;  // object numbers as they stand in the file
    std::vector<Patch> patches;        // of all objects, in order
    std::uint32_t root = 0;
    // 0 when the trailer names no information dictionary.
    std::uint32_t info = 0;
    // Offset of the first object; the text before it is the file's header.
    std::size_t header_end = 0;
};

std::string_view word_of(std::string_view text, const Token& t) { return text.substr(t.begin, t.end - t.begin); }

// The references and structure parent keys of the text, in order.
Status find_patches(std::string_view text, std::size_t begin, std::size_t end, std::vector<Patch>& out,
                    std::size_t* stop = nullptr) {
    Lexer lexer(text, begin, end);
    // A reference shows itself only at its R, when its number is two tokens back. For "/Parent 7 0
    // R" the patch covers just the 7, and " 0 R" is copied unchanged.
    Token before_last, last;
    bool struct_parent_key = false;
    for (;;) {
        auto t = lexer.next();
        if (!t) return fail(std::move(t.error()));
        if (t->kind == TokenKind::End) break;
        const std::string_view word = word_of(text, *t);
        // The scan must end before the stream's bytes, which are not tokens. The same words inside
        // a string or a name do not count, since those are other token kinds.
        if (stop && t->kind == TokenKind::Keyword && (word == "endobj" || word == "stream")) {
            *stop = t->begin;
            return {};
        }
        if (t->kind == TokenKind::Keyword && word == "R" && before_last.kind == TokenKind::Number &&
            last.kind == TokenKind::Number) {
            const auto object = integer_of(word_of(text, before_last));
            if (!object) return fail(fmt::format("a reference to '{}'", word_of(text, before_last)));
            out.push_back(
                {before_last.begin, static_cast<std::uint32_t>(before_last.end - before_last.begin), false, *object});
        } else if (struct_parent_key && t->kind == TokenKind::Number) {
            const auto key = integer_of(word);
            if (!key) return fail(fmt::format("a structure parent key '{}'", word));
            out.push_back({t->begin, static_cast<std::uint32_t>(t->end - t->begin), true, *key});
        }
        // Holds for one token only, so just a number directly after the name is taken as a key.
        struct_parent_key = t->kind == TokenKind::Name && (word == "/StructParent" || word == "/StructParents");
        before_last = last;
        last = *t;
    }
    // With `stop` the closing keyword is required, so running out of text is an error; without it
    // the end of the stretch is the normal finish.
    if (stop) return fail("no end");
    return {};
}

// `limit` is where the next object or the cross-reference table starts. The object's patches are
// appended to the part's shared list, so objects are read one at a time.
Status read_object(Part& part, std::uint32_t number, std::size_t limit) {
    Object& object = part.objects[number];
    Lexer lexer(part.text, object.begin, limit);
    std::size_t after_header = object.begin;
    // Checks for exactly "n 0 obj" at the offset, so a table that points elsewhere is noticed
    // before anything is copied from there.
    for (int k = 0; k < 3; ++k) {
        auto t = lexer.next();
        if (!t) return fail(std::move(t.error()));
        const std::string_view word = word_of(part.text, *t);
        const bool good = k == 0 ? integer_of(word) == number : k == 1 ? word == "0" : word == "obj";
        if (!good) return fail(fmt::format("object {} is not where the table has it", number));
        after_header = t->end;
    }
    object.value_begin = after_header;
    // The list's length before and after the scan marks off this object's patches.
    object.first_patch = part.patches.size();
    std::size_t stop = 0;
    if (Status found = find_patches(part.text, object.value_begin, limit, part.patches, &stop); !found)
        return fail(std::move(found.error()).context(fmt::format("object {}", number)));
    object.last_patch = part.patches.size();
    object.value_end = stop;
    if (part.text.substr(stop).starts_with("endobj")) {
        // Six characters for "endobj", which thus belongs to the stretch copied unchanged.
        object.end = stop + 6;
        return {};
    }
    // The stream's bytes are never read as tokens: its end is the last
    // "endstream" before the next object.
    const std::size_t close = part.text.substr(0, limit).rfind("endstream");
    // The search runs back from the limit over all earlier text, so an object without "endstream"
    // could find that of a previous one; a place before the end of this object's own "stream" is
    // therefore refused.
    if (close == std::string_view::npos || close < stop + 6)
        return fail(fmt::format("object {} has no stream end", number));
    Lexer rest(part.text, close + 9, limit);
    auto endobj = rest.next();
    if (!endobj || word_of(part.text, *endobj) != "endobj") return fail(fmt::format("object {} has no end", number));
    object.end = endobj->end;
    return {};
}

// Stops at `value_end`, so a stream object gives its dictionary. Parsing starts from the whole
// part's text, which keeps the value's offsets usable for copying.
Result<Value> object_value(const Part& part, std::uint32_t number) {
    if (number == 0 || number >= part.objects.size() || !part.objects[number].present)
        return fail(fmt::format("no object {}", number));
    const Object& object = part.objects[number];
    Parser parser(part.text, object.value_begin, object.value_end);
    return parser.value();
}

// Goes from the end of the file to the cross-reference table, then the trailer, then the objects
// in file order. The Part keeps a view of `bytes`, which must outlive it.
Result<Part> read_part(const std::vector<std::uint8_t>& bytes) {
    Part part;
    part.text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view text = part.text;
    if (!text.starts_with("%PDF-")) return fail("not a PDF");
    // The last one counts, as a PDF is read from its end.
    const std::size_t start = text.rfind("startxref");
    if (start == std::string_view::npos) return fail("no cross-reference table");
    Parser tail(text, start + 9, text.size());
    auto at = tail.token();
    if (!at) return fail(std::move(at.error()));
    const auto xref = integer_of(text.substr(at->begin, at->end - at->begin));
    if (!xref || *xref >= text.size()) return fail("no cross-reference table");

    Parser table(text, *xref, text.size());
    auto word = [&](const Token& t) { return text.substr(t.begin, t.end - t.begin); };
    auto first = table.token();
    // Only the plain table is read: a cross-reference stream starts with an object header, so its
    // first word is not "xref" and the part is refused.
    if (!first || word(*first) != "xref") return fail("no cross-reference table");
    std::vector<std::pair<std::size_t, std::uint32_t>> offsets;  // (offset, object)
    for (;;) {
        // Each turn reads one section: a first number, a count, then three tokens for each entry.
        // "trailer" in place of a first number ends the table.
        auto t = table.token();
        if (!t) return fail(std::move(t.error()));
        if (word(*t) == "trailer") break;
        auto count_token = table.token();
        if (!count_token) return fail(std::move(count_token.error()));
        const auto from = integer_of(word(*t));
        const auto count = integer_of(word(*count_token));
        // The cap of 0xFFFFFF on the sum limits how far a few digits in the table can make the
        // object list grow.
        if (!from || !count || *from + *count > 0xFFFFFFu) return fail("a bad cross-reference table");
        if (part.objects.size() < *from + *count) part.objects.resize(*from + *count);
        for (std::uint64_t k = 0; k < *count; ++k) {
            auto offset = table.token();
            // A failed token is passed down the chain, so the one test on `kind` covers all three.
            auto generation = offset ? table.token() : offset;
            auto kind = generation ? table.token() : generation;
            if (!kind) return fail("a bad cross-reference table");
            const auto number = static_cast<std::uint32_t>(*from + k);
            // A free entry has no object text; object 0 is normally one.
            if (word(*kind) == "f") continue;
            // "0000000015 00000 n" puts the object at byte 15. Its offset must lie before the
            // table, because the table's start is the limit of the last object.
            const auto where = integer_of(word(*offset));
            if (word(*kind) != "n" || word(*generation) != "00000" || !where || *where >= *xref)
                return fail(fmt::format("a bad cross-reference entry for object {}", number));
            part.objects[number].present = true;
            part.objects[number].begin = static_cast<std::size_t>(*where);
            offsets.emplace_back(static_cast<std::size_t>(*where), number);
        }
    }
    auto trailer = table.value();
    if (!trailer || trailer->kind != Value::Kind::Dictionary) return fail("a bad trailer");
    const Value* root = trailer->find("/Root");
    const Value* info = trailer->find("/Info");
    if (!root || root->kind != Value::Kind::Reference) return fail("no catalog");
    part.root = root->object;
    if (info && info->kind == Value::Kind::Reference) part.info = info->object;
    // Other keys change how the file must be read, such as /Prev for an older table or /Encrypt
    // for encrypted content, so they are refused and not dropped.
    for (std::size_t k = 0; k < trailer->keys.size(); ++k)
        if (trailer->keys[k] != "/Size" && trailer->keys[k] != "/Root" && trailer->keys[k] != "/Info")
            return fail(fmt::format("a trailer with {}", trailer->keys[k]));

    // The table goes by object number, but an object's limit is the start of the one that follows
    // it in the file.
    std::sort(offsets.begin(), offsets.end());
    if (offsets.empty()) return fail("no objects");
    part.header_end = offsets.front().first;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        // With objects at 15, 240 and 900 and the table at 1400, the second is read within 240 to
        // 900 and the last within 900 to 1400.
        const std::size_t limit = k + 1 < offsets.size() ? offsets[k + 1].first : static_cast<std::size_t>(*xref);
        if (Status read = read_object(part, offsets[k].second, limit); !read) return fail(std::move(read.error()));
        part.order.push_back(offsets[k].second);
    }
    return part;
}

// --- joining ---

// What becomes of each object of a part: its new number, 0 when it is left out.
struct Numbering {
    // Indexed by the part's own number. 0 can mean "left out" because new numbers start at 1.
    std::vector<std::uint32_t> numbers;
    // Added to the part's structure parent keys so that they do not meet those of earlier parts; 0
    // for the first part.
    std::int64_t struct_parent_shift = 0;
};

void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// The text [begin, end) with its patches applied: every reference
// renumbered, every key into the structure parent tree moved on by the
// part's shift.
Status apply_patches(const Part& part, std::size_t begin, std::size_t end, std::span<const Patch> patches,
                     const Numbering& numbering, Bytes& out) {
    // The first byte not yet written. Patches must be in ascending order and lie within the
    // stretch: with 7 becoming 31, "/Parent 7 0 R" is written as "/Parent ", "31" and " 0 R".
    std::size_t copied = begin;
    // Enough for any 64-bit number, which has at most 20 digits.
    char digits[24];
    for (const Patch& patch : patches) {
        append(out, part.text.substr(copied, patch.begin - copied));
        std::uint64_t value = 0;
        if (patch.struct_parent) {
            value = patch.value + static_cast<std::uint64_t>(numbering.struct_parent_shift);
        } else {
            // Writing the 0 would leave a reference to nothing, so the join fails. The size test
            // comes first because a reference may name a number past the part's table.
            if (patch.value >= numbering.numbers.size() || numbering.numbers[patch.value] == 0)
                return fail(fmt::format("a reference to object {} that is left out", patch.value));
            value = numbering.numbers[patch.value];
        }
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        out.insert(out.end(), digits, written.ptr);
        copied = patch.begin + patch.length;
    }
    // What follows the last patch, or the whole stretch when there is none.
    append(out, part.text.substr(copied, end - copied));
    return {};
}

// The same for a stretch of text not read before (a value of a catalog object).
Status append_renumbered(const Part& part, std::size_t begin, std::size_t end, const Numbering& numbering, Bytes& out) {
    // Patches kept by read_object are grouped by object and not by value, so those of a single
    // value are looked for again.
    std::vector<Patch> patches;
    if (Status found = find_patches(part.text, begin, end, patches); !found) return fail(std::move(found.error()));
    return apply_patches(part, begin, end, patches, numbering, out);
}

// The objects a part's catalog holds that the joined file makes anew.
struct CatalogObjects {
    // This and the numbers below are the part's own, with 0 for an object the part does not have.
    std::uint32_t pages = 0;
    std::uint32_t struct_root = 0;
    std::uint32_t parent_tree = 0;
    std::uint32_t names = 0;
    std::uint32_t dests = 0;
    Value catalog;
    std::vector<std::uint32_t> kids;         // the pages
    std::vector<std::uint32_t> struct_kids;  // the structure tree root's children
    // Keys as the part has them, before the shift.
    std::vector<std::pair<std::uint64_t, Value>> parent_entries;
    // The name without its parentheses, as a view of the part's text.
    std::vector<std::pair<std::string_view, Value>> dest_entries;
};

// A dictionary written in place is refused: the caller needs an object number, by which join()
// leaves the old object out.
Result<std::uint32_t> reference_at(const Value& dictionary, std::string_view key) {
    const Value* v = dictionary.find(key);
    if (!v || v->kind != Value::Kind::Reference) return fail(fmt::format("no {}", key));
    return v->object;
}

// These dictionaries are written anew with known keys only, so any other key would vanish from the
// result without a word.
Status only_keys(const Value& dictionary, std::initializer_list<std::string_view> allowed, std::string_view what) {
    for (std::string_view key : dictionary.keys)
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return fail(fmt::format("{} with {}", what, key));
    return {};
}

Result<CatalogObjects> read_catalog(const Part& part, bool first) {
    CatalogObjects c;
    auto catalog = object_value(part, part.root);
    if (!catalog || catalog->kind != Value::Kind::Dictionary) return fail("no catalog");
    c.catalog = std::move(*catalog);
    // The first part's catalog may hold more, since join() copies its other keys. A later part's
    // /MarkInfo is accepted but not carried over.
    if (!first) {
        // A later part's outline, if it had one, would be lost.
        if (Status keys =
                only_keys(c.catalog, {"/Type", "/Pages", "/StructTreeRoot", "/MarkInfo", "/Names"}, "a catalog");
            !keys)
            return fail(std::move(keys.error()));
    }

    auto pages = reference_at(c.catalog, "/Pages");
    if (!pages) return fail(std::move(pages.error()));
    c.pages = *pages;
    auto tree = object_value(part, c.pages);
    if (!tree || tree->kind != Value::Kind::Dictionary) return fail("no page tree");
    // Attributes that pages inherit from the tree, such as /MediaBox or /Resources, would be lost
    // with it, so a tree that has them is refused.
    if (Status keys = only_keys(*tree, {"/Type", "/Kids", "/Count"}, "a page tree"); !keys)
        return fail(std::move(keys.error()));
    const Value* kids = tree->find("/Kids");
    if (!kids || kids->kind != Value::Kind::Array) return fail("a page tree without pages");
    for (const Value& kid : kids->items) {
        if (kid.kind != Value::Kind::Reference) return fail("a page tree with a page that is no reference");
        c.kids.push_back(kid.object);
    }

    if (c.catalog.find("/StructTreeRoot")) {
        auto root = reference_at(c.catalog, "/StructTreeRoot");
        if (!root) return fail(std::move(root.error()));
        c.struct_root = *root;
        auto value = object_value(part, c.struct_root);
        if (!value || value->kind != Value::Kind::Dictionary) return fail("no structure tree");
        if (Status keys = only_keys(*value, {"/Type", "/ParentTree", "/K"}, "a structure tree"); !keys)
            return fail(std::move(keys.error()));
        if (const Value* k = value->find("/K")) {
            // /K may be one reference or an array of them; wrapping the single one lets the loop
            // serve both.
            const std::vector<Value> single{*k};
            for (const Value& kid : k->kind == Value::Kind::Array ? k->items : single) {
                if (kid.kind != Value::Kind::Reference) return fail("a structure tree child that is no reference");
                c.struct_kids.push_back(kid.object);
            }
        }
        if (value->find("/ParentTree")) {
            auto parent = reference_at(*value, "/ParentTree");
            if (!parent) return fail(std::move(parent.error()));
            c.parent_tree = *parent;
            auto nums = object_value(part, c.parent_tree);
            if (!nums || nums->kind != Value::Kind::Dictionary) return fail("no parent tree");
            if (Status keys = only_keys(*nums, {"/Nums"}, "a parent tree"); !keys) return fail(std::move(keys.error()));
            const Value* entries = nums->find("/Nums");
            if (!entries || entries->kind != Value::Kind::Array || entries->items.size() % 2 != 0)
                return fail("a parent tree without its keys");
            // Keys and values take turns: "[0 12 0 R 1 [13 0 R]]" has four items and gives two
            // entries, key 0 with a reference and key 1 with an array.
            for (std::size_t k = 0; k < entries->items.size(); k += 2) {
                const Value& key = entries->items[k];
                const auto number = key.kind == Value::Kind::Number
                                        ? integer_of(part.text.substr(key.begin, key.end - key.begin))
                                        : std::nullopt;
                if (!number) return fail("a parent tree key that is no number");
                c.parent_entries.emplace_back(*number, entries->items[k + 1]);
            }
        }
    }

    if (c.catalog.find("/Names")) {
        auto names = reference_at(c.catalog, "/Names");
        if (!names) return fail(std::move(names.error()));
        c.names = *names;
        auto value = object_value(part, c.names);
        if (!value || value->kind != Value::Kind::Dictionary) return fail("no name dictionary");
        if (Status keys = only_keys(*value, {"/Dests"}, "a name dictionary"); !keys)
            return fail(std::move(keys.error()));
        if (value->find("/Dests")) {
            auto dests = reference_at(*value, "/Dests");
            if (!dests) return fail(std::move(dests.error()));
            c.dests = *dests;
            auto tree = object_value(part, c.dests);
            if (!tree || tree->kind != Value::Kind::Dictionary) return fail("no destinations");
            if (Status keys = only_keys(*tree, {"/Names"}, "a destination tree"); !keys)
                return fail(std::move(keys.error()));
            const Value* entries = tree->find("/Names");
            if (!entries || entries->kind != Value::Kind::Array || entries->items.size() % 2 != 0)
                return fail("a destination tree without its names");
            for (std::size_t k = 0; k < entries->items.size(); k += 2) {
                const Value& key = entries->items[k];
                const std::string_view text = part.text.substr(key.begin, key.end - key.begin);
                // Names are compared as written: one with an escape could sort elsewhere.
                if (key.kind != Value::Kind::String || !text.starts_with('(') ||
                    text.find('\\') != std::string_view::npos)
                    return fail("a destination name that is no plain string");
                // "(p12)" is kept as "p12". A token that starts with '(' also ends with ')', so
                // there are at least two characters to take off.
                c.dest_entries.emplace_back(text.substr(1, text.size() - 2), entries->items[k + 1]);
            }
        }
    }
    return c;
}

// Reads all parts before it writes a byte, because the numbers of the joined trees follow those of
// the last part's objects and early objects already refer to them.
Result<std::vector<std::uint8_t>> join(std::span<const std::vector<std::uint8_t>> parts) {
    std::vector<Part> inputs;
    std::vector<CatalogObjects> catalogs;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        auto part = read_part(parts[p]);
        if (!part) return fail(std::move(part.error()).context(fmt::format("part {}", p + 1)));
        auto catalog = read_catalog(*part, p == 0);
        if (!catalog) return fail(std::move(catalog.error()).context(fmt::format("part {}", p + 1)));
        inputs.push_back(std::move(*part));
        catalogs.push_back(std::move(*catalog));
    }
    if (inputs.empty()) return fail("no parts");

    // New numbers, in the order the objects are written: each part's own
    // objects in turn, then the joined page tree, structure tree, name tree
    // and catalog.
    std::uint32_t next = 1;
    // One numbering for each part, as the same old number means a different object in each.
    std::vector<Numbering> numberings(inputs.size());
    std::int64_t shift = 0;
    for (std::size_t p = 0; p < inputs.size(); ++p) {
        const Part& part = inputs[p];
        const CatalogObjects& c = catalogs[p];
        Numbering& numbering = numberings[p];
        numbering.numbers.assign(part.objects.size(), 0);
        // If the first part uses keys 0 to 4, the shift is 5 for the second, whose key 0 becomes
        // 5.
        numbering.struct_parent_shift = shift;
        // Past every key the part uses, also one that has no entry in its tree.
        for (const auto& [key, value] : c.parent_entries)
            shift = std::max<std::int64_t>(shift, numbering.struct_parent_shift + static_cast<std::int64_t>(key) + 1);
        for (const Patch& patch : part.patches)
            if (patch.struct_parent)
                shift = std::max<std::int64_t>(
                    shift, numbering.struct_parent_shift + static_cast<std::int64_t>(patch.value) + 1);
        for (std::uint32_t number : part.order) {
            // The catalog and the trees are replaced by joined ones, and only the first part's
            // document information is kept.
            const bool made_anew = number == part.root || number == c.pages || number == c.struct_root ||
                                   number == c.parent_tree || number == c.names || number == c.dests ||
                                   (p > 0 && number == part.info);
            if (!made_anew) numbering.numbers[number] = next++;
        }
    }
    const std::uint32_t pages = next++;
    const bool structure = std::any_of(catalogs.begin(), catalogs.end(), [](const auto& c) { return c.struct_root; });
    const std::uint32_t struct_root = structure ? next++ : 0;
    const std::uint32_t parent_tree = structure ? next++ : 0;
    // Asks for entries and not for the objects, so parts with only empty destination trees get
    // none in the result.
    const bool dests =
        std::any_of(catalogs.begin(), catalogs.end(), [](const auto& c) { return !c.dest_entries.empty(); });
    const std::uint32_t names = dests ? next++ : 0;
    const std::uint32_t dest_tree = dests ? next++ : 0;
    // Taken last, so `next` is now one more than the highest number, as the table's count and
    // /Size need.
    const std::uint32_t catalog = next++;
    // The page tree and the structure tree root stand in for each part's own.
    for (std::size_t p = 0; p < inputs.size(); ++p) {
        // Pages point back to their page tree and structure elements to their root, so both old
        // numbers must lead to the joined objects. The old catalog, parent tree and name objects
        // stay at 0, and a reference to one fails the join.
        numberings[p].numbers[catalogs[p].pages] = pages;
        if (catalogs[p].struct_root) numberings[p].numbers[catalogs[p].struct_root] = struct_root;
    }

    std::size_t size = 0;
    for (const auto& bytes : parts) size += bytes.size();
    Bytes out;
    // A sixteenth is added for longer numbers and the new objects, 17 MB for parts of 16 MB in
    // all. It only saves reallocations; the output may grow past it.
    out.reserve(size + size / 16);
    // Indexed by new number; 0 means not written yet, which is checked before the table is
    // written.
    std::vector<std::size_t> offsets(next, 0);
    // The header, and with it the stated PDF version, is the first part's; those of later parts
    // are dropped.
    append(out, inputs[0].text.substr(0, inputs[0].header_end));

    // For values that go into a joined object: the references in them still carry the numbers of
    // part `p`.
    auto renumbered = [&](std::size_t p, const Value& value) -> Result<Bytes> {
        Bytes text;
        if (Status s = append_renumbered(inputs[p], value.begin, value.end, numberings[p], text); !s)
            return fail(std::move(s.error()).context(fmt::format("part {}", p + 1)));
        return text;
    };
    auto start_object = [&](std::uint32_t number) {
        // Noted before the header is appended, since the table must point at the first digit of
        // the object number.
        offsets[number] = out.size();
        append(out, fmt::format("{} 0 obj\n", number));
    };

    for (std::size_t p = 0; p < inputs.size(); ++p) {
        const Part& part = inputs[p];
        for (std::uint32_t number : part.order) {
            const std::uint32_t to = numberings[p].numbers[number];
            // The old page tree and structure root have a number, but it is that of the joined
            // object written below; copying them too would define it twice.
            if (to == 0 || to == pages || to == struct_root) continue;
            const Object& object = part.objects[number];
            offsets[to] = out.size();
            // No line break, because the copied text starts directly after the old "obj" and
            // brings its own white space.
            append(out, fmt::format("{} 0 obj", to));
            const std::span<const Patch> patches(part.patches.data() + object.first_patch,
                                                 object.last_patch - object.first_patch);
            if (Status s = apply_patches(part, object.value_begin, object.value_end, patches, numberings[p], out); !s)
                return fail(std::move(s.error()).context(fmt::format("part {}, object {}", p + 1, number)));
            // The stream's bytes are copied unchanged, so its /Length still holds, whether given
            // in place or through a renumbered reference.
            append(out, part.text.substr(object.value_end, object.end - object.value_end));
            append(out, "\n");
        }
    }

    std::size_t count = 0;
    start_object(pages);
    append(out, "<< /Type /Pages\n   /Kids [");
    for (std::size_t p = 0; p < inputs.size(); ++p) {
        // Pages keep the order of the parts and, within a part, of its page tree; parts of 256 and
        // 100 pages give a /Count of 356.
        for (std::uint32_t kid : catalogs[p].kids) {
            // The number comes straight from the part's page tree and may lie past its table, so
            // the size is tested first.
            if (kid >= numberings[p].numbers.size() || numberings[p].numbers[kid] == 0)
                return fail(fmt::format("part {}: a page that is left out", p + 1));
            append(out, fmt::format(" {} 0 R", numberings[p].numbers[kid]));
            ++count;
        }
    }
    append(out, fmt::format(" ]\n   /Count {}\n>>\nendobj\n", count));

    if (structure) {
        start_object(struct_root);
        append(out, fmt::format("<< /Type /StructTreeRoot\n   /ParentTree {} 0 R\n   /K [", parent_tree));
        for (std::size_t p = 0; p < inputs.size(); ++p) {
            // A part without a structure tree has no children here and adds nothing.
            for (std::uint32_t kid : catalogs[p].struct_kids) {
                if (kid >= numberings[p].numbers.size() || numberings[p].numbers[kid] == 0)
                    return fail(fmt::format("part {}: a structure element that is left out", p + 1));
                append(out, fmt::format(" {} 0 R", numberings[p].numbers[kid]));
            }
        }
        append(out, " ]\n>>\nendobj\n");
        start_object(parent_tree);
        append(out, "<< /Nums [\n");
        for (std::size_t p = 0; p < inputs.size(); ++p) {
            // A number tree needs ascending keys. They are, provided each part's own are, because
            // a part's shift lies past all keys before it.
            for (const auto& [key, value] : catalogs[p].parent_entries) {
                auto text = renumbered(p, value);
                if (!text) return fail(std::move(text.error()));
                // The key stands outside the value's text, so renumbered() did not move it: key 2
                // with a shift of 5 is written as 7.
                append(out, fmt::format("   {} ", static_cast<std::int64_t>(key) + numberings[p].struct_parent_shift));
                out.insert(out.end(), text->begin(), text->end());
                append(out, "\n");
            }
        }
        append(out, "  ]\n>>\nendobj\n");
    }

    if (dests) {
        start_object(names);
        append(out, fmt::format("<< /Dests {} 0 R >>\nendobj\n", dest_tree));
        // A name tree's keys stand in order.
        std::vector<std::pair<std::string_view, std::pair<std::size_t, const Value*>>> entries;
        // Holds pointers into `catalogs`, which must not change until the entries are written.
        for (std::size_t p = 0; p < inputs.size(); ++p)
            for (const auto& [name, value] : catalogs[p].dest_entries) entries.push_back({name, {p, &value}});
        // Sorted across all parts by their bytes. A name found in two parts is written twice, the
        // earlier part's first.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        start_object(dest_tree);
        append(out, "<< /Names [\n");
        for (const auto& [name, where] : entries) {
            auto text = renumbered(where.first, *where.second);
            if (!text) return fail(std::move(text.error()));
            // Puts back the parentheses that read_catalog took off; with no backslash in the name,
            // nothing needs escaping.
            append(out, fmt::format("   ({}) ", name));
            out.insert(out.end(), text->begin(), text->end());
            append(out, "\n");
        }
        append(out, "  ]\n>>\nendobj\n");
    }

    // The first part's catalog, its own objects' places taken by the joined ones.
    start_object(catalog);
    append(out, "<< /Type /Catalog\n   /Pages " + fmt::format("{} 0 R", pages));
    const Value& first = catalogs[0].catalog;
    for (std::size_t k = 0; k < first.keys.size(); ++k) {
        const std::string_view key = first.keys[k];
        // These are written by join() itself, and a second copy would repeat the key with an old
        // object's number.
        if (key == "/Type" || key == "/Pages" || key == "/StructTreeRoot" || key == "/Names") continue;
        auto text = renumbered(0, first.items[k]);
        if (!text) return fail(std::move(text.error()));
        append(out, fmt::format("\n   {} ", key));
        out.insert(out.end(), text->begin(), text->end());
    }
    // Depends on the joined result and not on the first part, which may lack a structure tree that
    // a later part has.
    if (structure) append(out, fmt::format("\n   /StructTreeRoot {} 0 R", struct_root));
    if (dests) append(out, fmt::format("\n   /Names {} 0 R", names));
    append(out, "\n>>\nendobj\n");

    const std::size_t xref = out.size();
    // One section from object 0, the head of the free list, up to the last number. The format
    // fixes each entry at 20 bytes, so the space before the line break is needed.
    append(out, fmt::format("xref\n0 {}\n0000000000 65535 f \n", next));
    for (std::uint32_t n = 1; n < next; ++n) {
        // A number given out but never written would leave an entry pointing at the start of the
        // file, so the join fails instead.
        if (offsets[n] == 0) return fail(fmt::format("object {} was not written", n));
        // Ten digits with leading zeros: an offset of 4711 becomes 0000004711.
        append(out, fmt::format("{:010} 00000 n \n", offsets[n]));
    }
    append(out, fmt::format("trailer\n<< /Size {}\n   /Root {} 0 R\n", next, catalog));
    // Names the first part's information object by its new number; without one the key is left
    // out.
    if (inputs[0].info && inputs[0].info < numberings[0].numbers.size() && numberings[0].numbers[inputs[0].info] != 0)
        append(out, fmt::format("   /Info {} 0 R\n", numberings[0].numbers[inputs[0].info]));
    // Readers find the table through this offset, which was taken just before "xref" was appended.
    append(out, fmt::format(">>\nstartxref\n{}\n%%EOF\n", xref));
    return out;
}

}  // namespace pdf_join_detail

// The result owns its bytes, so the parts need to last only for the call. A single part goes
// through the same rewriting, and an empty list is an error.
Result<std::vector<std::uint8_t>> join_pdf_parts(std::span<const std::vector<std::uint8_t>> parts) {
    return pdf_join_detail::join(parts);
}

}  // namespace vantorel
