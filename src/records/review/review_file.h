#pragma once
// The review file of one comparison as stored: tag catalogue and colours,
// groups of changes with their rationale, and one entry per annotated change.
// The desktop program writes these files; here they are only read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

enum class ChangeDecision : std::uint8_t { Accept, Decline };

// "accept", "decline".
std::string_view change_decision_name(ChangeDecision decision);

// What the reviewer recorded for one change.
struct ChangeEntry {
    std::vector<std::string> tags;
    std::string note;
    std::optional<std::uint32_t> group;  // the id of a group
    bool reviewed = false;
    std::optional<ChangeDecision> decision;

    bool operator==(const ChangeEntry&) const = default;
};

// A group as the file stores it; its colour is still a name.
struct StoredGroupEntry {
    std::uint32_t id = 0;
    std::string title;
    std::string rationale;
    std::optional<std::string> colour;

    bool operator==(const StoredGroupEntry&) const = default;
};

// A change entry as the file stores it, with what places it on a change.
struct StoredChangeEntry {
    std::uint64_t change = 0;  // the change's index when the entry was written
    std::string fingerprint;
    ChangeEntry entry;

    bool operator==(const StoredChangeEntry&) const = default;
};

struct ReviewFile {
    std::uint32_t version = 0;
    std::string original;
    std::string revised;
    std::string saved;
    std::vector<std::string> tags;
    std::map<std::string, std::string> tag_colours;  // tag name to colour name
    std::vector<StoredGroupEntry> groups;
    std::vector<StoredChangeEntry> changes;

    bool operator==(const ReviewFile&) const = default;
};

// Reads the text of a review file; the error is the reader's message with
// its position, such as "missing field `change` at line 12 column 5".
Result<ReviewFile> parse_review_file(std::string_view text);

}  // namespace vantorel
