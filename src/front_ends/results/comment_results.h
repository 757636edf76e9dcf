#pragma once
// What the command line and the MCP server show of the reviewer's text
// comments: a comment, an export and a carry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/comment_store/listings.h"
#include "records/comment_store/store.h"
#include "use_cases/comments_case/comments_case.h"

namespace vantorel {

// The comment as JSON, an empty object when there is none.
nlohmann::ordered_json comment_result_json(const DocumentComments& store, std::uint64_t id);

// "document", then "output" and "word_comments", "markdown", or the "brief"
// itself when nothing was written.
nlohmann::ordered_json comments_export_json(const DocumentComments& store, const CommentsExport& request,
                                            const CommentsExported& exported);
// "Wrote {copy} with {n} comments." and "Wrote {brief}.".
std::string comments_export_text(const CommentsExport& request, const CommentsExported& exported);

// "Carried {n} comments: …", or that the earlier document has no open comments.
std::string carry_text(const std::filesystem::path& earlier, const std::optional<CarryReport>& report);

}  // namespace vantorel
