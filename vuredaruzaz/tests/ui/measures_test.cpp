// The model's measurement documents reached from the program's commands:
// "Табель мер" (32957), "Документы" (32851) and the tool bar's sheet of
// the current document (33029).

#include "shelltestkit.h"

#include "model/measurereport.h"
#include "model/ui/dlgmeasure.h"
#include "platform/profile.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace {

using namespace kvtest;

class MeasuresTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"), 1);
        ASSERT_EQ(m_app->InitInstance({}), 0);
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        // Each modal dialog, as it comes, gets the next answer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == m_last)
                return;
            m_last = dialog;
            m_seen << dialog->windowTitle();
            if (m_answers.isEmpty()) {
                dialog->reject();
                return;
            }
            m_answers.takeFirst()(dialog);
        });
        m_timer.start(10);
    }
    // Runs a command and lets posted commands and their dialogs come.
    void Command(int id)
    {
        EXPECT_TRUE(m_app->IsCommandEnabled(id)) << id;
        m_app->OnCommand(id);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    CVuredaruzazDoc* m_doc = nullptr;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    QStringList m_seen;
    QList<std::function<void(QDialog*)>> m_answers;
};

TEST_F(MeasuresTest, SheetOfTheFirstDocumentKeepsItsRowsInTheModel)
{
    m_answers << [](QDialog* d) {
        auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->m_nDocument, 0);
        // "Добавить новую" starts the report-variable master.
        EXPECT_NE(sheet->Button(211), nullptr);
        sheet->m_pTable->AppendRow(QStringLiteral("Длина юбки"), QStringLiteral("Дю"), QStringLiteral("60"));
        d->reject();
    };
    Command(32957);
    EXPECT_EQ(m_seen, QStringList{QStringLiteral("Табель мер")});
    ASSERT_EQ(m_doc->m_model.GetDocumentCount(), 1);
    CICMeasureReportWithRealValues* table = m_doc->m_model.GetDocument(0);
    EXPECT_EQ(table->GetName(), kv::LoadStr(CICMeasureReport::IDS_DEFAULT_NAME));
    ASSERT_EQ(table->GetNumRecords(), 1);
    EXPECT_EQ(table->GetText(0, CICMeasureReport::fldDef), QStringLiteral("Дю"));
    EXPECT_TRUE(m_doc->HasUnsavedChanges());
}

// "Изменить" in the list opens the sheet; closing the sheet brings the
// list back, as "Документы" asked. "Табель мер" then goes straight to the
// sheet and stays there.
TEST_F(MeasuresTest, ChangeInTheListOpensTheSheetAndComesBackToTheList)
{
    m_doc->m_model.EnsureDefaultDocument(static_cast<CICAlgorithmDocument*>(m_doc));
    m_doc->m_model.AddDocument(static_cast<CICAlgorithmDocument*>(m_doc))->SetName(QStringLiteral("Спецификация"));
    QStringList listed;
    m_answers << [&listed](QDialog* d) {
        auto* list = qobject_cast<CDlgMeasureReports*>(d);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->List()->count(); ++i)
            listed << list->List()->item(i)->text();
        list->List()->setCurrentRow(1);
        // Out of the answering timer: the sheet it opens gets its answer.
        QTimer::singleShot(0, list, [list] { list->OnChange(); });
    };
    int sheetDocument = -1;
    m_answers << [&sheetDocument](QDialog* d) {
        auto* sheet = qobject_cast<CDlgMeasureReport*>(d);
        ASSERT_NE(sheet, nullptr);
        sheetDocument = sheet->m_nDocument;
        d->reject();
    };
    Command(32851);
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(sheetDocument, 1);
    // The list, the sheet, the list again (answered by Close).
    ASSERT_EQ(m_seen.size(), 3) << m_seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_seen[1], QStringLiteral("Табель мер"));
    EXPECT_EQ(m_seen[2], m_seen[0]);

    // The tool bar's sheet is that of the document opened last.
    m_seen.clear();
    m_answers << [&sheetDocument](QDialog* d) {
        sheetDocument = qobject_cast<CDlgMeasureReport*>(d)->m_nDocument;
        d->reject();
    };
    Command(32957);
    EXPECT_EQ(sheetDocument, 0);
    EXPECT_EQ(m_seen.size(), 1);
    m_doc->m_nCurrentMeasureReport = 1;
    m_seen.clear();
    Command(33029);
    EXPECT_EQ(m_seen.size(), 1);
    EXPECT_EQ(m_doc->m_nCurrentMeasureReport, 1);
}

} // namespace
