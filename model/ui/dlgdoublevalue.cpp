/*
 * Offers a number in a text box and returns it through m_dValue. OK closes the dialog only when
 * TakeNumberBox accepts the text; otherwise it stays open and m_dValue keeps its old value.
 */
#include "model/ui/dlgdoublevalue.h"

#include "settings/ui/dialogparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CICDlgDoubleValue::CICDlgDoubleValue(const QStringList& texts, double value, QWidget* parent)
    : QDialog(parent), m_dValue(value)
{
    // QStringList::value gives an empty string for a missing index.
    setWindowTitle(texts.value(0));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(texts.value(1), this);
    prompt->setObjectName(QStringLiteral("4664"));
    layout->addWidget(prompt);
    m_edit = kv::DialogEdit(this, 4665);
    m_edit->setText(kv::NumberBoxText(value));
    layout->addWidget(m_edit);
    layout->addLayout(kv::DialogOkCancel(this));
}

void CICDlgDoubleValue::accept()
{
    double value = 0;
    if (!kv::TakeNumberBox(m_edit, &value))
        return;
    m_dValue = value;
    QDialog::accept();
}
