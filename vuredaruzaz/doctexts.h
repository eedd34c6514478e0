#pragma once
// What accompanies an algorithm: its description, the picture of the
// model (beside the algorithm or in the pictures folder, edited in the
// graphics editor), the transliteration of its Cyrillic texts into Latin
// letters and a standard formula set added to its formula table.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CICDocOutputHost;
class CVuredaruzazDoc;

namespace DocTexts {
enum : unsigned {
    ID_DESCRIPTION = 32863,
    ID_PICTURE = 32862,
    ID_DELETE_PICTURE = 33045,
    ID_TRANSLATE = 32853,
    ID_STANDARD_FORMULAS = 32962,
    ID_SET_PASSWORD = 32905,
    ID_RETURN_TO_START = 32908,
    ID_RECALCULATE = 32793,

    IDS_DESCRIPTION = 3067,
    IDS_NO_PICTURE = 19011,
    IDS_DELETE_PICTURE = 19012,
    IDS_TRANSLATE = 3054,
    IDS_REPLACE_FORMULA = 3183,
    IDS_FILE_NOT_FOUND = 7529,
};

// 32863: the description in the text dialog; a change marks the document
// and its algorithm.
void Description(CVuredaruzazDoc& doc, CICDocOutputHost& host);

// The eight places of an algorithm's picture, in the order they are tried:
// beside the algorithm, then in the pictures folder, each as ".jpg",
// ".bmp", ".jpeg", ".png". The places beside an algorithm never saved are
// left out.
QStringList PictureCandidates(const QString& algorithmPath, const QString& pictureFolder);
// 32862: the first picture that exists opens in the graphics editor;
// without one the user picks a picture to copy beside the algorithm, or
// an empty one is made there.
void Picture(CVuredaruzazDoc& doc, CICDocOutputHost& host);
// 33045: after "Да" every picture of the algorithm is deleted.
void DeletePicture(CVuredaruzazDoc& doc);

// The 66 Cyrillic letters and their Latin replacements.
const QList<QPair<QChar, QString>>& TransliterationTable();
// The operand marks ",о\" ",О\" ",т\" ",Т\" become ",a\" ",A\" ",o\" ",O\".
QString ReplaceOperandMarks(const QString& operand);
// The table applied to a text.
QString Transliterate(const QString& text);
// 32853: after "Да" the algorithm's operands and the formula table's
// designations, names, formulas and table parameters are transliterated.
void Translate(CVuredaruzazDoc& doc, CICDocOutputHost& host);

// 32962: a standard formula set inserted after the leading size-sign rows
// (or at the current row); an existing designation is replaced only after
// "Да" to 3183. Nothing while the table shows the size signs.
void StandardFormulas(CVuredaruzazDoc& doc, CICDocOutputHost& host);
}
