#pragma once
// The working copy after our turn: the draft with every change of the turn
// comparison resolved, the declined ones undone and all others accepted,
// written as a new document and recorded as the newest version.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "office/package/package.h"
#include "outputs/turn/turn.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct WorkingCopy {
    Package package;
    std::uint64_t total = 0;     // changes of the redline
    std::uint64_t declined = 0;  // declined once the linked groups are closed over
};

struct PreparedWorkingCopy {
    std::filesystem::path path;
    std::size_t version = 0;
    std::uint64_t total = 0;
    std::uint64_t declined = 0;
};

// The redline with the declined changes rejected and all others accepted;
// notes no longer referenced from the body are dropped. The given package is
// not changed. Errors: require_word_document's ("A working copy"), "there is
// no change {n}: the comparison has {count} changes", "a tracked change could
// not be resolved in {part}", those of reading the stories.
Result<WorkingCopy> resolve_tracked_changes(const Package& redline, const DeclinedSet& declined);

// "{stem} - working copy.docx"; the stem "Draft" for a path without a file name.
std::string working_copy_name(const std::filesystem::path& draft);

// Builds the working copy, writes it into the document's folder under a free
// name and records it as the newest version, under one hold of the
// project's lock. A failed record leaves the written file in place.
Result<PreparedWorkingCopy> prepare_working_copy(Project& project, std::size_t document, std::size_t draft,
                                                 const Package& redline, const DeclinedSet& declined);

// Records the written file as the document's newest version, "Working copy",
// ours, noted "Made from {draft}: {summary}."; its index.
Result<std::size_t> add_working_copy_version(Project& project, std::size_t document, std::size_t draft,
                                             const std::filesystem::path& written, std::uint64_t total,
                                             std::uint64_t declined);

}  // namespace vantorel
