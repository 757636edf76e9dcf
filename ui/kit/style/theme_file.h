#pragma once
// The program's own theme file: "Vantorel Light" and "Vantorel Dark".

#include <string_view>

namespace vantorel {

std::string_view bundled_theme_file();

}  // namespace vantorel
