#pragma once
// The changes of a project that only the desktop window makes: documents
// and versions moved within their lists, a version taken out of its
// document (its file left where it is and kept from coming back), and the
// party of the other side's latest version. In memory only; the window's
// edits re-read, change and write the file (edits.h).

#include <cstddef>
#include <optional>
#include <string>

#include "records/project/project.h"

namespace vantorel {

// The document taken out and put back at its index plus the offset, clamped
// to the list; its new index. An index past the list changes nothing.
std::size_t move_project_document(Project& project, std::size_t document, std::ptrdiff_t offset);

// The same for a version within its document's list.
std::size_t move_document_version(Project& project, std::size_t document, std::size_t version, std::ptrdiff_t offset);

// The version leaves its document and its file name joins the document's
// ignored names (once), so that a scan of the folder does not take the file
// again. An index past the lists changes nothing.
void remove_document_version(Project& project, std::size_t document, std::size_t version);

// The party, trimmed, of the version added last (by its `added` stamp; of
// equal stamps the later one in document and version order) among those
// whose party is neither blank nor ours; none without our party or such a
// version.
std::optional<std::string> latest_other_party(const Project& project);

}  // namespace vantorel
