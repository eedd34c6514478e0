#pragma once
// Column helpers shared by the settings tables.

class CICDataSet;
class CICField;

namespace kv {

// A column with a caption from the string table (0: none) and a width in
// pixels (0: not set).
CICField* AddTableColumn(CICDataSet& table, CICField* field, unsigned caption, int width = 0, bool readOnly = false);
// The read-only column "N" that shows each record's row number, sized in
// characters.
CICField* AddRowNumberColumn(CICDataSet& table, int chars);

} // namespace kv
