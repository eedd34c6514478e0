#pragma once
// A modal dialog with one multi-line text: the problem description of the
// support package, and with a caption of its own the algorithm's
// description and the layout recommendations.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class CICProblemDialog : public QDialog
{
    Q_OBJECT
public:
    enum : int { IDD = 3110, IDC_TEXT = 1092, HELP_CONTEXT = 10006 };

    explicit CICProblemDialog(QWidget* parent = nullptr);

    void SetText(const QString& text) { m_strText = text; }
    // The text as typed, after OK.
    QString GetText() const { return m_strText; }
    // Replaces the title when not empty; set before the dialog runs.
    QString m_strCaption;

    int exec() override;
    void accept() override;

    QPlainTextEdit* Edit() const { return m_pEdit; }
    QPushButton* SaveButton() const { return m_pSave; }

private:
    void OnInitDialog();

    QString m_strText;
    QPlainTextEdit* m_pEdit;
    QPushButton* m_pSave;
};
