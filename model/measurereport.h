#pragma once
// Measurement documents of a model: rows of control measurements (name,
// designation, formula) evaluated for every trio, and real values measured
// on garments, one column per trio. The table report prints them by size
// and height for every fullness of the grading range.

#include "model/modeltriodef.h"
#include "tabulon/dataset.h"

#include <QString>
#include <QStringList>
#include <vector>

class CICAlgorithmDocument;
class CICModel;

class CICMeasureReport : public CICDataSet
{
    KV_DECLARE_SERIAL(CICMeasureReport)
public:
    enum Field { fldN, fldName, fldDef, fldFormula, fldValue, fldComment, fldRealValues };
    enum : unsigned { IDS_DEFAULT_NAME = 3038, IDS_MODEL_NOT_BUILT = 3040 };

    CICMeasureReport();
    void Serialize(CArchive& ar) override;
    void OnSetModified() override;

    virtual void CreateFields();
    virtual int GetRealValue(const CICModelTrioDef& trio, double* value, int row) const;
    virtual int FindRealValue(const CICModelTrioDef& trio, double* value, int row, int set) const;

    void SetName(const QString& name) { m_strName = name; }
    const QString& GetName() const { return m_strName; }
    // The name, with "_" when the one-dimensional table is chosen.
    QString GetDisplayName(bool oneDimensional) const;
    // <document folder>/Table/<display name>/<report name>.txt, where the
    // report name is the model's file title, after the display name and a
    // blank when the document type is added to the name.
    QString GetTextExportPath(const QString& documentFolder, bool oneDimensional, bool addType) const;
    // The report's file name without folder and extension (the table
    // report writes under this name), and the model's file title in it.
    QString GetReportFileName(bool oneDimensional, bool addType) const;
    QString GetModelFileTitle() const;
    void DeleteEmptyRows();
    void ConvertFormulaSeparators();
    void CopyFrom(CICMeasureReport& source, bool oneDimensional = false);
    // Row helpers.
    QString GetText(int row, int field) const;
    void AppendRow(const QString& name, const QString& def, const QString& formula);

    CICAlgorithmDocument* m_pDocument = nullptr;
    CICModel* m_pModel = nullptr;

protected:
    QString m_strName;
};

class CICMeasureReportWithRealValues : public CICMeasureReport
{
    KV_DECLARE_SERIAL(CICMeasureReportWithRealValues)
public:
    CICMeasureReportWithRealValues();
    void Serialize(CArchive& ar) override;
    void CreateFields() override;
    int GetRealValue(const CICModelTrioDef& trio, double* value, int row) const override;
    int FindRealValue(const CICModelTrioDef& trio, double* value, int row, int set) const override;

    void AddTrioColumn(const CICModelTrioDef& trio);
    void RemoveTrioColumn(int k);
    void SetRealValue(int row, int k, double value);
    // A row added after the trio columns, which has no real values, gets
    // 0.0 for each column.
    void EnsureRealValues(int row);
    bool HasRealValues(int row) const;
    int GetTrioColumnCount() const { return int(m_arTrios.size()); }

    std::vector<CICModelTrioDef> m_arTrios;
};

// The table report, made into lines of cells; the output layer writes them
// through the template report engine.
struct CICMeasureTableOptions
{
    bool oneDimensional = false;
    bool realValues = false;
    bool approxValues = false;
    double unitFactor = 1.0;   // from 0.1 mm to the display unit
    int decimals = 1;
};

struct CICMeasureTableRow
{
    // One line per height (two-dimensional form) or one line (one-dimensional).
    QString name;
    QString comment;
    QStringList heights;                 // the height column, per line
    std::vector<QStringList> cells;      // per line, one text per value column
};

struct CICMeasureTableBand
{
    QString title;                       // "%s = %s"
    QStringList columnTitles;            // the value columns
    std::vector<CICMeasureTableRow> rows;
};

// 0 when the model has not been built (message 3040 shown); bands get one
// entry per fullness of the range of the model's current set.
int BuildMeasureTable(const CICModel& model, int documentIndex, const CICMeasureTableOptions& options,
                      std::vector<CICMeasureTableBand>& bands, bool* hasComment = nullptr);
