/*
 * Unbinds a dying control, looping over a copy since RemoveControl may edit m_boundTo.
 */
#include "tabulon/datasetcontrol.h"

#include "tabulon/dataset.h"

CICDataSetControl::~CICDataSetControl()
{
    const std::vector<CICDataSet*> bound = m_boundTo;
    for (CICDataSet* dataSet : bound)
        dataSet->RemoveControl(this);
}
