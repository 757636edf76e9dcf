#pragma once
// The one check of every operation that writes: no output may replace a file
// the operation reads, nor any version of a project it works on, nor
// another of its outputs. A version written over is a draft of the
// negotiation lost, so the check runs before anything is read or written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/project/project.h"
#include "support/base/file.h"
#include "support/base/operation_files.h"
#include "support/base/result.h"

namespace vantorel {

// The version files of the project as inputs: "version {n} of {document}".
std::vector<OperationFile> project_version_files(const Project& project);

// An output refused in the operation's own words is refused in them first
// (files.worded, in order). No output may be a file the app keeps
// (kept_file_kind: "{output} {path} is {kind}; choose another path"), then
// refuse_overwrites over the files,
// the inputs joined by every version of the given project, of each project
// holding an input as a version and of each believed project whose file
// lies in an output's folder or above it (the folder the output lands in
// and the one a link there leads to), so that an output never replaces a
// version of its own project whatever the inputs (unless the files say
// otherwise of the given project's versions). An output that exists
// under other names too (a hard link) is also held against the kept files
// of those projects and of the app's reviews folder, and is then refused
// whatever it is ("{output} {path} has other hard links; choose another
// path"): a project no lookup met may keep it under another name, and a
// write renamed into place would part it from them. Files are told apart
// by identity, so a symbolic or hard link to a version is that version.
// Reads no file but the project files and the listings of the kept files'
// folders; writes nothing.
Status refuse_version_overwrites(OperationFiles files, const Project* project = nullptr);

// The names keep_outputs_out_of_scans added to documents' ignored files,
// held for the length of the operation that writes the outputs: when it
// goes, each name whose output was not written (nothing is at the output,
// or the file that was there before) leaves the ignored files again, so
// that a write that failed (a full disk) keeps no later file of that name
// from being taken up.
class [[nodiscard]] KeptOutputs {
public:
    KeptOutputs() = default;
    KeptOutputs(KeptOutputs&& other) noexcept = default;
    KeptOutputs& operator=(KeptOutputs&& other) noexcept;
    KeptOutputs(const KeptOutputs&) = delete;
    KeptOutputs& operator=(const KeptOutputs&) = delete;
    ~KeptOutputs();

    // The names of the other, which this one now takes back when it goes.
    void add(KeptOutputs&& other);

    // One name added to a document's ignored files for an output, with what
    // was at the output before (none: nothing).
    struct Kept {
        // What tells one file at a path from another: a write renames a new
        // file into place.
        struct Stamp {
            std::uint64_t device = 0;
            std::uint64_t inode = 0;
            std::int64_t size = 0;
            std::int64_t modified_ns = 0;

            bool operator==(const Stamp&) const = default;
        };
        static std::optional<Stamp> stamp_of(const std::filesystem::path& path);

        std::filesystem::path project;
        std::filesystem::path folder;
        std::string name;
        std::filesystem::path output;
        std::optional<Stamp> before;
        // An empty pending file of the output's name, held from before the
        // name is recorded until it is taken back or kept: what a killed
        // writer leaves of it tells the next scan that the name was kept
        // for an output never written (unwritten_kept_names), and lets it go.
        std::optional<PendingFile> claim{};
    };

    // A name this one now takes back when it goes.
    void add(Kept kept) { kept_.push_back(std::move(kept)); }

private:
    void take_back_unwritten();

    std::vector<Kept> kept_{};
};

// refuse_version_overwrites, then, once nothing is refused,
// keep_outputs_out_of_scans. Errors: those of both.
Result<KeptOutputs> guard_outputs(OperationFiles files, const Project* project = nullptr);

// Outputs written into the folder of a project's document are kept out of
// that folder's scans as redlines are: each name that a scan would take up
// joins the document's ignored files (the project file edited under its
// lock), before the file is written, so that no rescan adopts a redline,
// a sanitized copy or an export as the newest version. Each name is
// claimed first, by an empty pending file of the output held while the
// operation runs, so that the name a writer killed before writing it kept
// is let go by the next scan (unwritten_kept_names). The projects looked
// at are those refuse_version_overwrites holds the outputs against.
// Errors: those of the edit.
Result<KeptOutputs> keep_outputs_out_of_scans(const OperationFiles& files, const Project* project = nullptr);

// Each set of files guarded in turn; the first refusal ends it.
Result<KeptOutputs> guard_outputs(const std::vector<OperationFiles>& sets, const Project* project = nullptr);

}  // namespace vantorel
