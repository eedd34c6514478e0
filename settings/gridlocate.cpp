/*
 * Moves a data set to the first shown record that matches the typed text, or makes that text the
 * prefix of the active filter. The two functions do not call each other; the caller keeps lastText
 * between searches.
 */
#include "settings/gridlocate.h"

#include "settings/auxfilters.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

bool LocateInDataSet(CICDataSet* dataSet, CICField* field, const QString& text, bool ignoreCase, QString& lastText)
{
    if (dataSet == nullptr || field == nullptr || text == lastText || dataSet->GetNumShowRecords() == 0)
        return false;
    // Noted before the search, so that a text without a match is not searched for again.
    lastText = text;
    if (BYTE* current = dataSet->GetCurRecordPtr()) {
        if (field->GetAsString(current).startsWith(text))
            return true;
    }
    const auto cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Cutting each value to this length makes the comparison a prefix test: for a text of 3
    // characters, only the first 3 count.
    const int n = int(text.size());
    int found = -1;
    dataSet->LockControls();
    for (int position = 0; position < dataSet->GetNumShowRecords(); ++position) {
        const int row = dataSet->GetRecordRealNumber(position);
        if (QString::compare(field->GetAsString(dataSet->GetRecordPtr(row)).left(n), text, cs) == 0) {
            found = row;
            break;
        }
    }
    if (found >= 0)
        dataSet->GotoRecord(found);
    dataSet->UnLockControls(0);
    dataSet->ShowActiveRecord();
    return found >= 0;
}

bool ApplyLocateFilter(CICDataSet* dataSet, const QString& text)
{
    if (dataSet == nullptr)
        return false;
    auto* filter = dynamic_cast<CICDataSetFieldSortFilterFixStr*>(dataSet->GetActiveFilter());
    if (filter == nullptr)
        return false;
    filter->m_strPrefix = text.toUpper();
    dataSet->SetFilter(filter);
    dataSet->First();
    dataSet->FullUpdateControls();
    return true;
}
