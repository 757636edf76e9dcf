#pragma once
// A window notification as the window's logic hands it over: its kind and
// its text. Without the toolkit, so that the logic that raises one builds
// into the program's toolkit-free part; the root view (root.h) shows it.

#include <string>

namespace vantorel::kit {

enum class NotificationKind { Info, Success, Warning, Error };

struct Notification {
    NotificationKind kind = NotificationKind::Info;
    std::string text;

    bool operator==(const Notification&) const = default;
};

}  // namespace vantorel::kit
