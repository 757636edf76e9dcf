#pragma once
// The project pane's edits of the project file: a new document named in the
// pane, a version's party, versions and documents moved or taken out of the
// project, and closing the project. Each edit re-reads the file, applies its
// one change to what it read, stamps it and writes it through a temporary
// file and a rename (project/edits.h); a file that is there but cannot be
// read is never written over. The pane names a version by its document's
// stored folder and its file name, as another program may have reordered
// the file's lists since the pane drew them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct WindowState;
struct Services;

// The edits on the open project, which on success becomes what was written.
// A document or version no longer in the file is refused: "{name} is no
// longer a document of the project", "{file} is no longer a version".
Result<std::size_t> create_project_document(Project& project, std::string_view name);
Status set_version_party(Project& project, std::size_t document, std::string_view file, std::string_view party);
Result<std::string> remove_project_version(Project& project, std::size_t document, std::size_t version);
Result<std::string> remove_project_document(Project& project, std::size_t document);
Result<std::size_t> move_project_version(Project& project, std::size_t document, std::size_t version,
                                         std::ptrdiff_t offset);
Result<std::size_t> move_project_document_by(Project& project, std::size_t document, std::ptrdiff_t offset);

// The party, trimmed, of a version on a project in memory; a party that is
// neither blank nor ours also gives the label "{party}' comments" (ending in
// "s") or "{party}'s comments".
Status apply_version_party(Project& project, std::size_t document, std::string_view file, std::string_view party);

struct NewDocumentEvent {
    enum class Kind { Changed, Enter, Blur };
    Kind kind = Kind::Changed;
    std::string text;  // Changed: the input's text
};

// The new-document input: typing is kept, Enter creates the document,
// leaving the input empty hides it (a name keeps it shown until Enter).
void on_new_document_event(WindowState& view, const Services& services, const NewDocumentEvent& event);

// The input's name, trimmed, as a new document: "Added {name}: drop its
// versions on it". Nothing for a blank name.
void create_document_from_input(WindowState& view, const Services& services);

// The new-document input shown with the keyboard in it.
void start_adding_document(WindowState& view, const Services& services);

// The document menu's "Add version…": the open dialog for several files,
// which go to add_files_to_document.
void add_version_dialog(WindowState& view, const Services& services, std::size_t document);

// Files dropped on a document's row or chosen for it: folders among them
// are added as documents first; the rest become the document's newest
// versions in one edit, copied into its folder when they lie elsewhere (a
// batch that fails records nothing and takes its copies out again). Then
// "Added to {document} as v3, v4", the issues carried over, the newest
// selected and either asked who it is from (the project names our party
// and the version none) or compared with the version it answers. A
// document that has gone from the pane meanwhile is passed over.
void add_files_to_document(WindowState& view, const Services& services, std::size_t document,
                           const std::vector<std::filesystem::path>& paths);

// The party question's answers: a party written to the version (none:
// "Skip"), then the version compared with the one it answers; or the
// details editor's "From" input focused, to be typed in.
void answer_party_question(WindowState& view, const Services& services, const std::optional<std::string>& party);
void ask_party_in_details(WindowState& view, const Services& services);

// The folder dialog "Add as a document", whose folder goes to
// add_document_folders.
void add_document_folder_dialog(WindowState& view, const Services& services);

// Folders that already hold a document's versions, each added as a document
// named after it, its files (but saved redlines) as its versions, in one
// edit: "Added {name} ({n} versions), …".
void add_document_folders(WindowState& view, const Services& services,
                          const std::vector<std::filesystem::path>& folders);

// The menus' operations: the selection follows a moved version and is
// dropped when a version or a document leaves or a document moves.
void remove_version(WindowState& view, const Services& services, std::size_t document, std::size_t version);
void remove_document(WindowState& view, const Services& services, std::size_t document);
void move_version(WindowState& view, const Services& services, std::size_t document, std::size_t version,
                  std::ptrdiff_t offset);
void move_document(WindowState& view, const Services& services, std::size_t document, std::ptrdiff_t offset);

// No project open any more: its issues, the pane's questions and selection
// and the marks of changes made without tracking go, and the next start
// opens none. The documents in the slots stay.
void close_project(WindowState& view, const Services& services);

}  // namespace vantorel
