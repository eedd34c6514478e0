#pragma once
// The trio dialogs: one trio definition within the grading range of a set
// ("Задание размера, роста и полноты"), and the grid of trios by size and
// height, one page per fullness ("Выбор размеров"), where trios are marked
// with colours or one is chosen.

#include "model/modeltriodef.h"
#include "model/triochoice.h"

#include <QDialog>
#include <vector>

class CGridCtrl;
class CICLadderon;
class CICModelLadderon;
class CICTrio;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class CICDlgChangeTrioDef : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpContext = 0x200D7 };
    explicit CICDlgChangeTrioDef(QWidget* parent = nullptr);

    void SetLadderon(const CICModelLadderon* set) { m_pLadderon = set; }
    void SetTrioDef(const CICModelTrioDef& def) { m_TrioDef = def; }
    const CICModelTrioDef& GetTrioDef() const { return m_TrioDef; }

    // Fills the labels and combos (on showing).
    void OnInitDialog();
    void accept() override;

    QComboBox* Combo(int i) const { return m_combo[i]; }
    QLabel* Label(int i) const { return m_label[i]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const CICModelLadderon* m_pLadderon = nullptr;
    CICModelTrioDef m_TrioDef;
    QLabel* m_label[3] = {};
    QComboBox* m_combo[3] = {};
    bool m_bInit = false;
};

class CICDlgChoiseTrio : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgChoiseTrio(QWidget* parent = nullptr);

    // Set before the dialog runs.
    std::vector<CICTrio*> m_arTrios;
    const CICLadderon* m_pLadderon = nullptr;
    CICModelTrioDef m_TrioDef;
    int m_nBaseSize = 0;
    int m_nBaseHeight = 0;
    int m_nBaseFullness = 0;
    int m_bMultiChoise = 1;
    // The result of single choice.
    CICTrio* m_pChosenTrio = nullptr;
    int GetChosenTrioIndex() const { return m_state.GetChosenTrioIndex(); }

    void OnInitDialog();
    void accept() override;
    // The grid's notifications (left and right clicks).
    void OnGridClick(int row, int column, bool right, bool ctrl);
    void OnBase();
    void OnPageChanged(int page);
    void OnFixedWidth(bool on);
    void OnWidthButton();
    void ApplyColumnWidth();

    CGridCtrl* Grid() const { return m_grid; }
    QListWidget* Pages() const { return m_pages; }
    QPushButton* WidthButton() const { return m_width; }
    const CICTrioChoice& State() const { return m_state; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage();
    // The dialog's size at opening, from the grid's columns and rows.
    void FitToGrid();
    void FitColumns();

    CICTrioChoice m_state;
    CGridCtrl* m_grid = nullptr;
    QListWidget* m_pages = nullptr;
    QLabel* m_pageLabel = nullptr;
    QCheckBox* m_fixed = nullptr;
    QPushButton* m_width = nullptr;
    int m_nColumnWidth = 50;
    int m_bFixedWidth = 0;
    int m_nFixedWidth = 50;
    bool m_bInit = false;
};
