#pragma once
// The search of a grid dialog's locate box over its data set, and the
// narrowing of a sorted list by what was typed there.

#include <QString>

class CICDataSet;
class CICField;

// The search of the locate box: moves the data set to the first shown
// record whose field text begins with the text (without case when
// ignoreCase). Runs only when the text differs from lastText (which it
// updates) and some record is shown; no match leaves the current record.
// True when a record was found (or the current one already matched).
bool LocateInDataSet(CICDataSet* dataSet, CICField* field, const QString& text, bool ignoreCase,
                     QString& lastText);

// Filter mode of the locate box: the text in capitals becomes the prefix of
// the active fixed-string filter, which is applied again; the data set goes
// to its first record. False when the active filter is not such a filter.
bool ApplyLocateFilter(CICDataSet* dataSet, const QString& text);
