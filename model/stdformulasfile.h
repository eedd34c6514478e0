#pragma once
// Standard formula sets: a formula table kept in a file of its own
// ("<name>.stdfrm" in the size-sign folder) with its length unit and its
// own size-sign set reference.
//
// Layout, little-endian: "kvstdformul" (11 bytes, no zero; read without
// regard to case), version (uint16: 2 written, 1 and 2 read), units code
// (int32), the formula table's data-set archive with all fields, the
// size-sign set reference. Version 2 keeps texts as UTF-16; after reading
// version 1 "," in formula texts becomes ";".

#include <QString>
#include <QStringList>

class CICFormulas;
class CICModelLadderon;

enum : unsigned {
    IDS_STDFRM_NEW_SET = 3181,
    IDS_STDFRM_NAME_CAPTION = 3180,
    IDS_STDFRM_DELETE = 3182,
    IDS_STDFRM_NAME_PROMPT = 4771,
};

constexpr int kStdFormulasVersion = 2;

// The file of a set: <folder>/<name>.stdfrm.
QString StandardFormulasPath(const QString& folder, const QString& name);

// Writes through a temporary file renamed over the target; CICException
// 2143 (folder), 2004 (file) or the write error on failure, the old file
// then kept.
void SaveStandardFormulas(CICFormulas& formulas, CICModelLadderon& set, const QString& path);
// 1 when read. A missing file shows "file<path>not exist" and throws the
// silent user exception; a wrong signature or version shows "Invalid
// stdformul file version!" and gives 0; an unreadable rest gives 0. On 0
// the table, the units and the set are as they were.
int LoadStandardFormulas(CICFormulas& formulas, CICModelLadderon& set, const QString& path);
