#pragma once
// The search box above a grid dialog's grid.

#include <QLineEdit>
#include <QString>

class CICDataSet;
class CICDbGrid;
class CICField;

// The search box: typing moves the grid's data set to the first record
// whose field begins with the text; in filter mode the text also narrows the
// data set's fixed-string filter.
class CICLocateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CICLocateEdit(QWidget* parent = nullptr);

    void Bind(CICDbGrid* grid, CICDataSet* dataSet, CICField* field);
    void SetField(CICField* field) { m_pField = field; }
    void ClearLastText() { m_strLastText.clear(); }
    // The search of the current text; true when a record was found.
    bool Search();

    bool m_bIgnoreCase = false;
    bool m_bFilterMode = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CICField* m_pField = nullptr;
    CICDataSet* m_pDataSet = nullptr;
    CICDbGrid* m_pGrid = nullptr;
    QString m_strLastText;
};
