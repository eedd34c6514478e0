#pragma once
// The grading rules of chosen pattern pieces as a rule table: for every
// point of a piece and every exported size the displacement of the point
// from its place in the base size, written through the template text
// report under <DocumentPath>\Norms\.

#include "output/cuttinglistreport.h"

#include <QString>
#include <QStringList>

class CICModel;
class CICModelLadderon;

struct CICNormsSettings
{
    int units = 2;   // DocumentNormUnits
    CICTextReportSettings report;

    static CICNormsSettings FromAppParams();
};

namespace kv {

// The value line of one point: nine blanks, then "%7.3lf, %7.3lf  " per
// size, four pairs a line, the lines after the first indented by nine
// blanks (no line end after the last).
QString NormsValueLine(const std::vector<double>& xs, const std::vector<double>& ys);

}   // namespace kv

// Writes the rules of the chosen piece names (flags in the order of the
// model's piece names) for the enabled trios that the formula table's set
// ranges over. sizes: the formula table's set; the model's current set
// gives the size-sign placeholders. False when a base trio or base piece
// is missing (its message shown; the lines written so far stay, the report
// is not shown).
bool WriteNormsExport(const CICModel& model, const CICModelLadderon& sizes, const std::vector<int>& chosen,
                      const CICReportAlgorithm& algorithm, const QString& folder, const QString& type,
                      const CICNormsSettings& settings, bool show = true);
