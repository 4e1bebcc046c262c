// The program's style paints scroll bars and frames inside a clip of their own rectangle:
// every pixel stays the platform style's own, alone and in the program's windows.
#include "ToolsWindowFixture.h"

#include "base/ui/ClippedStyle.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

namespace {

// The first pixel where two pictures differ, as text ("" when they are equal).
std::string firstDifference(const QImage& a, const QImage& b)
{
    // Sizes are compared first, since the pixel loop reads both images at the same coordinates.
    if (a.size() != b.size())
        return "sizes differ";
    // Both images are converted to ARGB32 so that images in different formats compare by colour,
    // not by their stored bytes.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column)
            if (x.pixel(column, row) != y.pixel(column, row))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(column)
                    .arg(row)
                    .arg(x.pixel(column, row), 8, 16)
                    .arg(y.pixel(column, row), 8, 16)
                    .toStdString();
    // An empty string means no pixel differs, which is what the callers' EXPECT_EQ against ""
    // checks.
    return {};
}

// The widget painted with `style`, whole and (through a clip the painter already has) its
// middle part only.
std::pair<QImage, QImage> paintedWith(QWidget& widget, QStyle* style)
{
    // The style is set on every child as well, because QWidget::setStyle does not pass down to
    // child widgets.
    widget.setStyle(style);
    for (QWidget* child : widget.findChildren<QWidget*>())
        child->setStyle(style);
    QImage whole(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // The background is magenta so that pixels the widget leaves unpainted are visible, and both
    // styles are compared on the same background.
    whole.fill(Qt::magenta);
    widget.render(&whole);
    QImage part(widget.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::magenta);
    // Covers the middle third plus one pixel. For a 1045×14 bar this is x 348, y 4, size 349×5.
    const QRect middle(widget.width() / 3, widget.height() / 3, widget.width() / 3 + 1, widget.height() / 3 + 1);
    // render paints only inside this region, the middle plus a 7×5 corner. The style therefore
    // draws through a painter that already carries a clip.
    widget.render(&part, QPoint(), QRegion(middle) + QRegion(0, 0, 7, 5));
    return {whole, part};
}

struct Sample
{
    // The name goes into SCOPED_TRACE, so a failure names its sample.
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

std::unique_ptr<QWidget> scrollBar(Qt::Orientation orientation, int length, int value, bool enabled = true)
{
    // The bar is 14 px thick with range 0–3000 and page step 700. Lengths down to 30 px test bars
    // that are too short for a full slider.
    auto bar = std::make_unique<QScrollBar>(orientation);
    bar->resize(orientation == Qt::Horizontal ? QSize(length, 14) : QSize(14, length));
    bar->setRange(0, 3000);
    bar->setPageStep(700);
    bar->setValue(value);
    bar->setEnabled(enabled);
    return bar;
}

std::unique_ptr<QWidget> frame(int shape, int shadow, int lineWidth, QSize size)
{
    auto widget = std::make_unique<QFrame>();
    // setFrameStyle takes the shape and the shadow together in one value.
    widget->setFrameStyle(shape | shadow);
    widget->setLineWidth(lineWidth);
    widget->resize(size);
    return widget;
}

} // namespace

TEST(ClippedStyle, ScrollBarsAndFramesArePaintedPixelForPixelAsThePlatformStylePaintsThem)
{
    const std::vector<Sample> samples = {
        {"horizontal bar 1045 at start", [] { return scrollBar(Qt::Horizontal, 1045, 0); }},
        {"horizontal bar 1045 in the middle", [] { return scrollBar(Qt::Horizontal, 1045, 1400); }},
        {"horizontal bar 2000 at the end", [] { return scrollBar(Qt::Horizontal, 2000, 3000); }},
        {"horizontal bar 95", [] { return scrollBar(Qt::Horizontal, 95, 900); }},
        {"horizontal bar 30", [] { return scrollBar(Qt::Horizontal, 30, 0); }},
        {"horizontal bar disabled", [] { return scrollBar(Qt::Horizontal, 600, 500, false); }},
        {"vertical bar 900", [] { return scrollBar(Qt::Vertical, 900, 2000); }},
        {"vertical bar 96", [] { return scrollBar(Qt::Vertical, 96, 0); }},
        {"styled panel sunken", [] { return frame(QFrame::StyledPanel, QFrame::Sunken, 1, {1047, 900}); }},
        {"styled panel plain", [] { return frame(QFrame::StyledPanel, QFrame::Plain, 1, {349, 858}); }},
        {"styled panel disabled",
         [] {
             auto widget = frame(QFrame::StyledPanel, QFrame::Sunken, 1, {500, 300});
             widget->setEnabled(false);
             return widget;
         }},
        {"styled panel in a palette of its own",
         [] {
             // A frame 2 px wide with its own window colour tests a palette that is not the
             // application's.
             auto widget = frame(QFrame::StyledPanel, QFrame::Sunken, 1, {2, 400});
             QPalette palette = widget->palette();
             palette.setColor(QPalette::Window, QColor(0x33, 0x99, 0x66));
             widget->setPalette(palette);
             return widget;
         }},
        {"styled panel of one pixel", [] { return frame(QFrame::StyledPanel, QFrame::Raised, 1, {1, 1}); }},
        {"box raised 2", [] { return frame(QFrame::Box, QFrame::Raised, 2, {400, 120}); }},
        {"panel sunken 2", [] { return frame(QFrame::Panel, QFrame::Sunken, 2, {300, 300}); }},
        {"win panel raised", [] { return frame(QFrame::WinPanel, QFrame::Raised, 1, {300, 100}); }},
        {"horizontal line", [] { return frame(QFrame::HLine, QFrame::Sunken, 1, {800, 6}); }},
        {"vertical line", [] { return frame(QFrame::VLine, QFrame::Sunken, 1, {6, 700}); }},
        {"line edit",
         [] {
             auto edit = std::make_unique<QLineEdit>(QStringLiteral("Drehmoment 12,5 Nm"));
             edit->resize(420, 24);
             return std::unique_ptr<QWidget>(std::move(edit));
         }},
        {"group box",
         [] {
             auto box = std::make_unique<QGroupBox>(QStringLiteral("Werkzeug"));
             box->resize(500, 200);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"tab widget",
         [] {
             auto tabs = std::make_unique<QTabWidget>();
             tabs->addTab(new QWidget, QStringLiteral("Familien"));
             tabs->addTab(new QWidget, QStringLiteral("Jobs"));
             tabs->resize(900, 400);
             return std::unique_ptr<QWidget>(std::move(tabs));
         }},
        {"table scrolled both ways",
         [] {
             auto table = std::make_unique<QTableWidget>(60, 40);
             for (int r = 0; r < 60; ++r)
                 for (int c = 0; c < 40; ++c)
                     table->setItem(r, c, new QTableWidgetItem(QStringLiteral("v%1.%2").arg(c).arg(r)));
             table->resize(640, 380);
             table->horizontalScrollBar()->setValue(5);
             return std::unique_ptr<QWidget>(std::move(table));
         }},
        {"tree",
         [] {
             auto tree = std::make_unique<QTreeWidget>();
             tree->setColumnCount(8);
             for (int i = 0; i < 40; ++i)
                 (new QTreeWidgetItem(tree.get(), {QStringLiteral("Verschraubung %1").arg(i), QStringLiteral("12,5")}))
                     ->addChild(new QTreeWidgetItem({QStringLiteral("Schritt")}));
             tree->expandAll();
             tree->resize(349, 500);
             return std::unique_ptr<QWidget>(std::move(tree));
         }},
    };
    // The application must already run under ClippedStyle. Its base style's name is used to build
    // the plain platform style for comparison.
    auto* installed = qobject_cast<ClippedStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    const QString platform = installed->baseStyle()->name();
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        // Each sample gets a fresh plain style and a fresh ClippedStyle, both built from the same
        // platform style name.
        std::unique_ptr<QStyle> plain(QStyleFactory::create(platform));
        ASSERT_NE(plain, nullptr);
        auto clipped = std::make_unique<ClippedStyle>(QStyleFactory::create(platform));
        std::unique_ptr<QWidget> widget = sample.make();
        const auto [plainWhole, plainPart] = paintedWith(*widget, plain.get());
        // The same widget is painted under both styles, whole and through the clip.
        const auto [clippedWhole, clippedPart] = paintedWith(*widget, clipped.get());
        widget.reset(); // before its styles
        EXPECT_EQ(firstDifference(plainWhole, clippedWhole), "");
        EXPECT_EQ(firstDifference(plainPart, clippedPart), "");
    }
}

TEST(ClippedStyle, InstallingKeepsTheStyleTheApplicationChoseAndHappensOnce)
{
    ClippedStyle::install(); // as every program does (the test program did it already)
    auto* installed = qobject_cast<ClippedStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed->baseStyle(), nullptr);
    const QString chosen = installed->baseStyle()->name();
    EXPECT_FALSE(chosen.isEmpty());
    // Calling install again keeps the same style object and the same base style.
    ClippedStyle::install();
    EXPECT_EQ(QApplication::style(), installed);
    EXPECT_EQ(installed->baseStyle()->name(), chosen);
}

class ClippedStyleWindows : public ToolsWindowTest
{
protected:
    // The main window as the plain platform style paints it and as the installed style does.
    void expectSamePixels(const char* what)
    {
        // The main window is grabbed under ClippedStyle first. The plain platform style is then
        // installed and the window grabbed again. ClippedStyle is reinstalled before the
        // comparison, so a failed check still leaves later tests with the installed style.
        SCOPED_TRACE(what);
        // Several event rounds let the repaints and relayouts queued by a style change run before
        // the window is grabbed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage clipped = main().grab().toImage();
        auto* installed = qobject_cast<ClippedStyle*>(QApplication::style());
        ASSERT_NE(installed, nullptr);
        const QString platform = installed->baseStyle()->name();
        QApplication::setStyle(QStyleFactory::create(platform));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage plain = main().grab().toImage();
        ClippedStyle::install();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_NE(qobject_cast<ClippedStyle*>(QApplication::style()), nullptr);
        EXPECT_EQ(firstDifference(plain, clipped), "");
    }
};

TEST_F(ClippedStyleWindows, TheToolsTabWithAWideTypeOpenAndTheCatalogLookAsThePlatformStylePaintsThem)
{
    // Type 3 given many parameters: the tool list and the window scroll sideways.
    for (int p = 1; p <= 30; ++p) {
        // Thirty String parameters, FIDs 9001 to 9030, are added to tool type 3, each with a value
        // for tool 6. reinit then reloads them.
        exec(QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, STRLEN, SUBSET) "
                            "values (%1, 3, 'String', 'Parameter %2', '', %2, 20, '1')")
                 .arg(9000 + p)
                 .arg(p));
        exec(QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (%1, 6, 'Wert %2')").arg(9000 + p).arg(p));
    }
    reinit();
    showWindow();
    // Type 3 is expanded so its wide rows are on screen when the window is grabbed.
    types()->expand(types()->indexOfType(3));
    expectSamePixels("tools tab");
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    // Every tab is compared in turn, each traced by its tab text.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        expectSamePixels(qPrintable(tabs->tabText(tab)));
    }
}
