// Masters in the construction program as a person drives them: clicks on
// the draft view, answers typed on the input line of the output bar, F10
// and Esc.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "interpreter/interpreter.h"
#include "platform/profile.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"

namespace {

using namespace kvtest;

class MastersProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"), 1);
        m_params->SetSingleWindow(0);
        ASSERT_EQ(m_app->InitInstance({}), 0);
        m_app->MainFrame()->resize(1200, 900);
        m_params->m_bSkipNameInMaster = 1;
        // A new algorithm with a sheet and three points, run.
        m_doc = m_app->NewDocument();
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                     {1111, QStringLiteral("A - 0 0")},
                                     {1111, QStringLiteral("B - 100 0")},
                                     {1111, QStringLiteral("C - 100 100")},
                                     {0, QString()}});
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->GetKind() == CChildFrame::Tabs)
                m_view = frame->TabView()->GetChild();
        ASSERT_NE(m_view, nullptr);
        m_view->resize(800, 800);
        m_view->Fit();
    }
    // A left click on a named point of the draft.
    void ClickOn(const char* name)
    {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QString::fromLatin1(name))->GetGeom());
        ASSERT_NE(p, nullptr);
        const QPointF at = m_view->WorldToClient(p->x, p->y);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view, &release);
    }
    // Typed on the input line and Enter.
    void Answer(const QString& text)
    {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    }
    QString LastLine() const { return m_app->MainFrame()->OutputBar()->GetLines().value(m_app->MainFrame()->OutputBar()->GetLines().size() - 1); }

    CVuredaruzazDoc* m_doc = nullptr;
    CICDraftView* m_view = nullptr;
};

// "Плавная линия": each clicked point asks for its angle on the input line;
// F10 writes the row, which runs.
TEST_F(MastersProgramTest, SmoothLineFromClicksAndTypedAngles)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1004);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    const QString anglePrompt = kv::LoadStr(16990) + QLatin1Char(':');

    ClickOn("A");
    EXPECT_EQ(m_app->GetInputPrompt(), anglePrompt);
    Answer(QStringLiteral("30"));
    EXPECT_NE(m_app->GetInputPrompt(), anglePrompt);
    ClickOn("B");
    EXPECT_EQ(m_app->GetInputPrompt(), anglePrompt);
    Answer(QString());
    ClickOn("C");
    EXPECT_TRUE(m_app->IsCommandEnabled(32881));
    m_app->OnCommand(32881);

    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ASSERT_EQ(m_doc->m_algorithm.GetNumRecords(), rows + 1);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1004);
    const QStringList operands = m_doc->m_algorithm.GetOperandAt(line).split(QLatin1Char(' '));
    ASSERT_EQ(operands.size(), 4);
    EXPECT_EQ(operands.mid(1), (QStringList{"A(30)", "B", "C"}));
    CICDraftObject* smooth = m_doc->m_draft.FindObject(operands.front());
    ASSERT_NE(smooth, nullptr);
    EXPECT_NE(dynamic_cast<const CICGeomSplain*>(smooth->GetGeom()), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// Esc on the draft view ends the master and writes nothing.
TEST_F(MastersProgramTest, EscapeOnTheDraftCancels)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ClickOn("A");
    Key(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(LastLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    EXPECT_FALSE(m_app->MainFrame()->IsPaneEnabled(1));
}

} // namespace
