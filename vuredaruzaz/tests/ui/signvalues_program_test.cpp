// The values behind a sign of the draft, edited from the drawing in the
// running program on the sample (centimetres): the up-downs step by the
// document's unit and apply at once, Отмена gives the values back, OK keeps
// them.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "interpreter/algorithm.h"
#include "interpreter/calculator.h"
#include "interpreter/interpreter.h"
#include "model/formulas.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/signvaluesdlg.h"


#include <QListWidget>
#include <cmath>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace kvtest;

class SignValuesProgramTest : public SampleProgramTest
{
protected:
    // The sample's empty last row becomes a sign at Тс showing the text,
    // its anchor with the reference points of the values in brackets,
    // the algorithm runs, the draft is fitted into its view.
    void AddSign(const QString& text, const QString& anchor = QStringLiteral("Тс"))
    {
        CICAlgorithm& alg = m_doc->m_algorithm;
        const int row = alg.GetNumRecords() - 1;
        alg.GotoRecord(row);
        alg.Edit();
        alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1138);
        // Quoted, the text keeps its "%VAR" items for the sign.
        alg.SetOperand(QStringLiteral("Н ") + anchor + QStringLiteral(" 0 0 0 \"") + text + QStringLiteral("\" тс1"));
        alg.Post();
        alg.Append();
        alg.Post();
        m_app->RunActive();
        ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("Н")), nullptr) << Shown().join(QLatin1Char('|')).toStdString();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
        m_app->MainFrame()->SetIdentifyMode(true);
    }
    int FormulaRow(const QString& designation) const { return FormulaRowOf(m_doc->m_formulas, designation); }
    QString Formula(const QString& designation) const
    {
        return m_doc->m_formulas.GetText(FormulaRow(designation), CICFormulas::fldFormula);
    }
    void SetFormula(const QString& designation, const QString& text)
    {
        CICFormulas& formulas = m_doc->m_formulas;
        formulas.GotoRecord(FormulaRow(designation));
        formulas.Edit();
        formulas.GetField(CICFormulas::fldFormula)->SetAsString(text);
        formulas.Post();
        formulas.RecalculateAll();
    }
    // Shift+Alt and the right button on the sign's anchor: its values.
    void EditSign()
    {
        const auto* anchor = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("Тс"))->GetGeom());
        ASSERT_NE(anchor, nullptr);
        const QPoint at = m_view->WorldToClient(anchor->x, anchor->y).toPoint();
        QTest::mouseClick(m_view, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, at);
    }
    static void Up(CICUpDown* upDown)
    {
        const QList<QToolButton*> arrows = upDown->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        QTest::mouseClick(arrows.front(), Qt::LeftButton);
    }

    CICDraftView* m_view = nullptr;
};

// A sign shows its values in the document's unit, rounded (the sample is
// in centimetres): 12.5 cm reads 13, not 1250 tenths of a millimetre.
TEST_F(SignValuesProgramTest, SignShowsItsValuesInTheDocumentsUnit)
{
    SetFormula(QStringLiteral("Пт"), QStringLiteral("12.5"));
    AddSign(QStringLiteral("a%VARПт%b%VARПт-%c%VARПт*2%"));
    const auto* sign = dynamic_cast<const CICDraftObjectSign*>(m_doc->m_draft.FindObject(QStringLiteral("Н")));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->GetShownText(), QStringLiteral("a13bc25"));
}

// One value: the two-value dialog with its second row hidden, "Применить",
// the up-down and "Указать"; the up arrow steps 12.5 cm to 13.5 and applies
// it at once; Отмена gives 12.5 back; the second time OK keeps 13.5.
TEST_F(SignValuesProgramTest, TheTwoValueDialogStepsAndAppliesInTheDocumentsUnit)
{
    SetFormula(QStringLiteral("Пт"), QStringLiteral("12.5"));
    AddSign(QStringLiteral("%VARПт%"));
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QString shown, stepped, applied;
        bool controls = false;
        m_steps->Answer<CICDlgStr2ValueDraftObjSign>([&, ok](CICDlgStr2ValueDraftObjSign* dialog) {
            controls = dialog->Edit(1)->isHidden() && !dialog->ApplyButton()->isHidden()
                       && dialog->ApplyButton()->objectName() == QStringLiteral("4230")
                       && !dialog->UpDown(0)->isHidden() && !dialog->PickButton(0)->isHidden()
                       && dialog->PickButton(0)->text() == QStringLiteral("Указать");
            shown = dialog->Edit(0)->text();
            Up(dialog->UpDown(0));
            stepped = dialog->Edit(0)->text();
            applied = Formula(QStringLiteral("Пт"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(ok ? "1" : "2")), Qt::LeftButton);
        });
        EditSign();
        EXPECT_TRUE(controls);
        EXPECT_EQ(shown, QStringLiteral("12.5"));
        EXPECT_EQ(stepped, QStringLiteral("13.5"));
        EXPECT_EQ(applied, QStringLiteral("13.5"));
        EXPECT_EQ(Formula(QStringLiteral("Пт")), QString::fromLatin1(ok ? "13.5" : "12.5"));
        const int row = FormulaRow(QStringLiteral("Пт"));
        EXPECT_EQ(m_doc->m_formulas.GetField(CICFormulas::fldValue)->GetAsDouble(m_doc->m_formulas.GetRecordPtr(row)),
                  ok ? 13.5 : 12.5);
    }
}

// Three values: one chosen from the list opens the one-value dialog, whose
// up arrow steps in the document's unit too.
TEST_F(SignValuesProgramTest, TheOneValueDialogStepsInTheDocumentsUnit)
{
    SetFormula(QStringLiteral("Пт"), QStringLiteral("12.5"));
    AddSign(QStringLiteral("%VARПб+Пт+Шт%"));
    m_steps->Answer<CICDlgStrListValue>([](CICDlgStrListValue* list) {
        QListWidget* entries = list->List();
        for (int row = 0; row < entries->count(); ++row)
            if (entries->item(row)->text().startsWith(QStringLiteral("Пт,")))
                QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  entries->visualItemRect(entries->item(row)).center());
        ASSERT_TRUE(entries->currentItem()->text().startsWith(QStringLiteral("Пт,")));
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    QString stepped;
    m_steps->Answer<CICDlgStrValueDraftObjSign>([&stepped](CICDlgStrValueDraftObjSign* dialog) {
        Up(dialog->UpDown());
        stepped = dialog->Edit()->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    EditSign();
    EXPECT_EQ(stepped, QStringLiteral("13.5"));
    EXPECT_EQ(Formula(QStringLiteral("Пт")), QStringLiteral("13.5"));
}

// Two values: a value text left empty writes nothing for its variable,
// whichever of the two it is; while the dialog is open no master runs.
// "Указать" of the second value: a click in the draft opens the dialog
// again with the first value as the user had typed it and the second the
// distance of the click from its reference point.
TEST_F(SignValuesProgramTest, EmptyValueTextsWriteNothingAndAPickKeepsTheOtherText)
{
    SetFormula(QStringLiteral("Пт"), QStringLiteral("12.5"));
    const QString sht = Formula(QStringLiteral("Шт"));
    CICFormulas& formulas = m_doc->m_formulas;
    const QString wider = QString::number(
        std::round(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(formulas.GetRecordPtr(FormulaRow(QStringLiteral("Шт"))))) + 1);
    // Тс the reference point of both values.
    AddSign(QStringLiteral("%VARПт% %VARШт%"), QStringLiteral("Тс(Тс;Тс)"));
    const struct
    {
        QString first, second, pt, sht;
    } cases[] = {{QStringLiteral("14"), QString(), QStringLiteral("14"), sht},
                 {QString(), wider, QStringLiteral("14"), wider}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.first + QLatin1Char('|') + c.second).toStdString());
        bool noMaster = false;
        m_steps->Answer<CICDlgStr2ValueDraftObjSign>([&](CICDlgStr2ValueDraftObjSign* dialog) {
            noMaster = m_doc->m_interpreter.GetActiveMaster() == nullptr;
            ASSERT_FALSE(dialog->Edit(1)->isHidden());
            dialog->Edit(0)->setText(c.first);
            dialog->Edit(1)->setText(c.second);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        });
        EditSign();
        EXPECT_TRUE(noMaster);
        EXPECT_EQ(Formula(QStringLiteral("Пт")), c.pt);
        EXPECT_EQ(Formula(QStringLiteral("Шт")), c.sht);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }

    QString firstAgain, secondAgain;
    m_steps->Answer<CICDlgStr2ValueDraftObjSign>([](CICDlgStr2ValueDraftObjSign* dialog) {
        dialog->Edit(0)->setText(QStringLiteral("15"));
        QTest::mouseClick(dialog->PickButton(1), Qt::LeftButton);
    });
    EditSign();
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_app->GetInputPrompt().remove(QLatin1Char(':')).trimmed(), kv::LoadStr(2284).remove(QLatin1Char(':')).trimmed());
    m_steps->Answer<CICDlgStr2ValueDraftObjSign>([&](CICDlgStr2ValueDraftObjSign* dialog) {
        firstAgain = dialog->Edit(0)->text();
        secondAgain = dialog->Edit(1)->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    const auto* anchor = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("Тс"))->GetGeom());
    ASSERT_NE(anchor, nullptr);
    const double ax = anchor->x, ay = anchor->y;   // the draft is built again after the dialog
    const QPoint at = m_view->WorldToClient(ax, ay).toPoint() + QPoint(40, 40);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_doc->m_interpreter.GetActiveMaster() == nullptr; }));
    // The distance from Тс to the click in the document's unit.
    double cx = 0.0, cy = 0.0;
    m_view->ClientToWorld(QPointF(at), cx, cy);
    EXPECT_EQ(firstAgain, QStringLiteral("15"));
    EXPECT_NEAR(secondAgain.toDouble(), std::hypot(cx - ax, cy - ay) / m_doc->m_interpreter.Calculator().GetUnitFactor(), 0.05)
        << secondAgain.toStdString();
    // Отмена: the values as they were.
    EXPECT_EQ(Formula(QStringLiteral("Пт")), QStringLiteral("14"));
    EXPECT_EQ(Formula(QStringLiteral("Шт")), wider);
}

} // namespace
