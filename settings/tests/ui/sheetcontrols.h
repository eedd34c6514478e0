#pragma once
// Tests of settings sheets: what the pages show, control by control, and a
// change of every control as a user makes it.

#include "tabulon/grid/dbgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// What the shown pages of a sheet say, control by control: checks, radio
// buttons, fields, lists, sliders and the cells of grids.
inline QStringList ShownValues(const QList<QWidget*>& pages)
{
    QStringList values;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        QWidget* page = pages[index];
        const QString where = QString::number(index) + QLatin1Char('/');
        for (QWidget* w : page->findChildren<QWidget*>()) {
            const QString name = where + w->objectName() + QLatin1Char(' ');
            if (auto* button = qobject_cast<QAbstractButton*>(w); button != nullptr && button->isCheckable())
                values << name + QString::number(button->isChecked());
            else if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && !qobject_cast<QComboBox*>(w->parentWidget()))
                values << name + edit->text();
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                values << name + combo->currentText();
            else if (auto* slider = qobject_cast<QSlider*>(w))
                values << name + QString::number(slider->value());
            else if (auto* grid = qobject_cast<CGridCtrl*>(w))
                for (int row = 0; row < grid->GetRowCount(); ++row)
                    for (int col = 0; col < grid->GetColumnCount(); ++col)
                        values << name + QStringLiteral("%1,%2 ").arg(row).arg(col) + grid->GetItemText(row, col);
        }
    }
    return values;
}

// Changes every control of the page as a user would: a click on each check
// and on the first radio button of each group that is not chosen, a new
// value typed into each field (a number goes up by one), the next entry of
// each list and slider, a letter typed at the end of each grid's first
// cell, a click on each button (its dialog answered by the test's pickers,
// any other dialog cancelled).
inline void ChangeEveryControl(QWidget* page, const std::function<bool(QWidget*)>& leftAlone = {})
{
    QTimer cancelDialogs;
    cancelDialogs.setInterval(5);
    QObject::connect(&cancelDialogs, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancelDialogs.start();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || !w->isEnabled() || (leftAlone && leftAlone(w)))
            continue;
        if (auto* button = qobject_cast<QPushButton*>(w); button != nullptr && !button->isCheckable()) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!radio->isChecked() && radio->property("changedGroup").isNull()) {
                QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
                for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
                    other->setProperty("changedGroup", true);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->isReadOnly() || qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr)
                continue;
            bool number = false;
            const int value = edit->text().toInt(&number);
            bool real = false;
            const double decimal = edit->text().toDouble(&real);
            edit->setFocus();
            if (number || (real && decimal != 0.0)) {
                edit->selectAll();
                QTest::keyClicks(edit, number ? QString::number(value + 1) : QString::number(decimal * 1.5));
            } else {
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClicks(edit, QStringLiteral("z"));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->count() > 1) {
                combo->setFocus();
                QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
            }
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            slider->setFocus();
            QTest::keyClick(slider, slider->value() < slider->maximum() ? Qt::Key_Right : Qt::Key_Left);
        } else if (auto* grid = qobject_cast<CICDbGrid*>(w)) {
            if (grid->GetRowCount() <= grid->GetFixedRowCount())
                continue;
            grid->setFocus();
            grid->SetFocusCell(grid->GetFixedRowCount(), grid->GetColumnCount() - 1);
            QTest::keyClick(grid, Qt::Key_Return);
            if (QWidget* editor = grid->GetInPlaceControl()) {
                QTest::keyClick(editor, Qt::Key_End);
                QTest::keyClicks(editor, QStringLiteral("z"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
        }
    }
}
