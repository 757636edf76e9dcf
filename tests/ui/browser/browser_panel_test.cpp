// The side panel's widgets on their own (offscreen): the resize handle hands
// over the pointer's distance from the panel's left edge while it is dragged
// and asks for the default width on a double-click; the rows draw their
// model and hand over their clicks with the Shift key.

#include "ui/features/browser/browser_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "ui/kit/toolkit/assets.h"

namespace vantorel {
namespace {

// Delivers the event straight to the target, so no real pointer is needed. The changed button is
// always given as the left one, while buttons says what is still held, which is why a release
// passes NoButton.
void send_mouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(SidePanelFrameWidget, TheHandleDragsFromThePanelsLeftEdgeAndResetsOnADoubleClick) {
    kit::LibraryAssets assets;
    QWidget window;
    window.resize(1200, 600);
    auto* frame = new SidePanelFrame(&window, assets);
    // The panel starts 40 pixels into the window, so a distance taken from the window's edge would
    // give 140 where 100 is expected below.
    frame->setGeometry(40, 0, 260, 600);
    window.show();
    std::vector<float> widths;
    int resets = 0;
    frame->on_resize = [&](float x) { widths.push_back(x); };
    frame->on_reset = [&] { ++resets; };
    QWidget* handle = frame->handle();
    ASSERT_EQ(handle->objectName().toStdString(), "browser-resize");
    // QRect::right() is left plus width minus one, so a handle flush with a 260 pixel panel ends
    // at 259.
    EXPECT_EQ(handle->geometry().right(), frame->width() - 1);
    EXPECT_EQ(handle->height(), frame->height());

    const QPoint left = frame->mapToGlobal(QPoint(0, 0));
    // A move without the press does nothing.
    send_mouse(handle, QEvent::MouseMove, left + QPoint(300, 10), Qt::NoButton);
    EXPECT_TRUE(widths.empty());
    // The press starts the drag but reports no width. The moves then leave the handle and even the
    // panel, and their distances are handed over unclamped: 900 arrives although the panel is 260
    // wide. After the release the move to 500 is ignored.
    send_mouse(handle, QEvent::MouseButtonPress, left + QPoint(257, 10), Qt::LeftButton);
    send_mouse(handle, QEvent::MouseMove, left + QPoint(100, 10), Qt::LeftButton);
    send_mouse(handle, QEvent::MouseMove, left + QPoint(900, 300), Qt::LeftButton);
    send_mouse(handle, QEvent::MouseButtonRelease, left + QPoint(900, 300), Qt::NoButton);
    send_mouse(handle, QEvent::MouseMove, left + QPoint(500, 10), Qt::NoButton);
    EXPECT_EQ(widths, (std::vector<float>{100, 900}));
    send_mouse(handle, QEvent::MouseButtonDblClick, left + QPoint(257, 10), Qt::LeftButton);
    EXPECT_EQ(resets, 1);

    // A quiet grip at mid-height shows where to drag; under the pointer the
    // whole handle is shaded, and the shade goes with the pointer.
    const auto marked_rows = [&] {
        const QImage picture = handle->grab().toImage();
        const QColor ground = picture.pixelColor(0, 0);
        std::vector<int> rows;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) != ground) {
                    rows.push_back(y);
                    break;
                }
        return std::pair{rows, picture.pixelColor(0, 0)};
    };
    const auto [quiet, quiet_ground] = marked_rows();
    ASSERT_FALSE(quiet.empty());
    // The handle is as high as the panel, so at 600 pixels the grip must lie between rows 292 and
    // 308.
    EXPECT_GE(quiet.front(), handle->height() / 2 - 8);
    EXPECT_LE(quiet.back(), handle->height() / 2 + 8);
    // Enter and leave are sent by hand, since no pointer moves over the widget in the test.
    QEnterEvent enter(QPointF(2, 10), QPointF(2, 10), handle->mapToGlobal(QPointF(2, 10)));
    QApplication::sendEvent(handle, &enter);
    EXPECT_NE(marked_rows().second, quiet_ground);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_EQ(marked_rows().second, quiet_ground);

    // The frame and its handle are renamed with the panel they show, so a lookup by name has to
    // use the present panel's name.
    frame->show_panel(SidePanel::Project);
    EXPECT_EQ(frame->objectName().toStdString(), "project-pane");
    EXPECT_EQ(handle->objectName().toStdString(), "project-resize");
    // An empty project page is not shown in the browser's place.
    EXPECT_TRUE(frame->browser()->isVisible());
    // A layout on the page is what makes it count as filled. The page takes ownership of the
    // layout, and show_panel has to run again for the change to show.
    new QVBoxLayout(frame->project_page());
    frame->show_panel(SidePanel::Project);
    EXPECT_TRUE(frame->project_page()->isVisible());
    EXPECT_FALSE(frame->browser()->isVisible());
    frame->show_panel(SidePanel::Folder);
    EXPECT_EQ(frame->objectName().toStdString(), "browser");
    EXPECT_TRUE(frame->browser()->isVisible());
}

TEST(BrowserPanelWidget, RowsFollowTheModelAndHandOverTheirClicks) {
    kit::LibraryAssets assets;
    kit::Theme theme;
    BrowserPanel panel(nullptr, assets);
    panel.resize(260, 500);
    panel.show();
    FolderBrowser browser;
    browser.folder = std::filesystem::path("/matter/Deals");
    // The listing is filled by hand, so these paths need not exist on disk.
    browser.listing.subfolders = {{"Archive", "/matter/Deals/Archive", std::nullopt}};
    browser.listing.documents = {{"Lease v1.docx", "/matter/Deals/Lease v1.docx", std::nullopt},
                                 {"Lease v2.docx", "/matter/Deals/Lease v2.docx", std::nullopt}};
    BrowserPanelInput input{&browser, std::filesystem::path("/matter/Deals/Lease v1.docx"), {}, false, {}};
    panel.apply(browser_panel_model(input), theme);
    std::vector<std::pair<std::string, bool>> clicks;
    panel.on_row = [&](const BrowserRowModel& row, bool shift) { clicks.emplace_back(row.name, shift); };
    std::vector<std::string> buttons;
    panel.on_button = [&](const std::string& id) { buttons.push_back(id); };

    // A row's object name is the id from its model, so folders and documents are each found by
    // their own numbers.
    auto* folder = panel.findChild<BrowserRow*>("folder-0");
    auto* first = panel.findChild<BrowserRow*>("document-0");
    auto* second = panel.findChild<BrowserRow*>("document-1");
    ASSERT_TRUE(folder && first && second);
    EXPECT_EQ(first->model().badge, "Original");
    // Folders above the documents.
    EXPECT_LT(folder->y(), first->y());
    EXPECT_LT(first->y(), second->y());
    EXPECT_EQ(second->height(), 32);
    // The same row is clicked without and with Shift. The panel only hands over the row and the
    // key; which slot gets filled is not settled here.
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::mouseClick(second, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(folder, Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<std::pair<std::string, bool>>{
                          {"Lease v2.docx", false}, {"Lease v2.docx", true}, {"Archive", false}}));
    // Sort buttons and header buttons report through the same callback and are told apart by their
    // ids.
    QTest::mouseClick(panel.findChild<QPushButton*>("browser-sort-modified"), Qt::LeftButton);
    QTest::mouseClick(panel.findChild<QPushButton*>("browser-close"), Qt::LeftButton);
    EXPECT_EQ(buttons, (std::vector<std::string>{"browser-sort-modified", "browser-close"}));
    EXPECT_EQ(panel.findChild<QWidget*>("browser-folder-name")->toolTip().toStdString(), "Deals");

    // A read error takes the rows' place; the sort row stays.
    browser.listing = {};
    browser.listing.error = "Permission denied (os error 13)";
    panel.apply(browser_panel_model(input), theme);
    EXPECT_FALSE(panel.findChild<BrowserRow*>("document-0"));
    EXPECT_TRUE(panel.findChild<QWidget*>("browser-error")->isVisible());
    EXPECT_TRUE(panel.findChild<QPushButton*>("browser-sort-name")->isVisible());
}

TEST(BrowserPanelWidget, OnlyTheRowsInSightAreMadeAndTheyFollowTheScroll) {
    kit::LibraryAssets assets;
    kit::Theme theme;
    BrowserPanel panel(nullptr, assets);
    panel.resize(260, 600);
    panel.show();
    FolderBrowser browser;
    // There are no subfolders and the listing is filled in order, so row number, document number
    // and the number in the name agree.
    browser.folder = std::filesystem::path("/m/big");
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "Draft " + std::to_string(i) + ".docx";
        browser.listing.documents.push_back({name, "/m/big/" + name, std::nullopt});
    }
    BrowserPanelInput input{&browser, std::filesystem::path("/m/big/Draft 9999.docx"), {}, false, {}};
    std::size_t asked = 0;
    // Here the panel gets the frame of the model and asks for each row by its number when it needs
    // it. It asks again after scrolling, so the input, the browser and the counter must outlive
    // that use.
    panel.apply(browser_panel_frame(input), theme, [&](std::size_t row) {
        ++asked;
        return browser_row_model(input, row);
    });
    // BrowserRow has no meta-object of its own: told apart by its type.
    const auto made = [&] {
        // Counts the row widgets that exist now, whether or not they are in use.
        std::size_t rows = 0;
        for (QWidget* widget : panel.findChildren<QWidget*>()) rows += dynamic_cast<BrowserRow*>(widget) != nullptr;
        return rows;
    };
    // A screenful, give or take the sizes the panel went through: not ten thousand.
    EXPECT_LT(made(), 100u);
    // At 32 pixels a row, 600 pixels hold fewer than 19 rows. The limits leave room for rows made
    // or asked for again while the panel changes size.
    EXPECT_LT(asked, 300u);
    ASSERT_TRUE(panel.findChild<BrowserRow*>("document-0"));
    EXPECT_FALSE(panel.findChild<BrowserRow*>("document-9999"));

    // At the end of the list: the last rows, in their places, and no more widgets than before.
    const std::size_t before = made();
    auto* scroll = panel.findChild<QScrollArea*>("browser-listing");
    // Setting the value signals the change at once, so the rows are expected to have moved by the
    // next line without running the event loop.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto* last = panel.findChild<BrowserRow*>("document-9999");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->model().badge, "Original");
    // The position is counted from the top of the whole list, 319968 pixels down, not from the
    // visible part.
    EXPECT_EQ(last->y(), 9999 * 32);
    EXPECT_FALSE(panel.findChild<BrowserRow*>("document-0")) << "a row out of use gives up its name";
    // The same count after the jump means that widgets are reused for the new rows, not added. A
    // pointer to a row may therefore show another document after a scroll.
    EXPECT_EQ(made(), before);
}

}  // namespace
}  // namespace vantorel
