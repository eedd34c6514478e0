/*
 * Checks the measurement table built from a model, the row and real-value operations of its
 * documents, and the copying of documents between models. The table tests set up size signs, a
 * document and trios in m_model, then compare the text cells BuildMeasureTable puts into the
 * bands. Calculated values sit in the trios, while real values sit in the document in columns
 * found by trio. The copy test takes documents loaded from archive bytes as the reference for
 * those copied in memory.
 */
#include "model/measurereport.h"
#include "model/model.h"
#include "model/tests/modeltestsupport.h"

#include "interpreter/algorithmhost.h"

#include "platform/strings.h"
#include "settings/tests/archivebytes.h"

namespace {

// GoogleTest makes a new fixture object for each test, so m_model starts afresh and the trios and
// documents added to it do not carry over.
class MeasureReportTest : public ModelPiecesFixture
{
protected:
    // Adds a trio with one value for document 0's row 0.
    void AddTrio(const QString& s, const QString& h, const QString& f, double value)
    {
        // Document 0 must exist and have its rows before this runs, because the value array gets
        // the row count of that moment. The model takes over the trio by move.
        auto trio = std::make_unique<CICModelTrio>();
        trio->SetTrioDef(CICModelTrioDef(s, h, f));
        trio->AddValuesArray(m_model.GetDocument(0)->GetNumRecords());
        trio->SetValue(0, 0, value);
        m_model.AddTrio(std::move(trio));
    }
    CICModel m_model;
};

// The 2×2 fixture: sizes 88 and 92, heights 164 and 170, fullness 1.
TEST_F(MeasureReportTest, TableShowsMissingTriosNullValuesAndRealValues)
{
    UseSampleSet(m_model);
    CICModelLadderon& ref = m_model.GetMainLadderon();
    // Maximum indexes of 1 for size and 0 for fullness end the table at size 92 and fullness 1,
    // which gives a single band with two columns.
    ref.SetIndex(CICModelLadderon::maxSize, 1);
    ref.SetIndex(CICModelLadderon::maxFullness, 0);
    CICMeasureReportWithRealValues* doc = m_model.AddDocument(nullptr);
    // The three rows cover the cases of the table: a normal row whose "|" is shown as "¦", a row
    // without a designation, and a row commented out below.
    doc->AppendRow(QStringLiteral("Длина|изделия"), QStringLiteral("Д"), QStringLiteral("x"));
    doc->AppendRow(QStringLiteral("Без обозначения"), QString(), QStringLiteral("x"));
    doc->AppendRow(QStringLiteral("Скрытая"), QStringLiteral("С"), QStringLiteral("x"));
    doc->CommentRecord(2);

    std::vector<CICMeasureTableBand> bands;
    CICMeasureTableOptions options;
    options.unitFactor = 10.0;
    options.decimals = 1;
    // The model has no trio at this point; the build returns 0 and shows message 3040 once.
    EXPECT_EQ(BuildMeasureTable(m_model, 0, options, bands), 0);   // not built
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(3040));

    // Three of the four combinations get a trio. With a unit factor of 10, 250.0 is shown as 25.0;
    // -1000001.0 stands for a null value and gives "*"; 0.0 is an ordinary value; 92-170-1 has no
    // trio and gives "***".
    AddTrio("88", "164", "1", 250.0);
    AddTrio("92", "164", "1", -1000001.0);
    AddTrio("88", "170", "1", 0.0);
    doc->AddTrioColumn(CICModelTrioDef("88", "164", "1"));
    // Row 0, column 0. The real value is shown as entered, 26.0, without the division by the unit
    // factor that turns 250.0 into 25.0.
    doc->SetRealValue(0, 0, 26.0);

    options.realValues = true;
    ASSERT_EQ(BuildMeasureTable(m_model, 0, options, bands), 1);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].title, QStringLiteral("Полнота = 1"));
    EXPECT_EQ(bands[0].columnTitles, QStringList({"88", "92"}));
    ASSERT_EQ(bands[0].rows.size(), 1u);   // no designation, comment row: left out
    const CICMeasureTableRow& row = bands[0].rows[0];
    EXPECT_EQ(row.name, QStringLiteral("Длина¦изделия"));
    EXPECT_EQ(row.heights, QStringList({"164", "170"}));
    // The outer index of cells is the height and the inner one the size, so cells[1] is the line
    // for height 170.
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0], QStringList({"25.0   26.0", "*"}));
    EXPECT_EQ(row.cells[1], QStringList({"0.0", "***"}));

    // A row added after the trio column has no real values: it is shown
    // with its calculated ones only.
    doc->AppendRow(QStringLiteral("Новая"), QStringLiteral("Н"), QStringLiteral("x"));
    // The trios' value arrays were made for three rows, so the fourth row lies beyond them and
    // reads as 0.0. Size 92 also shows "0.0" there and not "*", since its null value belongs to
    // row 0.
    ASSERT_EQ(BuildMeasureTable(m_model, 0, options, bands), 1);
    ASSERT_EQ(bands[0].rows.size(), 2u);
    EXPECT_EQ(bands[0].rows[1].cells[0], QStringList({"0.0", "0.0"}));
    EXPECT_EQ(bands[0].rows[0].cells[0], QStringList({"25.0   26.0", "*"}));

    // Turning the option off hides the second number only; the document still holds 26.0.
    options.realValues = false;
    BuildMeasureTable(m_model, 0, options, bands);
    EXPECT_EQ(bands[0].rows[0].cells[0], QStringList({"25.0", "*"}));
}

// Real values at sizes 1 and 3 of a line: size 2 interpolated, size 0
// extrapolated, size 4 left without an approximation.
TEST_F(MeasureReportTest, ApproximationBetweenAndBeforeRealValues)
{
    CICModelLadderon& ref = m_model.GetMainLadderon();
    CICLadderon& set = ref.GetLadderon();
    // Reset() clears what the set held before the counts are given; the values are written after
    // the counts, index by index.
    set.Reset();
    set.SetSizeCount(5);
    set.SetHeightCount(1);
    set.SetFullnessCount(1);
    for (int i = 0; i < 5; ++i)
        set.SetParam1Value(i, QString::number(40 + 2 * i));
    set.SetParam2Value(0, QStringLiteral("170"));
    set.SetParam3Value(0, QStringLiteral("1"));
    // Index 4 is the last of the sizes 40 to 48, so all five columns are shown.
    ref.SetIndex(CICModelLadderon::maxSize, 4);
    CICMeasureReportWithRealValues* doc = m_model.AddDocument(nullptr);
    // The row has to be there before AddTrio is called, which sizes its value arrays by the
    // document's rows.
    doc->AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QString());
    for (int i = 0; i < 5; ++i)
        AddTrio(QString::number(40 + 2 * i), QStringLiteral("170"), QStringLiteral("1"), 100.0);
    doc->AddTrioColumn(CICModelTrioDef("42", "170", "1"));
    doc->AddTrioColumn(CICModelTrioDef("46", "170", "1"));
    // From 42 to 46 the value rises by 4 over two steps, 2 a step: size 44 gets 12.0 and size 40
    // gets 10.0 - 2.0 = 8.0. Size 48 lies after the last real value and shows its calculated 100.0
    // / 10 = 10.0 alone.
    doc->SetRealValue(0, 0, 10.0);
    doc->SetRealValue(0, 1, 14.0);

    CICMeasureTableOptions options;
    options.realValues = true;
    options.approxValues = true;
    options.unitFactor = 10.0;
    std::vector<CICMeasureTableBand> bands;
    ASSERT_EQ(BuildMeasureTable(m_model, 0, options, bands), 1);
    EXPECT_EQ(bands[0].rows[0].cells[0],
              QStringList({"10.0   8.0", "10.0   10.0", "10.0   12.0", "10.0   14.0", "10.0"}));
}

TEST_F(MeasureReportTest, RowsAndRealValueColumns)
{
    CICMeasureReportWithRealValues doc;
    doc.AppendRow(QStringLiteral("a"), QString(), QString());
    doc.AppendRow(QString(), QString(), QString());
    doc.AppendRow(QStringLiteral("b"), QString(), QStringLiteral("f(1,2)"));
    doc.AppendRow(QString(), QString(), QString());
    // Rows 1 and 3 have no text in any column and go; a row with just a name stays.
    doc.DeleteEmptyRows();
    EXPECT_EQ(doc.GetNumRecords(), 2);
    EXPECT_EQ(doc.GetCurRecord(), 1);   // the last row was current and empty
    doc.ConvertFormulaSeparators();
    EXPECT_EQ(doc.GetText(1, CICMeasureReport::fldFormula), QStringLiteral("f(1;2)"));

    doc.AddTrioColumn(CICModelTrioDef("1", "2", "3"));
    // The start value of -1 shows that the lookup writes: a new column holds 0.0 for the rows
    // already there. The result is 1 when the trio has a column and 0 when it has none.
    double v = -1;
    EXPECT_EQ(doc.GetRealValue(CICModelTrioDef("1", "2", "3"), &v, 0), 1);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(doc.GetRealValue(CICModelTrioDef("1", "2", "4"), &v, 0), 0);
    doc.AddTrioColumn(CICModelTrioDef("1", "2", "4"));
    doc.SetRealValue(1, 1, 5.0);
    // Removing the first column moves the second to index 0, and its value must move along: 5.0 is
    // still found under its trio at row 1.
    doc.RemoveTrioColumn(0);
    EXPECT_EQ(doc.GetRealValue(CICModelTrioDef("1", "2", "4"), &v, 1), 1);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(doc.GetDisplayName(true), QStringLiteral("_"));

    CICModel model;
    model.SetName(QStringLiteral("Юбка"));
    // The file name is made to differ from the model's name, so the paths below show that the name
    // is used.
    model.m_strFileName = QStringLiteral("C:\\Модели\\Другая.mod");
    doc.m_pModel = &model;
    doc.SetName(QStringLiteral("Табель"));
    EXPECT_EQ(doc.GetTextExportPath(QStringLiteral("/d"), false, false), QStringLiteral("/d/Table/Табель/Юбка.txt"));
    EXPECT_EQ(doc.GetTextExportPath(QStringLiteral("/d"), true, true), QStringLiteral("/d/Table/Табель_/Табель_ Юбка.txt"));
    // The model of an opened algorithm is named after its file.
    model.SetName(QStringLiteral("Брюки"));
    EXPECT_EQ(doc.GetTextExportPath(QStringLiteral("/d"), false, false), QStringLiteral("/d/Table/Табель/Брюки.txt"));
    // The model is declared after doc and is destroyed first; clearing the pointer keeps doc from
    // pointing at a dead object.
    doc.m_pModel = nullptr;

    // Archive: name, trio columns and real values come back.
    doc.SetName(QStringLiteral("Табель мер"));
    CICMeasureReportWithRealValues read;
    LoadBytes(read, StoreBytes(doc));
    EXPECT_EQ(read.GetName(), QStringLiteral("Табель мер"));
    EXPECT_EQ(read.GetNumRecords(), 2);
    EXPECT_EQ(read.GetRealValue(CICModelTrioDef("1", "2", "4"), &v, 1), 1);
    EXPECT_EQ(v, 5.0);
}

// An algorithm document that only counts what it is told.
class NoteDocument : public CICAlgorithmDocument
{
public:
    int IsQuiet() const override { return 1; }
    // The count lets the copy test compare how often a loading owner and a copying owner were
    // notified.
    void SetModifiedFlag(int) override { ++told; }
    void SendMessageToOperatorViews(unsigned, int, unsigned) override {}
    QString GetDesignation() const override { return QString(); }
    void SetDesignation(const QString&) override {}
    QString ResolveModulePath(const QString& name, int) override { return name; }
    void StepForward() override {}
    void ClearDraftObjects() override {}
    int told = 0;
};

// The documents a build's copies get without the archive, from the model's
// own or from copies of them, are the ones the archive gives: rows, names,
// trio columns, real values, the modified mark of a document that had no
// row, and the binding.
TEST_F(MeasureReportTest, DocumentCopiesWithoutTheArchiveAreTheLoadedOnes)
{
    // Owners are declared before the models whose documents point at them, or the documents would
    // outlive what they point at. The same holds for the later pairs except where noted by their
    // order of use.
    NoteDocument owner;
    CICModel model;
    CICMeasureReportWithRealValues* bound = model.AddDocument(&owner);
    bound->AppendRow(QStringLiteral("Длина изделия с очень длинным именем"), QStringLiteral("Д"), QStringLiteral("F1+2"));
    bound->AppendRow(QStringLiteral("Ширина"), QString(), QStringLiteral("x"));
    bound->AddTrioColumn(CICModelTrioDef("88", "164", "1"));
    bound->AddTrioColumn(CICModelTrioDef("92", "170", "2"));
    // Row 1, column 1 is the one real value set; the other three places have to come across as
    // 0.0.
    bound->SetRealValue(1, 1, 26.5);
    bound->SetName(QStringLiteral("Табель"));
    // The second document has neither an owner nor a row, which sets it against the bound one in
    // the flags and in the modified mark.
    model.AddDocument(nullptr)->RecreateData(0);

    std::vector<bool> flags;
    const QByteArray bytes = model.StoreDocumentCopies(&flags);
    CICModel loaded;
    NoteDocument loadedOwner;
    loaded.LoadDocumentCopies(bytes, flags, &loadedOwner);
    // The holder takes copies straight from the model without an owner; copied then takes its own
    // from the holder and gets an owner, so the second step works from copies.
    CICModel holder;
    ASSERT_TRUE(holder.CopyDocumentCopies(model, flags, nullptr, false));
    CICModel copied;
    NoteDocument copiedOwner;
    ASSERT_TRUE(copied.CopyDocumentCopies(holder, flags, &copiedOwner, true));

    for (CICModel* m : {&holder, &copied}) {
        ASSERT_EQ(m->GetDocumentCount(), 2);
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE(d);
            CICMeasureReportWithRealValues* want = loaded.GetDocument(d);
            CICMeasureReportWithRealValues* got = m->GetDocument(d);
            EXPECT_EQ(got->m_pModel, m);
            // The holder was given no owner, so the binding is compared for copied alone.
            if (m == &copied) {
                EXPECT_EQ(got->m_pDocument != nullptr, want->m_pDocument != nullptr);
            }
            EXPECT_EQ(got->GetName(), want->GetName());
            EXPECT_EQ(got->GetModified(), want->GetModified());
            ASSERT_EQ(got->GetTrioColumnCount(), want->GetTrioColumnCount());
            for (int k = 0; k < got->GetTrioColumnCount(); ++k)
                EXPECT_TRUE(got->m_arTrios[size_t(k)].IsEqual(want->m_arTrios[size_t(k)]));
            ASSERT_EQ(got->GetNumRecords(), want->GetNumRecords());
            for (int row = 0; row < got->GetNumRecords(); ++row) {
                for (int f : {CICMeasureReport::fldName, CICMeasureReport::fldDef, CICMeasureReport::fldFormula})
                    EXPECT_EQ(got->GetText(row, f), want->GetText(row, f));
                for (const CICModelTrioDef& trio : want->m_arTrios) {
                    // The different start values make the comparison fail if neither lookup
                    // writes, so two failed lookups cannot pass as equal.
                    double a = -1, b = -2;
                    EXPECT_EQ(got->GetRealValue(trio, &a, row), want->GetRealValue(trio, &b, row));
                    EXPECT_EQ(a, b);
                }
            }
        }
    }
    // Nothing reached the owners while the copies were made.
    EXPECT_EQ(copiedOwner.told, loadedOwner.told);
    // The loop compares just whether a binding exists; this checks that it leads to the owner
    // passed in.
    EXPECT_EQ(copied.GetDocument(0)->m_pDocument, &copiedOwner);
}

} // namespace
