#pragma once
// The preferences page drawn from its model: the sections at the side, each
// with its icon, under a search field; the chosen section's groups and items
// (or, while searching, every item the search finds); the section's reset
// control while one of its items differs from its default. The widgets are
// built again only when the page's shape changes; otherwise the values are
// brought up to date in place, so a field being typed in keeps its caret.

#include <QWidget>

#include <string>
#include <vector>

#include "ui/kit/prefs/preferences_page.h"
#include "ui/kit/toolkit/theme.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel {

namespace kit {
class AssetSource;
}

// An on-off switch, painted as a pill with a knob.
class PrefSwitch final : public QWidget {
public:
    explicit PrefSwitch(QWidget* parent);
    bool on() const { return on_; }
    void set_on(bool on);
    void set_theme(const kit::Theme& theme);
    std::function<void(bool)> on_toggled;
    QSize sizeHint() const override { return {36, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool on_ = false;
    kit::Theme theme_;
};

class PreferencesWidget final : public QWidget {
public:
    PreferencesWidget(QWidget* parent, const kit::AssetSource& assets);
    void apply(std::vector<PrefSection> sections, const kit::Theme& theme);

    // The section shown, by title, and the search text.
    const std::string& chosen_section() const { return chosen_; }
    void choose_section(const std::string& title);
    void set_query(const std::string& query);

private:
    struct Bound {
        std::string section;
        std::size_t group = 0;
        std::size_t item = 0;
        QWidget* control = nullptr;
    };
    // The shape that decides whether the widgets are built again.
    std::string shape() const;
    void rebuild();
    void update_values();
    // Hands the value to the bound item's writer.
    void write_item(const Bound& bound, const PrefValue& value);
    const PrefItem* item_of(const Bound& bound) const;
    const PrefSection* section(const std::string& title) const;

    const kit::AssetSource& assets_;
    std::vector<PrefSection> sections_;
    kit::Theme theme_;
    std::string chosen_ = "General";
    std::string query_;
    std::string built_shape_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* section_list_ = nullptr;
    std::vector<QPushButton*> section_buttons_;
    QLabel* section_title_ = nullptr;
    QPushButton* reset_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<Bound> bound_;
    std::vector<QLabel*> descriptions_;  // one per bound item, in step with bound_
    bool writing_ = false;
    bool building_ = false;
};

}  // namespace vantorel
