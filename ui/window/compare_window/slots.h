#pragma once
// The two document slots: everything that puts a document into a slot or
// takes it out, the rule that the window compares as soon as two suitable
// documents are in, and the discarding of the current comparison (its
// review saved) whenever a slot changes. Documents dropped on the window or
// handed over by a later launch, which may open a project instead, are the
// window's (app/window_start.h).

#include <filesystem>
#include <optional>
#include <string>

#include "ui/window/compare_job/slot_checks.h"

namespace vantorel {

struct WindowState;
struct Services;

struct SlotInputEvent {
    enum class Kind { Enter, Changed, Focus, Blur };
    Kind kind = Kind::Changed;
    std::string text;  // Changed: the input's text
};

// Typing in a slot's path line, and Enter there.
void on_slot_input_event(WindowState& view, const Services& services, Slot slot, const SlotInputEvent& event);

// Writes the slot path's display form into the slot's input (under the guard),
// unless the input already holds it.
void sync_slot_input(WindowState& view, Slot slot);

// A click on a filled slot's name: that slot's path line is edited in place.
void pick_slot(WindowState& view, const Services& services, Slot slot);

// The first empty slot takes the focus; with both filled the view does.
void update_next_slot(WindowState& view, const Services& services);

// Drops the comparison, saving its review at once; nothing while one runs.
void discard_comparison(WindowState& view, const Services& services);

void set_slot_paths(WindowState& view, const Services& services, const std::filesystem::path& original,
                    const std::filesystem::path& revised);

// A drop on a slot row (its first path) or the browse dialog's choice.
void drop_on_slot(WindowState& view, const Services& services, Slot slot,
                  const std::optional<std::filesystem::path>& path);

void browse_for_slot(WindowState& view, const Services& services, Slot slot);

void open_review_alone(WindowState& view, const Services& services, const std::filesystem::path& path);

void review_slot_alone(WindowState& view, const Services& services);

// A document into a slot from the folder browser or a project: with
// `to_original` it becomes the original (changing places with the revised
// one when it is that); otherwise it fills the empty original slot, else
// replaces the revised one. A document already where it would go changes
// nothing; a change discards the comparison and compares the new pair when
// both slots are ready. Two versions of one document of the open project
// are compared in version order: a plain click that would make the newer
// one the original puts the older one there instead; a Shift+click that
// asks for it is asked about first.
void put_document_in_slot(WindowState& view, const Services& services, const std::filesystem::path& path,
                          bool to_original);

// A click on a browser row: a folder is shown (also while a comparison
// runs); a document drawn while a comparison ran is ignored, else it goes
// into a slot, the original with Shift.
void open_browser_entry(WindowState& view, const Services& services, const std::filesystem::path& path, bool folder,
                        bool running_when_drawn, bool shift);

}  // namespace vantorel
