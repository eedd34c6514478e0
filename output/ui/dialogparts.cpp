/*
 * Turns numbers into dialog text and back, and builds the button row the dialogs share. NumberText
 * writes a value so that kv::ParseDouble reads it back unchanged. The two ReadEdit overloads parse
 * the trimmed text and write to the caller's variable only on success; otherwise Refuse shows the
 * message and selects the text for retyping.
 */
#include "output/ui/dialogparts.h"

#include "platform/strings.h"

#include "platform/messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace kv::outputui {

QString NumberText(double value)
{
    // Tries 0 to 15 decimals and stops at the first text that reads back equal: 0.39 fails as "0"
    // and "0.4" and returns as "0.39".
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        for (int decimals = 0; decimals <= 15; ++decimals) {
            const QString text = kv::Sprintf(QStringLiteral("%.*f"), decimals, value);
            if (kv::ParseDouble(text) == value)
                return text;
        }
    }
    return kv::Sprintf(QStringLiteral("%.17g"), value);
}

namespace {

void Refuse(QLineEdit* edit, const QString& message)
{
    kv::MessageBox(message, kv::MsgOk | kv::MsgIconInformation);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

bool ReadEdit(QLineEdit* edit, double& value)
{
    bool ok = false;
    const double v = kv::ParseDouble(edit->text().trimmed(), &ok);
    if (!ok) {
        Refuse(edit, QStringLiteral("Введите число."));
        return false;
    }
    value = v;
    return true;
}

bool ReadEdit(QLineEdit* edit, int& value)
{
    bool ok = false;
    const long long v = kv::ParseLong(edit->text().trimmed(), &ok);
    // The range is tested before narrowing, so 3000000000 is refused instead of wrapping.
    if (!ok || v < INT_MIN || v > INT_MAX) {
        Refuse(edit, QStringLiteral("Введите целое число."));
        return false;
    }
    value = int(v);
    return true;
}

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace kv::outputui
