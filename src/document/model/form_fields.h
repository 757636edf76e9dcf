#pragma once
// Legacy form fields: a check box (a FORMCHECKBOX field) holds no text of its
// own, so readers show its state as a box character.

#include <optional>
#include <string_view>

#include "support/xml/xml.h"

namespace vantorel {

inline constexpr std::string_view kCheckedBox = "\u2612";    // ☒
inline constexpr std::string_view kUncheckedBox = "\u2610";  // ☐

// The box a w:fldChar shows: for the begin of a check-box field (its
// w:ffData/w:checkBox), ☒ when w:checked is on, else when w:default is on,
// and ☐ otherwise; none for any other w:fldChar.
std::optional<std::string_view> check_box_text(const XmlElement& fld_char);

}  // namespace vantorel
