#pragma once

#include <QTabWidget>

#include <optional>

// The main window's tabs. A layout inside a page that is laid out again asks each widget
// above it to lay itself out again, whether or not its size hints changed, and the tab
// widget answers every such request by repainting itself whole: opening a tool type
// painted the whole Tools tab once more, two event-loop passes after its own paint. The tabs
// lay themselves out again on such a request only when something their layout depends on
// changed (the tab bar's size, the pages' size hints, the current page); a resize, a new or
// removed tab, a change of style or font lays them out as before.
class MainTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit MainTabs(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    // Every other way the tabs are laid out: the next request is answered in full.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    // What the tabs' layout is made from besides what the events below announce.
    struct Shape
    {
        QSize bar, hint, least, corners[2];
        int current = -1, position = 0;
        bool documentMode = false;
        bool operator==(const Shape& other) const;
    };
    Shape shape() const;

    std::optional<Shape> m_laidOut; // at the last layout on a request
};
