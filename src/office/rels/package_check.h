#pragma once
// A soundness check of a whole package, as an editor opening it would trip
// over it: every relationship reference of every XML part resolves, to a
// relationship of the kind its element needs; every relationship inside the
// package names a part that exists; every part has a content type. Used by
// the tests over every redline they write and, in debug builds, after every
// redline is built.

#include <span>
#include <string>
#include <vector>

#include "office/package/package.h"

namespace vantorel {

// One fault: the part it is in and what is wrong, in words.
struct PackageFinding {
    std::string part;
    std::string message;

    bool operator==(const PackageFinding&) const = default;
};

// The faults of the package, by part in package order; empty when sound.
// Never fails: a part that cannot be parsed is itself a finding.
std::vector<PackageFinding> check_package(const Package& package);

// The findings of `package` that none of the packages it was written from
// has (same part, same message): what writing it broke, not what it inherited.
std::vector<PackageFinding> new_package_findings(const Package& package, std::span<const Package* const> sources);

// "{part}: {message}" per finding, one a line.
std::string describe_findings(const std::vector<PackageFinding>& findings);

}  // namespace vantorel
