#pragma once
// The operator palette apart from its window: which operators it lists
// under a category, how the designer's main operators are arranged in
// columns by their flags, and which category a command leads to.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CICDataSetStringArray;
class CICOperatorDefinitions;

// One catalogue operator as the palette sees it.
struct CICPaletteOperator
{
    QString name;
    uint32_t flags = 0;
};

namespace PaletteRules {
// Flags of an operator definition used by the palette.
enum : uint32_t {
    FlagPieces = 8,
    FlagMain = 0x400,
    FlagExcluded = 0x800,
    FlagCreates = 0x4000,
    FlagChanges = 0x8000,
    FlagMakesPieces = 0x10000,
    FlagPieceAttributes = 0x20000,
};
// The kind of the main operators table.
constexpr int KindMain = 1024;
constexpr int MaxColumns = 4;

// The kind of a category command (33014, 32828-32837), -1 for another.
int CommandKind(unsigned command);
// The kind after a category command: the command's, except that it stays 0
// when it was 0 and categories do not follow.
int NextKind(int current, int commandKind, bool categoriesFollow);

// The columns of the main operators table: the setting limited to 1..4.
int MainColumnCount(int setting);
// String ids of the column titles.
QList<unsigned> MainColumnTitleIds(int columns);
// The operators flagged 0x400 by column, each column sorted by name.
QList<QStringList> BuildMainColumns(const std::vector<CICPaletteOperator>& operators, int columns);
// The table: one text column per category column, as many rows as the
// longest, every field read-only.
void FillMainTable(CICDataSetStringArray& table, const QList<QStringList>& columns, const QStringList& titles);
// The operators of the catalogue with their definition's flags.
std::vector<CICPaletteOperator> FromCatalogue(const CICOperatorDefinitions& catalogue);
// Width of the palette's grid: for the main table (column width - 10) x
// columns + 60, else 580.
int GridWidth(int kind, int columnWidth, int columns);
}
