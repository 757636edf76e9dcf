/*
 * Checks how the desktop program turns its command line into an action. parse_cli yields either
 * options or an exit with text and status. launch_action_from_cli turns the options into
 * registering, unregistering or launching documents, with paths made absolute against a working
 * directory passed in, and request_to_hand_over turns a launch into the message for a window
 * already open. The tests pass plain strings through these steps and start no process.
 */
#include "ui/desktop/startup/cli.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A refusal marks the test failed without stopping it; the default options returned then let the
// comparisons after it run.
DesktopCli parsed(const std::vector<std::string>& args) {
    auto result = parse_cli(args);
    if (const CliExit* exit = std::get_if<CliExit>(&result)) {
        ADD_FAILURE() << "refused: " << exit->text;
        return {};
    }
    return std::get<DesktopCli>(result);
}

// Gives -1 for a command line that parses, which differs from the statuses 0 for help and 2 for a
// refusal.
int refused(const std::vector<std::string>& args) {
    auto result = parse_cli(args);
    const CliExit* exit = std::get_if<CliExit>(&result);
    return exit ? exit->status : -1;
}

TEST(DesktopCommandLine, ValuesFlagsAndOrder) {
    EXPECT_EQ(parsed({}), DesktopCli{});
    // --add takes one value, so b.docx goes to it and c.docx falls back to the plain paths.
    DesktopCli mixed = parsed({"a.docx", "--add", "b.docx", "c.docx"});
    EXPECT_EQ(mixed.paths, (std::vector<fs::path>{"a.docx", "c.docx"}));
    EXPECT_EQ(mixed.add, std::vector<fs::path>{"b.docx"});
    EXPECT_EQ(parsed({"--add=b.docx"}).add, parsed({"--add", "b.docx"}).add);
    EXPECT_EQ(parsed({"--add", "x", "--add=y"}).add, (std::vector<fs::path>{"x", "y"}));
    EXPECT_EQ(parsed({"--review", "r.docx"}).review, fs::path("r.docx"));
    DesktopCli flags = parsed({"--register", "--compare", "a.docx"});
    EXPECT_TRUE(flags.register_);
    EXPECT_TRUE(flags.compare);
    EXPECT_FALSE(flags.unregister);
    EXPECT_EQ(parsed({"--", "--add"}).paths, std::vector<fs::path>{"--add"});
    // With an equals sign a value may start with a dash; as a separate argument the same value is
    // refused in the next test.
    EXPECT_EQ(parsed({"--add=-x.docx"}).add, std::vector<fs::path>{"-x.docx"});
}

TEST(DesktopCommandLine, RefusalsHelpAndVersion) {
    // Conflicts are refused in either order, as with --review before or after a path. So are
    // --review and --register when repeated, an option left without its value, and a flag given
    // one it does not take.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--register", "--unregister"},
             {"--review", "r.docx", "a.docx"},
             {"a.docx", "--review", "r.docx"},
             {"--review", "r.docx", "--add", "b.docx"},
             {"--add"},
             {"--add="},
             {"--add", "-x.docx"},
             {"--review"},
             {"--review", "a", "--review", "b"},
             {"--register", "--register"},
             {"--compare=yes"},
             {"--bogus"},
             {"-x"},
         }) {
        EXPECT_EQ(refused(args), 2) << args.front();
    }
    // Help is not an error: it comes back as an exit with status 0, and -h and --help open with
    // different texts.
    auto help = std::get<CliExit>(parse_cli({"-h"}));
    EXPECT_EQ(help.status, 0);
#ifdef _WIN32
    const std::string integration = "Windows Explorer integration";
    const std::string unregister_help = "Remove the Explorer right-click menu entry and the project file type";
#else
    // No Explorer on a Linux desktop: the texts name the "Open with" entry.
    const std::string integration = "file manager integration";
    const std::string unregister_help = "Remove the \"Open with\" entry and the project file type";
#endif
    EXPECT_TRUE(help.text.starts_with("Desktop UI for vantorel compare, with " + integration +
                                      "\n\nUsage: vantorel-ui [OPTIONS] [PATHS]...\n"))
        << help.text;
    auto long_help = std::get<CliExit>(parse_cli({"--help"}));
    EXPECT_TRUE(long_help.text.starts_with(
        "Desktop UI for vantorel: compare two DOCX files (or two PPTX presentations) and read, review and save the "
        "result.\n\nA second launch while the window is open hands its documents to that window instead of opening "
        "another one.\n"));
    for (const std::string& text : {std::string("Documents to load: the first fills \"Original\", the next "
                                                "\"Revised\". A project file (.vantorel) opens the project"),
                                    std::string("--review <DOCX>"), std::string("--add <PATH>"), unregister_help})
        EXPECT_NE(long_help.text.find(text), std::string::npos) << text;
    // The version is spelled out here, so raising the program's version means changing both lines.
    EXPECT_EQ(std::get<CliExit>(parse_cli({"--version"})), (CliExit{0, "vantorel-ui 0.21.0\n"}));
    EXPECT_EQ(std::get<CliExit>(parse_cli({"-V"})), (CliExit{0, "vantorel-ui 0.21.0\n"}));
}

TEST(DesktopCommandLine, TheLaunchAction) {
    // Registering wins over the rest of the line: the path and --compare are dropped.
    EXPECT_EQ(launch_action_from_cli(parsed({"--register", "--compare", "a.docx"}), "/w"),
              LaunchAction(RegisterAction{}));
    EXPECT_EQ(launch_action_from_cli(parsed({"--unregister", "a.docx"}), "/w"), LaunchAction(UnregisterAction{}));
    // Plain paths come before the --add ones whatever their order on the command line, so c.docx
    // moves ahead of b.docx. From /w/x, ../b.docx becomes /w/b.docx.
    const LaunchAction launch =
        launch_action_from_cli(parsed({"a.docx", "--add", "../b.docx", "/abs/./c.docx", "--compare"}), "/w/x");
    EXPECT_EQ(launch, LaunchAction(LaunchDocuments{{"/w/x/a.docx", "/abs/c.docx", "/w/b.docx"}, std::nullopt, true}));
    const LaunchAction review = launch_action_from_cli(parsed({"--review", "r.docx"}), "/w");
    EXPECT_EQ(review, LaunchAction(LaunchDocuments{{}, fs::path("/w/r.docx"), false}));
    // A running window reviews the document on its own, as a fresh one does.
    EXPECT_EQ(request_to_hand_over(std::get<LaunchDocuments>(review)), InstanceRequest::review("/w/r.docx"));
    EXPECT_EQ(request_to_hand_over(LaunchDocuments{{"/a", "/b"}, std::nullopt, false}),
              InstanceRequest::add({"/a", "/b"}));
    EXPECT_EQ(request_to_hand_over(LaunchDocuments{}), InstanceRequest::activate());
}

TEST(DesktopCommandLine, MakingAPathAbsoluteTouchesNoFile) {
    // Worked out on the text alone: the first ".." cancels a, and the second takes x off /w/x.
    // None of these folders has to exist.
    EXPECT_EQ(make_absolute("a/../../b.docx", "/w/x"), fs::path("/w/b.docx"));
    EXPECT_EQ(make_absolute("./a.docx", "/w"), fs::path("/w/a.docx"));
    EXPECT_EQ(make_absolute("/a/./b/../c", "/w"), fs::path("/a/c"));
    // An empty path stays empty; it does not turn into the working directory.
    EXPECT_EQ(make_absolute("", "/w"), fs::path(""));
    EXPECT_EQ(make_absolute(R"(\\?\C:\x)", "/w"), fs::path(R"(\\?\C:\x)"));
    EXPECT_EQ(make_absolute("rel", ""), fs::path("rel"));
}

}  // namespace
}  // namespace vantorel
