#pragma once
// The one check of every operation that writes: no output may replace a file
// the operation reads, nor any version of a project it works on, nor
// another of its outputs. A version written over is a draft of the
// negotiation lost, so the check runs before anything is read or written.

#include <vector>

#include "base/result.h"
#include "pipeline/pipeline.h"
#include "project/project.h"

namespace vantorel {

// The version files of the project as inputs: "version {n} of {document}".
std::vector<OperationFile> project_version_files(const Project& project);

// No output may be a file the app keeps (kept_file_kind: "{output} {path}
// is {kind}; choose another path"), then refuse_overwrites over the files,
// the inputs joined by every version of the given project, of each project
// holding an input as a version and of each believed project whose file
// lies in an output's folder or above it (the folder the output lands in
// and the one a link there leads to), so that an output never replaces a
// version of its own project whatever the inputs. An output that exists
// under other names too (a hard link) is also held against the kept files
// of those projects and of the app's reviews folder. Files are told apart
// by identity, so a symbolic or hard link to a version is that version.
// Reads no file but the project files and the listings of the kept files'
// folders; writes nothing.
Status refuse_version_overwrites(OperationFiles files, const Project* project = nullptr);

// refuse_version_overwrites, then, once nothing is refused,
// keep_outputs_out_of_scans. Errors: those of both.
Status guard_outputs(OperationFiles files, const Project* project = nullptr);

// Outputs written into the folder of a project's document are kept out of
// that folder's scans as redlines are: each name that a scan would take up
// joins the document's ignored files (the project file edited under its
// lock), before the file is written, so that no rescan adopts a redline,
// a sanitized copy or an export as the newest version. The projects looked
// at are those refuse_version_overwrites holds the outputs against.
// Errors: those of the edit.
Status keep_outputs_out_of_scans(const OperationFiles& files, const Project* project = nullptr);

// Each set of files guarded in turn; the first refusal ends it.
Status guard_outputs(const std::vector<OperationFiles>& sets, const Project* project = nullptr);

}  // namespace vantorel
