#pragma once
// The new-algorithm page: one data set in an editable grid. Edits go into
// the data set directly and mark the page modified; keeping or dropping
// them is the owner's matter.

#include "settings/ui/proppage.h"

class CICDataSet;
class CICDbGrid;

class CICPropPageInitAlg : public CICPropPage
{
    Q_OBJECT
public:
    enum { IDD = 106, IDC_GRID = 1011 };

    explicit CICPropPageInitAlg(QWidget* parent = nullptr);
    ~CICPropPageInitAlg() override;

    // Set by the owner before the page is first shown (not owned).
    void SetDataSet(CICDataSet* dataSet) { m_pDataSet = dataSet; }
    CICDbGrid* Grid() const { return m_grid; }

    // A cell still being typed into is stored before the sheet reads the
    // page's mark.
    bool OnKillActive() override;

protected:
    void OnInitDialog() override;

private:
    CICDbGrid* m_grid;
    CICDataSet* m_pDataSet = nullptr;
};
