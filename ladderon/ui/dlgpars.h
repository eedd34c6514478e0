#pragma once
// "Допустимые сочетания параметров размножения": the presence codes of a
// set, one grid of sizes by heights per fullness; a code below 1 marks a
// combination that is not allowed. Enter and Esc end or cancel a cell edit
// and never close the dialog.

#include "ladderon/setproperties.h"

#include <QDialog>

class CGridCtrl;
class CLadderonDoc;
class QLabel;
class QListWidget;

class CDlgPars : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        IDC_FULLNESS = 4012,
        IDC_FULLNESS_NAME = 4013,
        IDC_GRID = 4014,
        IDC_AUTO_X = 1016,
        IDC_AUTO_Y = 1017,
        IDC_OK = 4025,
        kHelpContext = 98308,
    };
    explicit CDlgPars(CLadderonDoc& doc, QWidget* parent = nullptr);

    void OnInitDialog();
    // 0: the shown fullness's codes into the grid; 1: the grid back.
    void ExchangeGrid(int direction);
    void OnFullnessChanged(int row);
    void OnAutoX();
    void OnAutoY();
    void OnButtonOk();

    const CLadderonPresenceCodes& Codes() const { return m_codes; }
    int ShownFullness() const { return m_nShown; }
    CGridCtrl* Grid() const { return m_grid; }
    QListWidget* FullnessList() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CLadderonDoc& m_doc;
    CLadderonPresenceCodes m_codes;
    int m_nShown = 0;
    CGridCtrl* m_grid = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_label = nullptr;
    bool m_bInit = false;
};
