#pragma once
// A layout that lines its widgets up left to right and starts a new line
// when the next one does not fit, so that rows of controls (the comparison
// area's, a pane's buttons) wrap in a narrow window instead of cutting their
// labels. Widgets may be put in groups (the property kFlowGroup, a
// number): a group that does not fit in what is left of a line starts a new
// line as a whole, and wraps within itself only when it is wider than a
// line. A hidden widget with the property kFlowReserve counts in its
// group's width for that choice and takes no room: a group that will grow
// keeps its line, and the groups after it on that line keep theirs. A
// widget with the property kFlowLineStart always begins a line, so that
// what comes and goes before it never moves it.

#include <QLayout>
#include <QList>

namespace vantorel::kit {

inline constexpr const char* kFlowGroup = "flowGroup";
inline constexpr const char* kFlowReserve = "flowReserve";
inline constexpr const char* kFlowLineStart = "flowLineStart";

class FlowLayout final : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    // The height the items take in `rect`, placing them when `place` is set.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    // The last height asked for and its width, as Qt's box layouts keep
    // theirs: a pass asks the same many times (2.5 ms of applying a
    // comparison, 4 ms of the window's start; bench/NOTES.md, "Flowing rows
    // measured once a pass").
    mutable int memo_width_ = -1;
    mutable int memo_height_ = 0;
};

}  // namespace vantorel::kit
