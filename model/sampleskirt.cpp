/*
 * Turns a tab-separated text resource into a filled sample. ReadSampleSkirt sorts the lines by
 * their first field into plain lists, and FillSampleSkirt writes those lists into the algorithm,
 * the formula table and the model. An unreadable resource gives empty lists, and the filling step
 * then still sets up the standard set and the first measurement document.
 */
#include "model/sampleskirt.h"

#include "interpreter/algorithm.h"
#include "model/formulas.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/standardset.h"
#include "tabulon/field.h"

#include <QFile>

namespace kv {

SampleAlgorithm ReadSampleSkirt()
{
    SampleAlgorithm sample;
    QFile file(QStringLiteral(":/samples/skirt-block.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return sample;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        const QString kind = fields.front().trimmed();
        if (kind == QLatin1String("d") && fields.size() >= 2) {
            sample.description = fields[1].trimmed();
        } else if ((kind == QLatin1String("f") || kind == QLatin1String("m")) && fields.size() >= 4) {
            // The fields in the text run designation, text, name, which is the order of Entry; the
            // calls that add rows take the name first.
            const SampleAlgorithm::Entry entry{fields[1].trimmed(), fields[2].trimmed(), fields[3].trimmed()};
            (kind == QLatin1String("f") ? sample.formulas : sample.measures).append(entry);
        } else if (bool ok = false; fields.size() >= 2 && (kind.toInt(&ok), ok)) {
            // A number as first field is an operator id, and the second field is its operand. A
            // line that fits none of the branches is skipped without a message.
            sample.rows.append({kind.toInt(), fields[1].trimmed()});
        }
    }
    return sample;
}

void FillSampleSkirt(const SampleAlgorithm& sample, CICAlgorithm& algorithm, CICFormulas& formulas, CICModel& model,
                     CICAlgorithmDocument* document)
{
    algorithm.RecreateData(0);
    for (const auto& [id, operand] : sample.rows) {
        algorithm.Append();
        algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        algorithm.SetOperand(operand);
        algorithm.Post();
    }
    algorithm.Append();
    algorithm.Post();
    algorithm.SetCurrentLine(0);

    formulas.RecreateData(0);
    for (const SampleAlgorithm::Entry& f : sample.formulas)
        formulas.AppendFormula(f.name, f.designation, f.text);

    FillStandardSetReference(model.GetMainLadderon());
    // This must precede GetDocument(0), which relies on a first document being there.
    model.EnsureDefaultDocument(document);
    CICMeasureReportWithRealValues* measures = model.GetDocument(0);
    for (const SampleAlgorithm::Entry& m : sample.measures)
        measures->AppendRow(m.name, m.designation, m.text);
}

} // namespace kv
