#pragma once
// The combinations of the grading preview: a lower and an upper value of
// each grading parameter, and whether combinations that are not allowed or
// lie outside every grading table may be included.

#include "ladderon/gradationchoice.h"

#include <QDialog>
#include <memory>
#include <vector>

class CICLadderon;
class CICTrio;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CICDlgChoiseGradation : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_MIN1 = 1038,
        IDC_MAX1 = 1041,
        IDC_LABEL1 = 4044,
        IDC_ALLOW_INVALID = 1368,
        IDC_ALLOW_OUTSIDE = 1369,
        IDC_BY_GIVEN_SIZES = 1395,
        IDC_CHOOSE_SIZES = 1396,
        // The help of dialog 137.
        kHelpContext = 0x20000 + 137,
    };
    explicit CICDlgChoiseGradation(CICLadderon& set, QWidget* parent = nullptr);
    ~CICDlgChoiseGradation() override;

    void FillRangeLists();
    // The trio list and the flags from the lists and the checks.
    void BuildTrios();
    void OnGradeByGivenSizes();
    // The trio choice over the built trios; its Cancel gives the colours back.
    void OnChooseSizes();
    void accept() override;

    // The caller's result after OK, owned by the dialog.
    std::vector<CICTrio*> Trios() const;
    int Flags() const { return m_nFlags; }

    QComboBox* MinList(int p) const { return m_min[p]; }
    QComboBox* MaxList(int p) const { return m_max[p]; }
    QCheckBox* Check(int id) const;
    QPushButton* ChooseSizesButton() const { return m_choose; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CICLadderon& m_set;
    std::vector<std::unique_ptr<CICTrio>> m_arTrios;
    int m_nFlags = 0;
    QLabel* m_labels[3] = {};
    QComboBox* m_min[3] = {};
    QComboBox* m_max[3] = {};
    QCheckBox* m_invalid = nullptr;
    QCheckBox* m_outside = nullptr;
    QCheckBox* m_given = nullptr;
    QPushButton* m_choose = nullptr;
    bool m_bInit = false;
};
