#pragma once
// A combo box filled from the string table.

#include <QComboBox>

class CICComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // A missing string shows "Can'n load string by id = %d from resource"
    // and ends the caller's initialisation with the user exception.
    void AddStringById(unsigned id);
    void AddString(const QString& text) { addItem(text); }
};
