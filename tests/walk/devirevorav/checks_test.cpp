// The walk's checks of the construction program: each holds on the
// program's state as a user leaves it and tells what differs in a state
// made wrong on purpose.

#include "tests/walk/devirevorav/doccheck.h"
#include "tests/walk/devirevorav/mastercheck.h"

#include "vuredaruzaz/tests/ui/shelltestkit.h"

#include "draft/draft.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "model/ui/dlgstandart.h"
#include "platform/process.h"
#include "settings/nametemplet.h"
#include "vuredaruzaz/ui/docpropdlgs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

using namespace kvwalk;

class DevChecksTest : public kvtest::SampleProgramTest
{
protected:
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_app->MainFrame()->UpdateCommandStates();
        kvtest::PressInFront(m_app->MainFrame(), key, modifiers);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    }
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    void TypeOnInputLine(const QString& text, bool enter)
    {
        Input()->setFocus();
        kvtest::Type(Input(), text);
        if (enter)
            QTest::keyClick(Input(), Qt::Key_Return);
    }
};

TEST_F(DevChecksTest, DocumentCheckHoldsOverAStepBackAndTellsRowsObjectsAndNamesMadeWrong)
{
    const DocState start = ReadDocState(*m_doc);
    ASSERT_GT(start.rows.size(), 10);
    ASSERT_GT(start.objects.size(), 10);
    ASSERT_FALSE(start.nextNames.isEmpty());
    EXPECT_EQ(DiffDocStates(start, ReadDocState(*m_doc)), QString()) << "reading changed the document";

    // F9 then F10: the same document again.
    const int line = m_doc->m_algorithm.GetCurrentLine();
    Press(Qt::Key_F9);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), line - 1);
    EXPECT_NE(DiffDocStates(start, ReadDocState(*m_doc)), QString());
    Press(Qt::Key_F10);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
    EXPECT_EQ(DiffDocStates(start, ReadDocState(*m_doc)), QString());

    // A name taken from a template without its object.
    m_doc->GetCurrentDraft()->GetNameTemplet().RegisterNumberedName(u"т77");
    const QString names = DiffDocStates(start, ReadDocState(*m_doc));
    EXPECT_TRUE(names.contains(QStringLiteral("next name"))) << names.toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("draft object"))) << names.toStdString();

    // A draft value changed behind the rows' back.
    CICDraft* draft = m_doc->GetCurrentDraft();
    draft->SetNearDistance(draft->GetNearDistance() + 7.0);
    const QString objects = DiffDocStates(start, ReadDocState(*m_doc));
    EXPECT_TRUE(objects.contains(QStringLiteral("draft object"))) << objects.toStdString();

    // A row changed: the rows differ, the row's number told.
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(3);
    alg.Edit();
    alg.SetOperand(alg.GetOperandAt(3) + QStringLiteral("0"));
    alg.Post();
    const DocState changed = ReadDocState(*m_doc);
    EXPECT_TRUE(DiffRows(start, changed).contains(QStringLiteral("row 3:"))) << DiffRows(start, changed).toStdString();
    // Ctrl+F9's expectation: the row taken out.
    EXPECT_EQ(WithoutRow(start, 3).rows.size(), start.rows.size() - 1);
    EXPECT_EQ(WithoutRow(start, 3).rows.value(3), start.rows.value(4));
    // The row made ___т2, labelling т2: given back, it may come next; a
    // name no object of the row had may not.
    DocState atRow = start;
    atRow.nextNames = QStringList{QStringLiteral("point т -> т3")};
    DocState withRow = atRow;
    withRow.rows << QStringLiteral("1114 т2");
    withRow.objects << QStringLiteral("___т2 CICDraftObjectSign");
    withRow.nextNames << QStringLiteral("point ___т -> ___т3");
    DocState after = atRow;
    after.nextNames << QStringLiteral("point ___т -> ___т2");
    const int row = int(atRow.rows.size());
    EXPECT_EQ(DiffDocStates(TakenOut(atRow, withRow, after, row), after), QString());
    after.nextNames[1] = QStringLiteral("point ___т -> ___т3");
    EXPECT_TRUE(DiffDocStates(TakenOut(atRow, withRow, after, row), after).contains(QStringLiteral("___т3")));
    // Names the template gives back by another rule: a variable named т9_а
    // gave the point prefix т the number 9, so т9 may come next; a row
    // that took the letter а keeps it taken, so б may.
    const struct
    {
        const char* row;
        const char* object;
        const char* before;
        const char* allowed;
        const char* refused;
    } givenBack[] = {
        {"1011 т9_а 5", "т9_а CICDraftVariable", "point т -> т3", "point т -> т9", "point т -> т8"},
        {"1119 Перед Бпбш 192-23 а", "Бпбша1 CICDraftGeomObject", "letter -> а", "letter -> б", "letter -> в"},
    };
    for (const auto& c : givenBack) {
        SCOPED_TRACE(c.row);
        atRow.nextNames = QStringList{QString::fromUtf8(c.before)};
        withRow = atRow;
        withRow.rows << QString::fromUtf8(c.row);
        withRow.objects << QString::fromUtf8(c.object);
        after = atRow;
        after.nextNames[0] = QString::fromUtf8(c.allowed);
        EXPECT_EQ(DiffDocStates(TakenOut(atRow, withRow, after, row), after), QString());
        after.nextNames[0] = QString::fromUtf8(c.refused);
        const QString refused = QString::fromUtf8(c.refused).section(QStringLiteral(" -> "), 1);
        EXPECT_TRUE(DiffDocStates(TakenOut(atRow, withRow, after, row), after).contains(refused));
    }
    // A letter taken by a row that an earlier Ctrl+F9 took out stays taken
    // too: the letter before this step comes next.
    atRow.nextNames = QStringList{QStringLiteral("letter -> а")};
    withRow = atRow;
    withRow.rows << QStringLiteral("1016 л1 тп2");
    withRow.nextNames = QStringList{QStringLiteral("letter -> б")};
    after = atRow;
    after.nextNames[0] = QStringLiteral("letter -> б");
    EXPECT_EQ(DiffDocStates(TakenOut(atRow, withRow, after, row), after), QString());
    after.nextNames[0] = QStringLiteral("letter -> в");
    EXPECT_TRUE(DiffDocStates(TakenOut(atRow, withRow, after, row), after).contains(QStringLiteral("в")));
}

TEST_F(DevChecksTest, FileCheckHoldsOverASaveAndItsOpenAndTellsWhatTheOpenDoesNotGiveBack)
{
    const QString saved = m_tmp.filePath(QStringLiteral("written.cnstr"));
    ASSERT_TRUE(m_doc->SaveAs(saved));
    const StoredState written = ReadStoredState(*m_doc);
    ASSERT_FALSE(written.formulas.isEmpty());
    // The same file under another name: a second document of its own.
    const QString copy = m_tmp.filePath(QStringLiteral("read.cnstr"));
    ASSERT_TRUE(QFile::copy(saved, copy));
    CVuredaruzazDoc* read = m_app->OpenDocument(copy);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read, m_doc);
    EXPECT_EQ(DiffStoredStates(written, ReadStoredState(*read)), QString());

    // The size-sign rows come in the set's order, whatever order was saved.
    ASSERT_EQ(read->m_formulas.GetText(0, CICFormulas::fldType), QStringLiteral("s"));
    ASSERT_EQ(read->m_formulas.GetText(1, CICFormulas::fldType), QStringLiteral("s"));
    read->m_formulas.GotoRecord(0);
    read->m_formulas.MoveRecordDown();
    EXPECT_EQ(DiffStoredStates(written, ReadStoredState(*read)), QString());
    // A size sign taken out before the save comes back with the set's rows.
    StoredState withoutOne = written;
    withoutOne.formulas.removeAt(0);
    EXPECT_EQ(DiffStoredStates(withoutOne, ReadStoredState(*read)), QString());

    // What a reader that drops a size sign, a formula, a row and the
    // description gives.
    read->m_formulas.GotoRecord(2);
    read->m_formulas.Delete();
    read->m_formulas.GotoRecord(read->m_formulas.GetNumRecords() - 1);
    read->m_formulas.Delete();
    read->m_algorithm.GotoRecord(5);
    read->m_algorithm.Delete();
    read->m_strDescription.clear();
    const QString diff = DiffStoredStates(written, ReadStoredState(*read));
    EXPECT_TRUE(diff.contains(QStringLiteral("size-sign row"))) << diff.toStdString();
    EXPECT_TRUE(diff.contains(QStringLiteral("formula"))) << diff.toStdString();
    EXPECT_TRUE(diff.contains(QStringLiteral("row 5:"))) << diff.toStdString();
    EXPECT_TRUE(diff.contains(QStringLiteral("description"))) << diff.toStdString();
    read->SetModifiedFlag(0);
}

TEST_F(DevChecksTest, ExportCheckHoldsOverAnExportForTheOlderVersionsAndItsOpenAndTellsWhatTheOpenDoesNotGiveBack)
{
    // The folder the export wrote is shown by no program of the desktop.
    kv::DocumentOpener desktop = kv::InstallDocumentOpener([](const QString&) { return true; });
    const QString exported = m_tmp.filePath(QStringLiteral("exported_212.cnstr"));
    m_steps->Answer<CICDlgExportAlgoritm212>([](CICDlgExportAlgoritm212* dialog) { dialog->ChoiceButton(2)->click(); });
    m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Перестроить"))
                button->click();
    });
    m_steps->Answer<QFileDialog>([exported](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(exported);
        QTest::keyClick(name, Qt::Key_Return);
    });
    m_app->OnCommand(33060);
    ASSERT_TRUE(QFileInfo::exists(exported));
    StoredState written = ExportedForOldVersions(ReadStoredState(*m_doc));
    ASSERT_FALSE(written.formulas.isEmpty());
    CVuredaruzazDoc* read = m_app->OpenDocument(exported);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read, m_doc);
    EXPECT_EQ(DiffStoredStates(written, ReadStoredState(*read)), QString());

    // A module the document embeds: the older versions do not know it, so
    // only what a save keeps tells it missing.
    written.modules = 2;
    EXPECT_TRUE(DiffStoredStates(written, ReadStoredState(*read)).contains(QStringLiteral("modules")));
    EXPECT_EQ(DiffStoredStates(ExportedForOldVersions(written), ReadStoredState(*read)), QString());

    // What an import that drops a formula and reads another unit gives.
    read->m_formulas.GotoRecord(1);
    read->m_formulas.Delete();
    read->m_nUnitIndex += 1;
    const QString diff = DiffStoredStates(ExportedForOldVersions(written), ReadStoredState(*read));
    EXPECT_TRUE(diff.contains(QStringLiteral("size-sign row"))) << diff.toStdString();
    EXPECT_TRUE(diff.contains(QStringLiteral("unit index"))) << diff.toStdString();
    read->SetModifiedFlag(0);
    kv::InstallDocumentOpener(std::move(desktop));
}

TEST_F(DevChecksTest, MasterCheckHoldsForAFreshMasterAfterAStepBackAndTellsPromptAndMarksMadeWrong)
{
    // "Расстояние по прямой" given one point, then stepped back over it.
    ASSERT_TRUE(m_app->OnCommand(32821));
    const MasterState fresh = ReadMasterState(*m_app);
    ASSERT_EQ(fresh.masters.size(), 1);
    TypeOnInputLine(QStringLiteral("Тс"), true);
    const MasterState fed = ReadMasterState(*m_app);
    ASSERT_EQ(TopInputs(fed), QStringList{QStringLiteral("Тс")});
    EXPECT_NE(DiffMasterStates(fresh, fed), QString());
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyRelease(Input(), Qt::Key_Control);
    const MasterState back = ReadMasterState(*m_app);
    EXPECT_TRUE(TopInputs(back).isEmpty());

    // A fresh start with the step's text on its line reads alike.
    Input()->setFocus();
    QTest::keyClick(Input(), Qt::Key_Escape);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ASSERT_TRUE(m_app->OnCommand(32821));
    TypeOnInputLine(back.typed, false);
    EXPECT_EQ(DiffMasterStates(ReadMasterState(*m_app), back), QString());

    // Another prompt, and a mark left over.
    m_app->ShowPrompt(QStringLiteral("Другой вопрос"));
    TypeOnInputLine(back.typed, false);
    const QString prompt = DiffMasterStates(back, ReadMasterState(*m_app));
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("prompt:"))) << prompt.toStdString();
    auto* master = dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    master->AddPointMark(100.0, 100.0, nullptr, 0);
    const QString marks = DiffMasterStates(back, ReadMasterState(*m_app));
    EXPECT_TRUE(marks.contains(QStringLiteral("marks:"))) << marks.toStdString();
}

} // namespace
