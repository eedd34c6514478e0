#pragma once
// Algorithm files of the older DOS version ("ALGVERSION" and a date): their
// formulas, table formulas, operator lines, measurement documents,
// designation and size-sign set, read whole and then put into a new
// construction document; the DOS operators become lines of the
// construction language with their operands rewritten where the syntax
// changed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CICAlgorithm;
class CICFormulas;
class CICModel;

namespace kv {

// The size-sign set that a DOS algorithm names: set name and the base,
// smallest and largest size, height and fullness, as texts.
struct DosSizeSignSet
{
    QString name;
    QString baseSize, minSize, maxSize;
    QString baseHeight, minHeight, maxHeight;
    QString baseFullness, minFullness, maxFullness;
};

// The records of a DOS algorithm file, texts converted from code page 866.
struct DosAlgorithmFile
{
    struct Formula
    {
        QString name, designation, formula;
    };
    struct Value
    {
        QString designation, formula;
    };
    struct Operator
    {
        QString keyword, operand;
    };
    struct Table
    {
        QString designation, param1, param2;
        QString rows[16];
        QString columns[19];
        QString cells[19][16];   // [column][row]
    };
    struct Measurement
    {
        QString name, designation, formula, comment;
    };

    int version = 0;
    std::vector<Formula> formulas;
    std::vector<Value> values[5];
    std::vector<Operator> operators;
    std::vector<Table> tables;
    std::vector<Measurement> measurements[3];
    QStringList designationLines;
    bool hasTrailer = false;
    DosSizeSignSet trailer;   // from the size-sign trailer

    // The version of an 18-byte header, 0 when it is none of the four.
    static int HeaderVersion(const QByteArray& header);
    // Reads the whole file image. False with the message shown (the header
    // message for an unknown version, else the damaged-file message) when
    // it is refused; nothing is kept then.
    bool Parse(const QByteArray& bytes, const QString& fileName);
};

// What an import fills in the document.
struct DosAlgorithmTarget
{
    CICAlgorithm* algorithm = nullptr;
    CICFormulas* formulas = nullptr;
    CICModel* model = nullptr;
    void* document = nullptr;          // the measurement documents' owner
    QString designation;               // in: the document's; out: with the lines
    QChar tableSeparator = u';';
    QStringList documentNames;         // the settings' names of measurement documents
    // Whether the calculator evaluates a text in the document's state.
    std::function<bool(const QString&)> canEvaluate;
};

// Puts the records into the target as a new document takes them: formula
// rows, value rows, operator lines, table formulas, measurement documents,
// designation and the model's size-sign set.
void ApplyDosAlgorithm(const DosAlgorithmFile& file, DosAlgorithmTarget& target);

// One operator record: a new line inserted before the algorithm's current
// row, or the line before extended by a continuation record ("+", "*").
void ConvertDosOperatorRecord(const QString& keyword, const QString& operand, CICAlgorithm& algorithm);
// After the last record: operands rewritten for the construction language,
// notch-type lines expanded; the size-sign set of the model line, if any.
std::optional<DosSizeSignSet> RewriteDosOperands(CICAlgorithm& algorithm,
                                                 const std::function<bool(const QString&)>& canEvaluate);

// Every non-zero byte complemented (255 - b).
void InvertNonZeroBytes(char* bytes, qsizetype length);
// Only "-.1234567890", or any text with "|".
bool IsNumberLikeText(const QString& text);

} // namespace kv
