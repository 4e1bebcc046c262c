#include "base/ui/FileDialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// Columns of Qt's own dialog: 0 name, 1 size, 2 type, 3 date modified.
constexpr int sizeColumn = 1;
constexpr int dateColumn = 3;

int columnWidthFor(QTreeView& tree, int column, const QString& widest)
{
    QHeaderView* header = tree.header();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.text = tree.model() ? tree.model()->headerData(column, Qt::Horizontal).toString() : QString();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    const int headerWidth = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const int textWidth = tree.fontMetrics().horizontalAdvance(widest) + 4 * margin;
    return std::max(headerWidth, textWidth);
}

// Widens the size and date columns to this locale's widest size and date, and the dialog as
// far as its list then needs (within the screen). Also for column widths the dialog restored
// from the person's last use of it.
void giveRoom(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>();
    if (!tree || !tree->header())
        return;
    const QLocale locale;
    const QString size = locale.formattedDataSize(qint64(999) * 1024 * 1024 * 1024 + qint64(888) * 1024 * 1024);
    const QString date = locale.toString(QDateTime(QDate(2088, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    QHeaderView* header = tree->header();
    for (const auto& [column, widest] : {std::pair{sizeColumn, size}, std::pair{dateColumn, date}}) {
        const int width = columnWidthFor(*tree, column, widest);
        if (!header->isSectionHidden(column) && header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
    const int overflow = header->length() - tree->viewport()->width();
    if (overflow <= 0)
        return;
    QSize room = dialog.size() + QSize(overflow, 0);
    if (const QScreen* screen = dialog.screen())
        room = room.boundedTo(screen->availableGeometry().size());
    dialog.resize(room);
}

} // namespace

namespace FileDialog {

QString choose(QWidget* parent, Kind kind, const QString& caption, const QString& directory, const QString& filters,
               const QString& selectedFilter)
{
    QFileDialog dialog(parent, caption, directory, filters);
    switch (kind) {
    case Kind::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case Kind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(selectedFilter);
    // Qt's own dialog has its size and restored columns once it is shown: widened from there.
    if (dialog.findChild<QTreeView*>())
        QTimer::singleShot(0, &dialog, [&dialog] { giveRoom(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace FileDialog
