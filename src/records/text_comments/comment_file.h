#pragma once
// The comment file: the reviewer's text comments on one Word document, kept
// beside it as JSON. These are the records as the file stores them, with
// their exact reading and writing rules; loading them into the comment store
// and saving them back (fresh "saved" stamp, parsed tag colours) happens above.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// The colour of a tag or group, stored by name.
enum class TagColour : std::uint8_t { Purple, Teal, Orange, Pink, Brown, Slate, Olive };

// "purple", "teal", "orange", "pink", "brown", "slate", "olive".
std::string_view tag_colour_name(TagColour colour);
// A colour name trimmed of white space and compared ignoring ASCII case; none otherwise.
std::optional<TagColour> parse_tag_colour(std::string_view text);

// What became of the commented words in the later version.
enum class CarriedState : std::uint8_t { NotChanged, Changed, Deleted };

// "not_changed", "changed", "deleted".
std::string_view carried_state_name(CarriedState state);

// A comment file is named after its document's content hash with this ending.
inline constexpr std::string_view comment_file_suffix = ".comments.json";

// Whether the file name is one a comment file gets: "{content hash}.comments.json".
bool is_comment_file_name(std::string_view name);

struct TextAnchor {
    std::uint64_t paragraph = 0;  // among the document's comment paragraphs
    std::string quote;
    std::string prefix;
    std::string suffix;
    std::string clause;

    bool operator==(const TextAnchor&) const = default;
};

struct Reply {
    std::string author;
    std::string date;
    std::string text;

    bool operator==(const Reply&) const = default;
};

struct Resolved {
    std::string by;
    std::string at;

    bool operator==(const Resolved&) const = default;
};

struct Carried {
    std::string from;  // the earlier document's content key
    std::string from_name;
    CarriedState state = CarriedState::NotChanged;

    bool operator==(const Carried&) const = default;
};

struct TextComment {
    std::uint32_t id = 0;
    std::string uid;
    TextAnchor anchor;
    std::string text;  // empty for a highlight
    std::vector<std::string> tags;
    std::string author;
    std::string created;
    std::optional<Resolved> resolved;
    std::vector<Reply> replies;  // oldest first
    std::optional<Carried> carried;

    bool operator==(const TextComment&) const = default;
};

struct CommentFile {
    std::uint32_t version = 1;  // as read; always written as 1
    std::string document;
    std::string saved;
    std::vector<std::string> tags;
    std::map<std::string, std::string> tag_colours;  // tag name to colour name, by the names' bytes
    std::uint32_t next_id = 0;
    std::vector<TextComment> comments;

    bool operator==(const CommentFile&) const = default;
};

// Reads the text of a comment file. Unknown keys are skipped, missing
// optional keys take their defaults; the error is the reader's message with
// its position, such as "missing field `uid` at line 9 column 5".
Result<CommentFile> parse_comment_file(std::string_view text);

// The text of a comment file: pretty JSON, two blanks of indentation, keys in
// their fixed order, empty optional keys left out, no final line feed.
std::string comment_file_json(const CommentFile& file);

}  // namespace vantorel
