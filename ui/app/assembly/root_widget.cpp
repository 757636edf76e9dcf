#include "ui/app/assembly/root_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "support/base/file.h"
#include "ui/app/assembly/feature_roads.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/browser/browser_model.h"
#include "ui/features/browser/browser_panel.h"
#include "ui/features/issues_pane/issues_list.h"
#include "ui/features/issues_pane/issues_tab.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/pane_edits.h"
#include "ui/features/project_pane/pane_menus.h"
#include "ui/features/project_pane/project_page.h"
#include "ui/features/project_pane/project_page_model.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/features/review/change_card.h"
#include "ui/features/review/change_card_widget.h"
#include "ui/features/review/filter_bar_widget.h"
#include "ui/features/review/note_inputs.h"
#include "ui/features/review/review_menus.h"
#include "ui/features/text_review/comments_panel.h"
#include "ui/features/text_review/comments_panel_widget.h"
#include "ui/kit/install/action_items.h"
#include "ui/kit/install/update_tasks.h"
#include "ui/kit/prefs/data_folder.h"
#include "ui/kit/prefs/preferences_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/setters.h"
#include "ui/kit/style/themes.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/drops.h"
#include "ui/kit/toolkit/executor.h"
#include "ui/kit/toolkit/file_manager.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_list.h"
#include "ui/window/project_issues/issue_inputs.h"
#include "ui/window/project_issues/project_issues.h"
#include "ui/window/window_views/alert_bar.h"
#include "ui/window/window_views/area_widgets.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/comparison_status.h"
#include "ui/window/window_views/document_rows.h"
#include "ui/window/window_views/font_caption.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/menus_qt.h"
#include "ui/window/window_views/preferences.h"
#include "ui/window/window_views/toolbar.h"
#include "ui/window/window_views/toolbar_widgets.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCloseSettings = "compare_window::CloseSettings";

// Pixels of the view kept beyond a change brought into view.
constexpr int kRevealMargin = 96;

int slot_index(Slot slot) { return slot == Slot::Original ? 0 : 1; }

void set_role(QWidget* widget, const char* role) {
    const QVariant value = role ? QVariant(role) : QVariant();
    if (widget->property("kitRole") == value) return;
    widget->setProperty("kitRole", value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

bool inside(const QWidget* widget, const QWidget* container) {
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// A slot's file name, cut with "…" where the row leaves it too little room.
constexpr const char* kFullName = "fullName";

void elide_name(QLabel* name) {
    const QString full = name->property(kFullName).toString();
    const QString shown = name->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, name->width()));
    if (name->text() != shown) name->setText(shown);
}

// The extension a save dialog adds to a name typed without one: the first
// pattern's of its filter ("Word documents (*.docx)" gives "docx").
QString default_suffix(const std::string& filter) {
    const std::size_t star = filter.find("*.");
    if (star == std::string::npos) return {};
    const std::size_t end = filter.find_first_of(" );", star);
    return QString::fromStdString(filter.substr(star + 2, end == std::string::npos ? end : end - star - 2));
}

}  // namespace

RootWidget::RootWidget(kit::AppContext& app_context, kit::Window& window, QWidget* parent,
                       std::vector<RootHandler> handlers)
    : QWidget(parent),
      app_context_(app_context),
      window_(window),
      handlers_(std::move(handlers)),
      keys_(app_context, *this, kCompareWindowContext) {
    setObjectName("compare-window");
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    for (const RootHandler& handler : handlers_)
        keys_.on_action(std::string(handler.action), [this](const kit::Action& action) { run_action(action); });
    for (const WindowAction& action : compare_actions())
        if (!action.documentation.empty())
            for (QAction* bound : QWidget::actions())
                if (bound->objectName().toStdString() == action.name)
                    bound->setWhatsThis(QString::fromStdString(std::string(action.documentation)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The preferences page, in a key context of its own where escape closes it.
    settings_page_ = new QWidget(this);
    settings_page_->setObjectName("settings-page");
    settings_page_->setFocusPolicy(Qt::StrongFocus);
    settings_keys_ = std::make_unique<kit::KeyContext>(app_context_, *settings_page_, kSettingsPageContext);
    settings_keys_->on_action(kCloseSettings, [this](const kit::Action& action) { run_action(action); });
    auto* settings_layout = new QVBoxLayout(settings_page_);
    settings_layout->setContentsMargins(24, 16, 24, 16);
    settings_layout->setSpacing(12);
    auto* header_row = new QHBoxLayout();
    header_row->setSpacing(8);
    settings_back_ = icon_button(settings_page_, "settings-back", "Back (Esc)");
    QObject::connect(settings_back_, &QPushButton::clicked, this, [this] {
        run_action({kCloseSettings, std::nullopt});
    });
    auto* heading = new QLabel("Settings", settings_page_);
    QFont bold = heading->font();
    bold.setPixelSize(20);
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    header_row->addWidget(settings_back_);
    header_row->addWidget(heading);
    header_row->addStretch(1);
    settings_layout->addLayout(header_row);
    // The preferences themselves come the first time the page opens
    // (refresh_preferences).
    layout->addWidget(settings_page_, 1);

    // The side panel: the folder browser, or the project pane while a project is open.
    side_panel_ = new SidePanelFrame(this, app_context_.assets());
    side_panel_->setFixedWidth(static_cast<int>(state_.folder_browser.width));
    BrowserPanel* browser = side_panel_->browser();
    browser->on_button = [this](const std::string& id) { browser_button(id); };
    browser->on_row = [this](const BrowserRowModel& row, bool shift) {
        open_browser_entry(state_, services(), row.path, row.folder, !row.active, shift);
    };
    project_page_ = new ProjectPage(side_panel_->project_page(), app_context_.assets());
    project_page_->on_button = [this](const std::string& id, std::size_t document) { project_button(id, document); };
    project_page_->on_version = [this](const ProjectVersionRowModel& row, bool shift) {
        click_project_version(state_, services(), row.path, row.document, row.version, row.versions,
                              state_.comparison.running(), shift);
    };
    project_page_->on_our_party = [this](const std::string& text) { save_our_party(state_, services(), text); };
    project_page_->on_detail = [this](VersionDetail field, const VersionDetailEvent& event) {
        on_version_detail_event(state_, services(), field, event);
    };
    project_page_->on_new_document = [this](const NewDocumentEvent& event) {
        on_new_document_event(state_, services(), event);
    };
    project_page_->on_party = [this](const PartyAnswerModel& answer) {
        if (answer.in_details)
            ask_party_in_details(state_, services());
        else
            answer_party_question(state_, services(), answer.party);
    };
    project_page_->on_drop_on_document = [this](std::size_t document, const std::vector<fs::path>& paths) {
        add_files_to_document(state_, services(), document, paths);
    };
    project_page_->on_drop_folders = [this](const std::vector<fs::path>& folders) {
        add_document_folders(state_, services(), folders);
    };
    project_page_->fill_menu = [this](const std::string& id, std::size_t number, QMenu& menu) {
        fill_window_menu(menu, project_page_menu(state_, services(), id, number));
    };
    // The folder browser's project menu: no matter folder there.
    if (auto* button = browser->findChild<QPushButton*>("browser-project")) {
        auto* menu = new QMenu(button);
        menu->setObjectName("browser-project-popup");
        QObject::connect(button, &QPushButton::clicked, this, [this, button, menu] {
            menu->clear();
            fill_window_menu(*menu, project_menu(project_menu_input(state_, services(), true)));
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        });
    }
    // The panel follows the pointer as far as the main column keeps its minimum.
    side_panel_->on_resize = [this](float x) {
        resize_side_panel(state_, services(), std::min(x, static_cast<float>(side_panel_limit(width()))));
    };
    side_panel_->on_resize_done = [this] { keep_side_panel_width(state_, services()); };
    side_panel_->on_reset = [this] { reset_side_panel_width(state_, services()); };
    layout->addWidget(side_panel_);

    main_column_ = new QWidget(this);
    main_column_->setObjectName("main-column");
    build_main_column(main_column_);
    layout->addWidget(main_column_, 1);

    qApp->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (refreshing_ || !inside(now, this)) return;
        state_.focus = focus_of_widget(now);
        refresh();
    });
    refresh();
}

void RootWidget::refresh_preferences() {
    // Built when first shown, not at launch, where it held back the window's
    // first frame (bench/NOTES.md, "Preferences built when first shown").
    if (!preferences_) {
        preferences_ = new PreferencesWidget(settings_page_, app_context_.assets());
        settings_page_->layout()->addWidget(preferences_);
        static_cast<QVBoxLayout*>(settings_page_->layout())->setStretchFactor(preferences_, 1);
    }
    QPointer<RootWidget> self(this);
    PreferencesWindowHandle handle{[self]() -> WindowState* { return self ? &self->state_ : nullptr; },
                                   [self] { return self ? self->services() : Services{}; }};
    const Services s = services();
    preferences_->apply(render_preferences_page(preferences_input(handle, state_, s, reviews_folder())),
                        app_context_.global<kit::ThemeSettings>().current());
}

// Built when first shown, not at launch, where it held back the window's first
// frame though hidden (the main window's constructor 27 ms of processor time
// against 32.5; bench/NOTES.md, "Issues tab built when first shown").
IssuesTab& RootWidget::issues_tab() {
    if (issues_tab_) return *issues_tab_;
    // In the project page's place for it.
    IssuesTab* issues = issues_tab_ = new IssuesTab(project_page_, app_context_.assets());
    project_page_->set_issues_tab(issues);
    issues->on_button = [this](const std::string& id, std::uint32_t number) {
        issues_tab_button(state_, services(), id, number);
    };
    issues->on_input = [this](IssueField field, const IssueInputEvent& event) {
        on_issue_input_event(state_, services(), field, event);
    };
    issues->fill_menu = [this](const std::string& id, std::uint32_t number, QMenu& menu) {
        fill_window_menu(menu, issues_tab_menu(state_, id, number));
    };
    return *issues;
}

void RootWidget::browser_button(const std::string& id) {
    const Services s = services();
    if (id == "browser-up") browser_up(state_, s);
    if (id == "browser-choose" || id == "browser-choose-empty") choose_pane_folder(state_, s);
    if (id == "browser-refresh") refresh_browser(state_, s);
    if (id == "browser-close") toggle_folder_pane(state_, s);
    if (id == "browser-sort-name") set_browser_sort(state_, s, BrowserKey::Name);
    if (id == "browser-sort-modified") set_browser_sort(state_, s, BrowserKey::Modified);
}

QPushButton* RootWidget::icon_button(QWidget* parent, const char* id, const char* tooltip) {
    return ghost_icon_button(parent, id, tooltip);
}

void RootWidget::project_button(const std::string& id, std::size_t document) {
    const Services s = services();
    if (id == "project-refresh") reload_project(state_, s);
    if (id == "project-fold") toggle_document_fold(state_, s, document);
    if (id == "project-compare-latest") compare_latest_version(state_, s, document);
    if (id == "project-review-first") review_first_version(state_, s, document);
    if (id == "pane-documents") choose_pane_tab(state_, s, false);
    if (id == "pane-issues") choose_pane_tab(state_, s, true);
    if (id == "project-add-document-empty") start_adding_document(state_, s);
    if (id == "project-add-folder-empty") add_document_folder_dialog(state_, s);
    if (id == "project-details-close") close_version_details(state_, s);
}

void RootWidget::refresh_icons() {
    const kit::Theme& theme = app_context_.global<kit::ThemeSettings>().current();
    const kit::Rgba colour = theme.colour("foreground");
    if (icon_colour_ == colour) return;
    icon_colour_ = colour;
    const auto paint = [&](QPushButton* button, std::string_view path) {
        button->setIcon(QIcon(kit::render_icon(app_context_.assets(), path, colour, 16, devicePixelRatioF())));
    };
    paint(settings_back_, "icons/arrow-left.svg");
    const kit::Rgba muted = theme.colour("muted.foreground");
    empty_icon_->setPixmap(
        kit::render_icon(app_context_.assets(), "icons/file-text.svg", muted, 40, devicePixelRatioF()));
}

RootWidget::~RootWidget() {
    // A note or comment typed just before the window closed still waits for
    // its delayed save, whose timer goes with this widget: it is written now,
    // and so is what was typed and not yet sent or left: a new comment or a
    // reply, the open issue's fields, the selected version's details. Only
    // the warning line is kept of the services: nothing is drawn, started or
    // asked any more.
    Services flush = services();
    flush.redraw = nullptr;
    flush.notify = nullptr;
    flush.schedule = nullptr;
    flush.spawn = nullptr;
    flush.confirm = nullptr;
    keep_typed_comments(state_, flush);
    commit_issue_inputs(state_, flush);
    save_version_details(state_, flush);
    save_pending_review(state_, flush);
    save_pending_comments(state_, flush);
    // The widget's own teardown moves the focus: nothing may reach this half-gone view.
    if (qApp) {
        qApp->removeEventFilter(this);
        QObject::disconnect(qApp, nullptr, this, nullptr);
    }
    // So does the issues tab's, whose inputs report leaving.
    if (IssuesTab* issues = issues_tab_) {
        issues->on_input = nullptr;
        issues->on_button = nullptr;
        issues->fill_menu = nullptr;
    }
}

void RootWidget::build_main_column(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Slot slot : {Slot::Original, Slot::Revised}) {
        SlotRow& row = rows_[slot_index(slot)];
        const bool original = slot == Slot::Original;
        row.row = new QWidget(column);
        row.row->setAcceptDrops(true);
        row.row->installEventFilter(this);
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        row.label = new QLabel(row.row);
        row.label->setProperty("kitRole", "muted");
        row.name = new QLabel(row.row);
        // A long name is cut, not a reason for the row to widen.
        row.name->setMinimumWidth(40);
        row.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row.name->setCursor(Qt::IBeamCursor);
        row.name->installEventFilter(this);
        row.input = new QLineEdit(row.row);
        row.input->setObjectName(original ? "input-original" : "input-revised");
        row.input->setPlaceholderText(original ? "Drop the original .docx or .pptx here or browse"
                                               : "Drop the revised .docx or .pptx here or browse");
        // A file dropped on the input goes to the row, not into the text.
        row.input->setAcceptDrops(false);
        row.browse = new QPushButton("Browse\u2026", row.row);
        row.browse->setObjectName(original ? "browse-original" : "browse-revised");
        QObject::connect(row.input, &QLineEdit::textEdited, this, [this, slot](const QString& text) {
            on_slot_input_event(state_, services(), slot, {SlotInputEvent::Kind::Changed, text.toStdString()});
        });
        QObject::connect(row.input, &QLineEdit::returnPressed, this, [this, slot] {
            on_slot_input_event(state_, services(), slot, {SlotInputEvent::Kind::Enter, {}});
        });
        QObject::connect(row.browse, &QPushButton::clicked, this,
                         [this, slot] { browse_for_slot(state_, services(), slot); });
        line->addWidget(row.label);
        line->addWidget(row.name, 1);
        line->addWidget(row.input, 1);
        line->addWidget(row.browse);
    }
    // The toolbar row, with the two slot rows in their places.
    toolbar_ = new ToolbarRow(column, rows_[0].row, rows_[1].row);
    toolbar_->run = [this](const ViewTask& task) { task(state_, services()); };
    layout->addWidget(toolbar_);

    // The alert bars under the slot rows.
    alerts_ = new QWidget(column);
    alerts_->setObjectName("toolbar-alerts");
    auto* alerts_layout = new QVBoxLayout(alerts_);
    alerts_layout->setContentsMargins(16, 8, 16, 8);
    alerts_layout->setSpacing(8);
    alerts_->hide();
    layout->addWidget(alerts_);

    // The comparison area: the state of the comparison, or its legend.
    auto* area = new QWidget(column);
    area->setObjectName("comparison-area");
    // A click on the area takes the focus from a slot's path line.
    area->setFocusPolicy(Qt::ClickFocus);
    auto* area_layout = new QVBoxLayout(area);
    area_layout_ = area_layout;
    area_layout->setContentsMargins(24, 16, 24, 16);
    area_layout->setSpacing(12);
    header_ = new AreaHeader(area);
    header_->on_layout = [this](std::size_t position) { click_layout_button(state_, services(), position); };
    header_->on_show_comments = [this](bool on) { set_show_comments(state_, services(), on); };
    header_->on_show_formatting = [this](bool on) { set_show_formatting(state_, services(), on); };
    header_->on_only_changes = [this](bool on) { set_only_changes(state_, services(), on); };
    header_->on_previous = [this] { go_to_previous_change(state_, services()); };
    header_->on_next = [this] { go_to_change(state_, services()); };
    area_layout->addWidget(header_);
    filter_bar_ = new FilterBar(area);
    filter_bar_->run = [this](const ViewTask& task) { task(state_, services()); };
    filter_bar_->hide();
    area_layout->addWidget(filter_bar_);
    comments_bar_ = new CommentsBar(area);
    comments_bar_->run = [this](const ViewTask& task) {
        task(state_, services());
        refresh();
    };
    comments_bar_->hide();
    area_layout->addWidget(comments_bar_);
    // The rows of a shown comparison with the card column beside them, or in their place the empty state.
    body_ = new QWidget(area);
    body_->setObjectName("comparison-body");
    auto* body_layout = new QHBoxLayout(body_);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(12);
    body_layout_ = body_layout;
    auto* list_column = new QVBoxLayout();
    list_column->setSpacing(0);
    rows_alerts_ = new QWidget(body_);
    rows_alerts_->setObjectName("rows-alerts");
    auto* rows_alerts_layout = new QVBoxLayout(rows_alerts_);
    rows_alerts_layout->setContentsMargins(0, 0, 0, 8);
    rows_alerts_->hide();
    list_column->addWidget(rows_alerts_);
    column_headers_ = new ColumnHeaderBar(body_);
    list_column->addWidget(column_headers_);
    panel_ = new DocumentPanel(body_);
    // The view's keyboard focus: the keys scroll the rows.
    panel_->setFocusPolicy(Qt::StrongFocus);
    panel_->set_overdraw(state_.row_list.overdraw);
    panel_->on_scrolled = [this](std::size_t row, float offset) {
        state_.row_list.top_item = row;
        state_.row_list.top_offset = offset;
    };
    panel_->installEventFilter(this);
    list_column->addWidget(panel_, 1);
    // Over the rows as laid out: the viewport, narrowed by the scroll bar.
    column_headers_->follow(panel_->viewport());
    body_layout->addLayout(list_column, 1);
    overview_ = new OverviewStrip(body_);
    overview_->on_mark = [this](std::size_t change) { click_overview_mark(state_, services(), change); };
    body_layout->addWidget(overview_);
    card_column_ = new QWidget(body_);
    card_column_->setObjectName("card-column");
    card_column_->setFixedWidth(kCardColumnWidth);
    auto* column_layout = new QVBoxLayout(card_column_);
    column_layout->setContentsMargins(0, 0, 0, 0);
    // A card taller than the column scrolls rather than squeezing its rows
    // onto each other (a short window, a catalogue of many tags).
    auto* card_scroll = new QScrollArea(card_column_);
    card_scroll->setObjectName("card-scroll");
    card_scroll->setFrameShape(QFrame::NoFrame);
    card_scroll->setWidgetResizable(true);
    card_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar, whose coming would narrow the card and move its rows: the
    // wheel scrolls it, and the keyboard's input is brought into view.
    card_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(qApp, &QApplication::focusChanged, this, [card_scroll](QWidget*, QWidget* now) {
        if (now && card_scroll->widget() && card_scroll->widget()->isAncestorOf(now))
            card_scroll->ensureWidgetVisible(now, 0, 8);
    });
    card_scroll->viewport()->setAutoFillBackground(false);
    auto* card_holder = new QWidget(card_scroll);
    card_holder->setObjectName("card-holder");
    auto* card_layout = new QVBoxLayout(card_holder);
    card_layout->setContentsMargins(0, 0, 0, 0);
    card_scroll->setWidget(card_holder);
    // The area paints its widget's ground; the card lies on the window's.
    card_holder->setAutoFillBackground(false);
    column_layout->addWidget(card_scroll);
    change_card_ = new ChangeCardWidget(card_holder);
    change_card_->run = [this](const ViewTask& task) {
        task(state_, services());
        refresh();
    };
    change_card_->on_input = [this](ReviewInput input, InputEvent event, std::string_view text) {
        switch (input) {
        case ReviewInput::Note: note_input_edited(state_, services(), event, text); break;
        case ReviewInput::Rationale: rationale_input_edited(state_, services(), event, text); break;
        case ReviewInput::Tag: on_tag_input_event(state_, services(), event, text); break;
        case ReviewInput::GroupTitle: on_group_input_event(state_, services(), event, text); break;
        }
        refresh();
    };
    card_layout->addWidget(change_card_);
    comments_panel_ = new CommentsPanelWidget(card_holder);
    comments_panel_->run = [this](const ViewTask& task) {
        task(state_, services());
        refresh();
    };
    comments_panel_->on_comment_input = [this](InputEvent event, std::string_view text) {
        comment_input_edited(state_, services(), event, text);
        refresh();
    };
    comments_panel_->on_reply_input = [this](InputEvent event, std::string_view text) {
        reply_input_edited(state_, services(), event, text);
        refresh();
    };
    comments_panel_->hide();
    card_layout->addWidget(comments_panel_);
    body_layout->addWidget(card_column_);
    body_->hide();
    area_layout->addWidget(body_, 1);
    empty_state_ = new QWidget(area);
    auto* empty_layout = new QVBoxLayout(empty_state_);
    empty_layout->setContentsMargins(0, 0, 0, 0);
    empty_layout->setSpacing(12);
    area_layout->addWidget(empty_state_, 1);
    area_layout = empty_layout;
    area_layout->addStretch(1);
    empty_icon_ = new QLabel(area);
    empty_icon_->setObjectName("empty-state-icon");
    empty_icon_->setAlignment(Qt::AlignCenter);
    area_layout->addWidget(empty_icon_);
    title_ = new QLabel(area);
    title_->setObjectName("comparison-title");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont font = title_->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    area_layout->addWidget(title_);
    hint_ = new QLabel(area);
    hint_->setObjectName("comparison-hint");
    hint_->setProperty("kitRole", "muted");
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setMaximumWidth(420);
    // Centred by stretches, not by an alignment, so that the wrapped text gets its height.
    auto* hint_row = new QHBoxLayout();
    hint_row->addStretch(1);
    hint_row->addWidget(hint_, 100);
    hint_row->addStretch(1);
    area_layout->addLayout(hint_row);
    area_layout->addStretch(2);
    layout->addWidget(area, 1);
}

void RootWidget::open_launch_documents(const std::vector<fs::path>& documents, const std::optional<fs::path>& review,
                                       std::shared_ptr<LaunchCompare> started) {
    launch_compare_ = std::move(started);
    state_ = build_app_view(documents, review, services());
    // A job that the first run did not take over has nobody to report to.
    launch_compare_.reset();
    refresh();
}

void RootWidget::run_action(const kit::Action& action) {
    for (const RootHandler& handler : handlers_)
        if (handler.action == action.name) {
            handler.run(state_, services(), action);
            return;
        }
}

Services RootWidget::services() {
    Services s;
    s.notify = [this](kit::Notification notification) {
        if (kit::Root* root = window_.root()) root->push_notification(std::move(notification));
    };
    s.redraw = [this] { refresh(); };
    s.schedule = [self = QPointer<RootWidget>(this)](std::chrono::milliseconds delay, ViewTask task) {
        // The timer goes with this widget, so a task never outlives the
        // state; nor does one asked for once the widget is gone.
        if (!self) return;
        QTimer::singleShot(delay, self.data(),
                           [self, task = std::move(task)] { task(self->state_, self->services()); });
    };
    s.spawn = [this](std::function<ViewTask()> job) {
        app_context_.executor().spawn(this, std::move(job), [this](ViewTask task) { task(state_, services()); });
    };
    s.after_frame = [self = QPointer<RootWidget>(this)](ViewTask task) {
        if (!self) return;
        // The window's next update request is its next frame (the
        // application's events pass this widget's filter); the tasks run
        // once it has been painted and flushed.
        self->after_frame_.push_back(std::move(task));
        self->update();
    };
    s.folders_in_background = true;
    // Each dialog answers the state only while this widget exists.
    const auto open_dialog = [this](QFileDialog* dialog, Services::Chosen chosen) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<RootWidget> self(this);
        QObject::connect(dialog, &QFileDialog::fileSelected, this, [self, chosen](const QString& file) {
            if (!self || file.isEmpty()) return;
            chosen(self->state_, self->services(), fs::path(file.toStdString()));
        });
        dialog->open();
    };
    s.open_file = [this, open_dialog](std::string prompt, std::string filter, Services::Chosen chosen) {
        auto* dialog = new QFileDialog(this);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
        if (!filter.empty()) dialog->setNameFilters(QString::fromStdString(filter).split(";;"));
        open_dialog(dialog, std::move(chosen));
    };
    s.open_files = [this](fs::path folder, std::string prompt, std::string filter, Services::ChosenFiles chosen) {
        auto* dialog = new QFileDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (!folder.empty()) dialog->setDirectory(QString::fromStdString(folder.string()));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
        if (!filter.empty()) dialog->setNameFilters(QString::fromStdString(filter).split(";;"));
        QPointer<RootWidget> self(this);
        QObject::connect(dialog, &QFileDialog::filesSelected, this, [self, chosen](const QStringList& files) {
            if (!self || files.isEmpty()) return;
            std::vector<fs::path> paths;
            for (const QString& file : files) paths.emplace_back(file.toStdString());
            chosen(self->state_, self->services(), std::move(paths));
        });
        dialog->open();
    };
    s.choose_folder = [this, open_dialog](std::string prompt, Services::Chosen chosen) {
        auto* dialog = new QFileDialog(this);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        // Its title says what the folder is for, not the toolkit's "Find Directory".
        dialog->setWindowTitle(QString::fromStdString(prompt));
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
        open_dialog(dialog, std::move(chosen));
    };
    s.save_file = [this, open_dialog](fs::path folder, std::string name, std::string filter, Services::Chosen chosen) {
        auto* dialog = new QFileDialog(this);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(QString::fromStdString(folder.string()));
        if (!filter.empty()) {
            dialog->setNameFilters(QString::fromStdString(filter).split(";;"));
            dialog->setDefaultSuffix(default_suffix(filter));
        }
        dialog->selectFile(QString::fromStdString(name));
        open_dialog(dialog, std::move(chosen));
    };
    s.confirm = [this](std::string question, std::string go_ahead, ViewTask task) {
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Vantorel"), QString::fromStdString(question),
                                    QMessageBox::NoButton, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* ahead = box->addButton(QString::fromStdString(go_ahead), QMessageBox::AcceptRole);
        box->setDefaultButton(box->addButton(QMessageBox::Cancel));
        QPointer<RootWidget> self(this);
        QObject::connect(box, &QMessageBox::buttonClicked, this, [self, ahead, task](QAbstractButton* clicked) {
            if (self && clicked == ahead) task(self->state_, self->services());
        });
        box->open();
    };
    s.open_externally = [self = QPointer<RootWidget>(this)](fs::path path) {
        if (kit::open_with_system(path) || !self) return;
        notify(self->services(), kit::NotificationKind::Error,
               fmt::format("Could not open {}: no program opens it", display_path(path)));
    };
    s.show_in_folder = [self = QPointer<RootWidget>(this)](fs::path path) {
        kit::show_in_file_manager(path, [self, path](std::string error) {
            if (!self) return;
            notify(self->services(), kit::NotificationKind::Error,
                   fmt::format("Could not show {} in the file manager: {}", display_path(path), error));
        });
    };
    s.copy_text = [](std::string text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); };
    s.now = [] { return std::chrono::system_clock::now(); };
    s.prefs = [this] { return app_context_.global<Prefs>(); };
    s.update_prefs = [this](const std::function<void(Prefs&)>& change) { update_prefs(app_context_, change); };
    s.installed_fonts = [] {
        std::vector<std::string> families;
        for (const QString& family : QFontDatabase::families()) families.push_back(family.toStdString());
        return families;
    };
    s.ui_font_family = [this] {
        const kit::ThemeSettings* theme = app_context_.try_global<kit::ThemeSettings>();
        return theme ? theme->font_family : std::string();
    };
    s.data_reviews = application_reviews_folder;
    s.take_launch_compare = [this] { return std::exchange(launch_compare_, nullptr); };
    s.shape_first_paragraphs = shape_first_paragraphs;
    s.warn = [](const std::string& line) { fmt::print(stderr, "{}\n", line); };
    connect_features(s);
    s.integration = integration_;
    s.updates = [this] {
        const Updates* updates = app_context_.try_global<Updates>();
        return updates ? *updates : Updates{};
    };
    s.check_for_updates = [this] { check_for_updates(app_context_); };
    s.refresh_updates_if_stale = [this] { refresh_updates_if_stale(app_context_); };
    s.restart_to_update = [this](const std::optional<fs::path>& original,
                                 const std::optional<fs::path>& revised) -> std::optional<std::string> {
        const UpdateSource* source = app_context_.try_global<UpdateSource>();
        if (!source || !source->installer) return std::nullopt;
        return restart_with_documents(*source->installer, original, revised);
    };
    s.apply_appearance = [this] { apply_appearance_setting(app_context_); };
    if (fake_services) fake_services(s);
    return s;
}

Focus RootWidget::focus_of_widget(const QWidget* widget) const {
    if (widget && widget == rows_[0].input) return Focus::OriginalInput;
    if (widget && widget == rows_[1].input) return Focus::RevisedInput;
    if (widget && widget == project_page_->new_document_input()) return Focus::NewDocumentInput;
    if (widget && widget == project_page_->version_party_input()) return Focus::VersionPartyInput;
    if (widget && widget == comments_panel_->comment_input()) return Focus::CommentInput;
    if (widget && issues_tab_ && widget == issues_tab_->topic_input()) return Focus::IssueTopicInput;
    return Focus::View;
}

void RootWidget::apply_widths() {
    const WindowShares shares =
        window_shares(width(), state_.folder_browser.width, !state_.settings_open && !state_.folder_browser.hidden,
                      state_.folder_browser.width_set);
    if (shares.side_panel > 0 && side_panel_->width() != shares.side_panel)
        side_panel_->setFixedWidth(shares.side_panel);
    if (card_column_->width() != shares.card_column || card_column_->minimumWidth() != shares.card_column)
        card_column_->setFixedWidth(shares.card_column);
    const int margin = shares.area_margin;
    if (area_layout_->contentsMargins().left() != margin) area_layout_->setContentsMargins(margin, 16, margin, 16);
    const int label = shares.slots_side_by_side || width() >= 720 ? 64 : 56;
    for (SlotRow& row : rows_)
        if (row.label->width() != label) row.label->setFixedWidth(label);
}

void RootWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    apply_widths();
    refresh();
}

FocusSeen RootWidget::focus_seen() const {
    const QWidget* focused = window()->focusWidget();
    if (!focused) return {FocusSeen::Kind::Nothing, Slot::Original};
    if (focused == rows_[0].input) return {FocusSeen::Kind::SlotInput, Slot::Original};
    if (focused == rows_[1].input) return {FocusSeen::Kind::SlotInput, Slot::Revised};
    return {FocusSeen::Kind::Elsewhere, Slot::Original};
}

void RootWidget::apply_focus() {
    QWidget* focused = window()->focusWidget();
    QWidget* target = nullptr;
    switch (state_.focus) {
    case Focus::Nothing:
    case Focus::Other: break;
    case Focus::NewDocumentInput: target = project_page_->new_document_input(); break;
    case Focus::VersionPartyInput: target = project_page_->version_party_input(); break;
    case Focus::OriginalInput: target = rows_[0].input; break;
    case Focus::RevisedInput: target = rows_[1].input; break;
    case Focus::CommentInput: target = comments_panel_->comment_input(); break;
    case Focus::IssueTopicInput: target = issues_tab_ ? issues_tab_->topic_input() : nullptr; break;
    case Focus::View:
        // The view's focus lies on the preferences page while it is the
        // whole body, so that escape reaches the page's context.
        if (state_.settings_open) {
            if (!inside(focused, settings_page_)) target = settings_page_;
        } else if (!focused || !focused->isVisible() || inside(focused, settings_page_) ||
                   focus_of_widget(focused) != Focus::View) {
            target = this;
        }
        break;
    }
    if (target && target != focused && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
}

void RootWidget::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    settings_page_->setVisible(state_.settings_open);
    const SidePanel panel =
        side_panel(state_.settings_open, state_.project_pane.project.has_value(), state_.folder_browser.hidden);
    side_panel_->setVisible(panel == SidePanel::Project || panel == SidePanel::Folder);
    main_column_->setVisible(!state_.settings_open);
    if (state_.settings_open) refresh_preferences();
    // Not isVisible(): before the window is first shown nothing is visible,
    // and the pane must be drawn all the same.
    if (!side_panel_->isHidden()) {
        side_panel_->show_panel(panel);
        BrowserPanelInput input{&state_.folder_browser, state_.original_path, state_.revised_path,
                                state_.comparison.running(), local_date_time(std::chrono::system_clock::now())};
        // Only the rows in sight are built: a folder of many files costs what a screenful does.
        side_panel_->browser()->apply(browser_panel_frame(input), app_context_.global<kit::ThemeSettings>().current(),
                                      [input](std::size_t row) { return browser_row_model(input, row); });
        if (panel == SidePanel::Project) {
            const ProjectPageModel page = project_page_model(state_);
            const kit::Theme& theme = app_context_.global<kit::ThemeSettings>().current();
            project_page_->apply(page, theme);
            if (page.issues_chosen) issues_tab().apply(issues_tab_model(state_.project_pane), theme);
        }
    }
    apply_widths();
    refresh_icons();
    refresh_slots();
    apply_focus();
    const std::optional<Slot> marked = state_.next_slot;
    keep_next_slot_with_focus(state_, focus_seen());
    if (state_.next_slot != marked) refresh_slots();
    refresh_status();
    // The comment input is shown by the line above: only now can it take the focus.
    if (state_.focus == Focus::CommentInput) apply_focus();
    // The rows, once shown, hold the view's focus: the keys scroll them.
    if (state_.focus == Focus::View && !state_.settings_open && body_->isVisible()) {
        QWidget* focused = window()->focusWidget();
        if (!focused || !focused->isVisible() || focused == this) panel_->setFocus(Qt::OtherFocusReason);
    }
    refreshing_ = false;
    update();
}

void RootWidget::refresh_slots() {
    for (Slot slot : {Slot::Original, Slot::Revised}) {
        const SlotRowModel model = slot_row_model(state_, slot);
        SlotRow& row = rows_[slot_index(slot)];
        row.label->setText(QString::fromStdString(model.label));
        row.name->setObjectName(QString::fromStdString(model.id));
        row.name->setProperty(kFullName, QString::fromStdString(model.name));
        elide_name(row.name);
        row.name->setToolTip(QString::fromStdString(model.tooltip));
        // An empty slot reads in the label's colour.
        set_role(row.name, model.empty ? "muted" : nullptr);
        const QString text = QString::fromStdString(state_.slot_inputs[slot_index(slot)]);
        if (row.input->text() != text) row.input->setText(text);
        row.name->setVisible(!model.editing);
        row.input->setVisible(model.editing);
        row.input->setEnabled(model.enabled);
        row.browse->setEnabled(model.enabled);
    }
}

void RootWidget::refresh_status() {
    const kit::Theme& theme = app_context_.global<kit::ThemeSettings>().current();
    toolbar_->apply(toolbar_model(state_, services(), window()->width()), theme, app_context_.assets(),
                    app_context_.try_global<kit::Keymap>(),
                    window_shares(width(), state_.folder_browser.width, !state_.folder_browser.hidden,
                                  state_.folder_browser.width_set)
                        .slots_side_by_side);
    refresh_alerts(theme);
    const ComparisonAreaModel model = comparison_area_model(state_);
    title_->setVisible(!model.status.title.empty());
    title_->setText(QString::fromStdString(model.status.title));
    title_->setToolTip(QString::fromStdString(model.status.title_tooltip));
    hint_->setVisible(!model.status.hint.empty());
    hint_->setText(QString::fromStdString(model.status.hint));
    header_->setVisible(model.shown);
    header_->apply(model, theme, app_context_.assets());
    if (model.filter_bar)
        filter_bar_->apply(filter_bar_model(state_), theme, app_context_.assets());
    else
        filter_bar_->hide();
    column_headers_->setVisible(model.column_headers.has_value());
    if (model.column_headers)
        column_headers_->apply(model.column_headers->first, model.column_headers->second, theme,
                               model.column_header_pages);
    overview_->setVisible(model.overview_strip);
    if (model.overview_strip) {
        std::vector<OverviewMark> marks;
        extend_overview_marks(marks, *state_.shown_rows, *state_.shown_view, state_, panel_palette(theme));
        overview_->apply(std::move(marks));
    }
    // The card of the current change, with its inputs, or the comments panel
    // in its place. While words are being dragged over the column stays as
    // it was, and so does the page's fit: nothing moves under the pointer.
    const bool alone = reviewing_alone(state_);
    const bool dragging = state_.text_review.selecting;
    if (!dragging || !model.shown) {
        const std::optional<CommentsPanelModel> comments =
            model.shown && model.card_column == CardColumn::CommentsPanel
                ? render_comments_panel(state_.text_review, state_.shown_view.get(), alone)
                : std::nullopt;
        const std::optional<ChangeCardModel> card =
            model.shown && !comments && model.card_column == CardColumn::ChangeCard ? render_change_card(state_)
                                                                                    : std::nullopt;
        // The column is there while a comparison is shown, with or without a
        // card in it: a card that comes slides no page aside.
        card_column_->setVisible(model.shown);
        change_card_->setVisible(card.has_value());
        comments_panel_->setVisible(comments.has_value());
        if (card) {
            const ChangeCardInputs inputs{state_.note_input, state_.tag_input, state_.rationale_input,
                                          state_.group_input.text,
                                          std::exchange(state_.focus_review_input, std::nullopt)};
            change_card_->apply(*card, inputs, theme, app_context_.assets(), app_context_.try_global<kit::Keymap>());
        }
        if (comments)
            comments_panel_->apply(*comments, state_.text_review.comment_input, state_.text_review.reply_input, theme,
                                   app_context_.assets());
    }
    const std::optional<CommentsBarModel> bar = model.shown ? comments_bar_model(state_.text_review) : std::nullopt;
    comments_bar_->setVisible(bar.has_value());
    if (bar) comments_bar_->apply(*bar, theme, app_context_.assets());
    refresh_panel(theme, model);
}

void RootWidget::fit_page() {
    // The rows take their width first (the card column may have just come
    // or gone beside them). Their width with the scroll bar's room counted
    // in, which the bar's coming and going leaves as it is: the fit never
    // swings with it.
    // From the window down: a bar or the empty state that has just come or
    // gone would otherwise leave the area's rows their old height until the
    // toolkit's next pass.
    layout()->activate();
    if (QLayout* column = main_column_->layout()) column->activate();
    area_layout_->activate();
    body_layout_->activate();
    fitted_width_ = panel_->isVisible() ? std::optional<int>(panel_->contentsRect().width()) : std::nullopt;
    update_page_zoom(state_, fitted_width_ ? std::optional<float>(static_cast<float>(*fitted_width_)) : std::nullopt,
                     static_cast<float>(window()->width()));
}

void RootWidget::refresh_panel(const kit::Theme& theme, const ComparisonAreaModel& model) {
    const bool shown = model.shown;
    body_->setVisible(shown);
    empty_state_->setVisible(!shown);
    if (!state_.text_review.selecting) fit_page();
    // The fit may have just taken the pages from the columns or given them
    // back (a switch to side by side, a narrower window): the headers and
    // the fonts bar, shown only over pages, follow.
    if (model.column_headers) column_headers_->set_pages(column_header_pages(state_));
    refresh_alerts(theme);
    if (!shown) {
        if (panel_rows_) {
            panel_rows_.reset();
            panel_->set_source(nullptr);
        }
        return;
    }
    page_context_ = page_context_for(state_, theme, page_context_);
    RowListInputs inputs = row_list_inputs(state_, panel_palette(theme), page_context_);
    // Past the last page the desk goes on, as between the pages.
    const std::optional<kit::Rgba> ground = inputs.page_context && inputs.effective_layout != Layout::Redline
                                                ? std::optional<kit::Rgba>(inputs.page_context->desk)
                                                : std::nullopt;
    if (ground != panel_ground_) {
        panel_ground_ = ground;
        QPalette palette;
        if (ground) palette.setColor(QPalette::Base, kit::qt_colour(*ground));
        panel_->setPalette(palette);
    }
    QPointer<RootWidget> self(this);
    inputs.window_view.alive = [self] { return !self.isNull(); };
    inputs.window_view.select_row_change = [self](std::size_t row) {
        // The click that ends a drag over words leaves the keyboard with the new comment.
        if (self && !selection_usable(self->state_.text_review)) select_row_change(self->state_, self->services(), row);
    };
    inputs.window_view.change_card_menus = [self](QMenu& menu) {
        if (self) self->fill_window_menu(menu, change_card_menus(self->state_));
    };
    inputs.on_change_click = [self](std::size_t change) {
        if (self) select_change(self->state_, self->services(), change);
    };
    if (state_.text_review.store && state_.text_review.paragraphs) {
        inputs.comments.highlights = [self](std::size_t row, const PanelPalette& palette) -> RowComments {
            if (!self) return {};
            RowTextComments marks = comment_highlights(self->state_.text_review, row, palette.dark);
            return {std::move(marks.highlights), std::move(marks.cards)};
        };
        inputs.comments.word_selection_handler = [self](std::size_t row) -> WordSelectionHandler {
            return [self, row](std::size_t part, SelectPhase phase, std::size_t offset) {
                if (self) select_comment_words(self->state_, self->services(), row, part, phase, offset);
            };
        };
        inputs.comments.on_comment_click = [self](std::uint32_t comment) {
            if (self) select_clicked_comment(self->state_, self->services(), comment);
        };
        inputs.window_view.selection_comment_popup = [self](QMenu& menu, std::size_t row) {
            if (self) self->fill_window_menu(menu, selection_comment_popup(self->state_, row));
        };
    }
    // The rows measured for the previous frame serve while they draw the same.
    RowListState& list = state_.row_list;
    if (!panel_rows_ || !same_rows_drawn(inputs, panel_rows_->inputs())) {
        panel_rows_ = std::make_shared<RowListSource>(std::move(inputs),
                                                      document_row_renderers(panel_->font(), &app_context_.assets()));
        panel_->set_source(panel_rows_);
    } else if (list.generation != panel_generation_) {
        // A reset of the list measures every row again.
        panel_->invalidate_heights();
    }
    if (list.generation != panel_generation_ || list.top_item != panel_->top_row() ||
        list.top_offset != panel_->top_offset()) {
        panel_generation_ = list.generation;
        panel_->scroll_to(list.top_item, list.top_offset);
    }
    if (const std::optional<std::size_t> reveal = std::exchange(list.reveal, std::nullopt)) {
        // The panel takes its new width first (the card column may have just
        // come in beside it), so that the row is measured as it will be
        // drawn; and the row keeps some of the view below it, so that it and
        // the lines under its text are not at the very edge.
        layout()->activate();
        body_layout_->activate();
        panel_->reveal_row(*reveal, std::min(kRevealMargin, panel_->viewport()->height() / 4));
    }
    list.top_item = panel_->top_row();
    list.top_offset = panel_->top_offset();
}

void RootWidget::fill_window_menu(QMenu& menu, const std::vector<MenuEntryModel>& entries) {
    const kit::Theme& theme = app_context_.global<kit::ThemeSettings>().current();
    QPointer<RootWidget> self(this);
    fill_menu(menu, entries,
              MenuLook{&app_context_.assets(), theme.colour("foreground"), theme.mode == kit::ThemeMode::Dark,
                       app_context_.try_global<kit::Keymap>()},
              [self](const ViewTask& task) {
                  if (!self) return;
                  task(self->state_, self->services());
                  self->refresh();
              });
}

void RootWidget::refresh_alerts(const kit::Theme& theme) {
    std::vector<std::pair<std::string, AlertBannerModel>> models;
    for (ToolbarAlert& alert : toolbar_alerts(state_))
        models.emplace_back(alert.id,
                            alert_banner_model(theme, alert.kind, std::move(alert.title), std::move(alert.message)));
    if (models == alert_models_) return;
    alert_models_ = models;
    // Bars come and go seldom: they are made afresh whenever the set changes.
    for (AlertBar* bar : alert_bars_) delete bar;
    alert_bars_.clear();
    bool over_rows = false;
    for (const auto& [id, model] : models) {
        // The fonts bar stands over the rows, where its coming and going
        // with the layout moves no control; the others under the toolbar.
        QWidget* place = id == kFontSubstitutesAlert ? rows_alerts_ : alerts_;
        over_rows = over_rows || place == rows_alerts_;
        auto* bar = new AlertBar(app_context_, place);
        bar->setObjectName(QString::fromStdString(id));
        bar->apply(model);
        if (id == kFontSubstitutesAlert) {
            QPointer<RootWidget> self(this);
            bar->set_dismiss([self] {
                if (!self || !self->state_.page_setup) return;
                for (const auto& pair : self->state_.page_setup->substitutions)
                    self->state_.dismissed_font_substitutions.insert(pair);
                // After the click: the refresh deletes the bar whose button it came from.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->refresh();
                });
            });
        }
        place->layout()->addWidget(bar);
        alert_bars_.push_back(bar);
    }
    // Hidden without bars, so that their margins leave no gap.
    alerts_->setVisible(models.size() > (over_rows ? 1u : 0u));
    rows_alerts_->setVisible(over_rows);
}

void RootWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const kit::ThemeMode mode = app_context_.global<kit::ThemeSettings>().mode;
    painter.fillRect(rect(), QColor(QString::fromUtf8(window_background(mode).data(),
                                                      static_cast<int>(window_background(mode).size()))));
}

void RootWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!kit::dropped_paths(event->mimeData()).empty()) event->acceptProposedAction();
}

void RootWidget::dropEvent(QDropEvent* event) {
    const std::vector<fs::path> paths = kit::dropped_paths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    drop_files_on_window(state_, services(), paths);
}

bool RootWidget::eventFilter(QObject* watched, QEvent* event) {
    if (!after_frame_.empty() && watched == window() && event->type() == QEvent::UpdateRequest)
        QTimer::singleShot(0, this, [this, tasks = std::exchange(after_frame_, {})] {
            for (const ViewTask& task : tasks) task(state_, services());
        });
    for (Slot slot : {Slot::Original, Slot::Revised}) {
        SlotRow& row = rows_[slot_index(slot)];
        if (watched == row.row && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<fs::path> paths = kit::dropped_paths(drop->mimeData());
            if (paths.empty()) return false;
            drop->acceptProposedAction();
            // Only the first of the files dropped on a slot goes into it.
            if (event->type() == QEvent::Drop) drop_on_slot(state_, services(), slot, paths.front());
            return true;
        }
        if (watched == row.name && event->type() == QEvent::Resize) elide_name(row.name);
        if (watched == row.name && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pick_slot(state_, services(), slot);
            return true;
        }
    }
    // Whatever else gives the rows another width refits the page, once the
    // layout is done and no words are being dragged over.
    if (watched == panel_ && event->type() == QEvent::Resize && !state_.text_review.selecting && panel_->isVisible() &&
        fitted_width_ != panel_->contentsRect().width()) {
        QTimer::singleShot(0, this, [self = QPointer<RootWidget>(this)] {
            if (self && !self->refreshing_ && self->panel_->isVisible() &&
                self->fitted_width_ != self->panel_->contentsRect().width())
                self->refresh();
        });
    }
    // A release over the rows is theirs: they end the selection, or take it for a click on a comment.
    if (event->type() == QEvent::MouseButtonRelease && state_.text_review.selecting && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window() && !inside(static_cast<QWidget*>(watched), panel_) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        finish_text_selection(state_, services());
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantorel
