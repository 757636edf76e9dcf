// The fields of a story part, complex ones (begin, instruction, separate,
// result, end, nested at will) and simple ones, with the text each shows.

#include "outputs/sanitize/story_fields.h"

#include <string_view>
#include <vector>

#include "outputs/sanitize/metadata.h"
#include "support/base/text_rules.h"

namespace vantorel {

// Open complex fields sit on a stack, so text goes to the innermost one. A field enters the list
// at its end mark, which puts a nested field before the one around it; a field that never ends is
// left out, and a stray separate or end mark is ignored.
std::vector<FieldSeen> fields_of(const XmlElement& root) {
    std::vector<FieldSeen> done;
    struct Open {
        FieldSeen field;
        bool in_result = false;
    };
    std::vector<Open> open;
    visit_elements(root, [&](const XmlElement& element) {
        const std::string_view name = element.name;
        if (name == "w:fldChar") {
            const std::string_view type = attr(element, "w:fldCharType").value_or("");
            if (type == "begin") {
                open.emplace_back();
            } else if (type == "separate" && !open.empty()) {
                open.back().in_result = true;
            } else if (type == "end" && !open.empty()) {
                FieldSeen field = std::move(open.back().field);
                open.pop_back();
                // A nested field's result is part of the result around it.
                if (!open.empty() && open.back().in_result) open.back().field.result += field.result;
                done.push_back(std::move(field));
            }
        } else if (name == "w:instrText" || name == "w:delInstrText") {
            // Text after the separator is result, so instruction text counts only before it. A
            // nested field in the instruction keeps its own text and adds nothing here.
            if (!open.empty() && !open.back().in_result) text_content(element, open.back().field.instruction);
        } else if (name == "w:t" || name == "w:delText") {
            if (!open.empty() && open.back().in_result) text_content(element, open.back().field.result);
        } else if (name == "w:fldSimple") {
            // A simple field has its instruction in an attribute and its result in its
            // descendants, so it is complete at once.
            FieldSeen field{std::string(attr(element, "w:instr").value_or("")), {}};
            visit_elements(element, [&](const XmlElement& e) {
                if (e.name == "w:t") text_content(e, field.result);
            });
            done.push_back(std::move(field));
        }
    });
    return done;
}

// Splits at blanks outside quotes: TITLE "a \"b\" c" \* Upper gives TITLE, a "b" c, \* and Upper.
// A backslash outside quotes stays in its word, and a quoted empty argument gives an empty word.
std::vector<std::string> field_words(std::string_view instruction) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < instruction.size()) {
        if (blank(instruction[i])) {
            ++i;
            continue;
        }
        std::string word;
        if (instruction[i] == '"') {
            // In a quoted argument a backslash takes the next character as it is.
            for (++i; i < instruction.size() && instruction[i] != '"'; ++i) {
                if (instruction[i] == '\\' && i + 1 < instruction.size()) ++i;
                word += instruction[i];
            }
            // Steps over the closing quote. Where the quote is never closed, i ends past the size,
            // which the loop's test still stops at.
            ++i;
        } else {
            while (i < instruction.size() && !blank(instruction[i])) word += instruction[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace vantorel
