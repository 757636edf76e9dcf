#pragma once
// The caption over a comparison drawn with installed fonts in place of the
// document's own.

#include <string>
#include <utility>
#include <vector>

namespace vantorel {

// "Shown with {}" over the (shown font, replaced font) pairs, each written
// "{} in place of {}", joined by ", ".
std::string substitutions_caption(const std::vector<std::pair<std::string, std::string>>& substitutions);

}  // namespace vantorel
