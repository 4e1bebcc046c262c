#include "base/ui/MessageBoxPrompt.h"

#include "base/ToolkitTexts.h"
#include "base/ui/FileDialog.h"
#include "base/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

namespace {

// A message box whose standard buttons carry the language file's texts where it has them
// (otherwise Qt's own translation stands).
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    MessageBoxPrompt::applyToolkitTexts(box);
    return QMessageBox::StandardButton(box.exec());
}

// Boxes without a caption of their own carry the program's name. (Not the application's
// display name: once that is set, the window system would append it to every title.)
QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? MessageBoxPrompt::programCaption() : caption;
}

QString joinFilters(const QStringList& filters)
{
    return filters.join(QStringLiteral(";;"));
}

} // namespace

QString MessageBoxPrompt::programCaption()
{
    return _("Operator guidance editor");
}

void MessageBoxPrompt::applyToolkitTexts(QMessageBox& box)
{
    static const struct
    {
        QMessageBox::StandardButton button;
        const char* key;
    } keys[] = {{QMessageBox::Ok, "ButtonOK"},
                {QMessageBox::Cancel, "ButtonCancel"},
                {QMessageBox::Yes, "ButtonYes"},
                {QMessageBox::No, "ButtonNo"}};
    for (const auto& k : keys) {
        QAbstractButton* button = box.button(k.button);
        const QString text = toolkitText(QString::fromLatin1(k.key), QString());
        if (button && !text.isEmpty())
            button->setText(text);
    }
}

void MessageBoxPrompt::showMessage(const QString& text, const QString& caption)
{
    ask(m_parent, QMessageBox::Information, captionOr(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompt::showError(const QString& text, const QString& caption)
{
    ask(m_parent, QMessageBox::Critical, captionOr(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompt::showWarningDetails(const QString& heading, const QString& details, const QString& caption)
{
    showDetailsBox(m_parent, QStyle::SP_MessageBoxWarning, heading, details, caption);
}

void MessageBoxPrompt::showDetails(const QString& heading, const QString& details, const QString& caption)
{
    showDetailsBox(m_parent, QStyle::SP_MessageBoxInformation, heading, details, caption);
}

void MessageBoxPrompt::showDetailsBox(QWidget* parent, QStyle::StandardPixmap kind, const QString& heading,
                                      const QString& details, const QString& caption)
{
    QDialog box(parent);
    box.setObjectName(QStringLiteral("warningDetailsBox"));
    box.setWindowTitle(captionOr(caption));
    box.setModal(true);
    auto* layout = new QGridLayout(&box);

    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(kind, nullptr, &box).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, 0, 2, 1);

    auto* label = new QLabel(heading, &box);
    label->setObjectName(QStringLiteral("warningHeading"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 0, 1);

    // The details scroll when they are many; they can be selected and copied. A line longer
    // than the box can be wide wraps at its words, so nothing has to be scrolled sideways.
    auto* text = new QPlainTextEdit(&box);
    text->setObjectName(QStringLiteral("warningDetails"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setPlainText(details);
    layout->addWidget(text, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QPushButton* copy = buttons->addButton(_("copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopyDetails"));
    copy->setAutoDefault(false);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    const QString okText = toolkitText(QStringLiteral("ButtonOK"), QString());
    if (!okText.isEmpty())
        ok->setText(okText);
    QObject::connect(copy, &QPushButton::clicked, &box, [heading, details] {
        QGuiApplication::clipboard()->setText(heading + QLatin1Char('\n') + details);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);

    // As wide as its longest line (one item a line, where the screen allows) and as high as
    // the details need, but never beyond two thirds of the screen.
    const QFontMetrics metrics(text->font());
    const QStringList lineTexts = details.split(QLatin1Char('\n'));
    const int lines = int(lineTexts.size());
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 900);
    const int available = room.height() * 2 / 3;
    int longest = 0;
    for (const QString& line : lineTexts)
        longest = qMax(longest, metrics.horizontalAdvance(line));
    const int margins = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin())
                        + text->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text) + 4;
    const int narrowest = qMin(metrics.horizontalAdvance(QLatin1Char('x')) * 72, 900);
    text->setMinimumWidth(qBound(narrowest, longest + margins, qMax(narrowest, room.width() * 2 / 3)));
    const int wanted = metrics.lineSpacing() * (lines + 1) + 2 * text->frameWidth() + 8;
    text->setMinimumHeight(qMax(metrics.lineSpacing() * 4, qMin(wanted, available - 120)));
    // Opened at that height (the list's own hint would add empty lines below a short list);
    // the planner can make the box larger.
    box.resize(box.sizeHint().width(), box.minimumSizeHint().height());
    ok->setFocus();
    box.exec();
}

bool MessageBoxPrompt::confirmOkCancel(const QString& text, const QString& caption)
{
    return ask(m_parent, QMessageBox::Question, captionOr(caption), text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool MessageBoxPrompt::confirmYesNo(const QString& text, const QString& caption)
{
    return ask(m_parent, QMessageBox::Question, captionOr(caption), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool MessageBoxPrompt::confirmDiscard(const QString& text, const QString& caption)
{
    return ask(m_parent, QMessageBox::Question, captionOr(caption), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

Prompt::Choice MessageBoxPrompt::askYesNoCancel(const QString& text, const QString& caption)
{
    switch (ask(m_parent, QMessageBox::Question, captionOr(caption), text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Choice::Yes;
    case QMessageBox::No: return Choice::No;
    default: return Choice::Cancel;
    }
}

QString MessageBoxPrompt::chooseOpenFile(const QString& caption, const QString& directory,
                                         const QStringList& filters, int selectedFilter)
{
    return FileDialog::choose(m_parent, FileDialog::Kind::Open, caption, directory, joinFilters(filters),
                              filters.value(selectedFilter));
}

QString MessageBoxPrompt::chooseSaveFile(const QString& caption, const QString& directory,
                                         const QStringList& filters, int selectedFilter)
{
    return FileDialog::choose(m_parent, FileDialog::Kind::Save, caption, directory, joinFilters(filters),
                              filters.value(selectedFilter));
}

QString MessageBoxPrompt::chooseFolder(const QString& caption, const QString& directory)
{
    return FileDialog::choose(m_parent, FileDialog::Kind::Folder, caption, directory);
}
