/*
 * Drives the document commands on a real document, with a scripted host in place of the dialogs
 * and the model build. A test sets the host's answers, runs a command and then looks at the host's
 * counters, the recorded messages and the document itself. Masters are given to the interpreter by
 * the tests to see whether a command finishes, cancels or leaves them. The catalogue, the
 * parameters and the document are made anew for each test.
 */
#include "vuredaruzaz/doccommands.h"

#include "interpreter/calculator.h"
#include "interpreter/master.h"
#include "platform/messages.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "settings/paramsvuredaruzaz.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A master that only counts what it is asked.
class CountingMaster : public CICMaster
{
public:
    // The interpreter takes ownership of the master and may destroy it during a command, so the
    // count is kept in the test's own variable, which must outlive the calls.
    explicit CountingMaster(int* completed, bool complete) : m_pCompleted(completed), m_bComplete(complete) {}
    QString GetClassName() const override { return QStringLiteral("CountingMaster"); }
    int Reset() override { return 1; }
    void Complete() override { ++*m_pCompleted; }
    // Decides which way a run command goes: a complete master is finished through Complete, an
    // incomplete one is dropped without it.
    int IsComplete() const override { return m_bComplete ? 1 : 0; }

private:
    int* m_pCompleted;
    bool m_bComplete;
};

// Answers from the fields below, which a test sets beforehand, and counts the requests. With the
// defaults the palette and the measurements are cancelled and the model counts as up to date.
class ScriptedHost : public CICDocCommandHost
{
public:
    bool ShowOperatorPalette(CICOperatorDefinitions& catalogue, int kind, bool* emptyChoice) override
    {
        ++palettes;
        shownKind = kind;
        // Taken while the palette is open, because the filter is in force just for that time.
        shownRows = catalogue.GetNumShowRecords();
        if (chooseId != 0)
            catalogue.GotoRecord(catalogue.FindRow(chooseId));
        *emptyChoice = false;
        return chooseId != 0;
    }
    bool ChooseGradingParameters(CVuredaruzazDoc&) override
    {
        ++chosen;
        return true;
    }
    void BuildModel(CVuredaruzazDoc& doc, int mode) override
    {
        // The mode is noted before onBuild runs, so it is kept even when onBuild throws.
        built = mode;
        if (onBuild)
            onBuild(doc);
    }
    bool IsModelUpToDate(CVuredaruzazDoc&) override { return upToDate; }
    bool EditGradingParameters(CVuredaruzazDoc&) override
    {
        ++edited;
        return gradingChanged;
    }
    void CloseModelViews(CVuredaruzazDoc&) override { ++closed; }
    bool ChooseClientMeasurements(std::vector<CICClientMeasurement>& list) override
    {
        list = measurements;
        // An empty list means that the user cancelled.
        return !measurements.empty();
    }

    int palettes = 0, shownKind = -1, shownRows = 0, chosen = 0, built = 0;
    uint32_t chooseId = 0;
    bool upToDate = true;
    std::function<void(CVuredaruzazDoc&)> onBuild;
    int edited = 0, closed = 0;
    std::vector<CICClientMeasurement> measurements;
    bool gradingChanged = false;
};

class DocCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        // The commands are not handed this object, yet a change made to it reaches them, as the
        // palette test shows, so it has to exist while they run.
        m_params = std::make_unique<CICParamsVuredaruzaz>();
        m_doc = std::make_unique<CVuredaruzazDoc>();
        kv::CurrentRecordingService()->Clear();
    }
    void TearDown() override
    {
        // The document goes first, while the catalogue it was made with is still in the settings.
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CICParamsVuredaruzaz> m_params;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
    ScriptedHost m_host;
};

TEST_F(DocCommandsTest, F10FinishesTheActiveMasterAndDoesNotStep)
{
    int completed = 0;
    m_doc->m_interpreter.InstallMaster(std::make_unique<CountingMaster>(&completed, true), false);
    const int row = m_doc->m_algorithm.GetCurRecord();
    DocCommands::StepForward(*m_doc, false);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(m_doc->m_algorithm.GetCurRecord(), row);

}

TEST_F(DocCommandsTest, RunCommandsFinishOrCancelTheMasterFirst)
{
    // F5 with a master: the master is finished, nothing runs.
    int completed = 0;
    m_doc->m_interpreter.InstallMaster(std::make_unique<CountingMaster>(&completed, true), false);
    EXPECT_TRUE(DocCommands::RunCommand(*m_doc, 32805, false, false));
    EXPECT_EQ(completed, 1);

    // Ctrl+F5 with a master that is not complete: cancelled, then the run
    // from the start.
    m_doc->m_interpreter.InstallMaster(std::make_unique<CountingMaster>(&completed, false), false);
    // The first master is gone by now, so this makes sure that the second is really installed
    // before the command that should cancel it.
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(DocCommands::RunCommand(*m_doc, 32816, false, false));
    // Still 1 from the F5 step: cancelling does not go through Complete.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);

    // Ctrl+F4 back to the start; other commands are not run commands.
    EXPECT_TRUE(DocCommands::RunCommand(*m_doc, 32908, false, false));
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 0);
    // Ctrl+F9 on the first row deletes nothing.
    const int rows = m_doc->m_algorithm.GetNumRecords();
    // The result says that the command belongs to this group, not that it changed anything: it is
    // true although no row is deleted.
    EXPECT_TRUE(DocCommands::RunCommand(*m_doc, 32897, false, false));
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    EXPECT_FALSE(DocCommands::RunCommand(*m_doc, 32921, false, false));
    EXPECT_FALSE(DocCommands::StartMacro(*m_doc, 11));
}

TEST_F(DocCommandsTest, TheCalculatorWaitsForTheActiveMasterToEnd)
{
    int completed = 0;
    m_doc->m_interpreter.InstallMaster(std::make_unique<CountingMaster>(&completed, false), false);
    const CICMaster* active = m_doc->m_interpreter.GetActiveMaster();
    EXPECT_TRUE(DocCommands::MasterCommand(*m_doc, 32792, false, false));
    // The command is accepted, but the same incomplete master stays active; no calculator takes
    // its place.
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), active);
    EXPECT_FALSE(DocCommands::MasterCommand(*m_doc, 32921, false, false));
}

TEST_F(DocCommandsTest, PalettesDoNothingWithoutAutostart)
{
    m_params->m_bAutoStartMaster = 0;
    // The result is false here and after Cancel below alike; the palette counter tells the two
    // cases apart.
    EXPECT_FALSE(DocCommands::PaletteCommand(*m_doc, 32829, m_host));
    EXPECT_EQ(m_host.palettes, 0);

    m_params->m_bAutoStartMaster = 1;
    const int filters = m_catalogue.GetNumFilters();
    EXPECT_FALSE(DocCommands::PaletteCommand(*m_doc, 32829, m_host));   // Cancel
    EXPECT_EQ(m_host.palettes, 1);
    EXPECT_EQ(m_host.shownKind, 1);
    // Fewer rows than the catalogue holds shows that a filter narrowed the palette to its kind.
    EXPECT_LT(m_host.shownRows, m_catalogue.GetNumRecords());
    // The filter is removed again.
    EXPECT_EQ(m_catalogue.GetNumFilters(), filters);
    EXPECT_EQ(m_catalogue.GetActiveFilter(), nullptr);
}

TEST_F(DocCommandsTest, RecreatingAnUpToDateModelAsks3116First)
{
    m_doc->m_model.AddTrio(std::make_unique<CICModelTrio>());
    auto* messages = kv::CurrentRecordingService();
    // The recording service gives this answer to the question and keeps the question's text and
    // style for the checks.
    messages->answers = {kv::AnsNo};
    EXPECT_FALSE(DocCommands::RecreateModel(*m_doc, m_host));
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_TRUE(messages->shown[0].text.startsWith(QStringLiteral("С момента последнего создания модели")));
    // The second button, No, is the default, so a bare Enter keeps the model.
    EXPECT_EQ(messages->shown[0].style & kv::MsgDefMask, unsigned(kv::MsgDefButton2));
    // The answer No comes before the grading parameters are asked for, and the model keeps its
    // trio.
    EXPECT_EQ(m_host.chosen, 0);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1);

    messages->answers = {kv::AnsYes};
    EXPECT_TRUE(DocCommands::RecreateModel(*m_doc, m_host));
    EXPECT_EQ(m_host.chosen, 1);
    EXPECT_EQ(m_host.built, 1);

    // An outdated model is built without the question.
    messages->Clear();
    // No answer is prepared this time, since no question should come.
    m_host.upToDate = false;
    EXPECT_TRUE(DocCommands::RecreateModel(*m_doc, m_host));
    EXPECT_TRUE(messages->shown.isEmpty());

    EXPECT_TRUE(DocCommands::CanDeleteModel(*m_doc));
    DocCommands::DeleteModel(*m_doc, m_host);
    EXPECT_FALSE(DocCommands::CanDeleteModel(*m_doc));
    EXPECT_TRUE(m_doc->IsModified());
}

// "Обновить неиспользуемые формулы": what the build resolves is used, the
// rest unused (an empty formula counts as used); the marking ends with the
// build, also when the build throws.
TEST_F(DocCommandsTest, UnusedFormulasAreThoseTheBuildDoesNotResolve)
{
    CICFormulas& formulas = m_doc->m_formulas;
    // The new document's own rows come first.
    const int base = formulas.GetNumRecords();
    const char* rows[][2] = {{"a", "1"}, {"b", "2"}, {"c", "a+1"}, {"e", ""}, {"d", "4"}};
    for (const auto& r : rows)
        formulas.AppendFormula(QString(), QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
    // Gives c its value before the build, which matters for the marks expected below.
    ASSERT_TRUE(formulas.RecalculateAll());
    // Each row starts as used, so a 0 found afterwards must come from the command.
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        formulas.SetRecordUsed(row, 1);
    const auto used = [&](int row) { return formulas.GetIsUsed(base + row); };
    CICCalculator& calc = m_doc->m_interpreter.Calculator();
    bool handled = false;
    m_host.onBuild = [&](CVuredaruzazDoc&) { calc.Calculate(QStringLiteral("c*2")); };

    EXPECT_TRUE(DocCommands::IsCommandEnabled(m_doc.get(), DocCommands::ID_REFRESH_UNUSED, &handled));
    DocCommands::RefreshUnusedFormulas(*m_doc, [&] { m_host.BuildModel(*m_doc, 0); });
    EXPECT_EQ(m_host.built, 0);
    // Calculating "c*2" resolves c and marks it. Its operand a stays unused, because c already has
    // its value and its formula is not gone through again. The empty e counts as used; b and d are
    // not touched.
    const int want[] = {0, 0, 1, 1, 0};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(used(row), want[row]) << row;
    // The marking is off afterwards.
    calc.Calculate(QStringLiteral("b"));
    EXPECT_EQ(used(1), 0);

    m_host.onBuild = [&](CVuredaruzazDoc&) {
        // Resolves a before failing, so the test can see that marks made up to the exception are
        // kept.
        calc.Calculate(QStringLiteral("a"));
        throw std::runtime_error("build failed");
    };
    EXPECT_THROW(DocCommands::RefreshUnusedFormulas(*m_doc, [&] { m_host.BuildModel(*m_doc, 0); }), std::runtime_error);
    EXPECT_EQ(used(0), 1);
    // c was used after the first refresh; the 0 shows that the marks are cleared at the start of
    // each one.
    EXPECT_EQ(used(2), 0);
    calc.Calculate(QStringLiteral("d"));
    EXPECT_EQ(used(4), 0);
}

// "Параметры размножения": the model windows close first; only a reported
// change marks the document and empties the model.
TEST_F(DocCommandsTest, GradingParametersChangeEmptiesTheModel)
{
    m_doc->m_model.AddTrio(std::make_unique<CICModelTrio>());
    m_doc->SetModifiedFlag(0);
    DocCommands::GradingParameters(*m_doc, m_host);
    // The windows are closed even though the dialog then reports no change.
    EXPECT_EQ(m_host.closed, 1);
    EXPECT_EQ(m_host.edited, 1);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1);
    EXPECT_FALSE(m_doc->IsModified());

    // With a change reported the same command also empties the model and marks the document.
    m_host.gradingChanged = true;
    DocCommands::GradingParameters(*m_doc, m_host);
    EXPECT_EQ(m_host.closed, 2);
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 0);
    EXPECT_TRUE(m_doc->IsModified());
}

// "Индивидуальные обмеры": the client's measurements replace the size-sign
// rows at the top, in the draft's units; Cancel changes nothing.
TEST_F(DocCommandsTest, ClientMeasurementsReplaceTheSizeSigns)
{
    CICFormulas& formulas = m_doc->m_formulas;
    formulas.AppendFormula(QString(), QStringLiteral("Ст"), QStringLiteral("88"), QStringLiteral("s"));
    // Refers to Сб, which this test adds later with the measurements, so x gets its proper value
    // from the recalculation after them.
    formulas.AppendFormula(QString(), QStringLiteral("x"), QStringLiteral("Сб*2"));
    m_doc->SetModifiedFlag(0);
    const int rows = formulas.GetNumRecords();
    DocCommands::IndividualMeasurements(*m_doc, m_host);
    EXPECT_EQ(formulas.GetNumRecords(), rows);
    EXPECT_FALSE(m_doc->IsModified());

    m_host.measurements = {{QStringLiteral("Обхват груди"), QStringLiteral("Сг"), 96.4},
                           {QStringLiteral("Обхват бедер"), QStringLiteral("Сб"), 50.5}};
    DocCommands::IndividualMeasurements(*m_doc, m_host);
    EXPECT_TRUE(m_doc->IsModified());
    // One old size sign goes and two come, which makes one row more.
    ASSERT_EQ(formulas.GetNumRecords(), rows + 1);
    double factor = 1.0;
    QString caption;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(formulas.GetUnitsIndex(), &factor, &caption, &decimals);
    const char* defs[] = {"Сг", "Сб"};
    const double cm[] = {96.4, 50.5};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(formulas.GetText(row, CICFormulas::fldDef), QString::fromUtf8(defs[row]));
        EXPECT_EQ(formulas.GetText(row, CICFormulas::fldType), QStringLiteral("s"));
        // A centimetre is 100 units of 0.1 mm and the factor is the number of those in one unit of
        // the draft. With a factor of 10, 96.4 cm becomes 96.4 * 100 / 10 = 964. The tolerance
        // leaves room for rounding to a whole unit.
        EXPECT_NEAR(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(row)),
                    cm[row] * 100.0 / factor, 0.51) << row;
    }
    EXPECT_EQ(formulas.GetText(0, CICFormulas::fldName), QStringLiteral("Обхват груди"));
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        EXPECT_NE(formulas.GetText(row, CICFormulas::fldDef), QStringLiteral("Ст"));
    // The formulas were recalculated with the new values.
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == QStringLiteral("x")) {
            // Row 1 holds Сб, so x must be twice its stored value, whatever rounding that value
            // went through.
            EXPECT_NEAR(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(row)),
                        2 * formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(1)), 1e-9);
        }
}

} // namespace
