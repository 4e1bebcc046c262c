#pragma once

#include <QList>
#include <QWidget>

struct StageStyles;

// The key to the colours of the sequence frame's "Task seq." cells: a swatch of each
// stage's colour with the stage's name.
class StageLegend : public QWidget
{
    Q_OBJECT
public:
    // `stages`: the stages shown, in order (-1 pre-torque, 0 final torque, 1 check torque).
    StageLegend(const StageStyles& styles, const QList<int>& stages, QWidget* parent = nullptr);

    const QList<int>& stages() const { return m_stages; }
    // Where the swatch of a stage is drawn (an empty rectangle for a stage not shown).
    QRect swatchRect(int stage) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry
    {
        int stage;
        QRect swatch;
        QRect text;
    };
    // The entries laid out in the widget's width, in a font that lets them fit.
    QList<Entry> entries(QFont* font) const;
    int naturalWidth(const QFont& font) const;

    const StageStyles& m_styles;
    QList<int> m_stages;
};
