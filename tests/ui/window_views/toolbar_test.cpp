// The alert bars (colours by kind and theme, which bars the state calls for,
// the drawn bar), the window's icon source and the slot path tooltip.

#include "ui/window/window_views/toolbar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSvgRenderer>

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/window_views/alert_bar.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/font_caption.h"
#include "ui/window/window_views/program_icons.h"
#include "ui/window/window_views/wrapped_text.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Packs 0xRRGGBB into an opaque colour: each cast keeps the low eight bits after the shift, so
// 0x0067C0 becomes 0x00, 0x67, 0xC0 with alpha 255. Bits above the 24th are dropped.
constexpr kit::Rgba rgb(std::uint32_t value) {
    return kit::Rgba{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value), 255};
}

// A theme whose colours for the alert keys are easy to tell apart.
kit::Theme theme(kit::ThemeMode mode) {
    kit::Theme t;
    t.mode = mode;
    t.radius = mode == kit::ThemeMode::Dark ? 6 : 4;
    // In the dark theme each colour gets one more step of green, so 0x1B1B1B becomes 0x1B1C1B.
    // None of the green bytes below is 0xFF, so the addition cannot carry into red. A model that
    // took its colours from the wrong theme would differ by that one step.
    const std::uint32_t shift = mode == kit::ThemeMode::Dark ? 0x000100 : 0;
    t.colors = {{"info.background", rgb(0x0067C0 + shift)},
                {"warning.background", rgb(0x9D5D00 + shift)},
                {"danger.background", rgb(0xC42B1C + shift)},
                {"foreground", rgb(0x1B1B1B + shift)}};
    return t;
}

// Crosses the three kinds with the two modes. The background column holds literals that the test
// theme does not contain, while the icon's colour is looked up in the theme by its key, so the two
// sources cannot be confused.
TEST(Alerts, EachKindHasItsIconItsThemeColourAndAFixedBackground) {
    struct Case {
        AlertKind kind;
        kit::ThemeMode mode;
        const char* icon;
        const char* icon_key;
        std::uint32_t background;
    };
    for (const Case& c : std::vector<Case>{
             {AlertKind::Information, kit::ThemeMode::Light, "icons/info.svg", "info.background", 0xF6F6F6},
             {AlertKind::Information, kit::ThemeMode::Dark, "icons/info.svg", "info.background", 0x2B2B2B},
             {AlertKind::Warning, kit::ThemeMode::Light, "icons/triangle-alert.svg", "warning.background", 0xFFF4CE},
             {AlertKind::Warning, kit::ThemeMode::Dark, "icons/triangle-alert.svg", "warning.background", 0x433519},
             {AlertKind::Error, kit::ThemeMode::Light, "icons/circle-x.svg", "danger.background", 0xFDE7E9},
             {AlertKind::Error, kit::ThemeMode::Dark, "icons/circle-x.svg", "danger.background", 0x442726},
         }) {
        const kit::Theme t = theme(c.mode);
        const AlertBannerModel model = alert_banner_model(t, c.kind, "Title", "Message");
        EXPECT_EQ(model.icon, c.icon);
        // The pair is compared whole: the fixed background first, then the theme's colour for the
        // icon. For a dark warning that is 0x433519 and 0x9D5E00, the latter being 0x9D5D00 plus
        // the dark shift.
        EXPECT_EQ(model.colours, (AlertColours{rgb(c.background), t.colour(c.icon_key)})) << c.icon;
        EXPECT_EQ(alert_colours(c.kind, t), model.colours);
    }
}

// First pins the fields that may differ between the modes, then copies the light values over the
// dark ones and compares the whole models. Whatever else the comparison covers must therefore be
// equal already, without being named here.
TEST(Alerts, LightAndDarkDifferOnlyInTheirColours) {
    AlertBannerModel light = alert_banner_model(theme(kit::ThemeMode::Light), AlertKind::Error, "Compare failed", "x");
    AlertBannerModel dark = alert_banner_model(theme(kit::ThemeMode::Dark), AlertKind::Error, "Compare failed", "x");
    // The border greys are written out because the test theme has no key for them; the foreground
    // and the radius below do come from the theme.
    EXPECT_EQ(light.border, rgb(0xE0E0E0));
    EXPECT_EQ(dark.border, rgb(0x3A3A3A));
    EXPECT_EQ(light.foreground, rgb(0x1B1B1B));
    EXPECT_EQ(dark.foreground, rgb(0x1B1C1B));
    EXPECT_EQ(light.radius, 4);
    EXPECT_EQ(dark.radius, 6);
    // Nothing else changes.
    dark.colours = light.colours;
    dark.border = light.border;
    dark.foreground = light.foreground;
    dark.radius = light.radius;
    EXPECT_EQ(dark, light);
}

// A finished comparison with default contents, which calls for no bar by itself. Its `done` part
// is set, so the tests can write through `view.comparison.done` to bring up one report at a time.
WindowState done_view() {
    WindowState view;
    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, AppliedComparison{}};
    return view;
}

TEST(Alerts, TheToolbarShowsTheBarsItsStateCallsFor) {
    WindowState view;
    EXPECT_TRUE(toolbar_alerts(view).empty());

    view = done_view();
    // Gives the state a failed save, a view error and substituted fonts at once, so that the
    // expected list also fixes the order of the bars: error, warning, information. The order of
    // the substitution pairs is likewise the order in the caption.
    view.comparison.done->redline_save = RedlineSave{RedlineSave::Kind::SaveFailed, {}, true, "cannot write /x.docx"};
    view.comparison.done->view_error = "the redline has no body";
    PageSetup setup;
    setup.substitutions = {{"Calibri", "Carlito"}, {"Times New Roman", "Liberation Serif"}};
    view.page_setup = std::make_shared<const PageSetup>(setup);
    view.layout = Layout::Page;
    const std::vector<ToolbarAlert> all{
        {"save-failed", AlertKind::Error, "Could not save the redline", "cannot write /x.docx"},
        {"view-error", AlertKind::Warning, "The redline cannot be shown here; save it and open it in Word.",
         "the redline has no body"},
        {"font-substitutes", AlertKind::Information,
         "Shown with Carlito in place of Calibri, Liberation Serif in place of Times New Roman",
         "The document's fonts are not installed; these have the same or similar metrics."},
    };
    EXPECT_EQ(toolbar_alerts(view), all);

    // The fonts bar belongs to the drawn pages: not in the redline layout, not without substitutes.
    view.layout = Layout::Redline;
    // From here on the save and view reports stay in place and account for two bars. A count of 3
    // therefore means that the fonts bar is shown, and 2 that it is not.
    EXPECT_EQ(toolbar_alerts(view).size(), 2u);
    view.layout = Layout::SideBySide;
    EXPECT_EQ(toolbar_alerts(view).size(), 3u);
    // Pages too small to read give way to the text in side by side: no pages, no bar.
    view.page_zoom = kSideBySidePageLeast - 0.01F;
    EXPECT_EQ(toolbar_alerts(view).size(), 2u);
    // Back to a readable zoom in side by side, where the bar would show again. Without this step
    // the next count of 2 could come from the small pages instead of from the dismissal.
    view.page_zoom = 1.0F;
    // Closed, it stays away for these fonts, also at the next comparison
    // that needs some of them, and comes back for another.
    view.dismissed_font_substitutions = {setup.substitutions.begin(), setup.substitutions.end()};
    EXPECT_EQ(toolbar_alerts(view).size(), 2u);
    // Leaves Calibri alone, a part of what was dismissed, so the bar stays away. Adding Garamond
    // afterwards brings in a pair that was never dismissed, and one such pair is enough to show
    // the bar again.
    setup.substitutions.pop_back();
    // The view holds its own const copy of the setup, so editing the local `setup` changes nothing
    // in the view until a new copy is handed over. Each step needs this assignment.
    view.page_setup = std::make_shared<const PageSetup>(setup);
    EXPECT_EQ(toolbar_alerts(view).size(), 2u);
    setup.substitutions.push_back({"Garamond", "Liberation Serif"});
    view.page_setup = std::make_shared<const PageSetup>(setup);
    EXPECT_EQ(toolbar_alerts(view).size(), 3u);
    view.page_setup = std::make_shared<const PageSetup>();
    EXPECT_EQ(toolbar_alerts(view).size(), 2u);

    // A saved redline and a shown view: nothing to report.
    view.comparison.done->redline_save = RedlineSave{RedlineSave::Kind::Saved, "/x.docx", true, {}};
    view.comparison.done->view_error.reset();
    EXPECT_TRUE(toolbar_alerts(view).empty());
}

// A paragraph whose word diff its bound cut short is told in a bar of its own, by its first words.
TEST(Alerts, AParagraphComparedInPartWholeIsTold) {
    // The excerpt is expected word for word between the quotation marks, its ellipsis included, so
    // the shortening has been done before it reaches the bar. The whole notice is the title and
    // the message stays empty.
    WindowState view = done_view();
    ChangeCounts counts;
    counts.coarse_paragraphs = {"The Seller shall\u2026"};
    view.comparison.done->counts = counts;
    const std::vector<ToolbarAlert> want{
        {"warning-0",
         AlertKind::Warning,
         "the paragraph \u201cThe Seller shall\u2026\u201d has too many changes to be compared word by word "
         "throughout: part of it is shown deleted and inserted whole",
         {}}};
    EXPECT_EQ(toolbar_alerts(view), want);
}

TEST(Alerts, TheFontCaptionAndTheSlotTooltip) {
    EXPECT_EQ(substitutions_caption({{"Calibri", "Carlito"}}), "Shown with Carlito in place of Calibri");
    // Without a path the hint stands alone; with one, the full path comes first and the hint
    // follows on a second line.
    EXPECT_EQ(slot_path_tooltip(std::nullopt), "Click to type or paste a path");
    EXPECT_EQ(slot_path_tooltip(fs::path("/m/Lease v2.docx")), "/m/Lease v2.docx\nClick to type or paste a path");
}

TEST(Alerts, TheBarDrawsItsModelAndHidesAnEmptyMessage) {
    kit::AppContext app_context;
    // The assets and the themes are put into the context before the bar is built from it. The bar
    // needs an icon to load and a theme to colour it, and the pixmap is checked below.
    app_context.set_assets(std::make_shared<IconAssets>());
    kit::init_themes(app_context);
    // The pointer is declared after the context, so the bar is destroyed first and never outlives
    // the context it was built with.
    std::unique_ptr<AlertBar> bar(alert_banner(app_context, AlertKind::Warning, "Only a title", "", nullptr));
    bar->resize(400, 100);
    // Qt reports a child as not visible while its parent is hidden. Only on a shown bar does the
    // check on the empty message prove that the message itself was hidden.
    bar->show();
    const auto* title = bar->findChild<WrappedText*>("alert-title");
    const auto* message = bar->findChild<WrappedText*>("alert-message");
    const auto* icon = bar->findChild<QLabel*>("alert-icon");
    ASSERT_TRUE(title && message && icon);
    EXPECT_EQ(title->text(), "Only a title");
    EXPECT_EQ(title->heightForWidth(300), 20);
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(bar->layout()->contentsMargins(), QMargins(12, 10, 12, 10));
    EXPECT_EQ(bar->model().title, "Only a title");

    // A message in the text's markup characters reads as written, its line
    // feeds as breaks, a long one wrapped on further 20 px lines.
    bar->apply(alert_banner_model(app_context.global<kit::ThemeSettings>().current(), AlertKind::Error,
                                  "Compare failed", "cannot open <a&b>.docx\nnot a zip archive"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "cannot open <a&b>.docx\nnot a zip archive");
    // The line feed alone gives two lines of 20 px at a width of 300. At 60 px the same text must
    // wrap further and so come out higher than 40.
    EXPECT_EQ(message->heightForWidth(300), 40);
    EXPECT_GT(message->heightForWidth(60), 40);
    EXPECT_EQ(bar->model().kind, AlertKind::Error);

    // The box in the kind's background, its border in the model's grey.
    const QImage shot = bar->grab().toImage();
    // Six pixels in from the left lies within the 12 px margin, past the border and before the
    // icon, so the plain background shows there. The border is sampled in the middle of the top
    // edge, away from the rounded corners.
    EXPECT_EQ(QColor(shot.pixel(6, shot.height() / 2)), kit::qt_colour(bar->model().colours.background));
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 0)).rgb(), kit::qt_colour(bar->model().border).rgb());
}

// A library source that records what it is asked and fails where told to.
class FakeLibrary final : public kit::AssetSource {
public:
    // Notes the path before answering, so failed and unknown lookups are recorded too. The three
    // answers are an error, a found text and an empty optional for an asset the library does not
    // have.
    Result<std::optional<std::string>> load(std::string_view path) const override {
        asked.emplace_back(path);
        if (path == "icons/broken.svg") return fail("the icon is broken");
        if (path == "icons/check.svg") return std::string("<svg>library check</svg>");
        return std::nullopt;
    }
    Result<std::vector<std::string>> list(std::string_view prefix) const override {
        if (prefix == "broken/") return fail("cannot list");
        std::vector<std::string> paths;
        // Deliberately out of order, and with a flag icon that the program has as well, so that
        // sorting and removing duplicates must happen in the caller.
        for (const char* path : {"icons/zoom.svg", "icons/flag.svg", "icons/check.svg", "sounds/ding.wav"})
            if (std::string_view(path).starts_with(prefix)) paths.emplace_back(path);
        return paths;
    }
    // Mutable because `load` is const in the interface and still has to record each request.
    mutable std::vector<std::string> asked;
};

TEST(Icons, TheProgramsOwnFirstThenTheLibrarysAnswerUnchanged) {
    const FakeLibrary library;
    const auto flag = load_icon_asset("icons/flag.svg", library);
    ASSERT_TRUE(flag && *flag);
    EXPECT_EQ(**flag, std::string(*own_icon("icons/flag.svg")));
    EXPECT_EQ(load_icon_asset("icons/check.svg", library).value(), "<svg>library check</svg>");
    EXPECT_EQ(load_icon_asset("icons/broken.svg", library).error(), Error("the icon is broken"));
    EXPECT_EQ(load_icon_asset("icons/Flag.svg", library).value(), std::nullopt);  // case matters
    EXPECT_EQ(load_icon_asset("", library).value(), std::nullopt);
    // The record shows which lookups went on to the library. The flag is missing because the
    // program's own icon answered it, and the empty path because it is answered with nothing
    // before the library is asked.
    EXPECT_EQ(library.asked, (std::vector<std::string>{"icons/check.svg", "icons/broken.svg", "icons/Flag.svg"}));
}

TEST(Icons, ListingJoinsBothSetsSortedAndOnce) {
    const FakeLibrary library;
    EXPECT_EQ(list_icon_assets("icons/", library).value(),
              (std::vector<std::string>{
                  "icons/arrow-down.svg", "icons/arrow-left-right.svg", "icons/briefcase.svg", "icons/check.svg",
                  "icons/file-plus.svg", "icons/flag.svg", "icons/folder-plus.svg", "icons/git-compare-arrows.svg",
                  "icons/message-square.svg", "icons/tag.svg", "icons/trash.svg", "icons/zoom.svg"}));
    // The prefix is matched as plain text and not as a folder, so part of a file name selects too.
    // Here two of the program's own icons join the flag, which both sets have and which is listed
    // once.
    EXPECT_EQ(list_icon_assets("icons/f", library).value(),
              (std::vector<std::string>{"icons/file-plus.svg", "icons/flag.svg", "icons/folder-plus.svg"}));
    EXPECT_EQ(list_icon_assets("sounds/", library).value(), (std::vector<std::string>{"sounds/ding.wav"}));
    EXPECT_EQ(list_icon_assets("broken/", library).error(), Error("cannot list"));
}

TEST(Icons, EveryIconTheWindowNamesIsADrawingInTheCurrentColour) {
    const IconAssets assets;
    const Result<std::vector<std::string>> paths = assets.list("icons/");
    ASSERT_TRUE(paths);
    for (const char* path :
         {"icons/check.svg", "icons/close.svg", "icons/info.svg", "icons/circle-x.svg", "icons/triangle-alert.svg",
          "icons/settings.svg", "icons/file-text.svg", "icons/eye.svg", "icons/eye-off.svg", "icons/folder.svg",
          "icons/file.svg", "icons/ellipsis.svg", "icons/chevron-right.svg", "icons/chevron-up.svg",
          "icons/chevron-down.svg", "icons/tag.svg", "icons/flag.svg"})
        EXPECT_TRUE(std::find(paths->begin(), paths->end(), path) != paths->end()) << path;
    // Goes through the joined listing and not just the names above, so an icon added to either set
    // is held to the same form.
    for (const std::string& path : *paths) {
        const Result<std::optional<std::string>> svg = assets.load(path);
        ASSERT_TRUE(svg && *svg) << path;
        // An exact text match, so the order and spacing of the attributes count as well as their
        // values. The stroke in `currentColor` is what lets one drawing take the colour of the
        // place it is used in.
        EXPECT_NE((*svg)->find("width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\""), std::string::npos)
            << path;
        EXPECT_NE((*svg)->find("stroke=\"currentColor\" stroke-width=\"2\""), std::string::npos) << path;
        QSvgRenderer renderer(QByteArray::fromStdString(**svg));
        EXPECT_TRUE(renderer.isValid()) << path;
    }
}

}  // namespace
}  // namespace vantorel
