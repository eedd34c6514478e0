// The text reports of the construction program on a fresh installation:
// "Создать спецификацию", "Экспорт норм" and the measurement sheet's
// "Показать" write into the report folders a first start fills, and each
// opens what it wrote, the second time too.

#include "vuredaruzaz/tests/ui/shelltestkit.h"

#include "model/measuredialogrules.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgtrio.h"
#include "output/ui/dlgprint.h"
#include "model/model.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "settings/registry.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace kvtest;

// The report text as written: UTF-16 after its byte-order mark.
QString ReportText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xff\xfe"))
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

class ReportsProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        // The documents folder as a first start makes it.
        kv::RegStore::DeleteValue(kv::RegHive::LocalMachine, CICParams::CommonKeyFor(kv::VersionText()),
                                  QStringLiteral("DocumentPath"));
        m_documents = QDir(kv::JoinPath(kv::UserFolderPath(kv::UserFolder::Data), QStringLiteral("documents")));
        m_documents.removeRecursively();
        m_opener = kv::InstallDocumentOpener([this](const QString& path) {
            m_opened << path;
            return true;
        });
        SampleProgramTest::SetUp();
        // One trio, quick to build: the set's base, size 88, height 164,
        // fullness 2.
        CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
        using I = CICModelLadderon::Index;
        for (const auto& [index, value] : {std::pair{I::minSize, 1}, {I::maxSize, 1}, {I::minHeight, 2},
                                           {I::maxHeight, 2}, {I::minFullness, 1}, {I::maxFullness, 1}})
            set.SetIndex(index, value);
    }
    void TearDown() override
    {
        SampleProgramTest::TearDown();
        kv::InstallDocumentOpener(m_opener);
    }
    // The entry of a menu of the menu bar chosen with the mouse; returns
    // once the command has shown its report (or the time is up).
    void Choose(const QString& menu, const QString& entry)
    {
        const qsizetype shown = m_opened.size();
        m_steps->Menu(entry);
        OpenMenu(menu);
        QElapsedTimer clock;
        clock.start();
        while (m_opened.size() == shown && clock.elapsed() < 60000)
            QTest::qWait(20);
        EXPECT_GT(m_opened.size(), shown) << entry.toStdString() << " showed nothing";
    }
    // The one report file in the type's output folder.
    QString Written(const QString& folder) const
    {
        QStringList files;
        QDirIterator it(m_documents.filePath(folder), {QStringLiteral("*.txt")}, QDir::Files);
        while (it.hasNext())
            files << it.next();
        return files.size() == 1 ? files.front() : QString();
    }

    QDir m_documents;
    QStringList m_opened;
    kv::DocumentOpener m_opener;
};

TEST_F(ReportsProgramTest, FreshInstallationWritesAndShowsTheThreeReports)
{
    ASSERT_TRUE(m_app->OnCommand(32813));
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 1) << Shown().join(QLatin1Char('\n')).toStdString();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_opened.clear();
        // "Создать спецификацию": the first start's type, the base trio.
        QStringList types;
        m_steps->Answer<CICDlgStrListValue>([&types](CICDlgStrListValue* dialog) {
            for (int i = 0; i < dialog->List()->count(); ++i)
                types << dialog->List()->item(i)->text();
            dialog->List()->setCurrentRow(0);
            dialog->accept();
        });
        m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) { dialog->accept(); });
        Choose(QStringLiteral("Модель"), QStringLiteral("Создать спецификацию"));
        EXPECT_EQ(types, QStringList{QStringLiteral("Спецификация")});
        const QString spec = Written(QStringLiteral("Spec/Спецификация"));
        ASSERT_FALSE(spec.isEmpty());
        const QString specText = ReportText(spec);
        EXPECT_TRUE(specText.startsWith(QStringLiteral("СПЕЦИФИКАЦИЯ ДЕТАЛЕЙ МОДЕЛИ\nМодель: Юбка"))) << specText.toStdString();
        for (const char* piece : {"Перед", "Спинка", "Класс: верх"})
            EXPECT_TRUE(specText.contains(QString::fromUtf8(piece))) << piece;
        EXPECT_EQ(m_opened, QStringList{spec});

        // "Экспорт норм": every piece, the trio marked; the rule table.
        m_steps->Answer<CICGroupPrintDlg>([](CICGroupPrintDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("4644")), Qt::LeftButton);
            dialog->accept();
        });
        m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Базовый"))
                    QTest::mouseClick(button, Qt::LeftButton);
            dialog->accept();
        });
        Choose(QStringLiteral("Модель"), QStringLiteral("Экспорт норм"));
        const QString norms = Written(QStringLiteral("Norms/Нормы"));
        ASSERT_FALSE(norms.isEmpty());
        const QString normsText = ReportText(norms);
        for (const char* line : {"NUMBER OF SIZES: 1\n", "SIZE LIST: 88-164\n", "SAMPLE SIZE: 88-164\n",
                                 "\nRULE: DELTA 1\n", "\nRULE: DELTA 1001\n", "\nEND\n"})
            EXPECT_TRUE(normsText.contains(QString::fromUtf8(line))) << line << "\n" << normsText.toStdString();
        EXPECT_EQ(m_opened, (QStringList{spec, norms}));

        // The measurement sheet's "Показать".
        m_steps->Answer<CDlgMeasureReport>([](CDlgMeasureReport* dialog) {
            QTest::mouseClick(dialog->Button(IDC_SHEET_SHOW), Qt::LeftButton);
        });
        Choose(QStringLiteral("Формулы"), QStringLiteral("Табель мер"));
        const QString table = Written(QStringLiteral("Table/Табель мер"));
        ASSERT_FALSE(table.isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ReportText(table).startsWith(QStringLiteral("ТАБЕЛЬ МЕР\nМодель: Юбка")))
            << ReportText(table).toStdString();
        EXPECT_EQ(m_opened, (QStringList{spec, norms, table}));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// "Текст. редактор" set to a viewer with an option of its own: the
// measurement sheet's "Показать" starts it with the option and then the
// report's path as one argument, the second time too. A command text too
// long is refused with its message, the report written all the same.
TEST_F(ReportsProgramTest, AViewerWithAnOptionIsStartedOnTheReport)
{
    ASSERT_TRUE(m_app->OnCommand(32813));
    QTemporaryDir bin;
    const QString viewer = bin.filePath(QStringLiteral("viewer.sh"));
    const QString seen = bin.filePath(QStringLiteral("seen.txt"));
    {
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + seen.toUtf8() + "\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const auto show = [this] {
        kv::CurrentRecordingService()->Clear();
        m_steps->Answer<CDlgMeasureReport>([](CDlgMeasureReport* dialog) {
            QTest::mouseClick(dialog->Button(IDC_SHEET_SHOW), Qt::LeftButton);
            dialog->reject();
        });
        m_steps->Menu(QStringLiteral("Табель мер"));
        OpenMenu(QStringLiteral("Формулы"));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    };
    m_params->m_strTextEditor = viewer + QStringLiteral(" -x");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(seen);
        show();
        const QString table = Written(QStringLiteral("Table/Табель мер"));
        ASSERT_FALSE(table.isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&seen] { return QFileInfo::exists(seen); }, 10000))
            << Shown().join(QLatin1Char('\n')).toStdString();
        QFile args(seen);
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("-x\n") + table + u'\n');
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_opened.isEmpty());
    }
    QFile::remove(seen);
    QFile::remove(Written(QStringLiteral("Table/Табель мер")));
    m_params->m_strTextEditor = viewer + u' ' + QString(4100, u'x');
    show();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().front().startsWith(QStringLiteral("Команда \"") + viewer + QStringLiteral(" xxx")))
        << Shown().front().left(80).toStdString();
    EXPECT_TRUE(Shown().front().endsWith(QStringLiteral(".txt\"\" слишком длинна.")));
    EXPECT_TRUE(ReportText(Written(QStringLiteral("Table/Табель мер"))).startsWith(QStringLiteral("ТАБЕЛЬ МЕР\n")));
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(seen));
    m_params->m_strTextEditor.clear();
}

// With "Одномерная таблица" on, the sheet's "Показать" looks for the
// template and the folder under the name with "_": the shipped templates
// have none, so the engine says it cannot open it and nothing is shown;
// the same again.
TEST_F(ReportsProgramTest, OneDimensionalTableLooksForTheUnderscoredTemplate)
{
    ASSERT_TRUE(m_app->OnCommand(32813));
    m_params->SetOneDimensionalTable(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        m_opened.clear();
        m_steps->Answer<CDlgMeasureReport>([](CDlgMeasureReport* dialog) {
            QTest::mouseClick(dialog->Button(IDC_SHEET_SHOW), Qt::LeftButton);
            dialog->reject();
        });
        m_steps->Menu(QStringLiteral("Табель мер"));
        OpenMenu(QStringLiteral("Формулы"));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        QTest::qWait(100);
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("File could not be opened 3")});
        EXPECT_TRUE(m_opened.isEmpty());
        EXPECT_TRUE(Written(QStringLiteral("Table/Табель мер_")).isEmpty());
        EXPECT_TRUE(Written(QStringLiteral("Table/Табель мер")).isEmpty());
    }
    m_params->SetOneDimensionalTable(0);
}

// The report type's folder removed: "Создать спецификацию" and "Экспорт
// норм" say the file could not be opened, write and show nothing, the second
// time too; a cancelled trio dialog writes nothing and says nothing.
TEST_F(ReportsProgramTest, MissingTypeFolderIsReportedAndNothingIsShown)
{
    ASSERT_TRUE(m_app->OnCommand(32813));
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
    const auto run = [this](const QString& entry) {
        kv::CurrentRecordingService()->Clear();
        m_steps->Menu(entry);
        OpenMenu(QStringLiteral("Модель"));
        QElapsedTimer clock;
        clock.start();
        while (Shown().isEmpty() && clock.elapsed() < 20000)
            QTest::qWait(20);
    };
    // Made by the first start; both removed.
    ASSERT_TRUE(QDir(m_documents.filePath(QStringLiteral("Spec/Спецификация"))).removeRecursively());
    ASSERT_TRUE(QDir(m_documents.filePath(QStringLiteral("Norms/Нормы"))).removeRecursively());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_opened.clear();
        m_steps->Answer<CICDlgStrListValue>([](CICDlgStrListValue* dialog) {
            dialog->List()->setCurrentRow(0);
            dialog->accept();
        });
        m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) { dialog->accept(); });
        run(QStringLiteral("Создать спецификацию"));
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("File could not be opened 3")});
        EXPECT_FALSE(m_documents.exists(QStringLiteral("Spec/Спецификация")));

        m_steps->Answer<CICGroupPrintDlg>([](CICGroupPrintDlg* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("4644")), Qt::LeftButton);
            dialog->accept();
        });
        m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Базовый"))
                    QTest::mouseClick(button, Qt::LeftButton);
            dialog->accept();
        });
        run(QStringLiteral("Экспорт норм"));
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("File could not be opened 3")});
        EXPECT_FALSE(m_documents.exists(QStringLiteral("Norms/Нормы")));
        EXPECT_TRUE(m_opened.isEmpty());
    }

    // The trio dialog cancelled: no report, no word.
    ASSERT_TRUE(m_documents.mkpath(QStringLiteral("Spec/Спецификация")));
    kv::CurrentRecordingService()->Clear();
    m_steps->Answer<CICDlgStrListValue>([](CICDlgStrListValue* dialog) {
        dialog->List()->setCurrentRow(0);
        dialog->accept();
    });
    m_steps->Answer<CICDlgChoiseTrio>([](CICDlgChoiseTrio* dialog) { dialog->reject(); });
    m_steps->Menu(QStringLiteral("Создать спецификацию"));
    OpenMenu(QStringLiteral("Модель"));
    QTest::qWait(500);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Written(QStringLiteral("Spec/Спецификация")).isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace
