#pragma once
// "Свойства типового набора размерных признаков": the three grading
// parameters with their names, value lists and base values, the length
// unit and the description. OK checks everything first; a failed check is
// shown and the dialog stays with the user's edits.

#include "ladderon/setproperties.h"

#include <QDialog>

class CLadderonDoc;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CDlgParmVal : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_NAME1 = 1000,
        IDC_VALUES1 = 1007,
        IDC_BASE1 = 1043,
        IDC_UNITS = 1046,
        IDC_CHANGE_UNITS = 1047,
        IDC_DESCRIPTION = 1049,
        IDC_OK = 1010,
        IDC_CANCEL = 1011,
        kHelpContext = 98307,
    };
    explicit CDlgParmVal(CLadderonDoc& doc, QWidget* parent = nullptr);

    void OnInitDialog();
    // Button 1010; the Enter key does nothing.
    void OnButtonOk();
    // Button 1047: the unit dialog on a copy of the unit.
    void OnChangeUnits();
    // The unit shown and applied on OK.
    void SetUnits(int units);
    int Units() const { return m_props.units; }

    QLineEdit* NameEdit(int p) const { return m_names[p]; }
    QPlainTextEdit* ValuesEdit(int p) const { return m_values[p]; }
    QLineEdit* BaseEdit(int p) const { return m_bases[p]; }
    QLineEdit* UnitsEdit() const { return m_units; }
    QPlainTextEdit* DescriptionEdit() const { return m_description; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CLadderonDoc& m_doc;
    CLadderonSetProperties m_props;
    QLineEdit* m_names[3] = {};
    QPlainTextEdit* m_values[3] = {};
    QLineEdit* m_bases[3] = {};
    QLineEdit* m_units = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_bInit = false;
};
