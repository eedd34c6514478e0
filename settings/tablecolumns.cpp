/*
 * Adds a column to a settings table and sets it up, either from a field the caller has made or as
 * a new row-number field, and returns the field for further changes.
 */
#include "settings/tablecolumns.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fieldshowstr.h"

namespace kv {

CICField* AddTableColumn(CICDataSet& table, CICField* field, unsigned caption, int width, bool readOnly)
{
    table.AddField(field);
    // A caption of 0, or a width of 0 or less, leaves what the field already has.
    if (caption != 0)
        field->SetDisplayLabel(caption);
    if (width > 0)
        field->SetDisplayWidth(width);
    if (readOnly)
        field->SetReadOnly(1);
    return field;
}

CICField* AddRowNumberColumn(CICDataSet& table, int chars)
{
    auto* field = new CICFieldShowStr(&table, QStringLiteral("N"));
    field->m_pfnShowString = &CICDataSet::GetRowNum;
    table.AddField(field);
    field->SetDisplayLabel(QStringLiteral("N"));
    field->SetDisplayCharAmount(chars);
    field->SetReadOnly(1);
    field->SetVisible(1);
    return field;
}

} // namespace kv
