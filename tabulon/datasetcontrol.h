#pragma once
// A window bound to a data set. The data set calls it synchronously with the
// message numbers 3024 to 3031 (WM_DATASET_*) and their parameters. A
// control unbinds itself from every data set when it is destroyed, so a data
// set only ever talks to controls that still exist.

#include <vector>

class CICDataSet;

class CICDataSetControl
{
public:
    CICDataSetControl() = default;
    CICDataSetControl(const CICDataSetControl&) = delete;
    CICDataSetControl& operator=(const CICDataSetControl&) = delete;
    virtual ~CICDataSetControl();

    // wParam and lParam as the data set sends them (lParam: shown position).
    virtual void OnDataSetMessage(unsigned message, unsigned wParam, int lParam) = 0;
    // Repaint everything (CICDataSet::UpdateControls).
    virtual void InvalidateControl() = 0;
    // Drawing off while the data set is locked, on again after.
    virtual void SetControlRedraw(bool redraw) = 0;
    // Let go of a data set that frees its data.
    virtual void ReleaseDataSet(CICDataSet* dataSet) = 0;

    const std::vector<CICDataSet*>& GetBoundDataSets() const { return m_boundTo; }

private:
    friend class CICDataSet;
    std::vector<CICDataSet*> m_boundTo;
};
