#pragma once
// The input line and the draft view as a person drives a master: an answer
// typed in place of what stands on the line, a step back, a click at a
// world position, a pick of a named point or line.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kvtest {

inline QLineEdit* InputLine(CVuredaruzazApp& app)
{
    return app.MainFrame()->OutputBar()->Input();
}

// The typed text replaced by the answer, then Enter.
inline void AnswerOnInputLine(CVuredaruzazApp& app, const QString& text)
{
    for (int guard = 0; guard < 100 && !app.GetInputText().isEmpty(); ++guard)
        QTest::keyClick(InputLine(app), Qt::Key_Backspace);
    Type(InputLine(app), text);
    QTest::keyClick(InputLine(app), Qt::Key_Return);
}

inline void StepBackOnInputLine(CVuredaruzazApp& app)
{
    QTest::keyClick(InputLine(app), Qt::Key_Backspace, Qt::ControlModifier);
}

inline void ClickInView(CICDraftView* view, double x, double y, Qt::MouseButton button,
                        Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QTest::mouseClick(view, button, keys, view->WorldToClient(x, y).toPoint());
}

// A point by the left button, a line by the right one in its middle.
inline void PickInView(CICDraftView* view, CICDraft& draft, const QString& name,
                       Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    CICDraftObject* object = draft.FindObject(name);
    ASSERT_NE(object, nullptr) << name.toStdString();
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom())) {
        ClickInView(view, p->x, p->y, Qt::LeftButton, keys);
    } else if (const auto* line = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
        double x = 0.0, y = 0.0;
        line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2.0, &x, &y);
        ClickInView(view, x, y, Qt::RightButton, keys);
    } else {
        FAIL() << name.toStdString();
    }
}

// The palette that opens next answered with the operator of that name,
// searched for and chosen by Enter.
inline void ChooseInPalette(ModalSteps& steps, const QString& name)
{
    steps.Answer<vuredaruzaz::CDlgOperators>([name](vuredaruzaz::CDlgOperators* dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        Type(dialog->LocateEdit(), name);
        dialog->Grid()->setFocus();
        QTest::keyClick(dialog->Grid(), Qt::Key_Return);
    });
}

} // namespace kvtest
