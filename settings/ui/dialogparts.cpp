/*
 * Builds the shared pieces of small dialogs and checks their number boxes. A dialog makes its
 * edits and button row here, then calls TakeNumberBox from its own accept and stays open when that
 * returns false.
 */
#include "settings/ui/dialogparts.h"

#include "geometry/textfunctions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

QHBoxLayout* DialogOkCancel(QDialog* dialog, const QString& okText)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    // accept is virtual, so a dialog's override runs on this click and can refuse to close. The
    // returned row still has to be added to a layout of the dialog.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QLineEdit* DialogEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

bool ReadNumberBox(const QLineEdit* edit, double* value)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (ok)
        *value = v;
    return ok;
}

bool TakeNumberBox(QLineEdit* edit, double* value, double min, double max)
{
    // Read into a local first, so a refused number does not reach the caller's value. With a range
    // of 0 to 10, "12" brings message 61716 and "abc" 61715.
    double v = 0;
    const bool number = ReadNumberBox(edit, &v);
    if (number && v >= min && v <= max) {
        *value = v;
        return true;
    }
    if (number)
        MessageBox(FormatStr(61716, Sprintf(QStringLiteral("%g"), min), Sprintf(QStringLiteral("%g"), max)),
                   MsgOk | MsgIconInformation);
    else
        MessageBoxId(61715, MsgOk | MsgIconInformation);
    edit->setFocus();
    edit->selectAll();
    return false;
}

QString NumberBoxText(double value)
{
    QString text;
    FormatMinDecimals(5, value, &text);
    return text;
}

} // namespace kv
