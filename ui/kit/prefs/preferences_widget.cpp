/*
 * Draws the settings model as widgets and carries edits back to the model's writers. apply takes a
 * new model, has rebuild make the section buttons and item cards when shape() differs from the
 * last one built, and lets update_values fill in the values. An edit goes through the item's
 * writer, and the result comes back with the next apply. Since the model is replaced each time,
 * widgets refer to their items by section title and position (Bound), and item_of looks them up at
 * the moment of use.
 */
#include "ui/kit/prefs/preferences_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

QFont pixel_font(const QFont& base, int pixels, bool semibold) {
    QFont font = base;
    font.setPixelSize(pixels);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* muted_label(QWidget* parent, const std::string& s, int pixels = 12) {
    auto* label = new QLabel(text(s), parent);
    label->setWordWrap(true);
    label->setFont(pixel_font(parent->font(), pixels, false));
    label->setProperty("kitRole", "muted");
    return label;
}

bool value_on(const PrefValue& value) { return std::holds_alternative<bool>(value) && std::get<bool>(value); }
std::string value_text(const PrefValue& value) {
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
}

}  // namespace

PrefSwitch::PrefSwitch(QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 20);
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both Tab and a click reach the switch, which the key handling below
    // depends on.
    setFocusPolicy(Qt::StrongFocus);
}

void PrefSwitch::set_on(bool on) {
    // Setting the state calls no handler, so update_values can show a stored value without causing
    // a write. An equal state costs no repaint.
    if (on_ == on) return;
    on_ = on;
    update();
}

void PrefSwitch::set_theme(const kit::Theme& theme) {
    theme_ = theme;
    update();
}

void PrefSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget. At 36 by 20 the track is
    // 35 by 19 with a corner radius of 9.5, which makes the ends full half circles.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(pill, kit::theme_colour(theme_, on_ ? "primary.background" : "input.border"));
    if (hasFocus()) {
        painter.setPen(QPen(kit::theme_colour(theme_, "ring"), 1.5));
        painter.drawPath(pill);
    }
    // The knob keeps 3 pixels of room on each side: it is 20 - 6 = 14 wide and starts at x = 3
    // when off, and at 36 - 14 - 3 = 19 when on.
    const qreal knob = height() - 6;
    const qreal x = on_ ? width() - knob - 3 : 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::theme_colour(theme_, on_ ? "primary.foreground" : "background"));
    painter.drawEllipse(QRectF(x, 3, knob, knob));
}

void PrefSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the switch and released there changes nothing, as with an
    // ordinary button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Passes on the wanted state but leaves on_ alone. The switch turns when the stored value
    // comes back through set_on, so it does not show a state that was not taken.
    if (on_toggled) on_toggled(!on_);
}

void PrefSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (on_toggled) on_toggled(!on_);
        return;
    }
    // Other keys go to the base class, which leaves them to the parent widgets.
    QWidget::keyPressEvent(event);
}

// Sets up the parts that last as long as the widget: the search field, the title row with the
// reset button, and the scroll area. The section buttons and the item cards are left to rebuild,
// which has no model to work from until the first apply.
PreferencesWidget::PreferencesWidget(QWidget* parent, const kit::AssetSource& assets)
    : QWidget(parent), assets_(assets) {
    setObjectName("settings");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    auto* side = new QWidget(this);
    side->setFixedWidth(200);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    side_layout->setSpacing(2);
    search_ = new QLineEdit(side);
    search_->setObjectName("settings-search");
    search_->setPlaceholderText("Search settings");
    search_->setClearButtonEnabled(true);
    // This fires for setText as well as for typing; the comparison at the start of set_query ends
    // the round when the text was set from there.
    QObject::connect(search_, &QLineEdit::textChanged, this,
                     [this](const QString& query) { set_query(query.toStdString()); });
    side_layout->addWidget(search_);
    side_layout->addSpacing(8);
    // The section buttons have a layout of their own, so rebuild can replace them without
    // disturbing the search field above or the stretch below.
    section_list_ = new QVBoxLayout();
    section_list_->setSpacing(2);
    side_layout->addLayout(section_list_);
    side_layout->addStretch(1);
    row->addWidget(side);

    auto* main = new QWidget(this);
    auto* main_layout = new QVBoxLayout(main);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(8);
    auto* title_row = new QHBoxLayout();
    section_title_ = new QLabel(main);
    section_title_->setObjectName("settings-section-title");
    section_title_->setFont(pixel_font(font(), 16, true));
    reset_ = new QPushButton("Reset", main);
    reset_->setObjectName("settings-reset");
    reset_->setToolTip("Put every setting of this section back to its default");
    QObject::connect(reset_, &QPushButton::clicked, this, [this] {
        // A copy: every writer redraws the window, which draws this page anew
        // from a new model while the reset still walks the items.
        if (const PrefSection* shown = section(chosen_)) reset_section(PrefSection(*shown));
    });
    // The button keeps its room while hidden, so that the first change of
    // a value, which shows it, moves nothing below the title.
    QSizePolicy keep = reset_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    reset_->setSizePolicy(keep);
    title_row->addWidget(section_title_);
    title_row->addStretch(1);
    title_row->addWidget(reset_);
    main_layout->addLayout(title_row);
    scroll_ = new QScrollArea(main);
    scroll_->setObjectName("settings-items");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long descriptions wrap and no sideways
    // scrolling is needed.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The item cards stand on the page's own background.
    scroll_->setStyleSheet("QScrollArea#settings-items, QWidget#settings-content { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    main_layout->addWidget(scroll_, 1);
    row->addWidget(main, 1);
}

// The title is the key, and the first match wins. The pointer leads into sections_ and is good
// just until the next apply replaces the model, so code that calls a writer must not go on using
// it.
const PrefSection* PreferencesWidget::section(const std::string& title) const {
    for (const PrefSection& s : sections_)
        if (s.title == title) return &s;
    return nullptr;
}

const PrefItem* PreferencesWidget::item_of(const Bound& bound) const {
    const PrefSection* s = section(bound.section);
    // The model may have changed since the card was built, so the section and both positions are
    // checked. Callers take null to mean that the item is gone and do nothing.
    if (!s || bound.group >= s->groups.size() || bound.item >= s->groups[bound.group].items.size()) return nullptr;
    return &s->groups[bound.group].items[bound.item];
}

void PreferencesWidget::choose_section(const std::string& title) {
    if (!section(title)) return;
    chosen_ = title;
    if (!query_.empty()) {
        // Cleared before the field is, so that the set_query which setText calls sees an equal
        // query and returns. The page is then drawn once, by the apply below.
        query_.clear();
        search_->setText({});  // calls set_query
    }
    // Sends the current model round again: the parameter is a copy, which apply moves back into
    // place. It is the new chosen_ or query_ that alters shape() and so brings a rebuild.
    apply(sections_, theme_);
}

void PreferencesWidget::set_query(const std::string& query) {
    if (query == query_) return;
    query_ = query;
    // Brings the field along when the query came from a caller and not from typing. The
    // textChanged this causes finds query_ already equal.
    if (search_->text().toStdString() != query) search_->setText(text(query));
    apply(sections_, theme_);
}

// The key that decides between new widgets and new values. With "General" chosen, no query and a
// theme named T it begins "General||T|General;theme:1:Theme,folder-pane:0:Folder pane,". Flipping
// a switch leaves it as it is, while a typed query, another section or a theme of another name
// changes it.
std::string PreferencesWidget::shape() const {
    // The items shown and their kind, and each element's button; values and
    // descriptions are updated in place.
    std::string out = fmt::format("{}|{}|{}|", chosen_, query_, theme_.name);
    for (const PrefSection& s : sections_) {
        out += s.title + ";";
        for (const PrefGroup& g : s.groups)
            for (const PrefItem& item : g.items) {
                out += fmt::format("{}:{}:{}", item.id, static_cast<int>(item.control), item.title.value_or(""));
                if (item.element.button)
                    out += fmt::format(":{}:{}:{}", item.element.button->label, item.element.button->disabled,
                                       item.element.button->primary);
                out += ",";
            }
    }
    return out;
}

void PreferencesWidget::apply(std::vector<PrefSection> sections, const kit::Theme& theme) {
    sections_ = std::move(sections);
    theme_ = theme;
    // Building the widgets moves the focus, which redraws the window and
    // comes back here: the build under way already uses the newest model.
    if (building_) return;
    // On the first call nothing is chosen yet, and a later model may lack the chosen title; both
    // fall back to the first section.
    if (!section(chosen_) && !sections_.empty()) chosen_ = sections_.front().title;
    const std::string now = shape();
    // While the shape stays the same the widgets stay too, and with them the focus, the text
    // cursor and the scroll position.
    if (now != built_shape_) {
        building_ = true;
        rebuild();
        building_ = false;
        built_shape_ = now;
    }
    // Needed after a rebuild as well, since rebuild creates the controls without their values.
    update_values();
}

void PreferencesWidget::rebuild() {
    // The section list.
    // The old widgets go later: one of them may be the sender of the click
    // or the edit that led here.
    for (QPushButton* button : section_buttons_) {
        section_list_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    section_buttons_.clear();
    const kit::Rgba colour = theme_.colour("foreground");
    for (const PrefSection& s : sections_) {
        auto* button = new QPushButton(text(s.title), this);
        button->setObjectName(text("settings-section-" + s.title));
        button->setProperty("kitStyle", "ghost");
        button->setProperty("kitSelected", query_.empty() && s.title == chosen_);
        button->setIcon(QIcon(kit::render_icon(assets_, s.icon, colour, 16, devicePixelRatioF())));
        // The title is captured by value, because s belongs to a model that the next apply
        // replaces.
        QObject::connect(button, &QPushButton::clicked, this, [this, title = s.title] { choose_section(title); });
        section_list_->addWidget(button);
        section_buttons_.push_back(button);
    }

    // The items of the chosen section, or every item the search finds.
    bound_.clear();
    // bound_ and descriptions_ run in parallel, one entry each per card, so they are emptied and
    // filled together.
    descriptions_.clear();
    // Taken out first because setWidget would delete the old content on the spot, and with it
    // possibly the control whose signal is still being handled.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Has no parent until setWidget at the end hands it to the scroll area, which owns it from
    // then on.
    content_ = new QWidget();
    content_->setObjectName("settings-content");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 12, 12);
    column->setSpacing(6);
    const bool searching = !query_.empty();
    bool found = false;
    for (const PrefSection& s : sections_) {
        if (!searching && s.title != chosen_) continue;
        for (std::size_t g = 0; g < s.groups.size(); ++g) {
            const PrefGroup& group = s.groups[g];
            // Keeps positions in the full group, not among the hits, since item_of counts in the
            // full group. A search for "comments" leaves just position 2 of the "Comparison view"
            // group, and the card is bound to 2, not 0.
            std::vector<std::size_t> shown;
            for (std::size_t i = 0; i < group.items.size(); ++i)
                if (!searching || item_matches(group.items[i], query_)) shown.push_back(i);
            // A group without a hit gets no heading either.
            if (shown.empty()) continue;
            found = true;
            column->addSpacing(10);
            if (group.title || searching) {
                const std::string heading =
                    searching ? (group.title ? s.title + " \u203a " + *group.title : s.title) : *group.title;
                auto* title = new QLabel(text(heading), content_);
                title->setFont(pixel_font(font(), 14, true));
                column->addWidget(title);
            }
            if (group.description && !searching) column->addWidget(muted_label(content_, *group.description));
            for (std::size_t i : shown) {
                const PrefItem& item = group.items[i];
                auto* frame = new QFrame(content_);
                frame->setObjectName(text("settings-item-" + item.id));
                frame->setProperty("kitRole", "settings-item");
                // The rule names this one frame. QLabel is itself a QFrame, so a rule for plain
                // QFrame would draw the border and background round the texts inside the card as
                // well.
                frame->setStyleSheet(text(fmt::format(
                    "QFrame#settings-item-{} {{ background: {}; border: 1px solid {}; border-radius: {}px; }}", item.id,
                    kit::theme_colour(theme_, "background").name().toStdString(),
                    kit::theme_colour(theme_, "border").name().toStdString(), static_cast<int>(theme_.radius_lg))));
                auto* line = new QHBoxLayout(frame);
                line->setContentsMargins(12, 10, 12, 10);
                line->setSpacing(16);
                auto* texts = new QVBoxLayout();
                texts->setSpacing(2);
                if (item.title) {
                    auto* title = new QLabel(text(*item.title), frame);
                    title->setFont(pixel_font(font(), 14, false));
                    texts->addWidget(title);
                }
                // Each card gets a description label, even for an empty text, because
                // update_values writes to it by position.
                QLabel* description = nullptr;
                if (item.element.about) {
                    auto* name = new QLabel(text(item.element.about->first), frame);
                    name->setObjectName("about-name");
                    name->setFont(pixel_font(font(), 14, true));
                    texts->addWidget(name);
                    texts->addSpacing(4);
                    description = muted_label(frame, item.element.about->second);
                } else {
                    description = muted_label(frame, item.description, item.element.muted_text ? 12 : 13);
                }
                description->setTextInteractionFlags(Qt::TextSelectableByMouse);
                texts->addWidget(description);
                line->addLayout(texts, 1);

                QWidget* control = nullptr;
                // This copy goes into the handlers, which need it just to find the item, so its
                // control stays null. The entry pushed to bound_ below carries the control.
                const Bound bound{s.title, g, i, nullptr};
                switch (item.control) {
                case PrefControl::Switch: {
                    auto* toggle = new PrefSwitch(frame);
                    toggle->set_theme(theme_);
                    toggle->on_toggled = [this, bound](bool on) { write_item(bound, PrefValue(on)); };
                    control = toggle;
                    break;
                }
                case PrefControl::Dropdown: {
                    auto* box = new QComboBox(frame);
                    // The label is what the user sees; the word travels along as item data, from
                    // where the handler below reads it and update_values finds it again.
                    for (const DropdownEntry& entry : item.entries) box->addItem(text(entry.label), text(entry.word));
                    // activated comes from a choice by the user and not from setCurrentIndex, so
                    // showing a stored value writes nothing back.
                    QObject::connect(box, &QComboBox::activated, this, [this, bound, box](int index) {
                        if (writing_ || index < 0) return;
                        write_item(bound, PrefValue(box->itemData(index).toString().toStdString()));
                    });
                    control = box;
                    break;
                }
                case PrefControl::TextField: {
                    auto* field = new QLineEdit(frame);
                    field->setMinimumWidth(280);
                    // The whole text goes to the writer when the field is left or Enter is pressed.
                    QObject::connect(field, &QLineEdit::editingFinished, this, [this, bound, field] {
                        // The item is looked up when the edit ends and not when the card is built,
                        // so the comparison uses the reader of the newest model.
                        const PrefItem* target = item_of(bound);
                        if (writing_ || !target || !target->write) return;
                        const std::string typed = field->text().toStdString();
                        // editingFinished also comes when the field is left unchanged, and again
                        // when it is left after Enter. A text equal to the stored one is therefore
                        // not written a second time.
                        if (!target->read || value_text(target->read()) != typed) write_item(bound, PrefValue(typed));
                    });
                    control = field;
                    break;
                }
                case PrefControl::Element:
                    // An element without a button is text alone: control stays null, and the card
                    // gets nothing at its right.
                    if (item.element.button) {
                        const PageButton& model = *item.element.button;
                        auto* button = new QPushButton(text(model.label), frame);
                        button->setObjectName(text(model.id));
                        if (model.primary) button->setProperty("kitStyle", "primary");
                        button->setEnabled(!model.disabled);
                        if (model.icon)
                            button->setIcon(QIcon(
                                kit::render_icon(assets_, *model.icon,
                                                 theme_.colour(model.primary ? "primary.foreground" : "foreground"), 16,
                                                 devicePixelRatioF())));
                        QObject::connect(button, &QPushButton::clicked, this, [this, bound] {
                            // Finds the button through the current model, so a click runs the
                            // action of the newest one, and does nothing if that model has no
                            // button here.
                            const PrefItem* target = item_of(bound);
                            if (!target || !target->element.button || !target->element.button->click) return;
                            // A copy, as in write_item.
                            const auto click = target->element.button->click;
                            click();
                        });
                        control = button;
                    }
                    break;
                }
                if (control) {
                    // A button already carries the id from its model; the other controls are named
                    // after their item, such as "settings-theme".
                    if (control->objectName().isEmpty()) control->setObjectName(text("settings-" + item.id));
                    line->addWidget(control, 0, Qt::AlignVCenter);
                }
                // Pushed for cards without a control too, with null, so that the same index fits
                // descriptions_.
                bound_.push_back({s.title, g, i, control});
                descriptions_.push_back(description);
                column->addWidget(frame);
            }
        }
    }
    if (searching && !found) column->addWidget(muted_label(content_, "No setting matches the search."));
    // Takes up the spare height, so that a few cards stand at the top and do not spread over the
    // page.
    column->addStretch(1);
    // Comes last because a scroll area expects the content's layout to be in place when it is
    // given the widget.
    scroll_->setWidget(content_);
}

void PreferencesWidget::write_item(const Bound& bound, const PrefValue& value) {
    const PrefItem* target = item_of(bound);
    if (!target || !target->write) return;
    // A copy: the writer redraws the window, which hands this page a new
    // model in place of the one the writer lives in, while it still runs.
    const auto write = target->write;
    write(value);
}

// Refreshes what can change without new widgets: the title, the reset button, the look of the
// section list, the descriptions and the values. It calls the items' readers, so it shows the
// settings as they stand now.
void PreferencesWidget::update_values() {
    const bool searching = !query_.empty();
    const PrefSection* shown = section(chosen_);
    section_title_->setText(searching ? QString("Search") : text(chosen_));
    // Hidden during a search, where cards of several sections may be on show and a reset would
    // reach just the chosen one.
    reset_->setVisible(!searching && shown && section_shows_reset(*shown));
    for (QPushButton* button : section_buttons_) {
        const bool selected = !searching && button->text().toStdString() == chosen_;
        // The chosen section stands out as a list's active row.
        const QString sheet = text(fmt::format(
            "QPushButton {{ text-align: left; padding: 6px 8px; border: none; border-radius: {}px; background: {}; "
            "font-weight: {}; }} QPushButton:hover {{ background: {}; }}",
            static_cast<int>(theme_.radius),
            selected ? kit::theme_colour(theme_, "list.active.background").name().toStdString() : "transparent",
            selected ? 600 : 400, kit::theme_colour(theme_, "list.hover.background").name().toStdString()));
        // Setting a style sheet makes Qt work out the widget's style again, so an unchanged one is
        // left alone.
        if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
    }
    // Marks the values set below as coming from the model: the dropdown and text field handlers
    // return while it is on, so showing a value does not write it.
    writing_ = true;
    for (std::size_t b = 0; b < bound_.size(); ++b) {
        const Bound& bound = bound_[b];
        const PrefItem* item = item_of(bound);
        if (!item) continue;
        if (item->control == PrefControl::Element) {
            // An about card shows the second about text in its description label, so that is the
            // one to compare with.
            const std::string& description = item->element.about ? item->element.about->second : item->description;
            if (descriptions_[b]->text().toStdString() != description) descriptions_[b]->setText(text(description));
        } else if (descriptions_[b]->text().toStdString() != item->description) {
            descriptions_[b]->setText(text(item->description));
        }
        // Text-only cards and element buttons end here; a button's label and state are part of
        // shape(), so a change of those makes a new button instead.
        if (!bound.control || !item->read) continue;
        const PrefValue value = item->read();
        switch (item->control) {
        case PrefControl::Switch: static_cast<PrefSwitch*>(bound.control)->set_on(value_on(value)); break;
        case PrefControl::Dropdown: {
            auto* box = static_cast<QComboBox*>(bound.control);
            // findData gives -1 for a word that is not among the entries, and the box then keeps
            // what it shows.
            const int index = box->findData(text(value_text(value)));
            if (index >= 0 && box->currentIndex() != index) box->setCurrentIndex(index);
            break;
        }
        case PrefControl::TextField: {
            auto* field = static_cast<QLineEdit*>(bound.control);
            // A field being typed in keeps its text until it is left.
            if (!field->hasFocus() && field->text().toStdString() != value_text(value)) {
                field->setText(text(value_text(value)));
                field->setCursorPosition(0);  // a long text shows its start
            }
            break;
        }
        case PrefControl::Element: break;
        }
    }
    writing_ = false;
}

}  // namespace vantorel
