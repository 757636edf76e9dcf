#pragma once
// The parts of a package that its relationships reach, and those they do
// not: what no program reading the package finds, which an output written
// from it leaves out.

#include <string>
#include <vector>

#include "office/package/package.h"

namespace vantorel {

// The parts no internal relationship reaches, followed from the package's
// own relationships ("_rels/.rels") on, in package order: a leftover of an
// editor, or an entry slipped in under a name made to mislead ("word/"
// with a right-to-left override before "gpj.exe.xml"). A target finds its
// part as readers find it: by its name in any ASCII letter case, its
// %-escapes decoded and backslashes read as slashes. The content types and
// the relationships of the package and of reached parts are reached. None
// when there is nothing to judge by: no package relationships, relationships
// that do not lead to the main part (a package read by its names), or a
// relationships part of a reached part that cannot be read.
std::vector<std::string> unreferenced_parts(const Package& package);

// Removes unreferenced_parts, and the content types' overrides that name
// them; the names removed. Nothing is rewritten when nothing goes.
std::vector<std::string> remove_unreferenced_parts(Package& package);

}  // namespace vantorel
