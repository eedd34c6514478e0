#pragma once
// The standard size-sign set that ships with the suite: women's typical
// figures by bust girth (size), height and fullness group, with the body
// measurements a skirt or a dress block is drafted from. A first start writes
// it into the size-sign folder; the sample algorithm grades by it.

#include <QString>

class CICLadderon;
class CICModelLadderon;

namespace kv {

// The set's name: its file is this name with ".grd" in the size-sign folder.
QString StandardSetName();

// Fills a set with the women's figures: names, values, presence of the
// combinations, the measurements and their two grading tables, each with
// the description that documents them. No author. Values in centimetres.
void FillStandardSet(CICLadderon& set);

// The first start's copy of the set: "<name>.grd" in the size-sign folder
// (made when missing), its author the user the program started for. False
// when the folder is not given, already holds the set or the file could
// not be written.
bool InstallStandardSet(const QString& folder, const QString& author);

// A model's reference to the standard set: its name, the base figure
// 164-88-96 (size 88, height 164, fullness 2) and the whole range of the
// set, with the set's grading information filled in.
void FillStandardSetReference(CICModelLadderon& ref);

} // namespace kv
