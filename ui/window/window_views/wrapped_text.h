#pragma once
// A text wrapped within the width it is given, on lines of a fixed height,
// painted in the palette's text colour. The alert bars use it where a
// word-wrapped rich-text label laid a text document out afresh for every width
// the window's layout asked about (then most of applying a comparison;
// bench/NOTES.md, "Labels instead of word-wrapped rich text").

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <utility>

namespace vantorel {

class WrappedText final : public QWidget {
public:
    WrappedText(QWidget* parent, const QFont& font, int line_height);

    // Line feeds in the text break its lines.
    void set_text(const QString& text);
    const QString& text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    QString laid_text_;  // line feeds as line separators
    int line_height_;
    // Heights of the widths asked about lately: one pass of the window's
    // layout asks a handful of widths, each several times.
    mutable std::array<std::pair<int, int>, 8> heights_{};
    mutable std::size_t next_height_ = 0;
};

}  // namespace vantorel
