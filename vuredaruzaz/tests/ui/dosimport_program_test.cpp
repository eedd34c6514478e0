// The import of a DOS algorithm (command 32844, whose menu entry the program
// removes; its handler stays): the file chosen, the units dialog answered,
// the offer to save taken; the new algorithm in the units it shows, after a
// save and a reopen too.

#include "vuredaruzaz/tests/ui/shelltestkit.h"

#include "settings/registry.h"
#include "settings/ui/dlgunits.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace kvtest;

class DosImportProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartWithDialogs());
        m_params->m_bAutoStartMaster = 0;
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
    }
    static void ChooseInDialog(QFileDialog* dialog, const QString& path)
    {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    }
    // The import of the file through its command's handler (the menus lose
    // the entry); the units dialog gets Отмена
    // (or OK on the units at that index) and the file is saved as target.
    CVuredaruzazDoc* Import(const QString& path, int units, const QString& target, QString* openedIn = nullptr)
    {
        ModalSteps steps;
        steps.Answer<QFileDialog>([path, openedIn](QFileDialog* dialog) {
            if (openedIn != nullptr)
                *openedIn = dialog->directory().absolutePath();
            ChooseInDialog(dialog, path);
        });
        steps.Answer<CICDlgUnits>([units](CICDlgUnits* dialog) {
            if (units < 0) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            const QList<QRadioButton*> choices = dialog->findChildren<QRadioButton*>();
            EXPECT_GT(choices.size(), units);
            if (units < choices.size())
                QTest::mouseClick(choices[units], Qt::LeftButton);
            dialog->accept();
        });
        steps.Answer<QFileDialog>([target](QFileDialog* dialog) { ChooseInDialog(dialog, target); });
        EXPECT_TRUE(m_app->OnCommand(32844));
        return m_app->GetActiveDoc();
    }
    static QString Data(const char* name)
    {
        return QStringLiteral(KV_TEST_DATA_DIR "/../../../output/tests/data/dosalg/") + QString::fromLatin1(name);
    }
};

// Отмена in the units dialog leaves the algorithm in decimillimetres: its
// drawing, its formulas and the file it is saved in agree.
TEST_F(DosImportProgramTest, UnitsDialogCancelledLeavesTheAlgorithmInDecimillimetres)
{
    const struct
    {
        int answer;     // -1: Отмена
        int expected;
    } cases[] = {{-1, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString target = AlgPath(QStringLiteral("из DOS %1.cnstr").arg(c.answer));
        QFile::remove(target);
        CVuredaruzazDoc* doc = Import(Data("full.alg"), c.answer, target);
        ASSERT_NE(doc, nullptr);
        ASSERT_GT(doc->m_algorithm.GetNumRecords(), 40);
        EXPECT_EQ(doc->m_nUnitIndex, c.expected);
        EXPECT_EQ(doc->m_draft.GetDenomination(), c.expected + 1);
        EXPECT_EQ(doc->m_formulas.GetUnitsIndex(), c.expected);
        ASSERT_TRUE(QFileInfo::exists(target));

        // Closed and opened again: the same units.
        ASSERT_TRUE(m_app->CloseActiveDocument());
        CVuredaruzazDoc* reopened = m_app->OpenDocument(target);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->m_nUnitIndex, c.expected);
        ASSERT_TRUE(m_app->CloseActiveDocument());
    }
}

// On the folders of a first start the file dialog opens in the import
// folder; the next time where the last file was chosen.
TEST_F(DosImportProgramTest, OpenDialogStartsInTheImportFolderThenInTheLastOne)
{
    CRegistry(kv::RegHive::LocalMachine)
        .Delete(CICParams::CommonKeyFor(kv::VersionText()), QStringLiteral("DosAlgoritmPath"));
    CRegistry(kv::RegHive::CurrentUser).Delete(m_params->GetModuleKey(), QStringLiteral("LastImportFolder"));
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders());
    m_params->LoadFromRegistry();
    const QString import = QDir(QDir::fromNativeSeparators(m_params->m_strImportPath)).absolutePath();
    const QString expected[] = {import, QFileInfo(Data("full.alg")).absolutePath()};
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        const QString target = AlgPath(QStringLiteral("из DOS папка %1.cnstr").arg(time));
        QFile::remove(target);
        QString opened;
        ASSERT_NE(Import(Data("full.alg"), -1, target, &opened), nullptr);
        EXPECT_EQ(opened, expected[time]);
        ASSERT_TRUE(m_app->CloseActiveDocument());
    }
}

// The import calculates nothing beyond what its size-sign set gives: no
// calculation message before the offer to save, the formulas shown waiting
// for "Пересчитать формулы"; F4 calculates them when the user asks (here,
// with the file's set missing, to its message).
TEST_F(DosImportProgramTest, ImportAsksNoRecalculationOfItsOwn)
{
    const QString calculation = QStringLiteral("Ошибка вычисления формулы");
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        const QString target = AlgPath(QStringLiteral("из DOS пересчет %1.cnstr").arg(time));
        QFile::remove(target);
        CVuredaruzazDoc* doc = Import(Data("full.alg"), -1, target);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(QFileInfo::exists(target));
        for (const QString& text : Shown())
            EXPECT_FALSE(text.startsWith(calculation)) << text.toStdString();
        int waiting = 0;
        CICFormulas& formulas = doc->m_formulas;
        for (int row = 0; row < formulas.GetNumRecords(); ++row)
            if (formulas.GetField(CICFormulas::fldShowValue)->GetAsString(formulas.GetRecordPtr(row))
                == kv::LoadStr(16978))
                ++waiting;
        EXPECT_GT(waiting, 0);
        kv::CurrentRecordingService()->Clear();
        PressInFront(m_app->MainFrame(), Qt::Key_F4);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown()[0].startsWith(calculation)) << Shown()[0].toStdString();
        ASSERT_TRUE(m_app->CloseActiveDocument());
    }
}

// A file of an unknown version and one cut short after its header: each is
// refused with its message before anything is read, the new algorithm stays
// empty, and so again when it is chosen a second time.
TEST_F(DosImportProgramTest, UnknownVersionAndCutShortFilesAreRefusedEachTime)
{
    QTemporaryDir folder;
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("bad.alg"), QByteArray("ALGVERSION19990101 rest of the file")},
        {QStringLiteral("cut.alg"), QByteArray("ALGVERSION20020609abc")}};
    const QStringList messages = {QStringLiteral("Version of this DOS-file ALGVERSION19990101\nImport is impossible."),
                                  kv::FormatStr(45303u, QStringLiteral("cut.alg"))};
    for (int i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder.path()).filePath(files[i].first);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(files[i].second);
        file.close();
        for (int round = 0; round < 2; ++round) {
            kv::CurrentRecordingService()->Clear();
            ModalSteps steps;
            steps.Answer<QFileDialog>([path](QFileDialog* dialog) { ChooseInDialog(dialog, path); });
            m_app->OnCommand(32844);
            CVuredaruzazDoc* doc = m_app->GetActiveDoc();
            ASSERT_NE(doc, nullptr) << i << round;
            EXPECT_EQ(Shown(), QStringList{messages[i]}) << i << round;
            EXPECT_EQ(doc->m_algorithm.GetOperatorIdAt(0), 0) << i << round;
            EXPECT_FALSE(doc->IsModified()) << i << round;
        }
    }
}

} // namespace
