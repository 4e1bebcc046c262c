#pragma once

#include "jobeditor/MarkerPainter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class JobModel;
class JobRenumbering;
class MarkerControl;
class Prompt;
class QMenu;
struct tSST;

// The paint box of the job editor: the job's picture stretched over it and a marker
// control per bolt on it. It handles what the mouse does to markers and the picture:
// clicks with Shift or Ctrl resize, a plain press starts a drag (which begins after the
// pointer has travelled 3 pixels and ends with the release inside the box), a right click
// opens the marker menu or, on the picture, the image menu; a double click places a bolt.
class ImagePanel : public QWidget
{
    Q_OBJECT
public:
    ImagePanel(JobModel& model, Prompt& prompt, QWidget* parent = nullptr);
    ~ImagePanel() override;

    void setJobImage(const QImage& image);
    const QImage& jobImage() const { return m_jobImage; }

    // The marker control of a record, made when the record is.
    std::unique_ptr<QObject> createMarker(tSST& record);
    // Places and paints the record's marker.
    void paintMarker(tSST& record, bool selected);
    MarkerControl* markerOf(int bolt) const;
    const MarkerPainter& markerPainter() const { return m_painter; }
    // While it is active a left click on a marker is a click of the renumbering, nothing else.
    void setRenumbering(JobRenumbering* renumbering) { m_renumbering = renumbering; }

    QMenu* markerMenu() const { return m_markerMenu; }
    QMenu* imageMenu() const { return m_imageMenu; }
    bool dragging() const { return m_dragging; }
    bool dragMoved() const { return m_dragMoved; }
    QRect dragRect() const { return m_dragRect; }

    // From the marker controls, in panel coordinates.
    void markerPressed(MarkerControl* marker, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       const QPoint& point, const QPoint& globalPoint);
    void pointerMoved(const QPoint& point);
    void pointerReleased(Qt::MouseButton button, const QPoint& point, const QPoint& globalPoint);

signals:
    // "change image" from the image menu.
    void changeImageRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void endDrag();
    void buildMenus();

    JobModel& m_model;
    Prompt& m_prompt;
    MarkerPainter m_painter;
    QImage m_jobImage;
    QMenu* m_markerMenu = nullptr;
    QMenu* m_imageMenu = nullptr;
    QWidget* m_dragFrame = nullptr;
    bool m_dragging = false;
    bool m_dragMoved = false;
    QPoint m_dragStart;
    QPoint m_lastPoint;
    QRect m_dragRect;
    QPoint m_imageMenuPoint;
    bool m_placedByClick = false;
    JobRenumbering* m_renumbering = nullptr;
};
