#pragma once
// The checks on the two document slots: the request a comparison (or a
// single-document review) runs on, why the slots cannot be compared, and
// the checks and default name of the redline's save target. Plain,
// synchronous work; the only file-system access reads file attributes.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {

enum class Slot { Original, Revised };

struct CompareRequest {
    std::filesystem::path original;
    std::filesystem::path revised;  // the same path as original for a document reviewed alone
    std::string author;
    std::string date;  // "%Y-%m-%dT%H:%M:%SZ", when the request was built
    bool track_formatting = true;
    bool review_alone = false;

    bool operator==(const CompareRequest&) const = default;
};

struct SlotRefusal {
    enum class Kind {
        OriginalMissing,
        RevisedMissing,
        NotFound,
        SameFile,
        MixedKinds,
        WouldOverwrite,
        OutputFolderMissing
    };
    SlotRefusal() = default;
    SlotRefusal(Kind kind, Slot slot = Slot::Original, std::filesystem::path path = {})
        : kind(kind), slot(slot), path(std::move(path)) {}

    Kind kind = Kind::OriginalMissing;
    Slot slot = Slot::Original;  // NotFound
    std::filesystem::path path;  // NotFound: the slot's path; OutputFolderMissing: the folder

    bool operator==(const SlotRefusal&) const = default;
};

enum class DocumentKindByName { Word, PowerPoint, Unknown };

// "docx" is Word and "pptx" PowerPoint, ignoring ASCII case; anything else unknown.
DocumentKindByName kind_from_extension(const std::filesystem::path& path);

// The request for the two slots, or the first refusal: original missing,
// revised missing, a slot that is not an existing regular file (original
// first), the same file, one Word document and one presentation. The date is
// `now` as given.
std::variant<CompareRequest, SlotRefusal> comparison_request(const std::optional<std::filesystem::path>& original,
                                                             const std::optional<std::filesystem::path>& revised,
                                                             const std::string& author, bool track_formatting,
                                                             const std::string& now);

std::string slot_validation_message(const SlotRefusal& refusal);

// The single-document request when exactly one slot holds an existing Word document.
std::optional<CompareRequest> lone_document(const std::optional<std::filesystem::path>& original,
                                            const std::optional<std::filesystem::path>& revised,
                                            const std::string& now);

// None when the redline may be written to the target. The target is refused
// when it is one of the compared files under any spelling (a link, "..", a
// hard link), not only when its text equals theirs.
std::optional<SlotRefusal> check_save_target(const CompareRequest& request, const std::filesystem::path& target);

// "{stem}{suffix}.docx" beside the revised document.
std::filesystem::path redline_path_for(const std::filesystem::path& revised, const std::string& suffix);

// A project file (".vantorel", any case), or a matter folder that holds
// one: what opens as a project rather than going into a slot.
bool names_project(const std::filesystem::path& path);

// Projects (as names_project tells them) and the other paths, each in order.
std::pair<std::vector<std::filesystem::path>, std::vector<std::filesystem::path>> split_dropped_paths(
    const std::vector<std::filesystem::path>& paths);

// The slot paths that the window's first run gives the launch documents
// (the first fills the original slot, the last of the others the revised
// one; project files are left to the project pane) or, when given, the
// review document alone in the original slot. Original first.
std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>> launch_slot_paths(
    const std::vector<std::filesystem::path>& documents, const std::optional<std::filesystem::path>& review);

// Two slot paths name the same file: equal component by component, or the
// same file once resolved.
bool same_slot_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vantorel
