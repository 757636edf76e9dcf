#pragma once
// The root view of a window: the application's view with the window's
// notifications floating above it, bottom right.

#include <QWidget>

#include <vector>

#include "ui/kit/toolkit/notification.h"

namespace vantorel::kit {

class AppContext;
class NotificationList;

class Root final : public QWidget {
public:
    // A root with no view yet, as a child of `parent` (its window): a view
    // built inside it from the start has the style sheet applied to its widgets
    // once, where moving it in later applies it all again (about a sixth of the
    // compare window's start; bench/NOTES.md, "Views built inside their root").
    Root(AppContext& app_context, QWidget* parent);

    // Takes the view widget over as its child, replacing any before it.
    void set_view(QWidget* view);

    QWidget* view() const { return view_; }

    // Shows the notification above the view; it goes away by itself after a
    // few seconds, or when its close button is clicked. At most five are
    // shown: a sixth takes the place of the oldest.
    void push_notification(Notification notification);

    // The notifications shown now, oldest first.
    std::vector<Notification> notifications() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_notifications();

    AppContext& app_context_;
    QWidget* view_ = nullptr;
    NotificationList* list_;
};

}  // namespace vantorel::kit
