#pragma once
// What a construction document holds, read without changing it, and what
// two readings differ in: the state a step taken back must give again
// (rows, cursor line, draft objects with their names, the next name of each
// name template), and the state a file keeps (what a save or an export
// writes and the open that follows reads back).

#include <QString>
#include <QStringList>

class CICGeomObject;
class CVuredaruzazDoc;

namespace kvwalk {

// A number to a tenth: the same construction run twice lands within it.
QString Rounded(double v);
// A geometry's class and rounded extent.
QString GeomText(const CICGeomObject& geom);

// The document as an undo, F9 or Ctrl+F9 must give it back.
struct DocState
{
    // "id operand" per algorithm row, "#" before a commented one.
    QStringList rows;
    int line = 0;
    // Per object of the draft the operators build into: its name, class
    // and where it lies (a variable: its value).
    QStringList objects;
    // "kind prefix -> name" for each template the draft's name templet has.
    QStringList nextNames;
};

DocState ReadDocState(CVuredaruzazDoc& doc);
// Empty when they agree; otherwise the first differences, expected first.
QString DiffDocStates(const DocState& expected, const DocState& actual);
// The same with only the rows and the cursor line compared.
QString DiffRows(const DocState& expected, const DocState& actual);
// The next names only.
QString DiffNextNames(const DocState& expected, const DocState& actual);
// expected with its row `row` taken out: what Ctrl+F9 leaves.
DocState WithoutRow(DocState expected, int row);
// What Ctrl+F9 from withRow leaves: the document as it was at the row,
// with the rows but that one. A name the row's objects had may come next:
// a counter goes one back, not to where the row found it.
DocState TakenOut(DocState atRow, const DocState& withRow, const DocState& actual, int row);

// What the document's file keeps.
struct StoredState
{
    QStringList rows;
    // "name|designation|formula|type|folder" per formula row ("#" before a
    // commented one).
    QStringList formulas;
    QString description;
    int unitIndex = 0;
    int flags = 0;
    int locked = 0;
    // "rows of each called algorithm"; the number of embedded modules.
    QStringList called;
    int modules = 0;
    // "name|designation" of each graded size sign of the document's own
    // set, when no other set is current: an open writes these rows afresh.
    QStringList setSizeSigns;
};

StoredState ReadStoredState(CVuredaruzazDoc& doc);
QString DiffStoredStates(const StoredState& written, const StoredState& read);
// What the export for the older versions (Файл/Экспорт/Экспорт для САПР
// "Кровета" версий 212-330) keeps of the document as it stands after the
// export, which the program's open reads back: what a save keeps, less the
// embedded modules, which those versions do not know.
StoredState ExportedForOldVersions(StoredState written);

} // namespace kvwalk
