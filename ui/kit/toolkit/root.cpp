#include "ui/kit/toolkit/root.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel::kit {
namespace {

constexpr int kNotificationWidth = 340;
constexpr int kMargin = 16;
constexpr int kShownMs = 5000;
// The most notices shown at once: a newer one takes the place of the
// oldest card, so that a burst of notices neither fills the window nor
// makes each push lay out a growing stack.
constexpr std::size_t kMostShown = 5;
// Notices of one kind that come within this time of the first of them (the
// several a launch or a comparison gives) share one card, a line each, so
// that they do not stack over the page.
constexpr int kJoinMs = 1500;
constexpr std::size_t kMostJoined = 4;

const char* icon_of(NotificationKind kind) {
    switch (kind) {
    case NotificationKind::Info: return "icons/info.svg";
    case NotificationKind::Success: return "icons/circle-check.svg";
    case NotificationKind::Warning: return "icons/triangle-alert.svg";
    case NotificationKind::Error: return "icons/circle-x.svg";
    }
    return "icons/info.svg";
}

const char* colour_of(NotificationKind kind) {
    switch (kind) {
    case NotificationKind::Info: return "info.background";
    case NotificationKind::Success: return "success.background";
    case NotificationKind::Warning: return "warning.background";
    case NotificationKind::Error: return "danger.background";
    }
    return "info.background";
}

// One notification: the kind's icon, the text and a close button.
class NotificationCard final : public QFrame {
public:
    NotificationCard(AppContext& app_context, Notification notification, QWidget* parent)
        : QFrame(parent), app_context_(app_context), notification_(std::move(notification)) {
        setProperty("kitRole", "notification");
        setObjectName("notification");
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 8, 10);
        layout->setSpacing(10);
        icon_ = new QLabel(this);
        icon_->setFixedSize(18, 18);
        layout->addWidget(icon_, 0, Qt::AlignTop);
        text_ = new QLabel(QString::fromStdString(notification_.text), this);
        text_->setWordWrap(true);
        text_->setObjectName("notification-text");
        layout->addWidget(text_, 1);
        close_ = new QPushButton(this);
        close_->setProperty("kitStyle", "ghost");
        close_->setObjectName("notification-close");
        close_->setFixedSize(20, 20);
        close_->setToolTip("Dismiss");
        // A click takes no focus: the card goes with it, and a window
        // activated afterwards would give the focus to its deleted button.
        close_->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(close_, 0, Qt::AlignTop);
        setFixedWidth(kNotificationWidth);
        paint_icons();
        notifications_.push_back(notification_);
        born_.start();
        expiry_ = new QTimer(this);
        expiry_->setSingleShot(true);
    }

    const Notification& notification() const { return notification_; }
    const std::vector<Notification>& notifications() const { return notifications_; }
    QPushButton* close_button() const { return close_; }
    QTimer* expiry() const { return expiry_; }

    // Takes the notice as one more line when it is of the card's kind and
    // the card is new enough.
    bool join(const Notification& notification) {
        if (notification.kind != notification_.kind || born_.elapsed() > kJoinMs ||
            notifications_.size() >= kMostJoined)
            return false;
        notifications_.push_back(notification);
        text_->setText(text_->text() + "\n" + QString::fromStdString(notification.text));
        return true;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paint_icons();
        QFrame::changeEvent(event);
    }

private:
    void paint_icons() {
        const Theme& theme = app_context_.global<ThemeSettings>().current();
        icon_->setPixmap(render_icon(app_context_.assets(), icon_of(notification_.kind),
                                     theme.colour(colour_of(notification_.kind)), 18, devicePixelRatioF()));
        close_->setIcon(QIcon(render_icon(app_context_.assets(), "icons/x.svg", theme.colour("muted.foreground"), 14,
                                          devicePixelRatioF())));
    }

    AppContext& app_context_;
    Notification notification_;
    std::vector<Notification> notifications_;  // the first and those joined to it
    QElapsedTimer born_;
    QTimer* expiry_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace

// The stack of notifications, newest at the bottom.
class NotificationList final : public QWidget {
public:
    NotificationList(AppContext& app_context, QWidget* parent) : QWidget(parent), app_context_(app_context) {
        setAttribute(Qt::WA_TranslucentBackground);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(8);
        setFixedWidth(kNotificationWidth);
        hide();
    }

    void push(Notification notification) {
        auto* newest = layout_->count() > 0
                           ? dynamic_cast<NotificationCard*>(layout_->itemAt(layout_->count() - 1)->widget())
                           : nullptr;
        if (newest && newest->join(notification)) {
            newest->expiry()->start(kShownMs);
        } else {
            auto* card = new NotificationCard(app_context_, std::move(notification), this);
            layout_->addWidget(card);
            QObject::connect(card->close_button(), &QPushButton::clicked, card, [this, card] { remove(card); });
            QObject::connect(card->expiry(), &QTimer::timeout, card, [this, card] { remove(card); });
            card->expiry()->start(kShownMs);
        }
        while (layout_->count() > 1 && shown().size() > kMostShown) {
            QLayoutItem* oldest = layout_->takeAt(0);
            if (QWidget* card = oldest->widget()) card->deleteLater();
            delete oldest;
        }
        changed();
    }

    std::vector<Notification> shown() const {
        std::vector<Notification> out;
        for (int i = 0; i < layout_->count(); ++i)
            if (auto* card = dynamic_cast<NotificationCard*>(layout_->itemAt(i)->widget()))
                out.insert(out.end(), card->notifications().begin(), card->notifications().end());
        return out;
    }

    std::function<void()> on_change;

private:
    void remove(NotificationCard* card) {
        layout_->removeWidget(card);
        card->deleteLater();
        changed();
    }

    void changed() {
        setVisible(layout_->count() > 0);
        if (on_change) on_change();
    }

    AppContext& app_context_;
    QVBoxLayout* layout_ = nullptr;
};

Root::Root(AppContext& app_context, QWidget* parent) : QWidget(parent), app_context_(app_context) {
    setObjectName("root");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list_ = new NotificationList(app_context_, this);
    list_->on_change = [this] { place_notifications(); };
}

void Root::set_view(QWidget* view) {
    if (view_ == view) return;
    if (view_) {
        layout()->removeWidget(view_);
        delete view_;
    }
    view_ = view;
    if (view_) layout()->addWidget(view_);
    // The notifications float above the view.
    list_->raise();
}

void Root::push_notification(Notification notification) { list_->push(std::move(notification)); }

std::vector<Notification> Root::notifications() const { return list_->shown(); }

void Root::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_notifications();
}

void Root::place_notifications() {
    // The list floats outside any layout: its height is what its cards need
    // at their width, their texts wrapped.
    QLayout* layout = list_->layout();
    int height = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* card = layout->itemAt(i)->widget();
        if (!card) continue;
        if (height > 0) height += layout->spacing();
        height += card->hasHeightForWidth() ? card->heightForWidth(kNotificationWidth) : card->sizeHint().height();
    }
    // Bottom right, newest lowest: at the top they covered the toolbar's
    // buttons and the change card's, which a user reaches for just then.
    list_->setGeometry(width() - kNotificationWidth - kMargin, std::max(kMargin, this->height() - kMargin - height),
                       kNotificationWidth, height);
    list_->raise();
}

}  // namespace vantorel::kit
