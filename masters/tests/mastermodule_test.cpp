// The module call master on module files written here: the module text of
// the row, the parameters from the table or one prompt each (with a list of
// values), a value picked in the draft, the module's formulas copied
// between markers, and what Cancel, a missing file and edit mode do.

#include "inputmasterkit.h"

#include "interpreter/algorithmmodule.h"
#include "interpreter/interptables.h"
#include "masters/masterlists.h"
#include "masters/mastermodule.h"
#include "model/formulas.h"
#include "platform/archive.h"
#include "settings/optionflags.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// Reads and writes the model section of a module file as a single 32-bit number. The two methods
// must stay in step: if one handled more bytes than the other, everything after the section would
// be read from the wrong place.
class EmptyModelSection : public CICModuleModelReader
{
public:
    // The number is read only to move the archive past it; its value is not checked, and the
    // version is not used.
    void SkipModelSection(CArchive& ar, int) override
    {
        int32_t marker = 0;
        ar >> marker;
    }
    void WriteEmptyModelSection(CArchive& ar, int) override { ar << int32_t(0x4C444F4D); }
};

// Each test runs against real module files in a temporary folder. The file chosen and the answer
// to the parameter table are put into the host before Start, since the master may run to its end
// inside that call. What it did is then read from the algorithm's row and from the formulas of the
// document.
class ModuleMasterTest : public InputMastersTest
{
protected:
    enum : int { MODULE = 1028 };

    void SetUp() override
    {
        InputMastersTest::SetUp();
        // The reader is global to the program, so the previous one is kept here and put back in
        // TearDown. Left in place, the pointer would refer to a member of a fixture that is gone.
        m_previousReader = kv::ModuleModelReader();
        kv::SetModuleModelReader(&m_reader);
        ASSERT_TRUE(m_dir.isValid());
        // Module texts such as "\Modules\Сборка" are counted from this folder. The algorithm
        // itself lies in "own" below it, which lets the tests tell a module beside the algorithm
        // from one elsewhere.
        params.m_strAlgorithmPath = m_dir.path();
        alg.m_strFolder = m_dir.path() + QStringLiteral("/own/");
        // Both folders must exist before WriteModule runs, because opening a file for writing does
        // not create its folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("Modules"));
        QDir(m_dir.path()).mkpath(QStringLiteral("own"));
        // The module "Сборка": two parameters, the second with a list, and
        // two selected formulas; a third one is not selected.
        WriteModule(QStringLiteral("Modules/Сборка.cnstr"),
                    {{1029, "A B"}, {1104, "\"Ширина\" \"Длина[10][20]\""}, {1030, ""}},
                    {{"Длина плеча", "Дл", "5", true}, {"Ширина", "Шир", "7", true}, {"Лишняя", "Лш", "1", false}});
        WriteModule(QStringLiteral("own/Простой.cnstr"), {{1030, ""}}, {});

        formulas.SetCalculator(&interp.Calculator());
        formulas.SetDraft(&draft);
        formulas.RecreateData(0);
        // The document has its own "Дл" with formula 3, while the module brings one with 5. This
        // clash is what the copying of formulas is tested on.
        formulas.AppendFormula(QStringLiteral("Длина плеча"), QStringLiteral("Дл"), QStringLiteral("3"));
        interp.SetFormulas(&formulas);
        params.m_bTableModuleParams = 1;
    }
    void TearDown() override
    {
        kv::SetModuleModelReader(m_previousReader);
        // The interpreter holds a pointer to the fixture's formulas, so it is cleared before the
        // base class tears down and the member is destroyed.
        interp.SetFormulas(nullptr);
        InputMastersTest::TearDown();
    }

    struct Formula
    {
        const char* name;
        const char* def;
        const char* formula;
        bool selected;
    };
    // Writes a module file in the order in which it is read back: header, model section, two zero
    // numbers, algorithm, formulas. A change of this order, or of a width, makes the rest of the
    // file unreadable. A failed open ends this function but not the test that called it.
    void WriteModule(const QString& relative, const kv::test::Rows& rows, const std::vector<Formula>& list)
    {
        CICAlgorithm module;
        module.CreateFields(&catalogue);
        kv::test::Rows all = rows;
        // A closing row with operator 0 and no operands is added here, so callers list only the
        // rows that matter to them.
        all.push_back({0, QString()});
        kv::test::FillAlgorithm(module, all);
        CICFormulas moduleFormulas;
        moduleFormulas.RecreateData(0);
        for (const Formula& f : list) {
            moduleFormulas.AppendFormula(QString::fromUtf8(f.name), QString::fromUtf8(f.def),
                                         QString::fromUtf8(f.formula));
            // The record just appended is the last one, hence the index of the count less one.
            if (f.selected)
                moduleFormulas.SelectRecord(moduleFormulas.GetNumRecords() - 1);
        }
        const QString path = m_dir.filePath(relative);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CArchive ar(&file, CArchive::store, path);
        CICModuleFileHeader header;
        header.designation = QStringLiteral("Сборочный модуль");
        header.Write(ar);
        m_reader.WriteEmptyModelSection(ar, header.version);
        ar << int32_t(0) << int32_t(0);
        module.Serialize(ar);
        // This has to be set before Serialize, as it governs how the texts are stored; the names
        // here are Cyrillic.
        moduleFormulas.m_bStoreUnicode = 1;
        moduleFormulas.Serialize(ar);
        ar.Flush();
    }
    // The table dialog: the values given, OK.
    void AnswerTable(const QStringList& values, int pick = -1)
    {
        // Values and pick are captured by copy because the dialog is called long after this
        // function has returned. A pick of 0 or more names the row whose value is to be picked in
        // the draft, -1 means none, and returning true stands for OK.
        host.moduleCall = [values, pick](CICDSModuleParamTable& table, int* picked) {
            // The loop stops at the shorter of the two lists, so missing values leave their rows
            // as they are.
            for (int row = 0; row < table.GetNumRecords() && row < values.size(); ++row) {
                table.GotoRecord(row);
                table.Edit();
                table.GetField(CICDSModuleParamTable::colValue)->SetAsString(values[row]);
                table.Post();
            }
            *picked = pick;
            return true;
        };
    }
    // One text per row: "#" before a comment, then name and definition with a bar between them,
    // then "*" when selected. A commented copy thus reads "#Длина плеча|Дл". The formula itself is
    // not included.
    QStringList FormulaRows()
    {
        QStringList rows;
        for (int row = 0; row < formulas.GetNumRecords(); ++row)
            rows << (formulas.GetIsComment(row) ? QStringLiteral("#") : QString())
                    + formulas.GetText(row, CICFormulas::fldName) + QLatin1Char('|')
                    + formulas.GetText(row, CICFormulas::fldDef)
                    + (formulas.GetIsSelected(row) ? QStringLiteral("*") : QString());
        return rows;
    }

    CICFormulas formulas;
    QTemporaryDir m_dir;
    EmptyModelSection m_reader;
    CICModuleModelReader* m_previousReader = nullptr;
};

TEST_F(ModuleMasterTest, TableOfTwoParametersAndTheModulesFormulas)
{
    // The row is noted before the start, because writing the operator moves the current line on.
    const int row = alg.GetCurrentLine();
    host.chosenFile = m_dir.filePath(QStringLiteral("Modules/Сборка.cnstr"));
    AnswerTable({QStringLiteral("10"), QStringLiteral("20")});
    Start(MODULE);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.moduleCaptions, QStringList{QStringLiteral("Параметры модуля \"\\Modules\\Сборка\"")});
    EXPECT_EQ(alg.GetOperatorIdAt(row), MODULE);
    // With the table, each value is followed by the parameter's name in brackets. The formula
    // "Лишняя" was not selected in the module, so it is missing from the rows compared below.
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("\\Modules\\Сборка 10[A] 20[B]"));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    // The formula the document has already comes in as a comment and the
    // document's own is selected; the other comes in as it is.
    EXPECT_EQ(FormulaRows(), (QStringList{QStringLiteral("Длина плеча|Дл*"),
                                          QStringLiteral("\\Modules\\Сборка  Начало|"),
                                          QStringLiteral("#Длина плеча|Дл"), QStringLiteral("Ширина|Шир"),
                                          QStringLiteral("\\Modules\\Сборка  Конец|"), QStringLiteral("|")}));
}

TEST_F(ModuleMasterTest, OnePromptEachWithTheListOfValues)
{
    params.m_bTableModuleParams = 0;
    const int row = alg.GetCurrentLine();
    host.chosenFile = m_dir.filePath(QStringLiteral("Modules/Сборка.cnstr"));
    auto* m = dynamic_cast<CICMasterOperatorModule*>(Start(MODULE));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host.prompt, QStringLiteral("Ширина (A):"));
    // The choice is set before the first value is entered, since the list for the second parameter
    // opens inside that same Enter. Choice 1 of "Длина[10][20]" is 20, and the master then
    // completes without another input.
    host.gridChoice = 1;
    Enter(QStringLiteral("10"));
    EXPECT_EQ(host.grids.value(0), QStringLiteral("Длина|10,20"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // Asked for one at a time, the values are written without the names in brackets.
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("\\Modules\\Сборка 10 20"));
}

TEST_F(ModuleMasterTest, AModuleWithoutParametersIsWrittenAtOnce)
{
    const int row = alg.GetCurrentLine();
    host.chosenFile = m_dir.filePath(QStringLiteral("own/Простой.cnstr"));
    Start(MODULE);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(host.moduleCaptions.isEmpty());
    // Chosen beside the algorithm, which lies under the algorithms folder:
    // its name alone, so that the two moved together still find it.
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("Простой"));
    // Typed with its whole path beside the algorithm: its name alone, in
    // quotes when it holds a blank.
    host.chosenFile.clear();
    // With no file chosen the master stays and waits for a typed name. Each call written moves the
    // current line on by one, hence row + 1 to row + 3 below.
    Start(MODULE);
    Enter(m_dir.filePath(QStringLiteral("own/Простой.cnstr")));
    EXPECT_EQ(alg.GetOperandAt(row + 1), QStringLiteral("Простой"));
    WriteModule(QStringLiteral("own/Мой модуль.cnstr"), {{1030, ""}}, {});
    Start(MODULE);
    Enter(QLatin1Char('"') + m_dir.filePath(QStringLiteral("own/Мой модуль.cnstr")) + QLatin1Char('"'));
    EXPECT_EQ(alg.GetOperandAt(row + 2), QStringLiteral("\"Мой модуль\""));
    // Picked from the dialog the path has no quotes, yet the row must have them: they come from
    // the blank in the name, not from what was typed.
    host.chosenFile = m_dir.filePath(QStringLiteral("own/Мой модуль.cnstr"));
    Start(MODULE);
    EXPECT_EQ(alg.GetOperandAt(row + 3), QStringLiteral("\"Мой модуль\""));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
}

TEST_F(ModuleMasterTest, AValuePickedInTheDraft)
{
    const int row = alg.GetCurrentLine();
    host.chosenFile = m_dir.filePath(QStringLiteral("Modules/Сборка.cnstr"));
    // The first value is left empty and row 0 is named as the one to pick, so OK leads to the
    // master that asks for an object instead of writing the row.
    AnswerTable({QString(), QStringLiteral("20")}, 0);
    Start(MODULE);
    ASSERT_NE(Active<CICMasterAnyObjectFromDraft>(), nullptr);
    EXPECT_EQ(host.prompt, QStringLiteral("Ширина:"));
    // The table opens again inside the Enter below, so its second answer must be ready by then.
    // With the first answer still in place row 0 would be picked again. Here the row must already
    // hold C, and -1 ends the dialog.
    host.moduleCall = [](CICDSModuleParamTable& table, int* picked) {
        EXPECT_EQ(table.GetField(CICDSModuleParamTable::colValue)->GetAsString(table.GetRecordPtr(0)),
                  QStringLiteral("C"));
        *picked = -1;
        return true;
    };
    Enter(QStringLiteral("C"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The 20 given in the first round is still there, so the table keeps its values while an
    // object is picked.
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("\\Modules\\Сборка C[A] 20[B]"));
}

TEST_F(ModuleMasterTest, CancelAMissingFileAndNoFormulasWhenRefused)
{
    const int rows = alg.GetNumRecords();
    host.chosenFile = m_dir.filePath(QStringLiteral("Modules/Сборка.cnstr"));
    Start(MODULE);   // no table answer: Cancel
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows);

    host.chosenFile.clear();
    Start(MODULE);
    // A name for which there is no file is refused and also ends the master, unlike a wrong point
    // name in the measuring masters, which can be entered again.
    EXPECT_FALSE(Refused(QStringLiteral("\\Modules\\Нет")).isEmpty());
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows);

    // "Подробные запросы в модулях": No leaves the formulas alone.
    params.m_dwOptions1 |= kv::opt::DETAILED_MODULE_QUERIES;
    // The answer is queued before the start because the question comes up while Start runs.
    kv::CurrentRecordingService()->answers << kv::AnsNo;
    AnswerTable({QStringLiteral("1"), QStringLiteral("2")});
    host.chosenFile = m_dir.filePath(QStringLiteral("Modules/Сборка.cnstr"));
    const int before = formulas.GetNumRecords();
    Start(MODULE);
    // Refusing the formulas does not refuse the call: its row is written all the same.
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
    EXPECT_EQ(formulas.GetNumRecords(), before);
}

TEST_F(ModuleMasterTest, EditModeReplacesTheRowAndCopiesNoFormulas)
{
    Build({{MODULE, "\\Modules\\Сборка 1[A] 2[B]"}});
    // Building leaves the current line after the last row, so the row to be edited is the one
    // before it.
    const int edited = alg.GetCurrentLine() - 1;
    alg.SetCurrentLine(edited);
    const int before = formulas.GetNumRecords();
    auto master = std::make_unique<CICMasterOperatorModule>(interp, &doc, &host);
    // The plain pointer is taken before ownership passes to the interpreter. It is needed for the
    // settings below and must not be used once the master has completed.
    CICMasterOperatorModule* m = master.get();
    interp.InstallMaster(std::move(master), false);
    m->SetEditMode(1);
    m->SetTableEntry(1);
    m->SetEditRow(edited);
    m->SetOperator(MODULE);
    m->Reset();
    // The parameters are filled from the row's own texts. The names in brackets are split off, so
    // "2[B]" shows in the table as 2, and they are added again when the row is written.
    m->FillParamTable(QStringLiteral("\\Modules\\Сборка"), {QStringLiteral("1[A]"), QStringLiteral("2[B]")});
    host.moduleCall = [](CICDSModuleParamTable& table, int* picked) {
        EXPECT_EQ(table.GetField(CICDSModuleParamTable::colValue)->GetAsString(table.GetRecordPtr(1)),
                  QStringLiteral("2"));
        // Only the second value is changed; the first must come back as 1[A] from the old row.
        table.GotoRecord(1);
        table.Edit();
        table.GetField(CICDSModuleParamTable::colValue)->SetAsString(QStringLiteral("5"));
        table.Post();
        *picked = -1;
        return true;
    };
    Enter(QStringLiteral("\\Modules\\Сборка"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The result stands in the edited row itself, and the number of formulas is unchanged even
    // though the module has two selected ones.
    EXPECT_EQ(alg.GetOperandAt(edited), QStringLiteral("\\Modules\\Сборка 1[A] 5[B]"));
    EXPECT_EQ(formulas.GetNumRecords(), before);
}

} // namespace
