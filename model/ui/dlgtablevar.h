/*
 * Exchanges data with the caller through public members instead of constructor arguments. They are
 * to be set before the first show, when OnInitDialog copies them into the controls, and read after
 * the dialog is accepted. The accessors hand out child widgets that the dialog continues to own.
 */
#pragma once
// The dialogs of table-type formulas: the parameters of a new table
// ("Параметры новой формулы табличного типа") and the rules from which the
// table editor rebuilds its headers ("Правила изменения заголовков
// таблицы").

#include <QDialog>
#include <QStringList>

class CICCalculator;
class CICFormulas;
class CICTableVar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Writes to m_pTableVar only when accept has passed its check. That needs m_pTableVar and
// m_pCalculator; m_pFormulas may stay null, which shortens the list of candidates. The dialog does
// not delete any of the three.
class CDlgNewTableVar : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgNewTableVar(QWidget* parent = nullptr);

    // The standard buttons appear only when this holds exactly three names; a single name may be
    // empty.
    QStringList m_arStandardNames;
    int m_bAllowSecond = 0;
    int m_bSwap = 0;
    int m_nRows = 2;
    int m_nColumns = 2;
    CICFormulas* m_pFormulas = nullptr;
    CICTableVar* m_pTableVar = nullptr;
    CICCalculator* m_pCalculator = nullptr;

    void OnInitDialog();
    void UpdateControls();
    void OnStandard(int button);   // 0..5: 1453..1458
    void accept() override;

    QComboBox* First() const { return m_first; }
    QComboBox* Second() const { return m_second; }
    QCheckBox* AllowSecond() const { return m_allow; }
    QCheckBox* SwapBox() const { return m_swap; }
    QPushButton* Standard(int i) const { return m_standard[i]; }
    QWidget* StandardGroup() const { return m_group; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Only the upper bound is checked, so i must not be negative.
    QString Name(int i) const { return i < m_arStandardNames.size() ? m_arStandardNames[i] : QString(); }
    QComboBox* m_first = nullptr;
    QComboBox* m_second = nullptr;
    QCheckBox* m_allow = nullptr;
    QCheckBox* m_swap = nullptr;
    QLabel* m_firstLabel = nullptr;
    QLabel* m_secondLabel = nullptr;
    QPushButton* m_standard[6] = {};
    QWidget* m_group = nullptr;
    bool m_bInit = false;
};

// In the arrays of two, index 0 is the first table parameter and 1 the second.
class CDlgTableGenerate : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgTableGenerate(QWidget* parent = nullptr);

    int m_nUnits = 2;
    int m_nDecimals = 1;
    double m_dSpin = 1.0;
    int m_bPresent[2] = {0, 0};
    QString m_strName[2];
    QString m_strCurrent[2];
    // Nonzero selects a range of m_arValues by index; zero selects numeric bounds with step and
    // width.
    int m_bList[2] = {0, 0};
    QString m_strStep[2];
    QString m_strMin[2];
    QString m_strMax[2];
    QString m_strWidth[2];
    QStringList m_arValues[2];
    // Indexes into m_arValues, where -1 means not known. For the dialog to show them, low may not
    // exceed the current index and high may not be below it.
    int m_nLow[2] = {-1, -1};
    int m_nCur[2] = {-1, -1};
    int m_nHigh[2] = {-1, -1};

    // The order also gives the second index of m_edit and m_spin and the row in the layout.
    enum Box { boxStep, boxMin, boxMax, boxWidth };
    void OnInitDialog();
    // A spin click (+1 up, -1 down) or leaving a box (0).
    void OnChange(int param, int box, int direction);
    void accept() override;

    QLineEdit* Edit(int param, int box) const { return m_edit[param][box]; }
    QComboBox* From(int param) const { return m_from[param]; }
    QComboBox* To(int param) const { return m_to[param]; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void ReadData();
    void ShowData();
    QLineEdit* m_edit[2][4] = {};
    QToolButton* m_spin[2][4][2] = {};
    QComboBox* m_from[2] = {};
    QComboBox* m_to[2] = {};
    QLabel* m_nameLabel[2] = {};
    QLabel* m_valueLabel[2] = {};
    QLabel* m_nameCaption[2] = {};
    QLabel* m_valueCaption[2] = {};
    // Step, minimum, maximum and width captions.
    QLabel* m_boxCaption[2][4] = {};
    bool m_bInit = false;
};
