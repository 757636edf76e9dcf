#pragma once
// The alert bar's widget: it draws an AlertBannerModel and nothing more.

#include <QFrame>

#include <functional>

#include "ui/window/window_views/toolbar.h"

class QLabel;
class QPushButton;

namespace vantorel {

namespace kit {
class AppContext;
}

class WrappedText;

class AlertBar final : public QFrame {
public:
    AlertBar(kit::AppContext& app_context, QWidget* parent);

    void apply(const AlertBannerModel& model);
    const AlertBannerModel& model() const { return model_; }
    // A close button at the bar's end, which calls `dismiss`.
    void set_dismiss(std::function<void()> dismiss);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::AppContext& app_context_;
    AlertBannerModel model_;
    bool applied_ = false;
    QLabel* icon_ = nullptr;
    WrappedText* title_ = nullptr;
    WrappedText* message_ = nullptr;
    QPushButton* close_ = nullptr;
    std::function<void()> dismiss_;
};

// A bar of the kind with its texts in the current theme.
AlertBar* alert_banner(kit::AppContext& app_context, AlertKind kind, std::string title, std::string message,
                       QWidget* parent);

}  // namespace vantorel
