#pragma once
// The sample algorithm of the suite: a straight skirt block drafted from the
// measurements of the standard women's set, kept as text in the resources
// (":/samples/skirt-block.txt"). A first start writes it as an algorithm
// document; the tests and the benchmarks grade it.

#include <QList>
#include <QPair>
#include <QString>

class CICAlgorithm;
class CICAlgorithmDocument;
class CICFormulas;
class CICModel;

namespace kv {

struct SampleAlgorithm
{
    // A row of the formula table or of the measurement document.
    struct Entry
    {
        QString designation;
        QString text;
        QString name;
    };
    QString description;
    QList<Entry> formulas;
    QList<Entry> measures;
    QList<QPair<int, QString>> rows;   // operator id, operand text
};

// Reads the sample; an empty one when the text cannot be read.
SampleAlgorithm ReadSampleSkirt();

// The algorithm's rows (and the empty row to type the next one into), the
// formula table's rows, the model's reference to the standard set with its
// grading information, and the rows of the model's first measurement
// document ("Табель мер", bound to the given algorithm document).
void FillSampleSkirt(const SampleAlgorithm& sample, CICAlgorithm& algorithm, CICFormulas& formulas,
                     CICModel& model, CICAlgorithmDocument* document);

} // namespace kv
