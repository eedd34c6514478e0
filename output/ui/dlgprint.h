#pragma once
// Three small dialogs of the output side: the print parameters of the
// program, the choice of pattern pieces to print, and the digitizer
// tablet's settings.

#include <QDialog>
#include <QString>
#include <vector>

class CICModel;
class CICParamsCommon;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Параметры печати" (dialog 2036) over the program's settings.
class CICDlgPrtProp : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgPrtProp(QWidget* parent = nullptr);

    // Copies the settings in, shows them and applies the visibility rule.
    void OnInitDialog();
    int exec() override;
    // Refused while a margin is negative; otherwise every value goes into
    // the settings.
    void accept() override;
    // The calibration controls show while "Калибровать раздельно" is on.
    void UpdateCalibrationControls();
    // "..." beside X1, X2, Y1, Y2 (0-3).
    void OnCalibrate(int which);

    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;

    CICParamsCommon* m_pParams = nullptr;
    // Members mirroring the controls.
    int m_bFixingMarks = 0;
    int m_bFrame = 0;
    int m_bPageNumbers = 0;
    int m_nBottom = 0, m_nLeft = 0, m_nRight = 0, m_nTop = 0;
    double m_dYCorrection = 0;
    double m_dX1 = 0, m_dX2 = 0, m_dY1 = 0, m_dY2 = 0;
    int m_bSeparate = 0;
    double m_dXBase = 0, m_dYBase = 0;

private:
    // Members into the controls, and back (false with the message for a
    // field that is not a number).
    void ToControls();
    bool FromControls();
};

// "Выберите лекала для вывода" (dialog 2038): the model's piece names, any
// number of them chosen.
class CICGroupPrintDlg : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 98389 };
    explicit CICGroupPrintDlg(QWidget* parent = nullptr);
    ~CICGroupPrintDlg() override;

    void SetText1(const QString& text) { m_strText[0] = text; }
    void SetText2(const QString& text) { m_strText[1] = text; }
    void SetText3(const QString& text) { m_strText[2] = text; }
    void OnInitDialog();
    int exec() override;
    // One flag per listed name into the selection, the split boxes read.
    void accept() override;
    void SelectAll(bool on);

    QListWidget* List() const { return m_list; }
    QCheckBox* SplitBox(int i) const { return m_split[i]; }

    const CICModel* m_pModel = nullptr;
    std::vector<int>* m_pSelection = nullptr;
    int m_nSplitShown[3] = {0, 0, 0};
    int m_nSplitChecked[3] = {0, 0, 0};

private:
    QString m_strText[3];
    QLineEdit* m_caption[3] = {};
    QCheckBox* m_split[3] = {};
    QListWidget* m_list = nullptr;
};

// "Настройки планшета" (dialog 223).
class CICDlgDigitizerParams : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgDigitizerParams(QWidget* parent = nullptr);
    int exec() override;
    void Initialise();
    // The framework's number checks; the values into the members.
    void accept() override;
    // "Рассчитать" beside the input scale (0) or the y correction (1).
    void OnCalculate(int which);
    QLineEdit* Edit(int id) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dInputScale = 0;
    double m_dYCorrection = 0;

private:
    bool FromControls();
};
