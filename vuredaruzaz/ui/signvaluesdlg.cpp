#include "vuredaruzaz/ui/signvaluesdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CICDlgStr2ValueDraftObjSign::CICDlgStr2ValueDraftObjSign(const QString& caption, const QStringList& labels,
                                                         const QStringList& values, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const int count = std::min<int>(int(labels.size()), 2);
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(labels[i], this);
        auto* edit = new QLineEdit(values.value(i), this);
        edit->setObjectName(QStringLiteral("value%1").arg(i + 1));
        auto* mouse = new QPushButton(QStringLiteral("Мышью"), this);
        mouse->setObjectName(QStringLiteral("mouse%1").arg(i + 1));
        mouse->setToolTip(QStringLiteral("Указать новое положение точки мышью"));
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(mouse, i, 2);
        m_edits << edit;
        m_mouse << mouse;
        const int result = i == 0 ? kMouse1 : kMouse2;
        connect(mouse, &QPushButton::clicked, this, [this, result] { Close(result); });
    }
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { Close(kOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { Close(kCancel); });
    if (!m_edits.isEmpty())
        m_edits.front()->setFocus();
}

QStringList CICDlgStr2ValueDraftObjSign::GetValues() const
{
    QStringList values;
    for (const QLineEdit* edit : m_edits)
        values << edit->text();
    return values;
}

void CICDlgStr2ValueDraftObjSign::Close(int result)
{
    m_nResult = result;
    if (result == kCancel)
        reject();
    else
        accept();
}
