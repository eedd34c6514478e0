#pragma once
// Pieces every dialog of the editor shares.

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace ladderon {

// OK and a cancel button at the right, named by their control ids; Cancel
// rejects, OK accepts unless the caller connects it itself.
struct OkCancel
{
    QHBoxLayout* row = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
OkCancel MakeOkCancel(QDialog* dialog, int okId = 1, int cancelId = 2, const QString& cancelText = QStringLiteral("Отмена"),
                      bool connectOk = true);

} // namespace ladderon
