#pragma once

#include <QWidget>

class Prompt;
class QLabel;
class QPlainTextEdit;

// The action description memo with the room its column leaves below it. A change that
// would make the description too long for its column is refused: the memo goes back to
// the text before it and the person is told why.
class DescriptionMemo : public QWidget
{
    Q_OBJECT
public:
    DescriptionMemo(Prompt& prompt, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return m_memo; }
    QLabel* roomLabel() const { return m_room; }
    // Shows `text` (a step got the focus); no change is reported.
    void showText(const QString& text);

signals:
    // The person changed the description to `text`, and it fits.
    void textEdited(const QString& text);

private:
    void changed();
    void showRoom();

    Prompt& m_prompt;
    QPlainTextEdit* m_memo;
    QLabel* m_room;
    QString m_taken; // the text last shown or taken
};
