#pragma once
// The one-number dialog: a caption, a prompt and a box for the number. Every
// dialog of the model and grading that asks for one number opens it.

#include <QDialog>
#include <QStringList>

class QLineEdit;

class CICDlgDoubleValue : public QDialog
{
    Q_OBJECT
public:
    // texts[0] the caption, texts[1] the prompt.
    CICDlgDoubleValue(const QStringList& texts, double value, QWidget* parent = nullptr);
    void accept() override;
    QLineEdit* Edit() const { return m_edit; }
    double m_dValue = 0.0;

private:
    QLineEdit* m_edit = nullptr;
};
