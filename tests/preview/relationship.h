#pragma once
// One entry of a relationships part, of an Office relationship type.

#include <string>
#include <string_view>

namespace vantorel::test {

inline std::string relationship(std::string_view id, std::string_view kind, std::string_view target,
                                bool external = false) {
    return "<Relationship Id=\"" + std::string(id) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + std::string(kind) +
           "\" Target=\"" + std::string(target) + (external ? "\" TargetMode=\"External\"/>" : "\"/>");
}

}  // namespace vantorel::test
