// What the job editor takes from the keyboard: numbers read alike in every language,
// texts the station can store, lengths that fit their columns, and the checks at "save"
// that show every problem at once.
#include "JobEditorFixture.h"
#include "ProgramLanguage.h"

#include "base/NumberEntry.h"
#include "firebird/RowSet.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/PropertyView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Key presses that carry `text`, one character each, as a keyboard delivers them.
void typeText(QWidget* widget, const QString& text)
{
    // Each character becomes its own press and release pair, so a widget that checks input key by
    // key sees the text as it would arrive from a keyboard.
    for (const QChar c : text) {
        // The key code is Key_unknown and the character travels as the event text, so a receiver
        // that reads the text takes any character, such as "č" or "≤" in the tests below.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Wraps the editor's widgets in short lookups by object name and drives cell editors as a user
// would, so each test reads as keystrokes followed by checks on what was kept, refused or stored.
class EditorValues : public JobEditorTest
{
public:
    // The editor made anew, so that its texts come in the program's language of the test.
    void remakeEditor() { editor = std::make_unique<TEditForm>(*db, prompt, settings); }

    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    OperationsGrid* grid() { return editor->operationsGrid(); }
    OperationList& ops() { return model().operations(); }
    PropertyView* propertyView(const char* name) { return editor->findChild<PropertyView*>(QString::fromLatin1(name)); }

    // Opens the cell's editor with F2, types `text` over what it holds and presses Return;
    // a long text is pasted. Answers whether an editor opened.
    bool typeInto(QAbstractItemView* view, const QModelIndex& index, const QString& text)
    {
        // Current index and focus are set first, so that F2 opens the editor on this very cell and
        // not on the one current before.
        view->setCurrentIndex(index);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        // The open cell editor is found as the cell's index widget. A cell that opens no editor,
        // or one that is not a line edit, gives false, and nothing is typed.
        auto* line = qobject_cast<QLineEdit*>(view->indexWidget(index));
        if (!line)
            return false;
        // Selecting everything first makes the typed text replace the cell's content instead of
        // being added to it. An empty text is then a Delete of that selection.
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        else if (text.size() > 40)
            line->insert(text);
        else
            typeText(line, text);
        // Return commits the entry. Whether it was taken or refused is left to the caller, who
        // reads the held values and the shown errors.
        QTest::keyClick(line, Qt::Key_Return);
        // A refusal is shown once the editor is gone.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return true;
    }
    // The value cell of the property row titled `title`.
    QModelIndex valueCell(PropertyView* view, const QString& title)
    {
        return view->model()->index(view->list().rowOf(title), PropertyList::ValueColumn);
    }
    // Focuses the bolt list's row of `record`.
    void focusBolt(const tSST& record)
    {
        BoltList* list = editor->boltList();
        // Bolt numbers count from 1 and rows from 0, so bolt number 1 is row 0. Column 1 is the
        // name column that the later tests type into.
        list->setCurrentIndex(list->model()->index(model().BoltNumber(record.bolt) - 1, 1));
    }
    int actionsOf(int part)
    {
        // Counts the stored AKTION rows of all of the part's bolts in the database, not in the
        // editor's model.
        return scalar(QStringLiteral("select count(*) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?"), {part});
    }
    QStringList shownErrors() const { return errors(); }
    // T, T_MIN and A_MIN as stored for an operation.
    QList<double> targets(int number)
    {
        // One query per column, in the order T, T_MIN, A_MIN. For an operation with one stored row
        // this gives three values, in the order the save test compares them.
        QList<double> values;
        for (const char* name : {"T", "T_MIN", "A_MIN"})
            for (const QVariant& v : column(QStringLiteral("select %1 from AKTION_01 where VAR1 = ?").arg(QLatin1String(name)), {number}))
                values << v.toDouble();
        return values;
    }
};

// The parameter is a language code, "en" or "de". It sets the program language and picks the
// expected decimal mark.
class EditorValuesInLanguage : public EditorValues, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Languages, EditorValuesInLanguage, ::testing::Values("en", "de"));

TEST_P(EditorValuesInLanguage, TargetsTypedWithEitherMarkAreReadAlikeAndOtherTextsAreRefused)
{
    // Made before the editor is remade, so that both the new editor and the _() texts below are in
    // this language for the whole test.
    ProgramLanguage language(QString::fromLatin1(GetParam()));
    remakeEditor();
    const int part = jobByPicture("halter_rechts"); // "M8 Endanzug": T 23 / 25 / 27, A 15 / 30 / 45
    openJob(part);
    const QModelIndex torque = ops().index(0, OperationList::TColumn);
    // Each refusal message begins with this translated caption, so the expected prefix follows the
    // language of the run.
    const QString caption = _("Torque");
    struct Case
    {
        const char* typed;
        bool taken;
        double read;
    };
    // Both marks are taken in both languages: "10,5" and "10.5" both give 10.5, and an empty cell
    // gives 0. Entries that mix marks, group digits, add a unit or an exponent, or are words are
    // refused in either language.
    const Case cases[] = {
        {"10,5", true, 10.5},  {"10.5", true, 10.5},  {" 26 ", true, 26},    {"-3,25", true, -3.25},
        {"0,07", true, 0.07},  {"", true, 0},         {"10..5", false, 0},   {"10,5.1", false, 0},
        {"1.000,5", false, 0}, {"10 5", false, 0},    {"10,5 Nm", false, 0}, {"1e3", false, 0},
        {"1'000", false, 0},   {"12,345", false, 0},  {",", false, 0},       {"zehn", false, 0},
    };
    // held tracks the value the row must keep. It moves to the number of each taken entry and
    // stays put across refusals: after "10.5" and then "10..5" it is still 10.5.
    double held = ops().row(0).t;
    for (const Case& c : cases) {
        prompt.clear();
        ASSERT_TRUE(typeInto(grid(), torque, QString::fromUtf8(c.typed))) << c.typed;
        if (c.taken) {
            EXPECT_TRUE(shownErrors().isEmpty()) << c.typed << ": " << shownErrors().join('\n').toStdString();
            held = c.read;
        } else {
            // A refusal makes exactly one message, which names the caption and the trimmed entry.
            ASSERT_EQ(shownErrors().size(), 1) << c.typed;
            const QString message = shownErrors().first();
            EXPECT_TRUE(message.startsWith(caption + QStringLiteral(": "))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.typed).trimmed())) << message.toStdString();
            // Every refusal message also carries 12.5, written as NumberEntry shows it in this
            // language.
            EXPECT_TRUE(message.contains(NumberEntry::shown(12.5))) << message.toStdString();
        }
        // Checked after every case, so a refused entry that changed the value would fail right
        // where it happened.
        EXPECT_EQ(ops().row(0).t, held) << c.typed;
    }

    // Shown back in the language's form.
    typeInto(grid(), torque, QStringLiteral("24,5"));
    // The same "24,5" is shown back with a comma in German and with a point in English.
    EXPECT_EQ(torque.data().toString(), QString::fromLatin1(GetParam()) == QLatin1String("de") ? "24,5" : "24.5");

    // "10,5" and "10.5" are stored as 10.5.
    const int number = ops().row(0).number;
    // T_MIN and T are typed with different marks. T_MAX of 11 keeps the torque of 10.5 from lying
    // above T(+), a check that the save test below shows refusing a save.
    typeInto(grid(), ops().index(0, OperationList::TMinColumn), QStringLiteral("10,5"));
    typeInto(grid(), torque, QStringLiteral("10.5"));
    typeInto(grid(), ops().index(0, OperationList::TMaxColumn), QStringLiteral("11"));
    prompt.clear();
    // The editor closes on save only when no check refuses. If it stays open, the errors are
    // printed with the failure.
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // Expects the T_MIN row first and the T row second. Both must be 10.5, whichever mark was
    // typed.
    const QVariantList stored = column(QStringLiteral("select T_MIN from AKTION_01 where VAR1 = ? union all "
                                                      "select T from AKTION_01 where VAR1 = ?"),
                                       {number, number});
    ASSERT_EQ(stored.size(), 2);
    EXPECT_DOUBLE_EQ(stored.at(0).toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(stored.at(1).toDouble(), 10.5);
}

TEST_P(EditorValuesInLanguage, NumericPropertiesTakeEitherMarkAndAreStoredWithAPoint)
{
    ProgramLanguage language(QString::fromLatin1(GetParam()));
    const bool german = QString::fromLatin1(GetParam()) == QLatin1String("de");
    // The names are registered before the editor is remade. In the cases below, "anzahl",
    // registered with 3, refuses decimals as an invalid integer, while "drehmoment", registered
    // with 6, takes them.
    settings.taskPropertyNames.insert(QStringLiteral("drehmoment"), 6);
    settings.taskPropertyNames.insert(QStringLiteral("anzahl"), 3);
    settings.actionPropertyNames.insert(QStringLiteral("winkel"), 6);
    remakeEditor();
    const int part = jobByPicture("lagerbock");
    openJob(part);
    // r refers to the record itself, so its property maps show each edit as soon as it is taken.
    const tSST& r = recordAt(0);
    focusBolt(r);
    PropertyView* tasks = propertyView("taskProperties");
    struct Case
    {
        const char* title;
        const char* typed;
        const char* held;    // the value kept afterwards
        const char* refusal; // the message begins so and names what was typed; empty: taken
    };
    // Worked through: "9,5" is held as "9.5" and "9.25" replaces it. The two refused entries then
    // leave "9.25". " 42 " is trimmed to "42", which both decimal entries leave unchanged.
    const Case cases[] = {
        {"drehmoment", "9,5", "9.5", ""},
        {"drehmoment", "9.25", "9.25", ""},
        {"drehmoment", "9,5,0", "9.25", "drehmoment: "},
        {"drehmoment", "9 Nm", "9.25", "drehmoment: "},
        {"anzahl", " 42 ", "42", ""},
        {"anzahl", "4,2", "42", "invalid integer!\nanzahl: "},
        {"anzahl", "4.2", "42", "invalid integer!\nanzahl: "},
    };
    for (const Case& c : cases) {
        prompt.clear();
        const QString title = QString::fromLatin1(c.title);
        ASSERT_TRUE(typeInto(tasks, valueCell(tasks, title), QString::fromUtf8(c.typed))) << c.typed;
        // The held text always uses a point, whatever mark was typed and whatever the language.
        EXPECT_EQ(r.taskProperties.value(title), QString::fromLatin1(c.held)) << c.typed;
        // An empty refusal text marks a case that must be taken without any message.
        if (*c.refusal) {
            ASSERT_EQ(shownErrors().size(), 1) << c.typed;
            EXPECT_TRUE(shownErrors().first().startsWith(QString::fromUtf8(c.refusal))) << shownErrors().first().toStdString();
            EXPECT_TRUE(shownErrors().first().contains(QString::fromUtf8(c.typed))) << shownErrors().first().toStdString();
        } else {
            EXPECT_TRUE(shownErrors().isEmpty()) << c.typed;
        }
    }
    // The held "9.25" is shown in the language's form in the value cell.
    EXPECT_EQ(valueCell(tasks, QStringLiteral("drehmoment")).data().toString(), german ? "9,25" : "9.25");

    // an action property of the focused step
    left().focusRecord(left().findRecord(r.bolt, 0));
    PropertyView* actions = propertyView("actionProperties");
    ASSERT_TRUE(typeInto(actions, valueCell(actions, QStringLiteral("winkel")), QStringLiteral("30,5")));
    // actionProperties is looked up first by step and then by name. The value is held with a
    // point, as the task properties are.
    EXPECT_EQ(r.actionProperties.value(0).value(QStringLiteral("winkel")), QStringLiteral("30.5"));
    EXPECT_EQ(valueCell(actions, QStringLiteral("winkel")).data().toString(), german ? "30,5" : "30.5");

    const int bolt = r.bolt;
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // rows() joins each row's columns with '|'. Both task properties are stored under the bolt's
    // number as TASK, and with a point.
    EXPECT_EQ(rows(QStringLiteral("select NAME, VAL from TT_TASK_PARAMS where TASK = ? and NAME in ('drehmoment', "
                                  "'anzahl') order by NAME"),
                   {bolt}),
              (QStringList{QStringLiteral("anzahl|42"), QStringLiteral("drehmoment|9.25")}));
    EXPECT_EQ(rows(QStringLiteral("select VAL from TT_ACTION_PARAMS where TASK = ? and STEP = 0 and NAME = 'winkel'"), {bolt}),
              QStringList{QStringLiteral("30.5")});
}

TEST_F(EditorValues, ARefusedSaveShowsEveryProblemAtOnceAndFocusesTheFirstOne)
{
    // The last operation's stored values are captured before anything is typed, so the refused
    // save can be shown to leave them alone.
    const int part = jobByPicture("lagerbock"); // three operations; the last one typed into below
    openJob(part);
    const int last = ops().count() - 1;
    const int number = ops().row(last).number;
    const QString op = ops().row(last).name;
    const double t = ops().row(last).t;
    const double tMin = ops().row(last).tMin;
    const double aMin = ops().row(last).aMin;
    // T(+) and A(+) are kept in their shown form because the messages quote them that way.
    const QString tMax = NumberEntry::shown(ops().row(last).tMax);
    const QString aMax = NumberEntry::shown(ops().row(last).aMax);
    // A bolt whose final torque has no operation, and implausible values typed in.
    const tSST& first = recordAt(0);
    // The message names the bolt as "number:name", for example "1:S1" for bolt number 1 named S1.
    const QString bolt = QStringLiteral("%1:%2").arg(model().BoltNumber(first.bolt)).arg(first.name);
    const int finalOperation = left().record(left().findRecord(first.bolt, 0)).operation;
    // Operation 0 on the bolt's step 0 leaves its final torque without an operation, which yields
    // the first message line.
    left().setOperation(left().findRecord(first.bolt, 0), 0);
    // Another bolt is focused, so the check after the save proves that the refused save moves the
    // selection back to the bolt of the first line.
    focusBolt(recordAt(1));
    // Each typed value breaks one rule: -1 is negative, 300 lies above T(+) and 500 lies above
    // A(+). Each gives its own line.
    typeInto(grid(), ops().index(last, OperationList::TMinColumn), QStringLiteral("-1"));
    typeInto(grid(), ops().index(last, OperationList::TColumn), QStringLiteral("300"));
    typeInto(grid(), ops().index(last, OperationList::AMinColumn), QStringLiteral("500"));
    // The grid's current cell is moved to row 0, so a later focus on the last row can only come
    // from the save check.
    grid()->setCurrentIndex(ops().index(0, OperationList::NameColumn));
    prompt.clear();
    button("btnSave")->click();
    EXPECT_TRUE(editor->isVisible());
    // All problems come in one message of four lines. The bolt's line is first, then the
    // operation's lines in the order T(-), torque, A(-).
    EXPECT_EQ(shownErrors(),
              QStringList{(QStringList{bolt + QStringLiteral(" : ") + _("Tool for final torque is not defined!"),
                                       op + QStringLiteral(" : T(-) -1 is negative!"),
                                       op + QStringLiteral(" : Torque 300 lies above T(+) ") + tMax + u'!',
                                       op + QStringLiteral(" : A(-) 500 lies above A(+) ") + aMax + u'!'})
                              .join(QLatin1Char('\n'))});
    // The bolt of the first line is the one selected everywhere.
    EXPECT_EQ(editor->boltList()->currentIndex().row(), model().BoltNumber(first.bolt) - 1);
    EXPECT_EQ(model().currentMarker(), &first);
    EXPECT_EQ(actionsOf(part), 0) << "nothing written";
    // Read from the database, these must still be the values captured before typing.
    EXPECT_EQ(targets(number), (QList<double>{t, tMin, aMin})) << "the stored values stay as they were";

    // The bolt mended: the operation's lines remain, and its row gets the focus.
    left().setOperation(left().findRecord(first.bolt, 0), finalOperation);
    // A T_MIN of 0 removes the negative line. The two lines about values above their limits
    // remain.
    typeInto(grid(), ops().index(last, OperationList::TMinColumn), QStringLiteral("0"));
    grid()->setCurrentIndex(ops().index(0, OperationList::NameColumn));
    prompt.clear();
    button("btnSave")->click();
    // A single message that holds the two remaining operation lines.
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_EQ(shownErrors().first().split(QLatin1Char('\n')),
              (QStringList{op + QStringLiteral(" : Torque 300 lies above T(+) ") + tMax + u'!',
                           op + QStringLiteral(" : A(-) 500 lies above A(+) ") + aMax + u'!'}));
    // Focus moves to the row of the operation with problems, both in the model and in the grid.
    EXPECT_EQ(ops().focusedRow(), last);
    EXPECT_EQ(grid()->currentIndex().row(), last);

    // Plausible values are saved.
    typeInto(grid(), ops().index(last, OperationList::TColumn), NumberEntry::shown(t + 0.5));
    typeInto(grid(), ops().index(last, OperationList::AMinColumn), QStringLiteral("0"));
    prompt.clear();
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // Stored T, T_MIN and A_MIN become t + 0.5, 0 and 0.
    EXPECT_EQ(targets(number), (QList<double>{t + 0.5, 0, 0}));
}

TEST_P(EditorValuesInLanguage, TheValueColumnsNameTheirUnitInTheHeaderTooltip)
{
    ProgramLanguage language(QString::fromLatin1(GetParam()));
    remakeEditor();
    const bool german = QString::fromLatin1(GetParam()) == QLatin1String("de");
    const QAbstractItemModel* header = grid()->header()->model();
    // The torque columns name Nm in both languages. The angle columns name "Grad" in German and
    // "degrees" in English.
    for (int column : {OperationList::TMinColumn, OperationList::TColumn, OperationList::TMaxColumn})
        EXPECT_TRUE(header->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().contains(QStringLiteral("Nm")));
    for (int column : {OperationList::AMinColumn, OperationList::AColumn, OperationList::AMaxColumn})
        EXPECT_TRUE(header->headerData(column, Qt::Horizontal, Qt::ToolTipRole)
                        .toString()
                        .contains(german ? QStringLiteral("Grad") : QStringLiteral("degrees")));
}

TEST_F(EditorValues, CharactersTheCodePageLacksAreRefusedWhereTheyAreTyped)
{
    const int part = jobByPicture("lagerbock");
    openJob(part);
    const tSST& r = recordAt(0);
    focusBolt(r);
    left().focusRecord(left().findRecord(r.bolt, 0));
    // The text holds "≤" and "č", which the checks below treat as missing from the code page. Each
    // place's message must name "≤" with its code point.
    const QString typed = QStringLiteral("M8 ≤ 20 Nm č");
    PropertyView* tasks = propertyView("taskProperties");
    PropertyView* actions = propertyView("actionProperties");
    PropertyView* job = propertyView("jobProperties");
    const QString boltName = r.name;
    const QString opName = ops().row(0).name;
    struct Place
    {
        const char* what;
        // Cells and held values are functions, so each is looked up only when the loop reaches its
        // place, after the edits made at earlier places.
        std::function<QModelIndex()> cell;
        QAbstractItemView* view;
        std::function<QString()> held;
    };
    const Place places[] = {
        {"bolt list", [&] { return editor->boltList()->model()->index(model().BoltNumber(r.bolt) - 1, 1); },
         editor->boltList(), [&] { return r.name; }},
        {"task name row", [&] { return valueCell(tasks, _("Name")); }, tasks, [&] { return r.name; }},
        {"operation name", [&] { return ops().index(0, OperationList::NameColumn); }, grid(),
         [&] { return ops().row(0).name; }},
        {"task property", [&] { return valueCell(tasks, QStringLiteral("schraube")); }, tasks,
         [&] { return r.taskProperties.value(QStringLiteral("schraube")); }},
        {"action property", [&] { return valueCell(actions, QStringLiteral("hinweis")); }, actions,
         [&] { return r.actionProperties.value(0).value(QStringLiteral("hinweis")); }},
        {"job property", [&] { return valueCell(job, QStringLiteral("zeichnungsnr")); }, job,
         [&] { return valueCell(job, QStringLiteral("zeichnungsnr")).data().toString(); }},
    };
    for (const Place& place : places) {
        // Read just before typing, so the comparison covers only this place's entry.
        const QString before = place.held();
        prompt.clear();
        ASSERT_TRUE(typeInto(place.view, place.cell(), typed)) << place.what;
        ASSERT_EQ(shownErrors().size(), 1) << place.what;
        EXPECT_TRUE(shownErrors().first().contains(QStringLiteral("\"≤\" (U+2264)"))) << shownErrors().first().toStdString();
        EXPECT_EQ(place.held(), before) << place.what;
    }
    // After all places, the operation's name and the bolt's name in the model's bolt rows are both
    // unchanged.
    EXPECT_EQ(ops().row(0).name, opName);
    EXPECT_EQ(model().bolts().valueAt(model().BoltNumber(r.bolt) - 1, QStringLiteral("NAME")).toString(), boltName);
    // What the code page has is taken.
    prompt.clear();
    // "–" and "€" are taken where "≤" and "č" were not.
    ASSERT_TRUE(typeInto(tasks, valueCell(tasks, QStringLiteral("schraube")), QStringLiteral("M8 – 20 Nm €")));
    EXPECT_TRUE(shownErrors().isEmpty()) << shownErrors().join('\n').toStdString();
    EXPECT_EQ(r.taskProperties.value(QStringLiteral("schraube")), QStringLiteral("M8 – 20 Nm €"));

    // New bolts are named with the task prefix.
    auto* prefix = editor->findChild<QLineEdit*>(QStringLiteral("taskPrefix"));
    prompt.clear();
    // end(false) moves the cursor to the end without selecting, so "č" is appended after "S". It
    // is refused, and both the field and the model's prefix stay "S".
    prefix->end(false);
    typeText(prefix, QStringLiteral("č"));
    EXPECT_EQ(prefix->text(), QStringLiteral("S"));
    EXPECT_EQ(model().taskPrefix, QStringLiteral("S"));
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_TRUE(shownErrors().first().contains(QStringLiteral("\"č\" (U+010D)"))) << shownErrors().first().toStdString();

    // A step description is stored as UTF-8: every character stays.
    auto* memo = editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"));
    // The memo is exempt from the code page check. The same typed text, "≤" and "č" included, must
    // survive saving.
    memo->setFocus();
    typeText(memo, typed);
    const int bolt = r.bolt;
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // Reopening reads the job back from the database, not from the edited model.
    openJob(part);
    left().focusRecord(left().findRecord(bolt, 0));
    EXPECT_EQ(editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"))->toPlainText(), typed);
}

TEST_F(EditorValues, LengthsAreRefusedWhenTyped)
{
    const int part = jobByPicture("lagerbock");
    openJob(part);
    const tSST& r = recordAt(0);
    focusBolt(r);
    PropertyView* tasks = propertyView("taskProperties");
    const QModelIndex schraube = valueCell(tasks, QStringLiteral("schraube"));

    // a property value fits its column of 256
    prompt.clear();
    // 257 characters against a limit of 256 are refused, and the message names both numbers.
    typeInto(tasks, schraube, QString(257, QLatin1Char('x')));
    EXPECT_EQ(shownErrors(), QStringList{QStringLiteral("schraube: ") + _("The text is too long: at most %1 characters fit, %2 were entered.")
                                                                            .arg(256)
                                                                            .arg(257)});
    // The value from the job's stored data stays as it was.
    EXPECT_EQ(r.taskProperties.value(QStringLiteral("schraube")), QStringLiteral("M12x40 10.9"));
    prompt.clear();
    // Exactly 256 characters fit and are taken without a message.
    typeInto(tasks, schraube, QString(256, QLatin1Char('x')));
    EXPECT_TRUE(shownErrors().isEmpty());

    // A bolt's name leaves room for " check torque" in the action name of 32 characters.
    BoltList* list = editor->boltList();
    const QModelIndex name = list->model()->index(model().BoltNumber(r.bolt) - 1, 1);
    prompt.clear();
    // Twenty characters are refused because the limit is 19. That leaves 13 of the action name's
    // 32 characters for the space and the stage name.
    typeInto(list, name, QString(20, QLatin1Char('B')));
    EXPECT_EQ(shownErrors(), QStringList{_("Task") + QStringLiteral(": ")
                                         + _("The text is too long: at most %1 characters fit, %2 were entered.")
                                               .arg(19)
                                               .arg(20)});
    prompt.clear();
    // The Name row of the task properties keeps the same limit of 19.
    typeInto(tasks, valueCell(tasks, _("Name")), QString(20, QLatin1Char('B')));
    EXPECT_EQ(shownErrors().size(), 1);
    const QString longest = QString(19, QLatin1Char('B'));
    prompt.clear();
    typeInto(list, name, longest);
    EXPECT_TRUE(shownErrors().isEmpty());
    // Nineteen characters are taken, and the record's name follows at once.
    EXPECT_EQ(r.name, longest);

    // The description memo: 252 bytes after the mark, shown as room left.
    left().focusRecord(left().findRecord(r.bolt, 0));
    auto* memo = editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"));
    auto* room = editor->findChild<QLabel*>(QStringLiteral("descriptionRoom"));
    ASSERT_NE(room, nullptr);
    memo->setFocus();
    // "ä" takes two bytes in UTF-8 and "b" takes one. Three bytes are used, so 252 − 3 = 249 are
    // left.
    typeText(memo, QStringLiteral("äb"));
    EXPECT_EQ(room->text(), _("Room left: %1 of %2 bytes").arg(249).arg(252));
    memo->selectAll();
    // 126 characters of two bytes each fill all 252 bytes, so no room is left.
    memo->insertPlainText(QString(126, QChar(0xE4)));
    EXPECT_EQ(room->text(), _("Room left: %1 of %2 bytes").arg(0).arg(252));
    prompt.clear();
    // One more byte would overflow. It is refused, the text is unchanged, and the message names
    // 252.
    typeText(memo, QStringLiteral("a"));
    EXPECT_EQ(memo->toPlainText(), QString(126, QChar(0xE4)));
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_TRUE(shownErrors().first().contains(QStringLiteral("252"))) << shownErrors().first().toStdString();
    memo->selectAll();
    // A paste of 253 one-byte characters is refused as a whole: the memo keeps the 126 "ä" from
    // before.
    memo->insertPlainText(QString(253, QLatin1Char('a')));
    EXPECT_EQ(memo->toPlainText(), QString(126, QChar(0xE4)));
    memo->selectAll();
    // Exactly 252 one-byte characters fit and leave no room.
    memo->insertPlainText(QString(252, QLatin1Char('a')));
    EXPECT_EQ(room->text(), _("Room left: %1 of %2 bytes").arg(0).arg(252));

    // Saved without a word from the engine, the action name whole.
    const int bolt = r.bolt;
    prompt.clear();
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // An octet_length of 255 is the 252 bytes of text plus the 3 bytes of the mark in front. The
    // action name is the 19-character bolt name, a space and the stage name, all kept whole.
    EXPECT_EQ(rows(QStringLiteral("select NAME, octet_length(DESC) from AKTION where BOLT = ? and STEP = 0"), {bolt}),
              QStringList{longest + QLatin1Char(' ') + JobModel::stageName(0) + QStringLiteral("|255")});
}

TEST_F(EditorValues, ADescriptionBeginningWithItsOwnMarkKeepsIt)
{
    const int part = jobByPicture("halter_links");
    openJob(part);
    const tSST& r = recordAt(0);
    const int bolt = r.bolt;
    left().focusRecord(left().findRecord(bolt, 0));
    auto* memo = editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"));
    // The text itself begins with U+FEFF, the same character as the mark that the editor puts in
    // front of a stored description.
    const QString text = QChar(0xFEFF) + QStringLiteral("Öl prüfen");
    memo->insertPlainText(text);
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible()) << shownErrors().join('\n').toStdString();
    // Reopened, the memo shows the text with its own leading U+FEFF. The mark added in front when
    // storing is not shown.
    openJob(part);
    left().focusRecord(left().findRecord(bolt, 0));
    EXPECT_EQ(editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"))->toPlainText(), text);
    // Saving again unchanged must not add a further mark on the round trip.
    button("btnSave")->click();
    ASSERT_FALSE(editor->isVisible());
    openJob(part);
    // The stored bytes begin with EF BB BF, the UTF-8 form of U+FEFF. The text's own UTF-8 follows
    // and begins with the same three bytes: six bytes in all, two marks.
    EXPECT_EQ(left().record(left().findRecord(bolt, 0)).description, QByteArray("\xEF\xBB\xBF") + text.toUtf8())
        << "one mark in front of the text's own";
}

// A refused entry stays in its cell with the text as typed, in the operations grid, the
// tool rows and the bolt, step and job property grids of the job editor:
// the message, then the cell open again for correction; Esc gives it up and leaves the value
// as it was; mended, it is taken.
TEST_F(EditorValues, ARefusedEntryStaysInItsCellForCorrection)
{
    // These settings take effect only through the editor remade below.
    settings.SOCKETS_IN_USE = true;
    settings.taskPropertyNames.insert(QStringLiteral("anzahl"), 3);
    settings.actionPropertyNames.insert(QStringLiteral("winkel"), 6);
    settings.jobPropertyNames.insert(QStringLiteral("dauer"), 6);
    remakeEditor();
    openJob(1003);
    int endanzug = -1;
    // If several operations bear the name, the last of them is used.
    for (int row = 0; row < ops().count(); ++row)
        if (ops().row(row).name == QLatin1String("M8 Endanzug"))
            endanzug = row;
    ASSERT_GE(endanzug, 0);
    // Expanding the operation makes its tool rows' grid appear. The check requires that grid to
    // exist.
    ops().setExpanded(endanzug, true);
    QApplication::processEvents();
    ASSERT_NE(grid()->toolView(endanzug), nullptr);
    tSST& bolt = recordAt(0);
    focusBolt(bolt);
    left().focusRecord(left().findRecord(bolt.bolt, 0));
    // Opens the job property view, which must be visible to take an edit.
    button("btnEditJobProperties")->click();
    PropertyView* const tasks = propertyView("taskProperties");
    PropertyView* const actions = propertyView("actionProperties");
    PropertyView* const job = propertyView("jobProperties");
    ASSERT_TRUE(job->isVisible());
    // Gives a getter that reads the cell's shown text only when it is called, after the edit under
    // test.
    const auto property = [&](PropertyView* view, const char* title) {
        return [this, view, title] { return valueCell(view, QString::fromLatin1(title)).data().toString(); };
    };
    // the tool rows' grid is made anew when the operations change
    const auto tools = [&] { return grid()->toolView(endanzug); };
    struct Place
    {
        const char* what;
        std::function<QAbstractItemView*()> view;
        std::function<QModelIndex()> cell;
        const char* typed;
        const char* mended;
        std::function<QString()> held;
        const char* taken; // held once the mended entry is taken
    };
    // At each place one entry is refused and then mended. For example, "12,5,0" is refused, then
    // "12,5" is taken and held as "12.5". An empty operation name, a socket of "33", a bolt name
    // of 31 characters and "1 h" are refused as well.
    const Place places[] = {
        {"operation torque", [&] { return grid(); }, [&] { return ops().index(endanzug, OperationList::TColumn); }, "12,5,0", "12,5",
         [&] { return NumberEntry::shown(ops().row(endanzug).t); }, "12.5"},
        {"operation name", [&] { return grid(); }, [&] { return ops().index(endanzug, OperationList::NameColumn); }, "", "M8 Endanzug 2",
         [&] { return ops().row(endanzug).name; }, "M8 Endanzug 2"},
        {"tool socket", tools, [&] { return tools()->model()->index(0, OperationRow::ToolSocket); }, "33", "3",
         [&] { return tools()->model()->index(0, OperationRow::ToolSocket).data(Qt::EditRole).toString(); }, "3"},
        {"bolt name", [&] { return tasks; }, [&] { return valueCell(tasks, _("Name")); }, "S123456789012345678901234567890",
         "S1a", [&] { return bolt.name; }, "S1a"},
        {"bolt list name", [&] { return editor->boltList(); }, [&] { return editor->boltList()->model()->index(0, 1); },
         "S123456789012345678901234567890", "S1c",
         [&] { return editor->boltList()->model()->index(0, 1).data(Qt::EditRole).toString(); }, "S1c"},
        {"bolt property", [&] { return tasks; }, [&] { return valueCell(tasks, QStringLiteral("anzahl")); }, "4,2", "42",
         property(tasks, "anzahl"), "42"},
        {"step property", [&] { return actions; }, [&] { return valueCell(actions, QStringLiteral("winkel")); }, "30,5,0",
         "30,5", property(actions, "winkel"), "30.5"},
        {"job property", [&] { return job; }, [&] { return valueCell(job, QStringLiteral("dauer")); }, "1 h", "1.5",
         property(job, "dauer"), "1.5"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const QString before = place.held();
        const QString typed = QString::fromUtf8(place.typed);
        prompt.clear();
        ASSERT_TRUE(typeInto(place.view(), place.cell(), typed));
        ASSERT_EQ(shownErrors().size(), 1) << shownErrors().join('\n').toStdString();
        // After a refusal the cell's editor is open again and holds the text exactly as typed.
        auto* line = qobject_cast<QLineEdit*>(place.view()->indexWidget(place.cell()));
        ASSERT_NE(line, nullptr) << "the cell is not open again";
        EXPECT_EQ(line->text(), typed);
        EXPECT_EQ(place.held(), before) << "nothing refused is taken";

        // Esc gives the entry up: the value as it was, no second message
        QTest::keyClick(line, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(place.view()->indexWidget(place.cell()), nullptr);
        EXPECT_EQ(place.held(), before);
        EXPECT_EQ(shownErrors().size(), 1);

        // refused again, then mended in the cell that stayed open
        ASSERT_TRUE(typeInto(place.view(), place.cell(), typed));
        line = qobject_cast<QLineEdit*>(place.view()->indexWidget(place.cell()));
        ASSERT_NE(line, nullptr);
        line->selectAll();
        typeText(line, QString::fromUtf8(place.mended));
        QTest::keyClick(line, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(shownErrors().size(), 2) << shownErrors().join('\n').toStdString();
        // The held value is the mended entry in its stored form, with a point for numbers.
        EXPECT_EQ(place.held(), QString::fromUtf8(place.taken));
        EXPECT_EQ(place.view()->indexWidget(place.cell()), nullptr);
    }
}
