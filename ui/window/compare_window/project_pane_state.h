#pragma once
// The project pane's record inside the window's state: the open project,
// what the pane has selected or is asking, its text inputs, the issues
// tab's state, the issue link waiting for its comparison, and the pair of a
// running check for changes made without tracking.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "ui/window/compare_job/pair_project.h"

namespace vantorel {

// A one-line text input of the pane as the window's logic sees it.
struct PaneInput {
    std::string placeholder;
    std::string text;

    bool operator==(const PaneInput&) const = default;
};

// A version named by its document's index and its file name.
struct PaneVersionRef {
    std::size_t document = 0;
    std::string file;

    bool operator==(const PaneVersionRef&) const = default;
};

// The issues tab: the open project's issues as last read, the issue open in
// the editor and the editor's six inputs.
struct IssuesPane {
    // None while no project is open, before the file is read, and after a
    // read failed: nothing is ever written from a list that was not read.
    std::optional<IssueList> issues;
    std::optional<std::uint32_t> open_issue_id;
    bool hide_closed = false;
    bool carry_over_running = false;
    PaneInput topic_input{"Topic, such as Liability cap", {}};
    PaneInput clause_input{"Clause, such as 12.3", {}};
    PaneInput owner_input{"Who deals with it", {}};
    PaneInput our_position_input{"Our position", {}};
    PaneInput their_position_input{"Their position", {}};
    PaneInput note_input{"Note: the response, a fallback, what was traded", {}};
    bool issue_inputs_syncing = false;  // raised while the program writes the six inputs
    // What the program last filled the six inputs with, topic to note: a
    // field is the user's edit only when it differs from this.
    std::array<std::string, 6> filled;
};

struct ProjectPaneState {
    std::optional<Project> project;  // none until a project is opened
    std::optional<ProjectVersion> selected_version;
    std::set<std::string> folded_documents;  // stored folders of the documents shown folded
    bool adding_document = false;            // the new-document input is shown
    std::optional<PaneVersionRef> pending_party_question;
    std::optional<PaneVersionRef> awaiting_party_entry;
    PaneInput new_document_input{"New document\u2026", {}};
    PaneInput version_label_input{"Label, such as Buyer's comments", {}};
    PaneInput version_party_input{"From whom", {}};
    PaneInput version_date_input{"YYYY-MM-DD", {}};
    PaneInput version_note_input{"Note", {}};
    PaneInput our_party_input{"Party, such as Seller", {}};
    bool inputs_syncing = false;  // raised while the program writes the inputs
    bool issues_tab = false;      // the issues tab is chosen rather than the documents
    IssuesPane issues_pane;
    // An issue's link to a change of a comparison that was not open yet:
    // shown once that comparison has been applied.
    std::optional<Link> pending_link;
    // The original and revised paths of the check for changes made without
    // tracking that is under way; none when none is.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> untracked_pair;
    // The applied comparison that check is for.
    std::uint64_t untracked_generation = 0;
    // The applied comparison whose check could not be made.
    std::optional<std::uint64_t> untracked_failed;
    // The last check from the version menu that found changes made without
    // tracking: the sent version and the redline of those changes, which the
    // window compares; every change of that comparison is one of them.
    struct UntrackedCheckShown {
        std::filesystem::path sent;
        std::filesystem::path output;
        std::string caption;       // the checked version's
        std::string sent_caption;  // "v{}"
        std::string suffix;        // ". " and the note when the sides were uncertain
    };
    std::optional<UntrackedCheckShown> untracked_shown;
};

}  // namespace vantorel
