// The box a legacy check-box field shows for its state.

#include "document/model/form_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/xml.h"

namespace vantorel {
namespace {

TEST(CheckBoxText, TheStateIsTheCheckedValueElseTheDefault) {
    struct Case {
        const char* what;
        std::string fld_char;
        std::optional<std::string_view> shown;
    };
    const auto begin = [](const std::string& box) {
        return "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Check1\"/><w:checkBox><w:sizeAuto/>" +
               box + "</w:checkBox></w:ffData></w:fldChar>";
    };
    const Case cases[] = {
        {"checked", begin("<w:default w:val=\"0\"/><w:checked w:val=\"1\"/>"), kCheckedBox},
        {"checked without a value", begin("<w:checked/>"), kCheckedBox},
        {"checked as true", begin("<w:checked w:val=\"true\"/>"), kCheckedBox},
        {"unchecked over a checked default", begin("<w:default w:val=\"1\"/><w:checked w:val=\"0\"/>"), kUncheckedBox},
        {"checked by default", begin("<w:default w:val=\"1\"/>"), kCheckedBox},
        {"unchecked by default", begin("<w:default w:val=\"0\"/>"), kUncheckedBox},
        {"no state at all", begin(""), kUncheckedBox},
        {"a text field", "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:textInput/></w:ffData></w:fldChar>",
         std::nullopt},
        {"a field without form data", "<w:fldChar w:fldCharType=\"begin\"/>", std::nullopt},
        {"the field's end", "<w:fldChar w:fldCharType=\"end\"/>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = "<w:r xmlns:w=\"w\">" + c.fld_char + "</w:r>";
        const XmlElement run = test::parse(xml);
        const XmlElement* fld_char = child(run, "w:fldChar");
        ASSERT_NE(fld_char, nullptr);
        EXPECT_EQ(check_box_text(*fld_char), c.shown);
    }
}

}  // namespace
}  // namespace vantorel
