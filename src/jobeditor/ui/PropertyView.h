#pragma once

#include <QStringList>
#include <QTableView>
#include <functional>

class PropertyList;
class Prompt;

// A property list as a two-column grid: "Property" read-only, "Value" edited in place.
// Rows with a fixed list of choices are edited with a drop-down that takes the choice at
// once. A refused entry is shown and stays in its cell for correction.
class PropertyView : public QTableView
{
    Q_OBJECT
public:
    using Choices = std::function<QStringList(int row)>;

    PropertyView(PropertyList& list, Prompt& prompt, QWidget* parent = nullptr);

    PropertyList& list() const { return m_list; }
    // The choices of a row; an empty list means free text.
    void setChoices(Choices choices) { m_choices = std::move(choices); }
    QStringList choices(int row) const { return m_choices ? m_choices(row) : QStringList(); }

private:
    PropertyList& m_list;
    Choices m_choices;
};
