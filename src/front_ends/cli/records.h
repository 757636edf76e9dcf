#pragma once
// The parsed command line: one plain record per subcommand, each field named
// after the argument whose value it holds and standing in the order of the
// definition. Runners receive these by value and never read the command line.
//
// Kinds: a path is never empty; a text is valid UTF-8 as typed; an absent
// optional is none (never an empty value); a list keeps command-line order.
// Names of versions, documents, statuses and changes stay text here: what
// they name is settled when the command runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantorel {

// What a comparison writes, and how (`compare` and `project compare`). At
// least one of `output` and `pdf` is present; the PDF flags and `against`
// come only with `pdf`.
struct CompareOutput {
    std::optional<std::filesystem::path> output{};
    std::optional<std::filesystem::path> pdf{};
    bool pdf_changes_only = false;
    bool pdf_no_comments = false;
    std::vector<std::string> against{};
    std::string author{};
    std::optional<std::string> date{};
    bool ignore_formatting = false;
    bool json = false;

    bool operator==(const CompareOutput&) const = default;
};

// What the check for untracked changes writes (`untracked`, `project check`).
struct UntrackedOutput {
    std::optional<std::filesystem::path> output{};
    std::optional<std::filesystem::path> pdf{};
    std::string author{};
    bool ignore_formatting = false;
    bool json = false;

    bool operator==(const UntrackedOutput&) const = default;
};

// What is decided on the changes of a draft (`turn`, `project turn`). A change
// is named by its number or by text only it contains; both stay text here.
struct TurnDecisions {
    std::vector<std::string> decline{};
    bool decline_all = false;
    std::vector<std::string> accept{};
    bool list = false;
    bool json = false;

    bool operator==(const TurnDecisions&) const = default;
};

// Where comments are kept; none lets the runner choose the project's folder
// or the desktop program's.
struct CommentsStore {
    std::optional<std::filesystem::path> comments_dir{};

    bool operator==(const CommentsStore&) const = default;
};

struct CompareArgs {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    CompareOutput compare_output{};

    bool operator==(const CompareArgs&) const = default;
};

struct SanitizeArgs {
    std::filesystem::path input{};
    std::optional<std::filesystem::path> output{};
    std::string author{};
    bool accept_changes = false;
    bool remove_comments = false;
    bool json = false;

    bool operator==(const SanitizeArgs&) const = default;
};

struct UntrackedArgs {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    UntrackedOutput untracked_output{};

    bool operator==(const UntrackedArgs&) const = default;
};

struct TurnArgs {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    std::optional<std::filesystem::path> output{};
    TurnDecisions turn_decisions{};
    bool ignore_formatting = false;

    bool operator==(const TurnArgs&) const = default;
};

// The `comments` subcommands.
struct CommentsCommand {
    struct List {
        std::filesystem::path document{};
        bool all = false;
        bool json = false;
        CommentsStore comments_store{};

        bool operator==(const List&) const = default;
    };
    struct Add {
        std::filesystem::path document{};
        std::string quote{};
        std::optional<std::string> near{};
        std::vector<std::string> tags{};
        std::optional<std::string> author{};
        std::string text{};  // empty: a highlight
        CommentsStore comments_store{};

        bool operator==(const Add&) const = default;
    };
    struct Reply {
        std::filesystem::path document{};
        std::uint32_t id = 0;
        std::string text{};
        std::optional<std::string> author{};
        bool resolve = false;
        CommentsStore comments_store{};

        bool operator==(const Reply&) const = default;
    };
    struct Resolve {
        std::filesystem::path document{};
        std::uint32_t id = 0;
        bool reopen = false;
        std::optional<std::string> author{};
        CommentsStore comments_store{};

        bool operator==(const Resolve&) const = default;
    };
    struct Remove {
        std::filesystem::path document{};
        std::uint32_t id = 0;
        CommentsStore comments_store{};

        bool operator==(const Remove&) const = default;
    };
    // At least one of `output` and `markdown` is present.
    struct Export {
        std::filesystem::path document{};
        std::optional<std::filesystem::path> output{};
        std::optional<std::filesystem::path> markdown{};
        bool all = false;
        std::optional<std::string> author{};
        CommentsStore comments_store{};

        bool operator==(const Export&) const = default;
    };
    struct Carry {
        std::filesystem::path earlier{};
        std::filesystem::path later{};
        CommentsStore comments_store{};

        bool operator==(const Carry&) const = default;
    };

    std::variant<List, Add, Reply, Resolve, Remove, Export, Carry> command;

    bool operator==(const CommentsCommand&) const = default;
};

struct ProjectCompareArgs {
    std::filesystem::path project{};
    std::string document{};
    std::string from{};
    std::string to{};
    CompareOutput compare_output{};

    bool operator==(const ProjectCompareArgs&) const = default;
};

struct ProjectReportArgs {
    std::filesystem::path project{};
    std::filesystem::path pdf{};
    std::vector<std::string> documents{};
    std::optional<std::string> title{};
    bool pdf_changes_only = false;
    bool pdf_no_comments = false;
    std::string author{};
    std::optional<std::string> date{};
    bool ignore_formatting = false;
    bool json = false;

    bool operator==(const ProjectReportArgs&) const = default;
};

struct ProjectCheckArgs {
    std::filesystem::path project{};
    std::string document{};
    std::string version{};
    std::optional<std::string> against{};
    UntrackedOutput untracked_output{};

    bool operator==(const ProjectCheckArgs&) const = default;
};

struct ProjectTurnArgs {
    std::filesystem::path project{};
    std::string document{};
    std::string from{};
    std::optional<std::string> to{};
    TurnDecisions turn_decisions{};
    bool no_review = false;

    bool operator==(const ProjectTurnArgs&) const = default;
};

// `--status`, `--open` and `--closed` exclude one another; `layout` is always
// set ("issues" unless given, and given only with `export_`).
struct IssuesArgs {
    std::filesystem::path project{};
    std::optional<std::string> document{};
    std::optional<std::string> status{};
    bool open = false;
    bool closed = false;
    bool drifted = false;
    bool json = false;
    // The argument `export`; the trailing underscore only because `export` is
    // a C++ keyword.
    std::optional<std::filesystem::path> export_{};
    std::string layout{};

    bool operator==(const IssuesArgs&) const = default;
};

// The fields of an issue. Words such as "none" (which clears a priority or a
// response) arrive unchanged; their meaning is the runner's.
struct IssueFieldArgs {
    std::optional<std::string> topic{};
    std::optional<std::string> clause{};
    std::optional<std::string> our_position{};
    std::optional<std::string> their_position{};
    std::optional<std::string> priority{};
    std::optional<std::string> owner{};
    std::optional<std::string> status{};
    std::optional<std::string> note{};
    std::optional<std::string> response{};
    std::optional<std::string> raised{};

    bool operator==(const IssueFieldArgs&) const = default;
};

// A change or group of a comparison of two versions; `change` and `group`
// exclude each other, and `role` is always set ("raised" unless given).
struct IssueLinkArgs {
    std::optional<std::string> change{};
    std::optional<std::string> group{};
    std::optional<std::string> from{};
    std::optional<std::string> to{};
    std::string role{};

    bool operator==(const IssueLinkArgs&) const = default;
};

struct AddIssueArgs {
    std::filesystem::path project{};
    std::optional<std::string> document{};
    IssueFieldArgs issue_fields{};
    IssueLinkArgs issue_link{};
    bool json = false;

    bool operator==(const AddIssueArgs&) const = default;
};

struct UpdateIssueArgs {
    std::filesystem::path project{};
    std::uint32_t id = 0;
    std::optional<std::string> document{};
    IssueFieldArgs issue_fields{};
    IssueLinkArgs issue_link{};
    bool unlink = false;
    bool acknowledge_drift = false;
    bool json = false;

    bool operator==(const UpdateIssueArgs&) const = default;
};

struct KeyChangesArgs {
    std::filesystem::path project{};
    std::string document{};
    std::string from{};
    std::string to{};
    std::filesystem::path output{};
    std::optional<std::string> status{};
    bool json = false;

    bool operator==(const KeyChangesArgs&) const = default;
};

// The `project` subcommands, in the order of the definition.
struct ProjectCommand {
    struct New {
        std::filesystem::path dir{};
        std::optional<std::string> name{};
        std::optional<std::string> our_party{};
        bool json = false;

        bool operator==(const New&) const = default;
    };
    // An absent `our_party` leaves the setting alone; a present empty one clears it.
    struct Set {
        std::filesystem::path project{};
        std::optional<std::string> our_party{};

        bool operator==(const Set&) const = default;
    };
    // `name` is absent only when `folder` is given.
    struct AddDocument {
        std::filesystem::path project{};
        std::optional<std::string> name{};
        std::optional<std::filesystem::path> folder{};

        bool operator==(const AddDocument&) const = default;
    };
    // `party` and `ours` exclude each other.
    struct AddVersion {
        std::filesystem::path project{};
        std::string document{};
        std::filesystem::path file{};
        std::optional<std::string> label{};
        std::optional<std::string> party{};
        bool ours = false;
        std::optional<std::string> date{};
        std::optional<std::string> note{};

        bool operator==(const AddVersion&) const = default;
    };
    struct List {
        std::filesystem::path project{};
        bool json = false;

        bool operator==(const List&) const = default;
    };
    struct CheckIssues {
        std::filesystem::path project{};
        bool json = false;

        bool operator==(const CheckIssues&) const = default;
    };
    struct RemoveIssue {
        std::filesystem::path project{};
        std::uint32_t id = 0;

        bool operator==(const RemoveIssue&) const = default;
    };
    // No names and no closing statuses is the listing form.
    struct IssueStatuses {
        std::filesystem::path project{};
        std::vector<std::string> names{};
        std::vector<std::string> closed{};
        std::optional<std::string> decisions{};

        bool operator==(const IssueStatuses&) const = default;
    };

    std::variant<New, Set, AddDocument, AddVersion, List, ProjectCompareArgs, ProjectReportArgs, ProjectCheckArgs,
                 ProjectTurnArgs, IssuesArgs, AddIssueArgs, UpdateIssueArgs, CheckIssues, RemoveIssue, IssueStatuses,
                 KeyChangesArgs>
        command;

    bool operator==(const ProjectCommand&) const = default;
};

// `mcp` carries nothing: it starts the MCP server.
struct Mcp {
    bool operator==(const Mcp&) const = default;
};

// The top-level subcommands, in the order of the definition.
using CliCommand =
    std::variant<CompareArgs, SanitizeArgs, UntrackedArgs, TurnArgs, ProjectCommand, CommentsCommand, Mcp>;

struct Cli {
    CliCommand command;

    bool operator==(const Cli&) const = default;
};

}  // namespace vantorel
