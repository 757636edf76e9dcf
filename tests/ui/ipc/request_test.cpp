/*
 * Checks the text side of the hand-over without any socket: the name under which an instance is
 * found, the writing of a request and the reading of one. A request is a command line, then one
 * path per line, then END. The tables run from well-formed input to damaged input, and show which
 * faults cost a single path and which cost the whole request.
 */
#include "ui/kit/ipc/request.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Environment;

TEST(InstanceName, TheUserNameWithEveryOtherCharacterReplaced) {
    EXPECT_EQ(sanitize_user_name("J.Doe"), "J_Doe");
    // Replacement goes by character and not by byte: "ö" takes two bytes in UTF-8 and the two
    // characters of "日本" take six, yet they give one and two underscores.
    EXPECT_EQ(sanitize_user_name("Jörg"), "J_rg");
    EXPECT_EQ(sanitize_user_name("a b"), "a_b");
    EXPECT_EQ(sanitize_user_name("日本"), "__");
    EXPECT_EQ(sanitize_user_name(""), "");
    struct Case {
        std::optional<std::string> username, user;
        std::string name;
    };
    // USERNAME wins over USER when both are set. One that is not valid UTF-8 is passed over as if
    // it were missing, and "default" stands in when neither is set.
    const Case cases[] = {
        {"J.Doe", "other", "vantorel-ui.v1.J_Doe"},
        {"", "other", "vantorel-ui.v1."},
        {std::nullopt, "x y", "vantorel-ui.v1.x_y"},
        {"\xff", "bob", "vantorel-ui.v1.bob"},
        {std::nullopt, std::nullopt, "vantorel-ui.v1.default"},
    };
    for (const Case& c : cases) {
        Environment env({{"USERNAME", c.username}, {"USER", c.user}});
        EXPECT_EQ(instance_pipe_name(), c.name);
    }
}

TEST(InstanceRequestText, ActivateOrAddWithOneLinePerPath) {
    EXPECT_EQ(instance_request_text({}), "ACTIVATE\nEND\n");
    EXPECT_EQ(instance_request_text({"/m/a.docx", "/m/b c.docx"}), "ADD\n/m/a.docx\n/m/b c.docx\nEND\n");
    // A byte that is not UTF-8 is written as U+FFFD, the bytes EF BF BD, so the path sent differs
    // from the one given.
    EXPECT_EQ(instance_request_text({"/m/\xff.docx"}), "ADD\n/m/\xEF\xBF\xBD.docx\nEND\n");
    EXPECT_EQ(request_text(InstanceRequest::review("/m/r.docx")), "REVIEW\n/m/r.docx\nEND\n");
}

TEST(InstanceRequestText, WhatTheListenerMakesOfARequest) {
    using R = InstanceRequest;
    struct Case {
        std::string text;
        std::optional<R> request;
    };
    // The first line alone decides the kind, and its case matters. Blank lines are skipped, text
    // after END is ignored, and a missing END is accepted. Blanks inside or after a path belong to
    // it.
    const Case cases[] = {
        {"ACTIVATE\nEND\n", R::activate()},
        {"ACTIVATE\nADD\n/x\nEND\n", R::activate()},
        {"ADD\nEND\n", R::add({})},
        {"ADD\n/m/a.docx\n/m/b.docx\nEND\n", R::add({"/m/a.docx", "/m/b.docx"})},
        {"ADD\r\n/m/a.docx\r\nEND\r\n", R::add({"/m/a.docx"})},
        {"ADD\n\n/m/a.docx\n\n\n/m/b.docx\nEND\n", R::add({"/m/a.docx", "/m/b.docx"})},
        {"ADD\n/m/ a.docx \nEND\n/m/after\n", R::add({"/m/ a.docx "})},
        // A relative path (blanks first make one) and a path with a NUL are refused, the rest taken.
        {"ADD\n  /m/a.docx \nrel.docx\n" + std::string("/m/a\0b.docx\n", 12) + "/m/c.docx\nEND\n",
         R::add({"/m/c.docx"})},
        {"ADD\n/m/a.docx", R::add({"/m/a.docx"})},
        // A review takes its first path; one that is no path leaves only the window brought forward.
        {"REVIEW\n/m/r.docx\nEND\n", R::review("/m/r.docx")},
        {"REVIEW\r\n\n/m/r.docx\r\n/m/other.docx\nEND\n", R::review("/m/r.docx")},
        {"REVIEW\nr.docx\nEND\n", R{R::Kind::Review, {}}},
        {"REVIEW\nEND\n", R{R::Kind::Review, {}}},
        {"OPEN\n/m/a.docx\nEND\n", std::nullopt},
        {"add\nEND\n", std::nullopt},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"ADD\n/m/\xff\nEND\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_instance_request(c.text), c.request) << c.text;

    std::string many = "ADD\n";
    for (std::size_t i = 0; i < kMaxRequestPaths; ++i) many += "/p" + std::to_string(i) + "\n";
    EXPECT_EQ(parse_instance_request(many + "END\n")->paths.size(), kMaxRequestPaths);
    // One path too many voids the request; it is not cut down to the first kMaxRequestPaths.
    EXPECT_EQ(parse_instance_request(many + "/one-more\nEND\n"), std::nullopt);
}

TEST(InstanceRequestText, ThePathLinesOfAnAddRequest) {
    using Lines = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        Lines lines;
    };
    // The text here starts after the command line. In "/m/a\r\r\n" one carriage return goes and
    // the other stays in the path.
    const Case cases[] = {
        {"/m/a.docx\r\n\n/m/b.docx\nEND\n/m/c.docx\n", Lines{"/m/a.docx", "/m/b.docx"}},
        {"", Lines{}},
        {"END", Lines{}},
        {"\r\n\r\nEND\r\n", Lines{}},
        // Only a carriage return before a line feed goes; nor is " END" or "end" the end.
        {"/m/a\r\r\n/m/b\r", Lines{"/m/a\r", "/m/b\r"}},
        {" END\nend\nEND \nEND\n", Lines{" END", "end", "END "}},
        {"/m/a\nEND\nEND\n/m/b", Lines{"/m/a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(request_path_lines(c.text), c.lines) << c.text;
    // The same rules for lines apply, with the results turned into paths: the blank line and
    // everything after END are left out.
    EXPECT_EQ(collect_request_paths("/m/a.docx\r\n\nEND\n/m/b.docx"), std::vector<fs::path>{"/m/a.docx"});
}

}  // namespace
}  // namespace vantorel
