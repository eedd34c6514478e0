/*
 * Builds the shared OK and cancel row; the buttons belong to the dialog, while the row has no
 * parent until the caller adds it to a layout.
 */
#include "ladderon/ui/dialogparts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ladderon {

OkCancel MakeOkCancel(QDialog* dialog, int okId, int cancelId, const QString& cancelText, bool connectOk)
{
    OkCancel parts;
    parts.row = new QHBoxLayout;
    parts.row->addStretch(1);
    parts.ok = new QPushButton(QStringLiteral("OK"), dialog);
    parts.ok->setObjectName(QString::number(okId));
    parts.cancel = new QPushButton(cancelText, dialog);
    parts.cancel->setObjectName(QString::number(cancelId));
    parts.row->addWidget(parts.ok);
    parts.row->addWidget(parts.cancel);
    // accept is virtual, so the click runs a dialog's own override where there is one.
    if (connectOk)
        QObject::connect(parts.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(parts.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return parts;
}

} // namespace ladderon
