/*
 * Sets up the window's widget once and then only updates it: two slot rows sit at the top, and
 * their texts come from the state the widget owns. Other code reaches that state through the
 * callbacks services() builds, and tasks from timers and jobs are run on it along with a fresh set
 * of those callbacks. Nothing redraws after such a task by itself, so a task that changes what the
 * rows show has to call redraw, which leads to refresh().
 */
#include "app/compare_view.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <fmt/format.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/keys.h"
#include "kit/app_context.h"
#include "kit/executor.h"
#include "prefs/data_folder.h"
#include "prefs/prefs.h"
#include "prefs/setters.h"
#include "kit/theme.h"
#include "kit/root.h"
#include "kit/window.h"

namespace vantorel {

CompareView::CompareView(kit::AppContext& cx, kit::Window& window)
    : cx_(cx), window_(window), keys_(cx, *this, kCompareWindowContext) {
    setObjectName("compare-window");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* slot_bar = new QFrame(this);
    slot_bar->setObjectName("slot-rows");
    slot_bar->setProperty("kitRole", "bar");
    auto* slot_layout = new QVBoxLayout(slot_bar);
    slot_layout->setContentsMargins(16, 12, 16, 12);
    slot_layout->setSpacing(8);
    for (SlotRow& row : rows_) {
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        row.label = new QLabel(slot_bar);
        row.label->setProperty("kitRole", "muted");
        row.label->setFixedWidth(72);
        row.name = new QLabel(slot_bar);
        row.name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(row.label);
        line->addWidget(row.name, 1);
        slot_layout->addLayout(line);
    }
    layout->addWidget(slot_bar);
    layout->addStretch(1);
    setFocusPolicy(Qt::StrongFocus);
    // Comes last because refresh() writes to the labels of both rows, which the loop above has to
    // create first.
    refresh();
}

void CompareView::open_launch_documents(const std::vector<std::filesystem::path>& documents,
                                        const std::optional<std::filesystem::path>& review) {
    // The build gets working services before its result is stored, so a redraw asked for during
    // the build still shows the old state. The refresh after the assignment brings the new one up.
    state_ = build_app_view(documents, review, services());
    refresh();
}

// The callbacks hold a plain pointer to this widget, so a copy of the result may be called only
// while the widget exists.
Services CompareView::services() {
    Services s;
    s.notify = [this](kit::Notification notification) {
        // Without a root view the notification is dropped.
        if (kit::Root* root = window_.root()) root->push_notification(std::move(notification));
    };
    s.redraw = [this] { refresh(); };
    // The task gets the state as it is when the timer fires, not as it was when the task was
    // scheduled.
    s.schedule = [this](std::chrono::milliseconds delay, ViewTask task) {
        // The timer goes with this widget, so a task never outlives the state.
        QTimer::singleShot(delay, this, [this, task = std::move(task)] { task(state_, services()); });
    };
    // The job has no access to the state. It returns a task, and the second function applies that
    // task to the state.
    s.spawn = [this](std::function<ViewTask()> job) {
        cx_.executor().spawn(this, std::move(job), [this](ViewTask task) { task(state_, services()); });
    };
    s.open_file = [this](std::function<void(AppView&, const Services&, std::optional<std::filesystem::path>)>
                                    chosen) {
        auto* dialog = new QFileDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setLabelText(QFileDialog::Accept, "Select");
        QPointer<CompareView> self(this);
        // Cancelling the dialog does not emit this signal, so `chosen` is then not called at all,
        // although its parameter could express "no file".
        QObject::connect(dialog, &QFileDialog::fileSelected, this, [self, chosen](const QString& file) {
            if (!self || file.isEmpty()) return;
            chosen(self->state_, self->services(), std::filesystem::path(file.toStdString()));
        });
        // Returns at once; the answer arrives later through the signal.
        dialog->open();
    };
    s.now = [] { return std::chrono::system_clock::now(); };
    // Returns a copy, so changing it has no effect on the stored preferences; changes go through
    // update_prefs.
    s.prefs = [this] { return cx_.global<Prefs>(); };
    s.update_prefs = [this](const std::function<void(Prefs&)>& change) { update_prefs(cx_, change); };
    s.installed_fonts = [] {
        std::vector<std::string> families;
        for (const QString& family : QFontDatabase::families()) families.push_back(family.toStdString());
        return families;
    };
    s.ui_font_family = [this] {
        const kit::ThemeSettings* theme = cx_.try_global<kit::ThemeSettings>();
        return theme ? theme->font_family : std::string();
    };
    s.data_reviews = [] { return data_item_path("reviews"); };
    s.warn = [](const std::string& line) { fmt::print(stderr, "{}\n", line); };
    return s;
}

void CompareView::refresh() {
    for (Slot slot : {Slot::Original, Slot::Revised}) {
        const SlotRowModel model = slot_row_model(state_, slot);
        // The original takes the first row and the revised document the second, the order in which
        // the constructor stacked them.
        SlotRow& row = rows_[slot == Slot::Original ? 0 : 1];
        row.label->setText(QString::fromStdString(model.label));
        row.name->setObjectName(QString::fromStdString(model.id));
        row.name->setText(QString::fromStdString(model.name));
        row.name->setToolTip(QString::fromStdString(model.tooltip));
        // An empty slot reads in the label's colour.
        const QVariant role = model.empty ? QVariant("muted") : QVariant();
        // A style sheet's property selectors are evaluated when a widget is polished, so a new
        // role shows only after unpolish and polish. The comparison spares that work when the role
        // stays the same. An invalid value removes the property, so a filled slot matches a label
        // that never had a role.
        if (row.name->property("kitRole") != role) {
            row.name->setProperty("kitRole", role);
            row.name->style()->unpolish(row.name);
            row.name->style()->polish(row.name);
        }
    }
    update();
}

}  // namespace vantorel
