/*
 * Moves documents within a project and versions within a document, takes a version out of its
 * document, and picks the party of the other side's latest version. Both kinds of move go through
 * one template, and everything works by index on the Project in memory, so the caller has to store
 * the result. An index past its list leaves the project as it is.
 */
#include "records/project/arrangement.h"

#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "records/project/versions.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The entry at `index` taken out and inserted at index + offset, the target
// clamped to the shortened list without overflowing either way.
template <typename T>
std::size_t move_entry(std::vector<T>& list, std::size_t index, std::ptrdiff_t offset) {
    if (index >= list.size()) return index;
    T entry = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    std::size_t target = index;
    if (offset < 0) {
        // Adding 1 before negating keeps the most negative offset from overflowing: for -3 this is
        // -(-2) + 1 = 3.
        const std::size_t back = static_cast<std::size_t>(-(offset + 1)) + 1;
        target = back >= index ? 0 : index - back;
    } else {
        const auto forward = static_cast<std::size_t>(offset);
        target = forward > std::numeric_limits<std::size_t>::max() - index ? std::numeric_limits<std::size_t>::max()
                                                                           : index + forward;
    }
    // The list is one shorter by now, so its size is the last place: in a list of 4, index 1 with
    // offset 5 gives 6, clamped to 3, the end.
    if (target > list.size()) target = list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), std::move(entry));
    return target;
}

}  // namespace

std::size_t move_project_document(Project& project, std::size_t document, std::ptrdiff_t offset) {
    return move_entry(project.documents, document, offset);
}

std::size_t move_document_version(Project& project, std::size_t document, std::size_t version, std::ptrdiff_t offset) {
    if (document >= project.documents.size()) return version;
    return move_entry(project.documents[document].versions, version, offset);
}

void remove_document_version(Project& project, std::size_t document, std::size_t version) {
    if (document >= project.documents.size()) return;
    Document& owner = project.documents[document];
    if (version >= owner.versions.size()) return;
    // The name is moved out first, because the erase destroys the version that holds it.
    std::string file = std::move(owner.versions[version].file);
    owner.versions.erase(owner.versions.begin() + static_cast<std::ptrdiff_t>(version));
    bool known = false;
    for (const std::string& name : owner.ignored) known = known || name == file;
    if (!known) owner.ignored.push_back(std::move(file));
}

std::optional<std::string> latest_other_party(const Project& project) {
    // Without our party no version could be told to be the other side's.
    if (project.our_party.empty()) return std::nullopt;
    const Version* latest = nullptr;
    for (const Document& document : project.documents)
        for (const Version& version : document.versions) {
            if (trim_whitespace(version.party).empty() || is_our_party(project, version.party)) continue;
            // ">=": of equal stamps the one met later wins.
            if (!latest || version.added >= latest->added) latest = &version;
        }
    if (!latest) return std::nullopt;
    return trim_whitespace(latest->party);
}

}  // namespace vantorel
