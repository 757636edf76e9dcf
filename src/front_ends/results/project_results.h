#pragma once
// What the command line and the MCP server show of a project and of its
// edits.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "use_cases/project_case/project_case.h"

namespace vantorel {

// What the pick-up step took up, so that no version comes in unseen: "Found
// {path} as {display name}" for each file added as a version, "Followed
// {display name} to {path}" for each renamed by hand.
std::vector<std::string> picked_up_notes(const Project& project, const std::optional<FolderChanges>& changes);

// The party we act for, then the project's documents and versions, one line each.
std::string project_text(const Project& project);

// {"document", "number", "title", "path", "versions", "issues"}: the issues'
// check, or its error.
nlohmann::ordered_json added_version_json(const Project& project, const AddedVersion& added);

// "Added {path} as {version}", and what the issues' check flagged.
Printout added_version_text(const Project& project, const AddedVersion& added);

// "Added {name} (folder {path})" and the count of versions the folder brought.
std::string added_document_text(const Project& project, std::size_t document);

// "{name}: we act for {party}", or that the party is not set.
std::string our_party_text(const Project& project);

}  // namespace vantorel
