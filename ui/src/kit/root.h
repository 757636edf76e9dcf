#pragma once
// The root view of a window: the application's view with the window's
// notifications floating above it, top right.

#include <QWidget>

#include <string>
#include <vector>

namespace vantorel::kit {

class AppContext;
class NotificationList;

enum class NotificationKind { Info, Success, Warning, Error };

struct Notification {
    NotificationKind kind = NotificationKind::Info;
    std::string text;

    bool operator==(const Notification&) const = default;
};

class Root final : public QWidget {
public:
    // Takes the view widget over as its child.
    Root(AppContext& cx, QWidget* view);

    QWidget* view() const { return view_; }

    // Shows the notification above the view; it goes away by itself after a
    // few seconds, or when its close button is clicked.
    void push_notification(Notification notification);

    // The notifications shown now, oldest first.
    std::vector<Notification> notifications() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_notifications();

    AppContext& cx_;
    QWidget* view_;
    NotificationList* list_;
};

}  // namespace vantorel::kit
