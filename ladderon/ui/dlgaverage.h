#pragma once
// "Усреднить по полнотам": two grading tables, each at a fullness of the
// user's choice, and the weight between them (a factor, or one over a
// divisor when the divisor is not about 0).

#include "ladderon/ladderondoc.h"

#include <QDialog>

class CICLadderon;
class QComboBox;
class QLineEdit;

class CICDlgAverage : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_TEXT1 = 1050,
        IDC_INDEX1 = 1052,
        IDC_CHOOSE1 = 1054,
        IDC_FULLNESS1 = 1056,
        IDC_FACTOR = 1059,
        IDC_DIVISOR = 1060,
        IDP_PARSE_REAL = 61715,
        // The help of dialog 136.
        kHelpContext = 0x20000 + 136,
    };
    explicit CICDlgAverage(const CICLadderon& set, QWidget* parent = nullptr);

    // Buttons 1054 and 1055: the table list, the current table preselected;
    // another side is an error.
    void OnBnClickedBtnTable(int side);
    void FillFullnessList(int side);
    // The fields read back: both numbers must be numbers, else the message
    // and the dialog stays.
    void accept() override;

    // After OK.
    const CLadderonAverage& Result() const { return m_result; }

    QLineEdit* TableText(int side) const { return m_text[side - 1]; }
    QComboBox* FullnessList(int side) const { return m_fullness[side - 1]; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QLineEdit* DivisorEdit() const { return m_divisor; }

private:
    const CICLadderon& m_set;
    CLadderonAverage m_result;
    QLineEdit* m_text[2] = {};
    QLineEdit* m_index[2] = {};
    QComboBox* m_fullness[2] = {};
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_divisor = nullptr;
};
