/*
 * Drives a two-row PropertyList under QAbstractItemModelTester, which stops the test at the first
 * breach of the item-model rules. The list is checked for its display of stored values, for which
 * cells are editable and for title colouring. Edits made through setData and enter both pass
 * through the entry rule. A rule result that carries a message leaves the old value and is
 * reported once through entryRefused.
 */
#include "jobeditor/PropertyList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

// The generic property list: values shown as stored except "(null)", read-only rows not
// editable, and the entry rule deciding what an entered value becomes.
TEST(PropertyList, EntriesGoThroughTheRuleAndARefusalKeepsTheValue)
{
    PropertyList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setReadOnlyTitleColour(QColor(0xC0, 0xC0, 0xC0));
    // The last field of a row says whether it accepts entries; the second row does not.
    list.setRows({{QStringLiteral("torque limit"), QStringLiteral("(null)"), 3, true},
                  {QStringLiteral("Position sensor(PS)"), QStringLiteral("4"), 3, false}});
    // The rule trims the text and accepts only integers, so " 42 " is stored as 42 and "4.2" is
    // refused with the message.
    list.setEntryRule([](int, const QString& text) {
        const QString value = text.trimmed();
        bool ok = false;
        value.toInt(&ok);
        return ok ? PropertyList::Entry{value, QString()} : PropertyList::Entry{QString(), QStringLiteral("invalid integer!")};
    });
    QSignalSpy refused(&list, &PropertyList::entryRefused);

    EXPECT_EQ(list.value(0), QString()); // "(null)" is shown empty
    EXPECT_TRUE(list.flags(list.index(0, PropertyList::ValueColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(list.flags(list.index(0, PropertyList::PropertyColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(list.flags(list.index(1, PropertyList::ValueColumn)) & Qt::ItemIsEditable);
    // Only the read-only row's title gets the colour; a writable row's title has no background
    // value at all.
    EXPECT_EQ(list.data(list.index(1, PropertyList::PropertyColumn), Qt::BackgroundRole).value<QColor>(),
              QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(list.data(list.index(0, PropertyList::PropertyColumn), Qt::BackgroundRole).isValid());

    EXPECT_TRUE(list.setData(list.index(0, PropertyList::ValueColumn), QStringLiteral(" 42 ")));
    EXPECT_EQ(list.value(0), QStringLiteral("42"));
    EXPECT_FALSE(list.setData(list.index(0, PropertyList::ValueColumn), QStringLiteral("4.2")));
    EXPECT_EQ(list.value(0), QStringLiteral("42"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("invalid integer!"));
    // A read-only row takes no entry, whatever the rule would say.
    EXPECT_FALSE(list.enter(1, QStringLiteral("7")));
    EXPECT_EQ(list.value(1), QStringLiteral("4"));
    list.setValue(0, QStringLiteral("(null)"));
    EXPECT_EQ(list.value(0), QString());
}
