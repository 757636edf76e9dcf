#include "document/model/form_fields.h"

namespace vantorel {

namespace {

// An on/off property as Word writes it: on without a value or with "1", "on" or "true".
bool switched_on(const XmlElement& property) {
    const std::optional<std::string_view> value = attr(property, "w:val");
    return !value || *value == "1" || *value == "on" || *value == "true";
}

}  // namespace

std::optional<std::string_view> check_box_text(const XmlElement& fld_char) {
    if (attr(fld_char, "w:fldCharType") != "begin") return std::nullopt;
    const XmlElement* data = child(fld_char, "w:ffData");
    const XmlElement* box = data ? child(*data, "w:checkBox") : nullptr;
    if (!box) return std::nullopt;
    const XmlElement* state = child(*box, "w:checked");
    if (!state) state = child(*box, "w:default");
    return state && switched_on(*state) ? kCheckedBox : kUncheckedBox;
}

}  // namespace vantorel
