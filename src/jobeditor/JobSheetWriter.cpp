/*
 * Lays job sheets out in two passes. Flow measures text against the device and places content top
 * to bottom, but each drawing is only stored as a closure on a Page, so nothing is painted until
 * write knows how many pages there are. flowSheet builds one job's header, picture and tables;
 * flowTable breaks a table across pages; flowContents builds the contents pages. write lays out
 * every job page first, lays the contents out again until its page count stops changing, puts the
 * contents in front, and then replays each page's closures and its footer through one QPainter.
 */
#include "jobeditor/JobSheetWriter.h"

#include "base/NumberEntry.h"
#include "base/ProgramSettings.h"
#include "base/Translation.h"
#include "jobeditor/JobChecks.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/MarkerPainter.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/tSST.h"
#include "tools/ToolUsage.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Paint = std::function<void(QPainter&)>;

// One output page: the closures that draw it, run in order, and the footer text printed at its
// bottom left (the job name, or the contents title).
struct Page
{
    QList<Paint> paints;
    QString footer;
};

// Marker bitmaps are made at this resolution and stretched over the marker's square.
constexpr double markerDpi = 300;

// Every text on the sheets uses this face; sizes are in points, and since metrics are taken
// against the device, measured heights follow the device's resolution.
QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures: "fi" stays two letters, so that the text is found and copied as written.
    // (Qt shapes without them as soon as any letter spacing is set; this one is invisible.)
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return f;
}

// Grey for table rules, the picture frame and the dotted lines of the contents; headColour fills
// the header rows of tables.
const QColor ruleColour(0xA0, 0xA0, 0xA0);
const QColor headColour(0xE4, 0xE4, 0xE4);

// Lays content out top to bottom on pages of the device's paint rectangle, the footer's
// strip kept free; what it places is painted later, when the page numbers are known.
class Flow
{
public:
    explicit Flow(QPagedPaintDevice& device) : m_device(device)
    {
        // Device units per millimetre from the vertical logical DPI; for example, 300 dpi gives
        // 300 / 25.4 ≈ 11.8 units per mm.
        m_perMm = device.logicalDpiY() / 25.4;
        m_width = device.width();
        // 7 mm at the bottom stay free of content; the footer strip drawn in write is 5 mm tall,
        // so 2 mm separate the last row from the footer.
        m_bottom = device.height() - mm(7);
    }

    double mm(double value) const { return value * m_perMm; }
    double width() const { return m_width; }
    double y() const { return m_y; }
    // Room left on the current page; it turns negative once something taller than the rest of the
    // page has been placed.
    double left() const { return m_bottom - m_y; }
    void advance(double dy) { m_y += dy; }
    QPaintDevice& device() const { return m_device; }

    // add appends to pages.last(), so newPage has to run before the first add on a Flow.
    void newPage(const QString& footer)
    {
        pages.append(Page{{}, footer});
        m_y = 0;
    }
    void add(Paint paint) { pages.last().paints.append(std::move(paint)); }

    // Word-wrapped height in the given width, with no height limit; an empty text still counts as
    // one line, so empty cells and paragraphs keep their space.
    double textHeight(const QFont& f, double width, const QString& text) const
    {
        const QFontMetricsF metrics(f, &m_device);
        if (text.isEmpty())
            return metrics.height();
        return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
    }
    // A paragraph across the width.
    void paragraph(const QFont& f, const QString& text, const QColor& colour = Qt::black)
    {
        // Measured now and captured by value, so the later drawing lands exactly where the height
        // was reserved.
        const double h = textHeight(f, m_width, text);
        const QRectF box(0, m_y, m_width, h);
        add([=](QPainter& p) {
            p.setFont(f);
            p.setPen(colour);
            p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        });
        m_y += h;
    }

    QList<Page> pages;

private:
    QPagedPaintDevice& m_device;
    double m_perMm = 1;
    double m_width = 0;
    double m_bottom = 0;
    double m_y = 0;
};

struct Table
{
    QString heading;
    QStringList columns;
    // Column i gets weights[i] / (sum of weights) of the flow's width.
    QList<double> weights; // relative widths
    QList<QStringList> rows;
    // Columns whose lines ("\n"-separated parts) stand beside the parts of column `alignTo`
    // (the socket and station of each tool row beside that tool row, however it wraps).
    QList<int> aligned;
    // -1 turns the alignment off.
    int alignTo = -1;
};

// A table: its heading, a header row, the rows; a row that does not fit begins a new page,
// which repeats the heading (continued) and the header row.
void flowTable(Flow& flow, const Table& table, const QString& jobName)
{
    // An empty table draws nothing, not even its heading.
    if (table.rows.isEmpty())
        return;
    const QFont body = font(7.5);
    const QFont head = font(7, true);
    const QFont heading = font(10, true);
    const double pad = flow.mm(0.8);
    double total = 0;
    for (double w : table.weights)
        total += w;
    // x holds one more edge than there are columns; for example, weights {1, 3} on a width of 400
    // give x = {0, 100, 400}.
    QList<double> x{0};
    for (double w : table.weights)
        x.append(x.last() + flow.width() * w / total);

    // Each part of an aligned cell is followed by as many empty lines as the part of the
    // leading cell beside it needs beyond its first.
    const auto alignedCells = [&](QStringList cells, const QFont& f) {
        if (table.alignTo < 0 || table.alignTo >= cells.size())
            return cells;
        const double width = x[table.alignTo + 1] - x[table.alignTo] - 2 * pad;
        const double line = QFontMetricsF(f, &flow.device()).lineSpacing();
        QList<int> extra;
        for (const QString& part : cells[table.alignTo].split(QLatin1Char('\n')))
            extra << qMax(0, int(std::lround(flow.textHeight(f, width, part) / line)) - 1);
        for (int c : table.aligned) {
            if (c >= cells.size())
                continue;
            const QStringList parts = cells[c].split(QLatin1Char('\n'));
            QString text;
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    text += QLatin1Char('\n');
                text += parts[i];
                if (i + 1 < parts.size())
                    text += QString(extra.value(i), QLatin1Char('\n'));
            }
            cells[c] = text;
        }
        return cells;
    };
    const auto rowHeight = [&](const QStringList& cells, const QFont& f) {
        double h = 0;
        // Cells beyond the last column edge are not measured.
        for (int c = 0; c < cells.size() && c + 1 < x.size(); ++c)
            h = qMax(h, flow.textHeight(f, x[c + 1] - x[c] - 2 * pad, cells[c]));
        return h + 2 * pad;
    };
    const auto placeRow = [&](const QStringList& given, const QFont& f, bool isHead) {
        // Header rows are drawn as given; only body rows are padded for alignment.
        const QStringList cells = isHead ? given : alignedCells(given, f);
        const double h = rowHeight(cells, f);
        const double top = flow.y();
        const QList<double> edges = x;
        flow.add([=](QPainter& p) {
            if (isHead)
                p.fillRect(QRectF(0, top, edges.last(), h), headColour);
            // A pen of width 0 is cosmetic: rules are one device pixel wide at any resolution.
            p.setPen(QPen(ruleColour, 0));
            p.drawLine(QPointF(0, top + h), QPointF(edges.last(), top + h));
            if (isHead)
                p.drawLine(QPointF(0, top), QPointF(edges.last(), top));
            p.setFont(f);
            p.setPen(Qt::black);
            for (int c = 0; c < cells.size() && c + 1 < edges.size(); ++c)
                p.drawText(QRectF(edges[c] + pad, top + pad, edges[c + 1] - edges[c] - 2 * pad, h - 2 * pad),
                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, cells[c]);
        });
        flow.advance(h);
    };
    const double headHeight = rowHeight(table.columns, head);
    const double headingHeight = flow.textHeight(heading, flow.width(), table.heading) + flow.mm(1);

    flow.advance(flow.mm(3));
    // If the heading, the header row and the first row do not fit, the whole table starts on a new
    // page, so a heading never stands alone at the bottom of a page.
    if (flow.left() < headingHeight + headHeight + rowHeight(alignedCells(table.rows.first(), body), body))
        flow.newPage(jobName);
    flow.paragraph(heading, table.heading);
    flow.advance(flow.mm(1));
    placeRow(table.columns, head, true);
    for (const QStringList& row : table.rows) {
        // The second test stops a new page when this page holds only the heading and header row (y
        // is then about headingHeight + headHeight), so a row taller than a whole page is placed
        // there instead of starting page after page.
        if (flow.left() < rowHeight(alignedCells(row, body), body) && flow.y() > headingHeight + headHeight) {
            flow.newPage(jobName);
            flow.paragraph(heading, table.heading + QStringLiteral(" ") + _("(continued)"));
            flow.advance(flow.mm(1));
            placeRow(table.columns, head, true);
        }
        placeRow(row, body, false);
    }
}

// The job picture stretched over `box` as the editor shows it, the markers of the "all
// steps" view on it, and each bolt's step numbers beside its marker.
void paintPicture(QPainter& p, const QRectF& box, const JobSheet& sheet, const MarkerPainter& markers)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a picture, only the frame and the markers are drawn.
    if (!sheet.picture.isNull())
        p.drawImage(box, sheet.picture);
    p.setPen(QPen(ruleColour, 0));
    p.drawRect(box);
    // Marker squares come from the box's rounded size and are then moved to the box's corner.
    const QSize size(qRound(box.width()), qRound(box.height()));
    // Scales device units to marker bitmap pixels; for example, on a 1200 dpi device a 400-unit
    // square gives a 100-pixel bitmap, but never fewer pixels than leastDrawnSide.
    const double toBitmap = markerDpi / p.device()->logicalDpiX();
    const QFont numbers = font(8, true);
    const QFontMetricsF metrics(numbers, p.device());
    // A default ProgramSettings only constructs the record; the record's name is the only field
    // set before look is asked.
    const ProgramSettings none;
    for (const JobSheet::Marker& marker : sheet.markers) {
        const QRectF square = QRectF(MarkerGeometry::markerRect(size, marker.posX, marker.posY, marker.divisor))
                                  .translated(box.topLeft());
        tSST record(none);
        record.name = marker.name;
        const MarkerLook look = MarkerPainter::look(record, MarkerPainter::AllSteps, false);
        const int side = qMax(MarkerGeometry::leastDrawnSide, int(std::lround(square.width() * toBitmap)));
        p.drawImage(square, markers.paint(look, side));
        if (marker.steps.isEmpty())
            continue;
        QStringList texts;
        for (int step : marker.steps)
            texts << QString::number(step);
        const QString text = texts.join(QStringLiteral(", "));
        const double gap = square.width() * 0.1;
        QSizeF extent = metrics.size(Qt::TextSingleLine, text);
        // The label is widened by 40% of a line height, so the numbers do not touch the frame.
        extent += QSizeF(metrics.height() * 0.4, 0);
        double x = square.right() + gap;
        // The label goes right of the marker; if that would cross the box's right edge, it goes
        // left of the marker instead.
        if (x + extent.width() > box.right())
            x = square.left() - gap - extent.width();
        double y = square.center().y() - extent.height() / 2;
        // Centred on the marker vertically, but held inside the box.
        y = qBound(box.top(), y, box.bottom() - extent.height());
        const QRectF label(QPointF(x, y), extent);
        p.setPen(QPen(Qt::black, 0));
        // A nearly opaque white fill (alpha 230) keeps the numbers readable over the picture.
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRect(label);
        p.setFont(numbers);
        p.drawText(label, Qt::AlignCenter, text);
    }
    // Undoes the render hint, pen, brush and font, so later closures on the page draw as before.
    p.restore();
}

void flowSheet(Flow& flow, const JobSheet& sheet, std::shared_ptr<MarkerPainter> markers)
{
    // Each sheet starts on a page of its own, with the job name as its footer.
    flow.newPage(sheet.name);
    const QFont title = font(15, true);
    const QFont small = font(8);
    const QFont line = font(8.5);
    const QLocale locale = NumberEntry::locale();

    // The name, the date printed at the right on the same line.
    const QString printed = _("printed %1").arg(locale.toString(sheet.printed, QLocale::ShortFormat));
    const QFontMetricsF smallMetrics(small, &flow.device());
    // The date gets its own width plus 2 mm; the title wraps in the rest of the line.
    const double printedWidth = smallMetrics.horizontalAdvance(printed) + flow.mm(2);
    const double titleWidth = flow.width() - printedWidth;
    const double titleHeight = flow.textHeight(title, titleWidth, sheet.name);
    const QRectF titleBox(0, 0, titleWidth, titleHeight);
    const QRectF printedBox(titleWidth, 0, printedWidth, titleHeight);
    const QString name = sheet.name;
    flow.add([=](QPainter& p) {
        p.setPen(Qt::black);
        p.setFont(title);
        p.drawText(titleBox, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name);
        p.setFont(small);
        p.drawText(printedBox, Qt::AlignRight | Qt::AlignTop, printed);
    });
    flow.advance(titleHeight + flow.mm(1));

    const auto labelled = [](const QString& label, const QString& text) { return label + QStringLiteral(": ") + text; };
    QStringList paths;
    for (const QString& path : sheet.catalogPaths)
        paths << (path.isEmpty() ? _("top level") : path);
    flow.paragraph(line, labelled(_("Catalog"), paths.isEmpty() ? _("recycle bin") : paths.join(QStringLiteral("; "))));
    flow.paragraph(line, labelled(_("Families"), sheet.families.isEmpty() ? QStringLiteral("-")
                                                                           : sheet.families.join(QStringLiteral("; "))));
    flow.paragraph(line, labelled(_("Saved"), sheet.saveStamp.isEmpty() ? QStringLiteral("-") : sheet.saveStamp));
    if (sheet.unsaved)
        flow.paragraph(font(8.5, true), _("Changes not saved: this sheet shows the job as the editor holds it."),
                       QColor(0xC0, 0, 0));
    if (!sheet.jobProperties.isEmpty()) {
        QStringList values;
        for (const auto& property : sheet.jobProperties)
            values << property.first + QStringLiteral(" = ") + property.second;
        flow.paragraph(line, labelled(_("Job properties"), values.join(QStringLiteral("; "))));
    }
    if (!sheet.notPlaced.isEmpty())
        flow.paragraph(line, labelled(_("not placed"), sheet.notPlaced.join(QStringLiteral(", "))));
    flow.advance(flow.mm(2));

    // The picture: 4:3 as in the editor, as large as leaves room for the first rows.
    const double height = qMin(flow.left() - flow.mm(30), flow.width() * 0.75 * 0.62);
    // With 40 mm or less to spare, the picture is left out.
    if (height > flow.mm(40)) {
        const double width = height * 4 / 3;
        const QRectF box((flow.width() - width) / 2, flow.y(), width, height);
        // Only the picture and the markers are copied into the closure, not the sheet's tables.
        JobSheet picture;
        picture.picture = sheet.picture;
        picture.markers = sheet.markers;
        // The closure holds the shared MarkerPainter, which keeps it alive until write runs the
        // closures.
        flow.add([=](QPainter& p) { paintPicture(p, box, picture, *markers); });
        flow.advance(height);
    }

    // Fourteen weights for the fourteen captions of stepColumns. Socket (11) and station (12) are
    // aligned to column 10, whose tools are joined with "\n", one tool per part.
    Table steps{_("Sequence"), JobSheetWriter::stepColumns(), {14, 17, 19, 25, 13, 13, 13, 13, 13, 13, 46, 12, 14, 48},
                {}, {11, 12}, 10};
    for (const JobSheet::Step& s : sheet.steps)
        steps.rows << QStringList{QString::number(s.step), s.bolt,  ToolUsage::stageName(s.stage),
                                  s.operation, s.tMin, s.t, s.tMax, s.aMin, s.a, s.aMax, s.tools.join(QLatin1Char('\n')),
                                  s.socket, s.station, s.description};
    flowTable(flow, steps, sheet.name);

    // Key columns get weight 14 for the first one and 20 for the rest, and each value column gets
    // 30; a table without rows draws nothing.
    const auto propertyTable = [&](const QString& heading, const QStringList& first, const JobSheet::Table& values) {
        Table t{heading, first + values.columns, {}, values.rows};
        for (int i = 0; i < first.size(); ++i)
            t.weights << (i == 0 ? 14 : 20);
        for (int i = 0; i < values.columns.size(); ++i)
            t.weights << 30;
        flowTable(flow, t, sheet.name);
    };
    propertyTable(_("Task properties"), {_("Task")}, sheet.taskProperties);
    propertyTable(_("Action properties"), {_("Step"), _("Task"), _("Stage")}, sheet.actionProperties);
}

// The table of contents: a line per sheet with its catalog path and first page.
void flowContents(Flow& flow, const QString& title, const QList<JobSheet>& sheets, const QList<int>& firstPages)
{
    // Contents pages carry the title as their footer.
    flow.newPage(title);
    flow.paragraph(font(15, true), title);
    // The date printed is taken from the first sheet.
    if (!sheets.isEmpty())
        flow.paragraph(font(8), _("printed %1").arg(NumberEntry::locale().toString(sheets.first().printed,
                                                                                   QLocale::ShortFormat)));
    flow.advance(flow.mm(4));
    const QFont entry = font(9);
    const QFontMetricsF metrics(entry, &flow.device());
    // Room for a page number of up to five digits.
    const double numberWidth = metrics.horizontalAdvance(QStringLiteral("00000"));
    for (int i = 0; i < sheets.size(); ++i) {
        const double h = metrics.height() * 1.3;
        if (flow.left() < h)
            flow.newPage(title);
        // Only the first catalog path is shown.
        const QString path = sheets[i].catalogPaths.value(0);
        const QString text = path.isEmpty() ? sheets[i].name : sheets[i].name + QStringLiteral("  (") + path + QLatin1Char(')');
        // Elided to one line, keeping the right end free for the page number.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, flow.width() - numberWidth - flow.mm(4));
        const QString page = QString::number(firstPages.value(i));
        const QRectF box(0, flow.y(), flow.width(), h);
        flow.add([=](QPainter& p) {
            p.setFont(entry);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, page);
            p.setPen(QPen(ruleColour, 0, Qt::DotLine));
            p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
        });
        flow.advance(h);
    }
}

} // namespace

QPageSize::PageSizeId JobSheetWriter::pageSizeFor(const QLocale& locale)
{
    // Letter where the locale's measurement system is US imperial or its territory is in this
    // list; A4 for all others.
    static const QList<QLocale::Territory> letter{QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,
                                                  QLocale::Philippines,  QLocale::Chile,      QLocale::Colombia,
                                                  QLocale::Venezuela,    QLocale::PuertoRico, QLocale::CostaRica,
                                                  QLocale::Guatemala,    QLocale::Panama,     QLocale::ElSalvador};
    if (locale.measurementSystem() == QLocale::ImperialUSSystem || letter.contains(locale.territory()))
        return QPageSize::Letter;
    return QPageSize::A4;
}

QPageLayout JobSheetWriter::pageLayout(const QLocale& locale)
{
    // Margins of 12 mm on each side, in millimetres, landscape.
    return QPageLayout(QPageSize(pageSizeFor(locale)), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

QStringList JobSheetWriter::stepColumns()
{
    return {_("Step"),
            _("Task"),
            _("Stage"),
            JobChecks::caption(OperationList::NameColumn),
            JobChecks::caption(OperationList::TMinColumn),
            JobChecks::caption(OperationList::TColumn),
            JobChecks::caption(OperationList::TMaxColumn),
            JobChecks::caption(OperationList::AMinColumn),
            JobChecks::caption(OperationList::AColumn),
            JobChecks::caption(OperationList::AMaxColumn),
            _("Tool / program"),
            _("Socket"),
            _("Station"),
            _("Description")};
}

JobSheetWriter::Result JobSheetWriter::write(QPagedPaintDevice& device, const QList<JobSheet>& sheets,
                                            const QString& contentsTitle)
{
    auto markers = std::make_shared<MarkerPainter>();
    Flow jobs(device);
    Result result;
    for (const JobSheet& sheet : sheets) {
        // At this point each value is a 0-based index among the job pages only.
        result.firstPages.append(int(jobs.pages.size()));
        flowSheet(jobs, sheet, markers);
    }

    QList<Page> pages;
    if (!contentsTitle.isEmpty()) {
        // The contents' own length moves every first page: laid out until it stays put.
        int contentsPages = 1;
        for (int round = 0; round < 4; ++round) {
            QList<int> first;
            for (int page : result.firstPages)
                first.append(page + contentsPages + 1);
            Flow contents(device);
            flowContents(contents, contentsTitle, sheets, first);
            const bool settled = contents.pages.size() == contentsPages;
            contentsPages = int(contents.pages.size());
            if (settled) {
                pages = contents.pages;
                break;
            }
        }
        // Moves each index past the contents pages actually kept.
        for (int& page : result.firstPages)
            page += int(pages.size());
    }
    // From 0-based indexes to page numbers counted from 1.
    for (int& page : result.firstPages)
        page += 1;
    pages += jobs.pages;
    result.pageCount = int(pages.size());

    QPainter p(&device);
    const double perMm = device.logicalDpiY() / 25.4;
    const QFont footer = font(7);
    for (int i = 0; i < pages.size(); ++i) {
        // The device is already on its first page; newPage runs only between pages.
        if (i > 0)
            device.newPage();
        for (const Paint& paint : std::as_const(pages[i].paints))
            paint(p);
        // A 5 mm footer strip at the page bottom, inside the 7 mm that Flow keeps free.
        const QRectF strip(0, device.height() - perMm * 5, device.width(), perMm * 5);
        p.setFont(footer);
        p.setPen(Qt::darkGray);
        p.drawText(strip, Qt::AlignLeft | Qt::AlignBottom, pages[i].footer);
        p.drawText(strip, Qt::AlignRight | Qt::AlignBottom, _("page %1 of %2").arg(i + 1).arg(pages.size()));
    }
    p.end();
    return result;
}
