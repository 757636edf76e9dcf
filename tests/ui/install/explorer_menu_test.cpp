// The Explorer menu entry and the project file type on the in-memory hive:
// the exact keys and values, whose entry is registered, removal, and the
// failures with their context lines.

#include <gtest/gtest.h>

#include "ui/kit/install/explorer_menu.h"
#include "windows_fakes.h"

namespace vantorel {
namespace {

using testing::FakeWindows;

// The tests expect this path in the written commands without setting it anywhere, so it has to
// equal the program path a new FakeWindows starts with.
const std::string kProgram = R"(C:\Program Files\Vantorel\vantorel-ui.exe)";
const std::string kDocxVerb = R"(Software\Classes\SystemFileAssociations\.docx\shell\Vantorel.Compare)";
const std::string kPptxVerb = R"(Software\Classes\SystemFileAssociations\.pptx\shell\Vantorel.Compare)";

// Builds the full list that the hive's entries() must equal, each item written as key, a bar,
// value name, an equals sign and data. The comparison is of whole vectors, so order counts: the
// .vantorel extension first, then the .docx and .pptx verbs with their command after their own
// values, then the project type and its subkeys. A value added to the registration needs its line
// at the matching place here.
std::vector<std::string> registered_keys(const std::string& program) {
    const std::string verb_values[] = {"(default)=Compare with Vantorel", "Icon=\"" + program + "\",0",
                                       "MUIVerb=Compare with Vantorel"};
    std::vector<std::string> keys = {R"(Software\Classes\.vantorel|(default)=Vantorel.Project)"};
    for (const std::string& verb : {kDocxVerb, kPptxVerb}) {
        for (const std::string& value : verb_values) keys.push_back(verb + "|" + value);
        // The raw-string pieces carry the quotes around the program path, which contains a space.
        // For kProgram the data reads "C:\Program Files\Vantorel\vantorel-ui.exe" --add "%1", and
        // the tests of whose entry it is depend on that leading quoted path.
        keys.push_back(verb + R"(\command|(default)=")" + program + R"(" --add "%1")");
    }
    keys.push_back(R"(Software\Classes\Vantorel.Project|(default)=Vantorel project)");
    keys.push_back(R"(Software\Classes\Vantorel.Project\DefaultIcon|(default)=")" + program + "\",0");
    keys.push_back(R"(Software\Classes\Vantorel.Project\shell\open\command|(default)=")" + program + R"(" "%1")");
    return keys;
}

// The second round runs on the hive the first one left, so it shows that registering over an
// existing registration neither adds nor changes a value.
TEST(ExplorerRegistration, RegisteringWritesExactlyTheKeysAndValuesAndAgainTheSame) {
    FakeWindows windows;
    // The former product's verb goes; another program's verb stays.
    windows.hive.set_value(R"(Software\Classes\SystemFileAssociations\.docx\shell\Brindlework.Compare\command)", "",
                           {InMemoryHive::Type::String, "old"});
    windows.hive.set_value(R"(Software\Classes\SystemFileAssociations\.docx\shell\Other.Verb)", "",
                           {InMemoryHive::Type::String, "other"});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Result<RegistrationOutcome> outcome = windows.integration.register_integration();
        ASSERT_TRUE(outcome) << outcome.error().to_string();
        // No package files were put into the fake shell, so the package step is passed over and
        // the classic menu is the whole result.
        EXPECT_EQ(outcome->kind, RegistrationOutcome::Kind::ClassicMenuOnly);
        std::vector<std::string> expected = registered_keys(kProgram);
        // The foreign verb belongs at index 1, behind the single .vantorel entry and before the
        // Vantorel.Compare verb of the same .docx shell key, as O sorts before V.
        expected.insert(expected.begin() + 1,
                        R"(Software\Classes\SystemFileAssociations\.docx\shell\Other.Verb|(default)=other)");
        EXPECT_EQ(windows.hive.entries(), expected);
        // One notice per registration is expected, including the second round, in which no value
        // ends up different.
        EXPECT_EQ(windows.shell.notices, round + 1);
    }
    // Only the command subkey was seeded, while this asks for the verb key above it. Deleting the
    // subkey alone would leave that parent, and the entries() comparison, which lists values, is
    // not the place to notice it.
    EXPECT_FALSE(windows.hive.has_key(R"(Software\Classes\SystemFileAssociations\.docx\shell\Brindlework.Compare)"));
}

TEST(ExplorerRegistration, WhoseEntryIsRegisteredIsToldFromTheDocxCommand) {
    struct Row {
        std::string what;
        std::optional<std::string> command;  // none: no entry
        std::string running;
        // An empty string differs from none: the entry exists, but no program path could be taken
        // from its command, as with a missing or unclosed quote.
        std::optional<std::string> program;  // the expected program_path; none: no entry
        bool this_copy;
    };
    const std::string p = kProgram;
    const std::vector<Row> rows = {
        {"nothing registered", std::nullopt, p, std::nullopt, false},
        {"this copy", "\"" + p + "\" --add \"%1\"", p, p, true},
        {"the drive letter in the other case", R"("c:\Program Files\Vantorel\vantorel-ui.exe" --add "%1")", p,
         R"(c:\Program Files\Vantorel\vantorel-ui.exe)", true},
        {"another letter in the other case", R"("C:\program files\Vantorel\vantorel-ui.exe" --add "%1")", p,
         R"(C:\program files\Vantorel\vantorel-ui.exe)", false},
        {"another folder", R"("D:\Apps\Vantorel\vantorel-ui.exe" --add "%1")", p, R"(D:\Apps\Vantorel\vantorel-ui.exe)",
         false},
        {"slashes, doubled and dot components", R"("C:/Program Files//Vantorel/./vantorel-ui.exe" --add "%1")", p,
         R"(C:/Program Files//Vantorel/./vantorel-ui.exe)", true},
        {"a command without a leading quote", p + R"( --add "%1")", p, "", false},
        {"an empty quoted path", R"("" --add "%1")", p, "", false},
        {"a quote that never closes", "\"" + p, p, "", false},
        {"the same verbatim path", R"("\\?\C:\Vantorel\vantorel-ui.exe")", R"(\\?\C:\Vantorel\vantorel-ui.exe)",
         R"(\\?\C:\Vantorel\vantorel-ui.exe)", true},
        {"a verbatim path and its plain form", R"("\\?\C:\Vantorel\vantorel-ui.exe")", R"(C:\Vantorel\vantorel-ui.exe)",
         R"(\\?\C:\Vantorel\vantorel-ui.exe)", false},
        {"a verbatim path is not normalised", R"("\\?\C:\Vantorel\.\vantorel-ui.exe")",
         R"(\\?\C:\Vantorel\vantorel-ui.exe)", R"(\\?\C:\Vantorel\.\vantorel-ui.exe)", false},
        {"a verbatim path with a slash", R"("\\?\C:\Vantorel/vantorel-ui.exe")", R"(\\?\C:\Vantorel\vantorel-ui.exe)",
         R"(\\?\C:\Vantorel/vantorel-ui.exe)", false},
        {"a relative path made absolute", R"("vantorel-ui.exe" --add "%1")", p, "vantorel-ui.exe", true},
        {"the running path unknown", "\"" + p + "\" --add \"%1\"", "", p, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeWindows windows;
        windows.shell.program = row.running;
        // Gives the fake the absolute form of the bare file name. The relative row relies on it to
        // be recognised as this copy, while its reported path stays relative.
        windows.shell.full_paths["vantorel-ui.exe"] = p;
        if (row.command)
            windows.hive.set_value(kDocxVerb + R"(\command)", "", {InMemoryHive::Type::String, *row.command});
        const std::optional<RegisteredCommand> found = windows.integration.registered_menu_command();
        // Has to be an ASSERT, as the lines below dereference both optionals and rely on their
        // agreeing.
        ASSERT_EQ(found.has_value(), row.program.has_value());
        if (!found) continue;
        EXPECT_EQ(found->program_path.string(), *row.program);
        EXPECT_EQ(found->is_this_copy, row.this_copy);
    }
}

TEST(ExplorerRegistration, TheCommandValueIsReadOnlyAsTextOfTheDocxEntry) {
    struct Row {
        std::string what;
        std::string key;
        InMemoryHive::Value value;
        std::optional<std::string> command;
    };
    // The length 17 in the first row covers 14 characters of text, the two written NULs and the
    // literal's own terminator, so three NULs must be dropped. Without an explicit length the
    // string would end at the first NUL and the row would test nothing.
    const std::vector<Row> rows = {
        {"trailing NULs dropped",
         kDocxVerb + R"(\command)",
         {InMemoryHive::Type::String, std::string("\"x\" --add \"%1\"\0\0", 17)},
         "\"x\" --add \"%1\""},
        {"a value of another type", kDocxVerb + R"(\command)", {InMemoryHive::Type::Dword, "1"}, std::nullopt},
        {"only the .pptx entry", kPptxVerb + R"(\command)", {InMemoryHive::Type::String, "\"x\""}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InMemoryHive hive;
        // The empty value name stands for the key's default value, shown as (default) in
        // entries().
        hive.set_value(row.key, "", row.value);
        EXPECT_EQ(read_verb_command(hive), row.command);
    }
}

TEST(ExplorerRegistration, UnregisteringRemovesOursAndLeavesWhatIsNot) {
    FakeWindows windows;
    // Nothing registered: every "not found" is success, and Explorer is told all the same.
    ASSERT_TRUE(windows.integration.unregister_integration());
    EXPECT_EQ(windows.shell.notices, 1);

    ASSERT_TRUE(windows.integration.register_integration());
    // Seeded after registering, because registering clears the former product's verb itself. This
    // way its disappearance can only come from unregistering, and the .pptx side is covered as
    // well.
    windows.hive.set_value(R"(Software\Classes\SystemFileAssociations\.pptx\shell\Brindlework.Compare)", "",
                           {InMemoryHive::Type::String, "old"});
    // Simulates another program taking over the extension after registration. The key is the one
    // registering wrote, but its data no longer names Vantorel.Project, so removal must go by the
    // data and leave it.
    windows.hive.set_value(R"(Software\Classes\.vantorel)", "", {InMemoryHive::Type::String, "Other.Type"});
    ASSERT_TRUE(windows.integration.unregister_integration());
    EXPECT_EQ(windows.hive.entries(), std::vector<std::string>{R"(Software\Classes\.vantorel|(default)=Other.Type)"});
    EXPECT_FALSE(windows.integration.registered_menu_command());
}

// Each row makes one key fail and compares the whole error text. Failures at a verb key, the
// extension key or the file type carry a context line, while those at the command and open subkeys
// are the bare system message.
TEST(ExplorerRegistration, AFailureNamesWhatFailedAndKeepsWhatWasWritten) {
    struct Row {
        std::string what;
        std::string failing_key;
        bool when_removing;
        std::string error;
    };
    const std::string denied = "Access is denied. (os error 5)";
    const std::vector<Row> rows = {
        {"the .pptx verb", kPptxVerb, false, "creating the context-menu key of .pptx files: " + denied},
        {"the .docx command", kDocxVerb + R"(\command)", false, denied},
        {"the .vantorel key", R"(Software\Classes\.vantorel)", false, "creating the key of .vantorel files: " + denied},
        {"the file type", R"(Software\Classes\Vantorel.Project)", false,
         "creating the Vantorel project file type: " + denied},
        {"its open command", R"(Software\Classes\Vantorel.Project\shell)", false, denied},
        {"removing the .docx verb", kDocxVerb, true, "removing the context-menu key of .docx files: " + denied},
        {"removing the file type", R"(Software\Classes\Vantorel.Project)", true,
         R"(removing Software\Classes\Vantorel.Project: )" + denied},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeWindows windows;
        // The removal rows need a complete registration first, made before fail_key is set, since
        // the same failure would otherwise stop the registering.
        if (row.when_removing) {
            ASSERT_TRUE(windows.integration.register_integration());
        }
        windows.hive.fail_key(row.failing_key, kErrorAccessDenied);
        if (row.when_removing) {
            Status removed = windows.integration.unregister_integration();
            ASSERT_FALSE(removed);
            EXPECT_EQ(removed.error().to_string(), row.error);
        } else {
            Result<RegistrationOutcome> outcome = windows.integration.register_integration();
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error().to_string(), row.error);
            EXPECT_EQ(windows.shell.notices, 0) << "Explorer is told only after everything was written";
        }
    }
    // Nothing is rolled back: the .docx entry stays when the .pptx one fails.
    FakeWindows windows;
    windows.hive.fail_key(kPptxVerb, kErrorAccessDenied);
    ASSERT_FALSE(windows.integration.register_integration());
    // The .docx verb is written before the .pptx one, so a failure at the latter leaves a
    // complete, usable .docx command behind.
    EXPECT_EQ(read_verb_command(windows.hive), "\"" + kProgram + "\" --add \"%1\"");
}

// Registering needs the path for the commands it writes, and unregistering refuses without it too.
// Both report an error, and no value is left in the hive.
TEST(ExplorerRegistration, TheProgramsPathMustBeKnown) {
    FakeWindows windows;
    windows.shell.program.clear();
    ASSERT_FALSE(windows.integration.register_integration());
    ASSERT_FALSE(windows.integration.unregister_integration());
    EXPECT_TRUE(windows.hive.entries().empty());
}

}  // namespace
}  // namespace vantorel
