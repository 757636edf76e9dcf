/*
 * Turns the desktop program's command line into one launch action and, for a second launch, into
 * the request handed to the open window. The arguments are matched against a declared command,
 * giving either plain option values or an exit result. Those values then become a register action,
 * an unregister action or a set of launch documents, whose paths are made absolute on the way. No
 * state is shared between the steps; each takes the previous one's result.
 */
#include "ui/desktop/startup/cli.h"

#include "front_ends/cli/matches.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// What the menu entry is where this program runs: Explorer's on Windows,
// an "Open with" choice of the file manager elsewhere.
#ifdef _WIN32
constexpr const char* kAbout = "Desktop UI for vantorel compare, with Windows Explorer integration";
constexpr const char* kAddHelp = "Add a document to the slots (what the Explorer menu entry passes)";
constexpr const char* kRegisterHelp =
    "Add \"Compare with Vantorel\" to the Explorer right-click menu of .docx and .pptx files for the current user "
    "(Windows), and make the app open .vantorel project files on a double click (Windows and Linux)";
constexpr const char* kUnregisterHelp = "Remove the Explorer right-click menu entry and the project file type";
#else
constexpr const char* kAbout = "Desktop UI for vantorel compare, with file manager integration";
constexpr const char* kAddHelp = "Add a document to the slots (what the \"Open with\" entry passes)";
constexpr const char* kRegisterHelp =
    "Add \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files for the current user, "
    "leaving the programs that open them by default as they are, and make the app open .vantorel project files on "
    "a double click";
constexpr const char* kUnregisterHelp = "Remove the \"Open with\" entry and the project file type";
#endif

}  // namespace

CommandSpec build_cli_command() {
    CommandSpec command;
    command.name = "vantorel-ui";
    command.version = "0.21.0";
    command.about = kAbout;
    command.long_about =
        "Desktop UI for vantorel: compare two DOCX files (or two PPTX presentations) and read, review and save the "
        "result.\n\nA second launch while the window is open hands its documents to that window instead of opening "
        "another one.";
    // The ids are the keys by which parse_cli reads the matches, and each kind must suit the type
    // asked for there: Path for fs::path, Flag for bool. Renaming an id here means renaming it
    // there too.
    command.args = {
        {.id = "paths",
         .positional = true,
         .value_name = "PATHS",
         .kind = ArgKind::Path,
         .repeatable = true,
         .help = "Documents to load: the first fills \"Original\", the next \"Revised\". A project file (.vantorel) "
                 "opens the project"},
        {.id = "add",
         .long_name = "add",
         .value_name = "PATH",
         .kind = ArgKind::Path,
         .repeatable = true,
         .help = kAddHelp},
        {.id = "register",
         .long_name = "register",
         .kind = ArgKind::Flag,
         .conflicts = {"unregister"},
         .help = kRegisterHelp},
        {.id = "unregister", .long_name = "unregister", .kind = ArgKind::Flag, .help = kUnregisterHelp},
        {.id = "compare",
         .long_name = "compare",
         .kind = ArgKind::Flag,
         .help = "Accepted for older menu entries and scripts: the window compares as soon as two documents are in, "
                 "whether or not this is given"},
        {.id = "review",
         .long_name = "review",
         .value_name = "DOCX",
         .kind = ArgKind::Path,
         .conflicts = {"paths", "add"},
         .help = "Open this Word document on its own, to review: highlight and comment on its text (a clean first "
                 "draft, say)"},
    };
    // One group of all six that allows any combination.
    GroupSpec all{.id = "Cli"};
    // Runs after the arguments are filled in, so that an argument added to the list joins the
    // group by itself.
    for (const ArgSpec& arg : command.args) all.members.push_back(arg.id);
    command.groups.push_back(std::move(all));
    return command;
}

std::variant<DesktopCli, CliExit> parse_cli(const std::vector<std::string>& args) {
    const CommandSpec command = build_cli_command();
    std::variant<ArgMatches, CliExit> matched = match_command_line(command, args);
    // An exit result goes to the caller as it is; past this line the variant can only hold
    // matches, so the std::get below cannot throw.
    if (CliExit* exit = std::get_if<CliExit>(&matched)) return std::move(*exit);
    ArgMatches& matches = std::get<ArgMatches>(matched);
    DesktopCli cli;
    // An absent list becomes an empty one and an absent flag false, while review stays an
    // optional, since its absence decides what is launched.
    cli.paths = take_many<fs::path>(matches, "paths").value_or(std::vector<fs::path>{});
    cli.add = take_many<fs::path>(matches, "add").value_or(std::vector<fs::path>{});
    cli.review = take_one<fs::path>(matches, "review");
    cli.register_ = take_one<bool>(matches, "register").value_or(false);
    cli.unregister = take_one<bool>(matches, "unregister").value_or(false);
    cli.compare = take_one<bool>(matches, "compare").value_or(false);
    return cli;
}

// Works on the text alone: the file need not exist and symbolic links are not resolved. With the
// folder /home/u, "a/../b.docx" becomes "/home/u/b.docx".
fs::path make_absolute(const fs::path& path, const fs::path& folder) {
    const std::string& text = path.native();
    // An empty path stays empty, as joining it would yield the folder itself; a path with the
    // verbatim prefix is kept character for character.
    if (text.empty() || text.starts_with(R"(\\?\)")) return path;
    if (path.is_absolute()) return path.lexically_normal();
    // Without a folder to resolve against, a relative path is returned unchanged, not even
    // normalised.
    if (folder.empty()) return path;
    return (folder / path).lexically_normal();
}

// Registering is tested first, then unregistering; either one leaves any documents given beside it
// unused.
LaunchAction launch_action_from_cli(DesktopCli cli, const fs::path& folder) {
    if (cli.register_) return RegisterAction{};
    if (cli.unregister) return UnregisterAction{};
    LaunchDocuments launch;
    // Positional paths come before those of --add, whatever their order on the command line. The
    // order matters because the slots are filled by position: "--add b.docx a.docx" gives a.docx,
    // then b.docx.
    for (auto* list : {&cli.paths, &cli.add})
        for (const fs::path& path : *list) launch.documents.push_back(make_absolute(path, folder));
    if (cli.review) launch.review = make_absolute(*cli.review, folder);
    launch.compare = cli.compare;
    return launch;
}

// A review takes precedence and leaves out any documents; with neither, the request only activates
// the window. The compare flag is not passed on.
InstanceRequest request_to_hand_over(const LaunchDocuments& launch) {
    if (launch.review) return InstanceRequest::review(*launch.review);
    if (launch.documents.empty()) return InstanceRequest::activate();
    return InstanceRequest::add(launch.documents);
}

}  // namespace vantorel
