// The walk's shortened sequences that still fail, each as a test of the
// program.

#include "tests/walk/devirevorav/doccheck.h"

#include "vuredaruzaz/tests/ui/shelltestkit.h"

#include "interpreter/interpreter.h"

namespace {

using namespace kvwalk;

class DevFoundTest : public kvtest::SampleProgramTest
{
protected:
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_app->MainFrame()->UpdateCommandStates();
        kvtest::PressInFront(m_app->MainFrame(), key, modifiers);
    }
    QLineEdit* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
};

// A segment made by its master with the name it suggests (taken at once),
// the algorithm run on with F5, then F9 over the new row: the name is free
// again, as it was before the row. Found by the walk (seed 11):
//   start palette Действия с линиями, pick object 0, key F5, key F9
// F9 leaves the next line name one further ("л2" where "л1" was next).
// Disabled until F9 gives back the names of a row a master wrote.
TEST_F(DevFoundTest, DISABLED_F9OverARowAMasterWroteGivesItsNameBack)
{
    m_params->m_bSkipNameInMaster = 1;
    const DocState before = ReadDocState(*m_doc);
    m_app->StartOperatorMaster(1002);
    for (const QString point : {QStringLiteral("Тс"), QStringLiteral("Бс")}) {
        Input()->setFocus();
        kvtest::Type(Input(), point);
        QTest::keyClick(Input(), Qt::Key_Return);
    }
    Press(Qt::Key_F5);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), before.line + 1);
    Press(Qt::Key_F9);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), before.line);
    EXPECT_EQ(DiffNextNames(before, ReadDocState(*m_doc)), QString());
}

} // namespace
