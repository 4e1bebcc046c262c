#pragma once

#include <QWidget>

// A page of the main window's tab area. The main window posts the page's pending edits
// before it is left and before database commands run, and tells it when it is entered.
class TabPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void postPendingEdits() {}
    virtual void pageEntered() {}
    // Another database is about to be opened (picture cards are removed, for example).
    virtual void databaseClosing() {}
    // A database was opened: the page loads its lists (the navigation stacks are at the root).
    virtual void databaseOpened() {}
    // The program closes with changes pending: last work on the database before the question.
    virtual void closingWithChanges() {}
    // An undo or redo moved the database back or forward: the page reads every row it shows
    // again (the levels it stands on may be gone).
    virtual void catalogRestored() {}
};
