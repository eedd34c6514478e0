#pragma once
// Parts the small settings dialogs share: their "OK" and "Отмена" row, an
// edit named by its control id and number boxes read and written as the
// data exchange does.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace kv {

// "OK" or another text (control 1, the default button) and "Отмена" (2)
// at the right.
QHBoxLayout* DialogOkCancel(QDialog* dialog, const QString& okText = QStringLiteral("OK"));
// An edit whose object name is its control id.
QLineEdit* DialogEdit(QWidget* parent, int id);
// The box's number; false for text that is none.
bool ReadNumberBox(const QLineEdit* edit, double* value);
// The box's number when it lies within [min, max]. Otherwise the data
// exchange's message (61715 for text that is no number, 61716 with the
// range), and the box takes the focus with its text selected.
bool TakeNumberBox(QLineEdit* edit, double* value, double min = -1e300, double max = 1e300);
// A number as a number box shows it: the fewest decimals, at most five.
QString NumberBoxText(double value);

} // namespace kv
