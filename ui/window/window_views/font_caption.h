#pragma once
// The caption over a comparison drawn with installed fonts in place of the
// document's own.

#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// "Shown with {}" over the page layout's substitutions, (the font the
// document asks for, the installed font drawn in its place) in the order it
// met them, each written "{drawn} in place of {asked}", joined by ", ".
std::string substitutions_caption(const std::vector<std::pair<std::string, std::string>>& substitutions);

}  // namespace vantorel
