/*
 * Turns the JSON text of a comment file into a CommentFile and writes one back as text. Reading
 * runs from the outside in: parse_comment_file parses the text, and each reader hands
 * json::read_record a table of keys with a callback that stores the value for the key at index i,
 * passing nested records on to their own readers. Writing mirrors this through comment_json and
 * anchor_json. Both directions have to stay in step, because a key the writers leave out when
 * empty must be optional for the readers.
 */
#include "records/text_comments/comment_file.h"

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "support/base/content_hash.h"
#include "support/base/text_rules.h"
#include "support/json/json.h"

namespace vantorel {

namespace {

using json::assign;
using json::Decoder;
using json::Field;
using json::RecordShape;
using json::Value;
using Json = nlohmann::ordered_json;

// Indexed by the value of TagColour, so the names must stand in the order of the enumerators:
// Orange is 2 and gives "orange". parse_tag_colour casts an index back the same way, so a new
// colour needs the same position in both places.
constexpr std::array<std::string_view, 7> colour_names = {"purple", "teal",  "orange", "pink",
                                                          "brown",  "slate", "olive"};
// In the order of CarriedState, because read_carried casts the matched index straight to the
// enumerator.
constexpr std::array<std::string_view, 3> state_names = {"not_changed", "changed", "deleted"};

Result<TextAnchor> read_anchor(const Decoder& d, const Value& v) {
    // The callback gets a key's index in this array, so the case numbers below follow its order:
    // with "clause" moved to the front, its value would reach the paragraph case. None of the five
    // keys is required, so an empty object gives a default anchor.
    static constexpr std::array<Field, 5> fields = {Field{"paragraph"}, Field{"quote"}, Field{"prefix"},
                                                    Field{"suffix"}, Field{"clause"}};
    TextAnchor a;
    auto s = json::read_record(d, v, RecordShape{"TextAnchor", fields}, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
        case 0: return assign(json::read_u64(d, f, "usize"), a.paragraph);
        case 1: return assign(json::read_string(d, f), a.quote);
        case 2: return assign(json::read_string(d, f), a.prefix);
        case 3: return assign(json::read_string(d, f), a.suffix);
        default: return assign(json::read_string(d, f), a.clause);
        }
    });
    // On an error the half-filled record is dropped and the message goes up as it is; the other
    // readers do the same.
    if (!s) return std::unexpected(std::move(s.error()));
    return a;
}

Result<Reply> read_reply(const Decoder& d, const Value& v) {
    // The second argument of Field marks a key that must be present: a reply without "text" is an
    // error, while a missing author or date stays an empty string.
    static constexpr std::array<Field, 3> fields = {Field{"author"}, Field{"date"}, Field{"text", true}};
    Reply r;
    auto s = json::read_record(d, v, RecordShape{"Reply", fields}, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
        case 0: return assign(json::read_string(d, f), r.author);
        case 1: return assign(json::read_string(d, f), r.date);
        default: return assign(json::read_string(d, f), r.text);
        }
    });
    if (!s) return std::unexpected(std::move(s.error()));
    return r;
}

Result<Resolved> read_resolved(const Decoder& d, const Value& v) {
    static constexpr std::array<Field, 2> fields = {Field{"by"}, Field{"at"}};
    Resolved r;
    auto s = json::read_record(d, v, RecordShape{"Resolved", fields}, [&](std::size_t i, const Value& f) -> Status {
        return assign(json::read_string(d, f), i == 0 ? r.by : r.at);
    });
    if (!s) return std::unexpected(std::move(s.error()));
    return r;
}

Result<Carried> read_carried(const Decoder& d, const Value& v) {
    static constexpr std::array<Field, 3> fields = {Field{"from", true}, Field{"from_name"}, Field{"state", true}};
    Carried c;
    auto s = json::read_record(d, v, RecordShape{"Carried", fields}, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
        case 0: return assign(json::read_string(d, f), c.from);
        case 1: return assign(json::read_string(d, f), c.from_name);
        default: {
            // The word comes back as its index in state_names, so "changed" gives 1, which is
            // CarriedState::Changed. The index has to be cast before it is stored, hence the
            // separate step.
            auto state = json::read_variant(d, f, state_names, false);
            if (!state) return std::unexpected(std::move(state.error()));
            c.state = static_cast<CarriedState>(*state);
            return {};
        }
        }
    });
    if (!s) return std::unexpected(std::move(s.error()));
    return c;
}

Result<TextComment> read_comment(const Decoder& d, const Value& v) {
    // Ten keys for indexes 0 to 9, with the default case taking 9, "carried". The anchor must be
    // present even though each of its own keys may be missing.
    static constexpr std::array<Field, 10> fields = {
        Field{"id", true}, Field{"uid", true}, Field{"anchor", true}, Field{"text"},    Field{"tags"},
        Field{"author"},   Field{"created"},   Field{"resolved"},     Field{"replies"}, Field{"carried"}};
    TextComment c;
    auto s = json::read_record(d, v, RecordShape{"TextComment", fields}, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
        case 0: return assign(json::read_u32(d, f), c.id);
        case 1: return assign(json::read_string(d, f), c.uid);
        case 2: return assign(read_anchor(d, f), c.anchor);
        case 3: return assign(json::read_string(d, f), c.text);
        case 4: return assign(json::read_string_list(d, f), c.tags);
        case 5: return assign(json::read_string(d, f), c.author);
        case 6: return assign(json::read_string(d, f), c.created);
        case 7:
            return assign(json::read_nullable<Resolved>(f, [&](const Value& r) { return read_resolved(d, r); }),
                          c.resolved);
        case 8:
            return assign(json::read_list<Reply>(d, f, [&](const Value& r) { return read_reply(d, r); }), c.replies);
        default:
            return assign(json::read_nullable<Carried>(f, [&](const Value& r) { return read_carried(d, r); }),
                          c.carried);
        }
    });
    if (!s) return std::unexpected(std::move(s.error()));
    return c;
}

// The paragraph number and the quote are written even when zero or empty; the other three are left
// out when empty and read back as empty strings.
Json anchor_json(const TextAnchor& a) {
    Json j = Json::object();
    j["paragraph"] = a.paragraph;
    j["quote"] = a.quote;
    if (!a.prefix.empty()) j["prefix"] = a.prefix;
    if (!a.suffix.empty()) j["suffix"] = a.suffix;
    if (!a.clause.empty()) j["clause"] = a.clause;
    return j;
}

Json comment_json(const TextComment& c) {
    // ordered_json keeps keys in the order they are first assigned, so the order of these
    // statements is the key order in the file.
    Json j = Json::object();
    j["id"] = c.id;
    j["uid"] = c.uid;
    j["anchor"] = anchor_json(c.anchor);
    j["text"] = c.text;
    if (!c.tags.empty()) j["tags"] = c.tags;
    j["author"] = c.author;
    j["created"] = c.created;
    // An nlohmann initializer list made up of pairs that each begin with a string becomes an
    // object, not an array. An unresolved comment gets no key at all rather than a null.
    if (c.resolved) j["resolved"] = Json{{"by", c.resolved->by}, {"at", c.resolved->at}};
    if (!c.replies.empty()) {
        Json replies = Json::array();
        for (const Reply& r : c.replies)
            replies.push_back(Json{{"author", r.author}, {"date", r.date}, {"text", r.text}});
        j["replies"] = std::move(replies);
    }
    if (c.carried) {
        Json carried = Json::object();
        carried["from"] = c.carried->from;
        if (!c.carried->from_name.empty()) carried["from_name"] = c.carried->from_name;
        carried["state"] = carried_state_name(c.carried->state);
        j["carried"] = std::move(carried);
    }
    return j;
}

}  // namespace

std::string_view tag_colour_name(TagColour colour) { return colour_names[static_cast<std::size_t>(colour)]; }

std::optional<TagColour> parse_tag_colour(std::string_view text) {
    // For " Teal " the trimmed name is "Teal", which matches index 1 and gives TagColour::Teal.
    // Blank text matches no name and gives nullopt.
    const std::string name = trim_whitespace(text);
    for (std::size_t i = 0; i < colour_names.size(); ++i)
        if (equal_ignoring_ascii_case(name, colour_names[i])) return static_cast<TagColour>(i);
    return std::nullopt;
}

std::string_view carried_state_name(CarriedState state) { return state_names[static_cast<std::size_t>(state)]; }

bool is_comment_file_name(std::string_view name) {
    // The suffix test must come first: it proves that the name has at least the 14 characters
    // subtracted next, so the length cannot wrap below zero.
    return name.ends_with(comment_file_suffix) && is_hash_hex(name.substr(0, name.size() - comment_file_suffix.size()));
}

Result<CommentFile> parse_comment_file(std::string_view text) {
    auto root = json::parse(text);
    if (!root) return std::unexpected(std::move(root.error()));
    Decoder d(text);
    static constexpr std::array<Field, 7> fields = {Field{"version", true}, Field{"document"},    Field{"saved"},
                                                    Field{"tags"},          Field{"tag_colours"}, Field{"next_id"},
                                                    Field{"comments"}};
    CommentFile file;
    // The member defaults to 1; clearing it leaves the required "version" key as the only source
    // of the number, which is not compared with 1 here.
    file.version = 0;
    auto s =
        json::read_record(d, *root, RecordShape{"CommentFile", fields}, [&](std::size_t i, const Value& f) -> Status {
            switch (i) {
            case 0: return assign(json::read_u32(d, f), file.version);
            case 1: return assign(json::read_string(d, f), file.document);
            case 2: return assign(json::read_string(d, f), file.saved);
            case 3: return assign(json::read_string_list(d, f), file.tags);
            // Colours stay plain strings and are not matched against colour_names, so an unknown
            // colour name survives reading and writing.
            case 4: return assign(json::read_string_map(d, f), file.tag_colours);
            case 5: return assign(json::read_u32(d, f), file.next_id);
            default:
                return assign(json::read_list<TextComment>(d, f, [&](const Value& c) { return read_comment(d, c); }),
                              file.comments);
            }
        });
    if (!s) return std::unexpected(std::move(s.error()));
    return file;
}

std::string comment_file_json(const CommentFile& file) {
    Json j = Json::object();
    j["version"] = 1;
    j["document"] = file.document;
    j["saved"] = file.saved;
    // Written even when empty, as is the comments array below, while a comment's own tags are left
    // out when there are none.
    j["tags"] = file.tags;
    if (!file.tag_colours.empty()) {
        Json colours = Json::object();
        // The map is sorted by tag, so equal contents give the same text whatever order the tags
        // were added in.
        for (const auto& [tag, colour] : file.tag_colours) colours[tag] = colour;
        j["tag_colours"] = std::move(colours);
    }
    j["next_id"] = file.next_id;
    Json comments = Json::array();
    for (const TextComment& c : file.comments) comments.push_back(comment_json(c));
    j["comments"] = std::move(comments);
    return json::write_pretty(j);
}

}  // namespace vantorel
