#pragma once
// Parts the output dialogs share: numbers as the dialogs show them and the
// OK and Cancel buttons.

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLineEdit;

namespace kv::outputui {

// The shortest plain text that reads back as the value ("1000", "0.3937",
// "1.005025125628140"); an exponent only for values beyond plain digits.
QString NumberText(double value);
// The number of an edit; text that is none gets the input message, the
// edit the focus, and false comes back.
bool ReadEdit(QLineEdit* edit, double& value);
bool ReadEdit(QLineEdit* edit, int& value);
// "OK" (object name "1", default) and "Отмена" ("2") wired to the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog);

} // namespace kv::outputui
