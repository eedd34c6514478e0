#pragma once
// A topmost window with a line of text, a progress bar and a Cancel button,
// shown while a long operation runs on the window thread. The operation
// drives it step by step and polls it for cancellation; PeekAndPump keeps
// the program responsive meanwhile.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class CICProgressWnd : public QWidget
{
    Q_OBJECT
public:
    // confirmStyle 0: Cancel asks nothing; otherwise the message box with
    // confirmText and that style, and keepGoing is the answer that goes on.
    // A modal window keeps the rest of the program from input while it
    // shows and takes the focus while it pumps.
    CICProgressWnd(QWidget* parent, const QString& title, const QString& cancelText = QString(),
                   const QString& confirmText = QString(), unsigned confirmStyle = 0, int keepGoing = 0,
                   bool modal = false);

    // Lays the window out for a text of that many lines and that width in
    // pixels: the text at the top, the bar beside the Cancel button under
    // it. The window keeps its top-left corner.
    void SetWindowSize(int lines, int width);

    // Shown without taking the focus; hidden.
    void Show();
    void Hide();

    void SetRange(int lower, int upper, int step = 1);
    int SetPos(int position);
    int StepIt() { return SetPos(m_nPos + m_nStep); }
    void SetText(const QString& text);
    bool IsCancelled(int* answer = nullptr) const;
    // Processes pending events; Escape cancels when asked to.
    void PeekAndPump(bool cancelOnEscape = true);
    // The Cancel button.
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Centred over the owner (or the screen), then one own height lower.
    void Place();
    void ShowPlaced();
    QString m_strTitle;
    QString m_strConfirm;
    unsigned m_nConfirmStyle;
    int m_nKeepGoing;
    int m_nLastAnswer = 0;
    bool m_bCancelled = false;
    bool m_bEscapeCancels = true;
    bool m_bModal = false;
    int m_nPos = 0;
    int m_nPercent = -1;
    int m_nStep = 1;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nLines = 4;
    QLabel* m_pText;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
    QString m_strCancel;
};
