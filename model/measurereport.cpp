/*
 * Keeps a measurement report as a data set of rows and combines it with a built model into a table
 * ready for output. The base class defines the columns and changes rows by Append or Edit, field
 * writes and then Post; the subclass adds a hidden column with an array of real values per row.
 * Position k of such an array belongs to m_arTrios[k], so adding or removing a trio has to change
 * both. BuildMeasureTable reads the rows, the values computed for the model's trios and the real
 * values, and fills one band per fullness.
 */
#include "model/measurereport.h"

#include "interpreter/algorithmhost.h"
#include "model/model.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/doublevaluesarray.h"
#include "settings/tablecolumns.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldvarchar.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICMeasureReport, CICDataSet, 1)
KV_IMPLEMENT_SERIAL(CICMeasureReportWithRealValues, CICMeasureReport, 1)

namespace {

enum : unsigned {
    IDS_REPORT_NAME = 3056,
    IDS_REPORT_DEF = 3041,
    IDS_REPORT_FORMULA = 3043,
    IDS_REPORT_VALUE = 3044,
    IDS_REPORT_COMMENT = 3045,
};

// Threshold, not a value to compare for equality: BuildMeasureTable shows a computed value
// strictly below it as "*", while -1000000 itself is still printed as a number.
constexpr double kNoValue = -1000000.0;

} // namespace

CICMeasureReport::CICMeasureReport()
{
    CreateFields();
}

void CICMeasureReport::CreateFields()
{
    // Both the constructor and a loading Serialize come through here, so existing columns must not
    // be added twice.
    if (GetNumFields() > 0)
        return;
    // The order of the columns is fixed: the fld... constants are used as field indexes in
    // GetField, so a column inserted or moved here needs the same change there. The data is
    // created only after the last column is in place.
    kv::AddRowNumberColumn(*this, 3);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureName")), IDS_REPORT_NAME);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureDef")), IDS_REPORT_DEF, 100);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureFormula")), IDS_REPORT_FORMULA, 100);
    CICField* value = kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("MeasureValue")), IDS_REPORT_VALUE, 70);
    value->SetFieldKind(fkCalculated);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureComment")), IDS_REPORT_COMMENT, 60);
    CreateData(0);
    EnableRollback(0);
}

void CICMeasureReport::OnSetModified()
{
    CICDataSet::OnSetModified();
    // A report without a document is allowed; its changes then mark only the data set itself.
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(1);
}

int CICMeasureReport::GetRealValue(const CICModelTrioDef&, double*, int) const
{
    // A plain report has no real values: 0 means not found, and the output value is left
    // untouched.
    return 0;
}

int CICMeasureReport::FindRealValue(const CICModelTrioDef&, double*, int, int) const
{
    return 0;
}

QString CICMeasureReport::GetDisplayName(bool oneDimensional) const
{
    // The underscore keeps the one-dimensional form apart from the normal one. CopyFrom stores the
    // result as the copy's own name, so a one-dimensional copy of "M" is named "M_", and asking
    // that copy for its one-dimensional name gives "M__".
    return oneDimensional ? m_strName + QLatin1Char('_') : m_strName;
}

QString CICMeasureReport::GetTextExportPath(const QString& documentFolder, bool oneDimensional, bool addType) const
{
    // The display name is both a folder and, with addType, the start of the file name. Report "M"
    // of model "Coat", one-dimensional and with addType, gives Table/M_/M_ Coat.txt below the
    // document folder; without addType the file is Coat.txt in the same folder.
    const QString display = GetDisplayName(oneDimensional);
    return kv::JoinPath(kv::JoinPath(kv::JoinPath(documentFolder, QStringLiteral("Table")), display),
                        GetReportFileName(oneDimensional, addType) + QStringLiteral(".txt"));
}

QString CICMeasureReport::GetModelFileTitle() const
{
    // The model's name is its algorithm's file title (set when the algorithm
    // is opened or its model built); a model read alone keeps only the file
    // name it was stored with.
    if (m_pModel == nullptr)
        return QString();
    if (!m_pModel->GetName().isEmpty())
        return m_pModel->GetName();
    // Only the last suffix is dropped, so a stored file name "a.b.c" gives the title "a.b".
    return QFileInfo(kv::MapStoredPath(m_pModel->m_strFileName)).completeBaseName();
}

QString CICMeasureReport::GetReportFileName(bool oneDimensional, bool addType) const
{
    const QString title = GetModelFileTitle();
    return addType ? GetDisplayName(oneDimensional) + QLatin1Char(' ') + title : title;
}

QString CICMeasureReport::GetText(int row, int field) const
{
    // Reads straight from the given record, so the current record does not move. The loops below
    // rely on this to look at rows without selecting them.
    return GetField(field)->GetAsString(GetRecordPtr(row));
}

void CICMeasureReport::AppendRow(const QString& name, const QString& def, const QString& formula)
{
    // The field writes go to the record opened by Append and have to come before Post, which ends
    // the edit.
    Append();
    GetField(fldName)->SetAsString(name);
    GetField(fldDef)->SetAsString(def);
    GetField(fldFormula)->SetAsString(formula);
    Post();
}

void CICMeasureReport::DeleteEmptyRows()
{
    int current = m_nCurRecord;
    // Runs from the last row up, so a deletion shifts only rows that were already looked at. A row
    // counts as empty when name, definition and formula are; a comment alone does not keep it.
    for (int row = GetNumRecords() - 1; row >= 0; --row) {
        if (!GetText(row, fldName).isEmpty() || !GetText(row, fldDef).isEmpty()
            || !GetText(row, fldFormula).isEmpty() || !CanDeleteRecord(row))
            continue;
        GotoRecord(row);
        Delete();
        // Each deletion above the remembered row moves that row up by one. With five rows, current
        // 3 and rows 1 and 3 empty, deleting row 3 leaves current at 3 and deleting row 1 makes it
        // 2, which is the former row 4.
        if (row < current)
            --current;
    }
    const int n = GetNumRecords();
    // The clamp is needed when the remembered row was itself deleted at the end of the table. An
    // emptied table has no row to go to and is left alone.
    if (n > 0)
        GotoRecord(std::clamp(current, 0, n - 1));
}

void CICMeasureReport::ConvertFormulaSeparators()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        QString formula = GetText(row, fldFormula);
        // Rows without a comma are skipped before Edit, so they are not rewritten. In the others
        // every comma is replaced, "max(a,b)" becoming "max(a;b)", and the current record ends on
        // the last row changed.
        if (!formula.contains(QLatin1Char(',')))
            continue;
        formula.replace(QLatin1Char(','), QLatin1Char(';'));
        GotoRecord(row);
        Edit();
        GetField(fldFormula)->SetAsString(formula);
        Post();
    }
}

void CICMeasureReport::CopyFrom(CICMeasureReport& source, bool oneDimensional)
{
    // The range is inclusive, hence the count less one; for an empty source the last index is -1.
    AppendCopiedRows(&source, 0, source.GetNumRecords() - 1);
    m_strName = source.GetDisplayName(oneDimensional);
}

void CICMeasureReport::Serialize(CArchive& ar)
{
    // The columns have to exist before the data set reads its rows into them; on a report that
    // already has them this does nothing.
    if (ar.IsLoading())
        CreateFields();
    CICDataSet::Serialize(ar);
    if (ar.IsStoring()) {
        // The name follows the rows in the archive, and m_bStoreUnicode decides its form. Loading
        // has to read in the same order.
        if (m_bStoreUnicode)
            ar.WriteStringW(m_strName);
        else
            ar.WriteStringA(m_strName);
    } else {
        m_strName = ar.ReadString();
    }
}

// ---------------------------------------------------------------- real values

CICMeasureReportWithRealValues::CICMeasureReportWithRealValues()
{
    CreateFields();
}

void CICMeasureReportWithRealValues::CreateFields()
{
    // The base constructor has already made its own columns when this class's constructor runs, so
    // a count equal to fldRealValues means that only the last column is missing. A count of 0
    // builds everything, and any other count means the work is done.
    if (GetNumFields() > 0 && GetNumFields() != fldRealValues)
        return;
    CICMeasureReport::CreateFields();
    if (GetNumFields() != fldRealValues)
        return;
    auto* real = new CICFieldPClass(QStringLiteral("RealValues"));
    real->SetFieldRuntimeClass(KV_RUNTIME_CLASS(CICDataObjectDoubleValuesArray));
    // Added at index fldRealValues, which the check above guarantees by comparing the column count
    // with it. The data was created for the base columns only and is therefore recreated with the
    // new one.
    kv::AddTableColumn(*this, real, 0);
    real->SetVisible(0);
    RecreateData(0);
}

void CICMeasureReportWithRealValues::Serialize(CArchive& ar)
{
    CICMeasureReport::Serialize(ar);
    if (ar.IsStoring()) {
        // The trios come after the whole base part: a version, the count, then the trios in column
        // order, which is what ties them to the positions in the rows' arrays.
        ar << uint16_t(1) << int32_t(m_arTrios.size());
        for (CICModelTrioDef& trio : m_arTrios) {
            trio.m_bUnicode = m_bStoreUnicode;
            trio.Serialize(ar);
        }
        return;
    }
    uint16_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex, ar.GetFileName());
    // Holds the count against the bytes left in the archive, at 5 per trio, before the resize
    // allocates memory for it.
    ar.CheckBytesLeft(uint64_t(count) * 5);
    std::vector<CICModelTrioDef> trios;
    trios.resize(size_t(count));
    for (CICModelTrioDef& trio : trios)
        trio.Serialize(ar);
    // The trios are read into a local list first, so an exception on the way leaves the former
    // list in place; the rows have already been read by the base class at that point.
    m_arTrios = std::move(trios);
}

void CICMeasureReportWithRealValues::AddTrioColumn(const CICModelTrioDef& trio)
{
    // The list grows first, so from here on its size includes the new trio and the rows below are
    // brought up to it.
    m_arTrios.push_back(trio);
    CICField* field = GetField(fldRealValues);
    const int current = m_nCurRecord;
    for (int row = 0; row < GetNumRecords(); ++row) {
        auto* values = static_cast<CICDataObjectDoubleValuesArray*>(field->GetAsPointer(GetRecordPtr(row)));
        if (values == nullptr) {
            m_nCurRecord = row;
            // A row without an array gets zeros for the earlier trios only; the push_back below
            // adds the last one for old and new arrays alike. When a third trio is added, such a
            // row starts with two zeros and ends with three.
            values = new CICDataObjectDoubleValuesArray(std::vector<double>(m_arTrios.size() - 1, 0.0));
            field->SetAsPointer(values);
        }
        values->Values().push_back(0.0);
    }
    // SetAsPointer takes no record and writes to the current one, so the index was moved to the
    // row directly and is put back here.
    m_nCurRecord = current;
    SetModified();
}

void CICMeasureReportWithRealValues::RemoveTrioColumn(int k)
{
    if (k < 0 || k >= GetTrioColumnCount())
        throw CInvalidArgException();
    m_arTrios.erase(m_arTrios.begin() + k);
    CICField* field = GetField(fldRealValues);
    for (int row = 0; row < GetNumRecords(); ++row) {
        auto* values = static_cast<CICDataObjectDoubleValuesArray*>(field->GetAsPointer(GetRecordPtr(row)));
        // A row that never got an array has nothing at position k and stays without one.
        if (values == nullptr)
            continue;
        if (k >= values->GetSize())
            throw CInvalidArgException();
        values->Values().erase(values->Values().begin() + k);
    }
    SetModified();
}

void CICMeasureReportWithRealValues::SetRealValue(int row, int k, double value)
{
    auto* values =
        static_cast<CICDataObjectDoubleValuesArray*>(GetField(fldRealValues)->GetAsPointer(GetRecordPtr(row)));
    // The row must already have its array, from AddTrioColumn or EnsureRealValues; a row without
    // one is an invalid argument here and is not given one silently.
    if (values == nullptr)
        throw CInvalidArgException();
    values->SetAt(k, value);
    SetModified();
}

void CICMeasureReportWithRealValues::EnsureRealValues(int row)
{
    if (row < 0 || row >= GetNumRecords())
        throw CInvalidArgException();
    // An existing array is kept with its values, so calling this again for a row changes nothing.
    if (HasRealValues(row))
        return;
    const int current = m_nCurRecord;
    m_nCurRecord = row;
    // One zero per trio present now, so that every k valid for m_arTrios is valid for the row.
    // From then on GetRealValue reports these zeros as real values.
    GetField(fldRealValues)->SetAsPointer(new CICDataObjectDoubleValuesArray(std::vector<double>(m_arTrios.size(), 0.0)));
    m_nCurRecord = current;
}

bool CICMeasureReportWithRealValues::HasRealValues(int row) const
{
    return row >= 0 && row < GetNumRecords()
        && GetField(fldRealValues)->GetAsPointer(GetRecordPtr(row)) != nullptr;
}

int CICMeasureReportWithRealValues::GetRealValue(const CICModelTrioDef& trio, double* value, int row) const
{
    for (size_t k = 0; k < m_arTrios.size(); ++k) {
        // The first equal trio decides. The value is written only when 1 is returned, so callers
        // must not read it after a 0.
        if (!m_arTrios[k].IsEqual(trio))
            continue;
        auto* values =
            static_cast<CICDataObjectDoubleValuesArray*>(GetField(fldRealValues)->GetAsPointer(GetRecordPtr(row)));
        // A row added after the trio columns has no real values.
        if (values == nullptr)
            return 0;
        *value = values->GetAt(int(k));
        return 1;
    }
    return 0;
}

int CICMeasureReportWithRealValues::FindRealValue(const CICModelTrioDef& trio, double* value, int row, int) const
{
    // The last argument is not used: only an exact trio match counts, as in GetRealValue.
    return GetRealValue(trio, value, row);
}

// ---------------------------------------------------------------- table report

namespace {

QString Fixed(double value, int decimals)
{
    return QString::asprintf("%.*lf", decimals, value);
}

QString Padded(QString text)
{
    // Fills up to seven characters so that the text appended next starts in the same place on
    // every line. A text of seven or more characters is returned as it is, with no blank added.
    while (text.size() < 7)
        text += QLatin1Char(' ');
    return text;
}

// Appends approximated values to the cells of one line that have no real
// value, from the real-valued cells around them.
void Approximate(QStringList& cells, const std::vector<int>& hasReal, const std::vector<double>& real, int decimals)
{
    const int n = int(cells.size());
    for (int i = 0; i < n; ++i) {
        // Cells with a real value are only read. hasReal is not updated for filled cells, so an
        // approximated value never becomes the basis of another one.
        if (hasReal[size_t(i)])
            continue;
        // Takes the nearest real cell to the left, or, when there is none, the nearest to the
        // right.
        int a = -1;
        for (int j = i - 1; j >= 0 && a < 0; --j)
            if (hasReal[size_t(j)])
                a = j;
        if (a < 0)
            for (int j = i + 1; j < n && a < 0; ++j)
                if (hasReal[size_t(j)])
                    a = j;
        if (a < 0)
            continue;
        int b = -1;
        // The second support lies to the right of both the cell and the first support, so b - a is
        // at least 1. A cell with no real cell to its right, or a line with a single one, is left
        // as it is.
        for (int j = std::max(i, a) + 1; j < n && b < 0; ++j)
            if (hasReal[size_t(j)])
                b = j;
        if (b < 0)
            continue;
        const double va = real[size_t(a)], vb = real[size_t(b)];
        // Linear in the column position, not in the size itself. With 10 in column 1 and 14 in
        // column 3, column 2 becomes 10 + 1/2 * 4 = 12; column 0 has both supports to its right
        // and is extrapolated to 10 - 1/2 * 4 = 8; column 4 stays unfilled.
        const double v = va + double(i - a) / double(b - a) * (vb - va);
        cells[i] = Padded(cells[i]) + Fixed(v, decimals);
    }
}

} // namespace

int BuildMeasureTable(const CICModel& model, int documentIndex, const CICMeasureTableOptions& options,
                      std::vector<CICMeasureTableBand>& bands, bool* hasComment)
{
    bands.clear();
    // Without built trios there is nothing to tabulate: the user gets a message, the bands are
    // already empty and hasComment is not written.
    if (model.GetTrioCount() == 0) {
        kv::MessageBoxId(CICMeasureReport::IDS_MODEL_NOT_BUILT);
        return 0;
    }
    const CICMeasureReportWithRealValues* doc = model.GetDocument(documentIndex);
    const CICModelLadderon* ref = model.GetCurrentLadderon();
    const CICLadderon& set = ref->GetLadderon();
    // These are positions in the set's value lists, and both ends belong to the range, as the
    // loops below with <= show.
    const int s0 = ref->GetIndex(CICModelLadderon::minSize), s1 = ref->GetIndex(CICModelLadderon::maxSize);
    const int h0 = ref->GetIndex(CICModelLadderon::minHeight), h1 = ref->GetIndex(CICModelLadderon::maxHeight);
    const int f0 = ref->GetIndex(CICModelLadderon::minFullness), f1 = ref->GetIndex(CICModelLadderon::maxFullness);

    bool comment = false;
    for (int row = 0; row < doc->GetNumRecords(); ++row)
        if (!doc->GetIsComment(row) && !doc->GetText(row, CICMeasureReport::fldComment).isEmpty())
            comment = true;
    if (hasComment)
        *hasComment = comment;

    auto cellFor = [&](const CICModelTrioDef& trio, int row, bool* real, double* realValue) {
        // "***" stands for a trio the model has not built, "*" for a built one without a usable
        // value in this row. A real value found for an unbuilt trio is not added to the text, but
        // it is still reported through the flag and so supports the approximation.
        QString text = QStringLiteral("***");
        QString realText;
        *real = false;
        if (options.realValues && doc->GetRealValue(trio, realValue, row)) {
            realText = Fixed(*realValue, options.decimals);
            *real = true;
        }
        if (const CICModelTrio* built = model.FindTrio(trio)) {
            const double v = built->GetValue(row, documentIndex);
            // Only the computed value is divided by the unit factor; the real value is printed as
            // stored.
            text = v < kNoValue ? QStringLiteral("*") : Fixed(v / options.unitFactor, options.decimals);
            if (*real)
                text = Padded(text) + realText;
        }
        return text;
    };

    for (int f = f0; f <= f1; ++f) {
        CICMeasureTableBand band;
        const QString fullness = set.GetParam3Value(f);
        band.title = set.GetParam3Name() + QStringLiteral(" = ") + fullness;
        std::vector<CICModelTrioDef> columns1d;
        if (options.oneDimensional) {
            // One column per built trio of this fullness, in model order. The definitions are kept
            // beside the titles so that every row fills its cells in the same order.
            for (int t = 0; t < model.GetTrioCount(); ++t) {
                const CICModelTrioDef& def = model.GetTrio(t)->m_TrioDef;
                if (def.GetValue(2) != fullness)
                    continue;
                columns1d.push_back(def);
                band.columnTitles << def.GetValue(0) + QLatin1Char('-') + def.GetValue(1);
            }
        } else {
            for (int s = s0; s <= s1; ++s)
                band.columnTitles << set.GetParam1Value(s);
        }
        for (int row = 0; row < doc->GetNumRecords(); ++row) {
            // Comment rows and rows without a definition get no line in the table.
            if (doc->GetIsComment(row) || doc->GetText(row, CICMeasureReport::fldDef).isEmpty())
                continue;
            CICMeasureTableRow out;
            out.name = doc->GetText(row, CICMeasureReport::fldName);
            out.name.replace(QLatin1Char('|'), QChar(0x00A6));
            out.comment = doc->GetText(row, CICMeasureReport::fldComment);
            if (options.oneDimensional) {
                // The one-dimensional form has a single line of cells per row and leaves the
                // heights empty.
                QStringList line;
                for (const CICModelTrioDef& def : columns1d) {
                    bool real = false;
                    double value = 0.0;
                    line << cellFor(def, row, &real, &value);
                }
                out.cells.push_back(line);
            } else {
                // One line per height with one cell per size: sizes 2 to 4 and heights 1 to 2 give
                // two lines of three cells.
                for (int h = h0; h <= h1; ++h) {
                    out.heights << set.GetParam2Value(h);
                    QStringList line;
                    std::vector<int> hasReal;
                    std::vector<double> reals;
                    for (int s = s0; s <= s1; ++s) {
                        const CICModelTrioDef def(set.GetParam1Value(s), set.GetParam2Value(h), fullness);
                        bool real = false;
                        double value = 0.0;
                        line << cellFor(def, row, &real, &value);
                        // Both lists run parallel to the cells; the 0.0 stored for a cell without
                        // a real value is never used, because its flag is 0.
                        hasReal.push_back(real ? 1 : 0);
                        reals.push_back(value);
                    }
                    // Works on one height at a time, so values are approximated between sizes and
                    // not between heights. With options.realValues off no cell is flagged and the
                    // line stays unchanged.
                    if (options.approxValues)
                        Approximate(line, hasReal, reals, options.decimals);
                    out.cells.push_back(line);
                }
            }
            band.rows.push_back(std::move(out));
        }
        bands.push_back(std::move(band));
    }
    return 1;
}
