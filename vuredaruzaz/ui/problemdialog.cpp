/*
 * Edits one multi-line text in a modal dialog. The text and an optional caption are set before
 * exec(), which copies them into the widgets and then runs the event loop. accept() copies the
 * editor back into the same string, so after a cancel GetText() still returns what was set.
 */
#include "vuredaruzaz/ui/problemdialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CICProblemDialog::CICProblemDialog(QWidget* parent)
    : QDialog(parent), m_pEdit(new QPlainTextEdit(this)), m_pSave(new QPushButton(QStringLiteral("Сохранить"), this))
{
    setWindowTitle(QStringLiteral("Описание проблемы"));
    setProperty("helpContext", int(HELP_CONTEXT));
    m_pEdit->setObjectName(QStringLiteral("1092"));
    // Return starts a new line; only the button saves.
    m_pEdit->setTabChangesFocus(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_pSave->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_pSave, &QPushButton::clicked, this, &CICProblemDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pSave);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(buttons);
    resize(560, 380);
}

void CICProblemDialog::OnInitDialog()
{
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    if (!m_strText.isEmpty())
        m_pEdit->setPlainText(m_strText);
}

// The widgets are filled here and not in the constructor, because the caller sets its members in
// between.
int CICProblemDialog::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CICProblemDialog::accept()
{
    m_strText = m_pEdit->toPlainText();
    QDialog::accept();
}
