/*
 * Decodes the JSON text of a review file into plain structs. parse_review_file builds the value
 * tree and reads the root record, handing list elements to read_group and read_change; the first
 * failure ends the reading and becomes the result. Only the shape of the data is checked: colour
 * names, group ids and fingerprints pass through as stored, and load_review judges them
 * afterwards.
 */
#include "records/review/review_file.h"

#include <array>

#include <fmt/format.h>

#include "support/json/json.h"

namespace vantorel {

namespace {

using json::assign;
using json::Decoder;
using json::Field;
using json::RecordShape;
using json::Value;

// The order must follow ChangeDecision, because positions here are cast to the enum and back:
// "decline" is at 1, the value of Decline.
constexpr std::array<std::string_view, 2> decision_names = {"accept", "decline"};

Result<StoredGroupEntry> read_group(const Decoder& d, const Value& v) {
    // The switch below goes by position in this table, so a field added or moved here needs its
    // case changed too.
    static constexpr std::array<Field, 4> fields = {Field{"id", true}, Field{"title", true}, Field{"rationale"},
                                                    Field{"colour"}};
    StoredGroupEntry g;
    auto s = json::read_record(d, v, RecordShape{"GroupEntry", fields}, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
        case 0: return assign(json::read_u32(d, f), g.id);
        case 1: return assign(json::read_string(d, f), g.title);
        case 2: return assign(json::read_string(d, f), g.rationale);
        default:
            // Position 3, the colour. A null is accepted and leaves the group without one.
            return assign(json::read_nullable<std::string>(f, [&](const Value& c) { return json::read_string(d, c); }),
                          g.colour);
        }
    });
    if (!s) return std::unexpected(std::move(s.error()));
    return g;
}

// The annotation fields of an entry are read once the whole entry has been
// seen, so their failures are reported at its closing brace.
Status read_held_fields(const Decoder& d, const std::vector<const json::Member*>& held, ChangeEntry& e) {
    // The positions match the cases of the switch below; decision, at 4, is the default case.
    static constexpr std::array<std::string_view, 5> names = {"tags", "note", "reviewed", "group", "decision"};
    std::array<bool, 5> seen{};
    for (const json::Member* m : held) {
        std::size_t i = 0;
        while (i < names.size() && names[i] != m->key) ++i;
        // An unknown key is skipped, so an entry with extra fields still loads.
        if (i == names.size()) continue;
        // The check comes before the value is read, so a repeated field fails even when both
        // values are the same.
        if (seen[i]) return fail(d.error_at(fmt::format("duplicate field `{}`", m->key), 0));
        seen[i] = true;
        const Value& f = m->value;
        Status s;
        switch (i) {
        case 0: s = assign(json::read_string_list(d, f), e.tags); break;
        case 1: s = assign(json::read_string(d, f), e.note); break;
        case 2: s = assign(json::read_bool(d, f), e.reviewed); break;
        case 3:
            s = assign(json::read_nullable<std::uint32_t>(f, [&](const Value& g) { return json::read_u32(d, g); }),
                       e.group);
            break;
        default: {
            // A null decision leaves the entry undecided, as if the field were absent.
            if (f.kind == json::Kind::Null) break;
            auto decision = json::read_variant(d, f, decision_names, true);
            if (!decision) return std::unexpected(std::move(decision.error()));
            e.decision = static_cast<ChangeDecision>(*decision);
            break;
        }
        }
        if (!s) return s;
    }
    return {};
}

// Goes over the members by hand instead of through read_record, because the two groups of fields
// report failures at different places. The fields that place the entry are read where they stand;
// the others are set aside for read_held_fields.
Result<StoredChangeEntry> read_change(const Decoder& d, const Value& v) {
    if (v.kind != json::Kind::Object) return fail(d.invalid_type(v, "struct ChangeEntry"));
    StoredChangeEntry c;
    bool seen_change = false;
    bool seen_fingerprint = false;
    // Points into v.members, which the caller keeps for the length of this call.
    std::vector<const json::Member*> held;
    for (const json::Member& m : v.members) {
        if (m.key == "change" || m.key == "fingerprint") {
            // Picks the flag of the field at hand, so that both fields share one duplicate check.
            bool& seen = m.key == "change" ? seen_change : seen_fingerprint;
            if (seen) return fail(d.error_at(fmt::format("duplicate field `{}`", m.key), m.key_end));
            seen = true;
            Status s = m.key == "change" ? assign(json::read_u64(d, m.value, "usize"), c.change)
                                         : assign(json::read_string(d, m.value), c.fingerprint);
            if (!s) return std::unexpected(std::move(s.error()));
        } else {
            held.push_back(&m);
        }
    }
    // Comes before the held fields are read, so an entry that lacks its index and also has a bad
    // note reports the missing index. A missing fingerprint is no error: it stays empty, and
    // load_review then places the entry by index.
    if (!seen_change) return fail(d.error_at("missing field `change`", v.end));
    if (auto s = read_held_fields(d.fixed_at(v.end), held, c.entry); !s) return std::unexpected(std::move(s.error()));
    return c;
}

}  // namespace

std::string_view change_decision_name(ChangeDecision decision) {
    // The inverse of the cast in read_held_fields; write_review_file stores this name.
    return decision_names[static_cast<std::size_t>(decision)];
}

Result<ReviewFile> parse_review_file(std::string_view text) {
    auto root = json::parse(text);
    if (!root) return std::unexpected(std::move(root.error()));
    Decoder d(text);
    // As in read_group, the position in the table selects the case: version is 0 and changes, the
    // default case, is 7.
    static constexpr std::array<Field, 8> fields = {Field{"version", true}, Field{"original"}, Field{"revised"},
                                                    Field{"saved"},         Field{"tags"},     Field{"tag_colours"},
                                                    Field{"groups"},        Field{"changes"}};
    // Optional fields that the file lacks keep the defaults set here, such as empty lists.
    ReviewFile file;
    auto s =
        json::read_record(d, *root, RecordShape{"ReviewFile", fields}, [&](std::size_t i, const Value& f) -> Status {
            switch (i) {
            // The number is only read here; load_review decides which versions it accepts.
            case 0: return assign(json::read_u32(d, f), file.version);
            case 1: return assign(json::read_string(d, f), file.original);
            case 2: return assign(json::read_string(d, f), file.revised);
            case 3: return assign(json::read_string(d, f), file.saved);
            case 4: return assign(json::read_string_list(d, f), file.tags);
            case 5: return assign(json::read_string_map(d, f), file.tag_colours);
            case 6:
                return assign(json::read_list<StoredGroupEntry>(d, f, [&](const Value& g) { return read_group(d, g); }),
                              file.groups);
            default:
                // One bad entry fails the whole file, so there is no partly read review.
                return assign(
                    json::read_list<StoredChangeEntry>(d, f, [&](const Value& c) { return read_change(d, c); }),
                    file.changes);
            }
        });
    if (!s) return std::unexpected(std::move(s.error()));
    return file;
}

}  // namespace vantorel
