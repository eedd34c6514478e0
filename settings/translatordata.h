#pragma once
// A two-column word table (Russian text, its translation) that a document
// loads from a file chosen by the user to translate one text column of one
// of its tables in place.

#include "tabulon/dataset.h"

#include <QString>

class CICField;

class CICTranslatorData : public CICDataSet
{
    KV_DECLARE_SERIAL(CICTranslatorData)
public:
    enum Column { colRusString = 0, colTransString };

    // The two columns and 10 empty rows, undo off.
    CICTranslatorData();

    // Reads the table from a data-set archive file. False when the file
    // cannot be opened; errors inside the archive are passed on to the
    // caller and leave the table as it was.
    bool LoadFromFile(const QString& path);

    // The translation of the first row whose Russian text equals the text:
    // false, result untouched, when there is none; true otherwise, the
    // result left as it was when that row's translation is empty.
    bool Translate(const QString& text, QString& result);

    // Translates the field of every record of the other table in place.
    void TranslateColumn(CICDataSet& table, CICField* field);
};
