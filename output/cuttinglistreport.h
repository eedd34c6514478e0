#pragma once
// The cutting list of one trio of a model: its pattern pieces grouped by
// the class of their cutting information, with name, number, count, area
// and perimeter of each piece, sums per group and the model's accessories,
// written through the template text report under <DocumentPath>\Spec\.

#include "output/textreport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class CICLadderon;
class CICModel;
class CICModelTrio;

// What the reports take of the algorithm document.
struct CICReportAlgorithm
{
    QString path;          // the algorithm file (stored form)
    QString designation;
    QString author;
    // The file's last write as local time; invalid: not known.
    QDateTime modified;

    // The file name without folder and extension.
    QString Name() const;
};

struct CICCuttingListSettings
{
    int units = 2;               // DocumentSpecUnits
    QStringList modelTypes;      // lines of ModelTypes.txt
    CICTextReportSettings report;

    static CICCuttingListSettings FromAppParams();
};

namespace kv {

// Value index of a set's list 0 (sizes), 1 (heights) or 2 (fullnesses);
// empty for an index outside it.
QString LadderonListValue(const CICLadderon& set, int list, int index);
// "%.*lf" with the decimals, padded on the left to 10 characters.
QString SpecNumber(double value, int decimals);
// The ten name-part placeholders of a piece name in their table order
// (Left1_, Left1_D, Left2_, Left2_D, Left3_, Right1_, Right1_D, Right2_,
// Right2_D, Right3_), empty where the name defines none.
QStringList SpecNameParts(const QString& name);
// The model type of an algorithm name: the text before its first "_" (at a
// position above 0) matched against the first words of the type lines;
// false when none matches.
bool SpecModelType(const QString& algorithmName, const QStringList& modelTypes, QString* typeName);
// "%02d/%02d/%d" and "%02d:%02d:%02d" of a local time; 0 and -1 when the
// time is not known.
QString ReportDate(const QDateTime& time, QChar separator);
QString ReportTime(const QDateTime& time);
// The placeholders both reports take of the algorithm and the model's size
// set: $name$, $def$, $algdate$ (its parts joined by dateSeparator),
// $algtime$, $author$, $parm1$…$parm3$ and the base, smallest and largest
// values $basparm1$…$maxparm3$ (empty for an individual model).
void AddAlgorithmPlaceholders(CICTextReport& report, const CICReportAlgorithm& algorithm, QChar dateSeparator,
                              const CICModel& model);

}   // namespace kv

// Writes the cutting list of the reported trio into folder + type and
// shows it. The output that cannot be created is reported by the engine
// (user exception).
void WriteCuttingListReport(const CICModel& model, const CICModelTrio& reported, const CICReportAlgorithm& algorithm,
                              const QString& folder, const QString& type, const CICCuttingListSettings& settings,
                              bool show = true);
