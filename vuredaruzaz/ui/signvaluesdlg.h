#pragma once
// The values behind a sign of the draft: one or two, each with its label,
// its text and a button to show the new position of its point with the
// mouse instead.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

class CICDlgStr2ValueDraftObjSign : public QDialog
{
    Q_OBJECT
public:
    // What closed the dialog.
    enum Result { kCancel = 0, kOk = 1, kMouse1 = 2, kMouse2 = 3 };

    CICDlgStr2ValueDraftObjSign(const QString& caption, const QStringList& labels, const QStringList& values,
                                QWidget* parent = nullptr);
    QStringList GetValues() const;
    int GetResult() const { return m_nResult; }
    QLineEdit* Edit(int i) const { return m_edits.value(i); }
    QPushButton* MouseButton(int i) const { return m_mouse.value(i); }

private:
    void Close(int result);

    QList<QLineEdit*> m_edits;
    QList<QPushButton*> m_mouse;
    int m_nResult = kCancel;
};
