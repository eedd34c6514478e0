#pragma once
// The table report of a measurement document: for every fullness of the
// model's grading range, the document's measurements by size and height
// (or by trio in the one-dimensional form), written through the template
// text-report engine into <document folder>\Table\<display name>\.

#include "model/measurereport.h"
#include "output/textreport.h"

#include <QString>

class CICModel;

struct CICMeasureTableReportSettings
{
    QString documentFolder;   // the stored "DocumentPath" folder
    bool addType = false;     // "Добавить тип документа в его название"
    CICMeasureTableOptions table;
    CICTextReportSettings report;

    // From the program's settings (document folder, the two name options,
    // the control-measurement units and the report's width and viewer) and
    // the profile section "DlgParamsShowDocument" ("RealValues",
    // "ApproxValues", both off by default); defaults without settings.
    static CICMeasureTableReportSettings FromAppParams();
};

// Writes the report of the model's document documentIndex and, with show,
// shows it. 0 when the model has not been built (message shown), else 1.
// An output that cannot be created is reported by the engine (user
// exception).
int WriteMeasureTableReport(const CICModel& model, int documentIndex, const CICMeasureTableReportSettings& settings,
                            bool show);
