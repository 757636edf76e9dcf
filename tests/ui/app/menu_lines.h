#pragma once
// Reading the window's menus in tests: what each shows, and one entry by
// its label.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/window/compare_window/menu_model.h"

namespace vantorel::testing {

// Each entry's label ("-" for a separator), "(off)" after a disabled one.
inline std::vector<std::string> menu_lines(const std::vector<MenuEntryModel>& menu) {
    std::vector<std::string> out;
    for (const MenuEntryModel& entry : menu)
        out.push_back(entry.separator ? "-" : entry.label + (entry.enabled ? "" : " (off)"));
    return out;
}

// The entry of that label; a failure, and an empty entry, when there is none.
inline const MenuEntryModel& menu_entry(const std::vector<MenuEntryModel>& menu, const std::string& label) {
    for (const MenuEntryModel& entry : menu)
        if (entry.label == label) return entry;
    static const MenuEntryModel none;
    ADD_FAILURE() << "no entry " << label;
    return none;
}

}  // namespace vantorel::testing
