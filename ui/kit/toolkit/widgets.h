#pragma once
// A few widgets and helpers the panes share: a font of a pixel size, a
// label on one line that ends in "…" when it is too narrow, a row that
// lights up under the pointer and takes a click, and the height of a
// multi-line input that grows with its text.

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <string>

class QPlainTextEdit;

namespace vantorel::kit {

// The font at that size in pixels, semibold when asked.
QFont pixel_font(const QFont& base, int pixels, bool semibold);

// A label on one line that ends in "…" when it is too narrow.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(const std::string& full, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    QString full_;
};

// A row that lights up under the pointer and takes a left click released
// on it, with the keys held.
class HoverRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool hovered() const { return hovered_; }
    virtual void clicked(Qt::KeyboardModifiers keys) = 0;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hovered_ = false;
};

// Gives the input the height of its text, wrapped lines counted, between
// `fewest` and `most` lines; an empty input that of its placeholder, which
// would otherwise show cut in half.
void grow_to_text(QPlainTextEdit* input, int fewest, int most);

}  // namespace vantorel::kit
