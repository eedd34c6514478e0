#pragma once
// The form of the size-sign set editor: the current grading table's number
// and name, its nine range positions in locked lists and the size-sign
// rows in a data-bound grid. The view commits its edits into the set only
// when the document asks (CLadderonDoc::CommitEdits).

#include "ladderon/ladderondoc.h"

#include <QWidget>

class CICDbGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

class CLadderonView : public QWidget, public CLadderonDocView
{
    Q_OBJECT
public:
    enum : int {
        IDC_GRID = 1018,
        IDC_NAME = 1242,
        IDC_NUMBER = 1061,
        IDC_PARAM1 = 1030,
        IDC_BASE_SIZE = 1020,
        IDC_BASE_HEIGHT = 1021,
        IDC_MIN_SIZE = 1022,
        IDC_MAX_SIZE = 1023,
        IDC_MIN_HEIGHT = 1024,
        IDC_MAX_HEIGHT = 1025,
        IDC_BASE_FULLNESS = 1026,
        IDC_MIN_FULLNESS = 1027,
        IDC_MAX_FULLNESS = 1028,
        IDC_UNLOCK = 1048,
        IDS_TABLE_NUMBER = 3062,
        kHelpContext = 10007,
    };

    explicit CLadderonView(CLadderonDoc& doc, QWidget* parent = nullptr);
    ~CLadderonView() override;

    CLadderonDoc& GetDocument() const { return m_doc; }
    CICDbGrid* Grid() const { return m_grid; }
    QLineEdit* NameEdit() const { return m_name; }
    QLabel* NumberLabel() const { return m_number; }
    QLabel* ParamLabel(int p) const { return m_param[p]; }
    // The list of a control id (1020 to 1028), or null.
    QComboBox* RangeCombo(int id) const;
    QPushButton* UnlockButton() const { return m_unlock; }

    void OnUpdate() override;
    void CommitToTable() override;
    void LockRangeCombos();
    void UnlockRangeCombos();
    // 40855: every grid row as high as its text.
    void NormalizeRows();
    // Copy, cut and paste go to the focused edit box (the cell editor too).
    static void EditCommand(int id);
    // The grid printed with the table name as the page header.
    bool PrintTo(QPrinter& printer);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which table index a list holds: parameter and role.
    struct ComboRole
    {
        int id;
        int param;
        int role;   // 0 minimum, 1 maximum, 2 base
    };
    static const ComboRole kRoles[9];

    // The columns widened to the grid's width, then the rows fitted to them.
    void FitGrid();

    CLadderonDoc& m_doc;
    CICDbGrid* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_param[3] = {};
    QComboBox* m_combos[9] = {};
    QPushButton* m_unlock = nullptr;
};
