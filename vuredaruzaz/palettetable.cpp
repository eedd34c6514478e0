/*
 * Builds the main palette's table from the operator catalogue and works out which palette a
 * command selects. FromCatalogue takes names and flags, BuildMainColumns spreads the names over
 * columns by flag, and FillMainTable writes those columns as rows. Titles, columns and grid width
 * all pass the column setting through MainColumnCount, so they agree on the number.
 */
#include "vuredaruzaz/palettetable.h"

#include "platform/strings.h"
#include "settings/auxtables.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "tabulon/field.h"

#include <algorithm>

namespace PaletteRules {

// The answer -1 means that the command selects no palette; it must be told apart from 0, which is
// a valid kind.
int CommandKind(unsigned command)
{
    switch (command) {
    case 33014: return KindMain;
    case 32828: return 0;
    case 32829: return 1;
    case 32830: return 2;
    case 32831: return 4;
    case 32832: return 8;
    case 32833: return 32;
    case 32834: return 64;
    case 32835: return 128;
    case 32836: return 256;
    case 32837: return 512;
    default: return -1;
    }
}

int NextKind(int current, int commandKind, bool categoriesFollow)
{
    // Kind 0 holds its place unless the categories follow; from any other kind the command's kind
    // is taken as it is, -1 included.
    if (current == 0 && !categoriesFollow)
        return 0;
    return commandKind;
}

int MainColumnCount(int setting)
{
    // A setting of 0 or less counts as 1, so BuildMainColumns has a first column to write to.
    return std::clamp(setting, 1, MaxColumns);
}

QList<unsigned> MainColumnTitleIds(int columns)
{
    switch (MainColumnCount(columns)) {
    case 1: return {3081};
    case 2: return {16979, 16980};
    case 3: return {17051, 17052, 17053};
    default: return {17051, 17052, 17053, 17054};
    }
}

QList<QStringList> BuildMainColumns(const std::vector<CICPaletteOperator>& operators, int columns)
{
    const int n = MainColumnCount(columns);
    QList<QStringList> result(n);
    for (const CICPaletteOperator& op : operators) {
        // A hidden operator is in no palette, the main one included.
        if ((op.flags & FlagMain) == 0 || (op.flags & FlagExcluded) != 0)
            continue;
        const uint32_t f = op.flags;
        switch (n) {
        case 1:
            result[0] << op.name;
            break;
        case 2:
            // With two columns each operator lands in exactly one of them.
            result[(f & FlagPieces) ? 1 : 0] << op.name;
            break;
        case 3:
            // From three columns on the tests are independent: an operator with FlagCreates and
            // FlagChanges is listed in both columns, and one with none of the tested flags in no
            // column.
            if (f & FlagCreates)
                result[0] << op.name;
            if (f & FlagChanges)
                result[1] << op.name;
            // The two flags share a column here, so an operator with both is listed once; with
            // four columns it appears in two.
            if (f & (FlagMakesPieces | FlagPieceAttributes))
                result[2] << op.name;
            break;
        default:
            if (f & FlagCreates)
                result[0] << op.name;
            if (f & FlagChanges)
                result[1] << op.name;
            if (f & FlagMakesPieces)
                result[2] << op.name;
            if (f & FlagPieceAttributes)
                result[3] << op.name;
            break;
        }
    }
    // Each column is sorted by itself, so names in the same row of the table have nothing to do
    // with each other.
    for (QStringList& column : result)
        std::sort(column.begin(), column.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return result;
}

void FillMainTable(CICDataSetStringArray& table, const QList<QStringList>& columns, const QStringList& titles)
{
    table.CreateFields(int(columns.size()), titles);
    qsizetype rows = 0;
    // The longest column sets the number of rows: columns of 3 and 5 names give 5 rows, and the
    // first column's last two cells are not written.
    for (const QStringList& column : columns)
        rows = std::max(rows, column.size());
    for (qsizetype row = 0; row < rows; ++row) {
        table.Append();
        for (int c = 0; c < int(columns.size()); ++c)
            if (row < columns[c].size())
                table.GetField(c)->SetAsString(columns[c][row]);
        table.Post();
    }
    for (int c = 0; c < table.GetNumFields(); ++c)
        table.GetField(c)->SetReadOnly(1);
    table.First();
}

std::vector<CICPaletteOperator> FromCatalogue(const CICOperatorDefinitions& catalogue)
{
    std::vector<CICPaletteOperator> list;
    for (int row = 0; row < catalogue.GetNumRecords(); ++row) {
        CICPaletteOperator op;
        op.name = catalogue.GetField(CICOperatorDefinitions::colName)->GetAsString(catalogue.GetRecordPtr(row));
        // An operator without a definition keeps its initial flags and still enters the list, so
        // list positions match catalogue rows.
        if (const CICOperatorDefinition* definition = catalogue.GetDefinition(row))
            op.flags = definition->GetFlags();
        list.push_back(op);
    }
    return list;
}

int GridWidth(int kind, int columnWidth, int columns)
{
    // A column width of 210 with 3 columns gives 200 * 3 + 60 = 660. The other kinds have a fixed
    // width, whatever the column arguments.
    if (kind == KindMain)
        return (columnWidth - 10) * MainColumnCount(columns) + 60;
    return 580;
}

} // namespace PaletteRules
