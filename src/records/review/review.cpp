/*
 * Turns the text of a stored review into a Review laid over the changes of the current comparison,
 * and answers questions about its groups. load_review fills the tag catalogue, then the colours,
 * then the groups, and takes the change entries last because they refer to tags and groups.
 * match_fingerprint decides which current changes an entry lands on. load_comparison_review finds
 * the file through the hashes of both documents' bytes and turns a failure at any step into no
 * review.
 */
#include "records/review/review.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "support/base/content_hash.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// Splits at runs of Unicode white space and joins the words with one blank.
std::string normalise_words(std::string_view text) {
    std::string out;
    std::string word;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    // Works through the bytes one code point at a time; "  a \t b " gives "a b".
    while (i < length) {
        std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence. Such bytes count as part of a
        // word and are copied unchanged.
        if (c >= 0 && u_isUWhiteSpace(c)) {
            if (!word.empty()) {
                if (!out.empty()) out += ' ';
                out += word;
                word.clear();
            }
        } else {
            word.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    // The last word has no white space after it when the text ends there, so it is added here.
    if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// The catalogue entry a normalised tag names, if any.
const std::string* find_tag(const Review& review, const std::string& normalised) {
    // The tag is lowered at most once, and not at all when the first name already matches by the
    // ASCII comparison. The first match in catalogue order wins.
    std::optional<std::string> lowered;
    for (const std::string& name : review.tags) {
        if (equal_ignoring_ascii_case(name, normalised)) return &name;
        if (!lowered) lowered = unicode_lower(normalised);
        if (unicode_lower(name) == *lowered) return &name;
    }
    return nullptr;
}

bool blank(std::string_view text) { return normalise_words(text).empty(); }

}  // namespace

Review new_review() { return Review{}; }

// The stored spelling wins over the given one: with "Price" in the catalogue, " price " returns
// "Price" and adds nothing.
std::optional<std::string> intern_review_tag(Review& review, std::string_view tag) {
    std::string normalised = normalise_words(tag);
    if (normalised.empty()) return std::nullopt;
    if (const std::string* found = find_tag(review, normalised)) return *found;
    review.tags.push_back(normalised);
    return normalised;
}

// Tries three things in turn: the same text at the hint, the nearest equal text elsewhere, and
// last the parts whose fingerprint extends the stored one by a dot. Only the last step can give
// several indices.
std::vector<std::size_t> match_fingerprint(const std::vector<std::string>& current, std::uint64_t hint,
                                           std::string_view stored) {
    if (stored.empty()) return {};
    if (hint < current.size() && current[hint] == stored) return {static_cast<std::size_t>(hint)};
    std::optional<std::size_t> best;
    std::uint64_t best_distance = 0;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i] != stored) continue;
        // Both values are unsigned, so the smaller is taken from the larger to keep the difference
        // from wrapping round.
        std::uint64_t distance = i > hint ? i - hint : hint - i;
        // The strict comparison lets the lower index win a tie: with hint 5 and equal texts at 3
        // and 7, both at distance 2, the result is 3.
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    if (best) return {*best};
    // A stored fingerprint with a dot is not looked up by prefix, so it matches whole or not at
    // all.
    if (stored.find('.') != std::string_view::npos) return {};
    std::vector<std::size_t> parts;
    // The dot belongs to the prefix, so "ab" finds "ab.1" and "ab.2" but not "abc.1".
    std::string prefix = std::string(stored) + ".";
    for (std::size_t i = 0; i < current.size(); ++i)
        if (current[i].starts_with(prefix)) parts.push_back(i);
    return parts;
}

Result<LoadedReview> load_review(std::string_view text, const std::vector<std::string>& current) {
    auto parsed = parse_review_file(text);
    if (!parsed) return fail(std::move(parsed.error()).context("not a review file"));
    ReviewFile& file = *parsed;
    if (file.version > 1) return fail("the review was saved by a newer version of the app");

    LoadedReview out;
    Review& review = out.review;
    // Interning drops blank tags and folds repeated ones into the first spelling.
    for (const std::string& tag : file.tags) intern_review_tag(review, tag);

    // Runs before the entries can add tags, so a colour stays only when its tag is in the file's
    // own catalogue list. The key is the catalogue's spelling, whatever spelling the colour was
    // stored under.
    for (const auto& [name, colour_name] : file.tag_colours) {
        auto colour = parse_tag_colour(colour_name);
        if (!colour) continue;
        std::string normalised = normalise_words(name);
        if (normalised.empty()) continue;
        if (const std::string* tag = find_tag(review, normalised)) review.tag_colours[*tag] = *colour;
    }

    for (StoredGroupEntry& g : file.groups) {
        // Id 0 is not a valid group, and of several groups with one id the first is kept, which
        // keeps ids unique in the review.
        if (g.id == 0) continue;
        if (std::any_of(review.groups.begin(), review.groups.end(), [&](const GroupEntry& e) { return e.id == g.id; }))
            continue;
        // The largest id leaves no room above it; the next id stays at the top of the range.
        std::uint32_t after = g.id == std::numeric_limits<std::uint32_t>::max() ? g.id : g.id + 1;
        // Ends above the largest id kept: groups 2 and 7 give 8.
        review.next_group_id = std::max(review.next_group_id, after);
        std::optional<TagColour> colour;
        if (g.colour) colour = parse_tag_colour(*g.colour);
        review.groups.push_back(GroupEntry{g.id, std::move(g.title), std::move(g.rationale), colour});
    }

    // An entry waiting with its target indices until the whole list has been matched, so that
    // exact placements can be told from the rest.
    struct Placed {
        ChangeEntry entry;
        std::vector<std::size_t> indices;
        bool exact = false;
    };
    std::vector<Placed> placed;
    for (StoredChangeEntry& stored : file.changes) {
        std::vector<std::size_t> indices;
        // An entry without a fingerprint can be placed by its stored index alone, and that index
        // must still be in range.
        if (!stored.fingerprint.empty())
            indices = match_fingerprint(current, stored.change, stored.fingerprint);
        else if (stored.change < current.size())
            indices = {static_cast<std::size_t>(stored.change)};
        if (indices.empty()) {
            ++out.unmatched;
            continue;
        }
        ChangeEntry entry = std::move(stored.entry);
        std::vector<std::string> tags;
        for (const std::string& tag : entry.tags)
            if (auto interned = intern_review_tag(review, tag)) tags.push_back(std::move(*interned));
        entry.tags = std::move(tags);
        // A reference to a group that was not kept is cleared, so a group id in a loaded entry
        // names a group of the review.
        if (entry.group && std::none_of(review.groups.begin(), review.groups.end(),
                                        [&](const GroupEntry& g) { return g.id == *entry.group; }))
            entry.group.reset();
        // Exact means the entry found one change, at the index it was stored at.
        bool exact = indices.size() == 1 && indices.front() == stored.change;
        // Checked after tags and group have been cleaned up, since that can leave an entry with
        // nothing in it. Such an entry is dropped without counting as unmatched.
        if (entry.tags.empty() && !entry.group && blank(entry.note) && !entry.reviewed && !entry.decision) continue;
        placed.push_back(Placed{std::move(entry), std::move(indices), exact});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.exact && !b.exact; });
    for (Placed& p : placed) {
        if (p.exact) {
            // When two exact entries share an index, the later one in the file replaces the
            // earlier.
            review.entries.insert_or_assign(p.indices.front(), p.entry);
        } else {
            // An entry that moved fills free indices and does not displace one already there. The
            // entry is copied because it may go to several parts.
            for (std::size_t index : p.indices) review.entries.try_emplace(index, p.entry);
        }
    }

    out.original = std::move(file.original);
    out.revised = std::move(file.revised);
    out.saved = std::move(file.saved);
    return out;
}

std::string review_file_name(std::string_view original_bytes, std::string_view revised_bytes) {
    return content_hash(original_bytes) + "-" + content_hash(revised_bytes) + ".json";
}

bool is_review_file_name(std::string_view name) {
    constexpr std::string_view suffix = ".json";
    constexpr std::size_t hash = 16;
    // The length, 16 + 1 + 16 + 5 = 38, is tested first, so the index and the substrings after it
    // stay within the name.
    return name.size() == 2 * hash + 1 + suffix.size() && name.ends_with(suffix) && name[hash] == '-' &&
           is_hash_hex(name.substr(0, hash)) && is_hash_hex(name.substr(hash + 1, hash));
}

std::optional<Review> load_comparison_review(const std::filesystem::path& folder, const std::filesystem::path& original,
                                             const std::filesystem::path& revised,
                                             const std::vector<std::string>& current) {
    auto original_bytes = read_file(original);
    if (!original_bytes) return std::nullopt;
    auto revised_bytes = read_file(revised);
    if (!revised_bytes) return std::nullopt;
    auto text = read_file(folder / review_file_name(*original_bytes, *revised_bytes));
    // A missing file, bad UTF-8 and a failed load look alike to the caller here;
    // read_stored_review tells them apart.
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    auto loaded = load_review(*text, current);
    if (!loaded) return std::nullopt;
    return std::move(loaded->review);
}

std::optional<Review> load_comparison_review(const std::filesystem::path& folder, const std::filesystem::path& original,
                                             const std::filesystem::path& revised, const DisplayDocument& preview) {
    return load_comparison_review(folder, original, revised, change_fingerprints(preview));
}

std::vector<std::size_t> group_changes(const Review& review, std::uint32_t id) {
    std::vector<std::size_t> out;
    // The entries are a map keyed by index, which gives the ascending order. An entry without a
    // group compares unequal to any id.
    for (const auto& [index, entry] : review.entries)
        if (entry.group == id) out.push_back(index);
    return out;
}

const GroupEntry* find_review_group(const Review& review, std::uint32_t id) {
    auto found =
        std::find_if(review.groups.begin(), review.groups.end(), [&](const GroupEntry& g) { return g.id == id; });
    return found == review.groups.end() ? nullptr : &*found;
}

GroupEntry* find_review_group(Review& review, std::uint32_t id) {
    // as_const selects the const overload; without it the function would call itself. The cast
    // gives back the write access the caller's review already had.
    return const_cast<GroupEntry*>(find_review_group(std::as_const(review), id));
}

std::vector<GroupChanges> groups_with_changes(const Review& review) {
    std::vector<GroupChanges> out;
    for (const GroupEntry& group : review.groups) {
        auto changes = group_changes(review, group.id);
        if (!changes.empty()) out.push_back(GroupChanges{group, std::move(changes)});
    }
    return out;
}

}  // namespace vantorel
