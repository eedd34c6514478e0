// The draft view's keys as a keyboard gives them: the dynamic view's digit
// row keys with Shift or Ctrl and the insertion mode's C, whatever character
// the layout puts on them.

#include "viewstestdoc.h"

#include "platform/tests/ui/systemkeys.h"

#include "views/ui/viewaction.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using kvtest::TestDocument;

namespace {

class KeyboardKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.AddSheet(QStringLiteral("Лист1"));
        doc.AddPoint(QStringLiteral("P0"), 0, 0);
        view = std::make_unique<CICDraftView>(&doc);
        view->resize(400, 300);
        view->SelectSheet(0);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
    }
    void Press(int key, Qt::KeyboardModifiers mods, quint32 scanCode, const QString& text)
    {
        kvtest::SystemKey(key, mods, scanCode, text);
    }

    TestDocument doc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(KeyboardKeysTest, DigitRowKeysChooseTheViewsOnAnyLayout)
{
    auto* action = new CICActionDinamicViewOpenGl(view.get(), nullptr, 0);
    view->SetViewAction(action);
    ASSERT_EQ(view->GetViewAction(), action);
    struct Case
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scanCode;
        QString text;
        int mode;
        double x, y, z;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {"US Shift+2", Qt::Key_At, Qt::ShiftModifier, 11, QStringLiteral("@"), 2, -45, 0, 225},
        {"RU Shift+2", Qt::Key_QuoteDbl, Qt::ShiftModifier, 11, QStringLiteral("\""), 2, -45, 0, 225},
        {"RU Shift+3", 0x2116, Qt::ShiftModifier, 12, QStringLiteral("№"), 3, 45, 45, 90},
        {"RU Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, QStringLiteral("!"), 1, 45, -45, 0},
        {"RU Ctrl+Shift+3", 0x2116, ctrlShift, 12, QString(), 3, 30, 60, 90},
        {"RU Ctrl+Shift+2", Qt::Key_QuoteDbl, ctrlShift, 11, QString(), 2, -60, 0, 240},
        {"FR 1", Qt::Key_Ampersand, Qt::NoModifier, 10, QStringLiteral("&"), 1, 0, 0, 0},
        {"no key code, Ctrl+3", Qt::Key_3, Qt::ControlModifier, 0, QString(), 3, 30, 60, 90},
        {"no key code, 2", Qt::Key_2, Qt::NoModifier, 0, QStringLiteral("2"), 2, -90, 0, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_dRotX = view->m_dRotY = view->m_dRotZ = 7;
        Press(c.key, c.mods, c.scanCode, c.text);
        EXPECT_EQ(action->m_nMode, c.mode);
        EXPECT_EQ(view->m_dRotX, c.x);
        EXPECT_EQ(view->m_dRotY, c.y);
        EXPECT_EQ(view->m_dRotZ, c.z);
    }
    // A letter is none of them.
    view->m_dRotX = 7;
    Press(Qt::Key_A, Qt::ShiftModifier, 38, QStringLiteral("A"));
    EXPECT_EQ(view->m_dRotX, 7);
    Press(Qt::Key_Escape, Qt::NoModifier, 9, QString());
    EXPECT_EQ(view->GetViewAction(), nullptr);
}

// In the insertion mode C puts the text into the row, also as the Cyrillic
// letter on that key; Shift makes it the other text.
TEST_F(KeyboardKeysTest, InsertionModeCOnAnyLayout)
{
    doc.insertion = 1;
    Press(Qt::Key_C, Qt::NoModifier, 54, QStringLiteral("c"));
    Press(0x421, Qt::ShiftModifier, 54, QStringLiteral("С"));
    Press(Qt::Key_3, Qt::KeypadModifier, 89, QStringLiteral("3"));
    // The digit row's 3 is no insertion, nor the letter on another key.
    Press(Qt::Key_3, Qt::NoModifier, 12, QStringLiteral("3"));
    Press(0x42B, Qt::NoModifier, 39, QStringLiteral("ы"));
    // A key event with no key code is taken by its key.
    Press(Qt::Key_C, Qt::NoModifier, 0, QStringLiteral("c"));
    EXPECT_EQ(doc.insertTexts, (QList<int> {1, 0, 1, 1}));
    // Out of the insertion mode C is no insertion on either layout.
    doc.insertion = 0;
    doc.insertTexts.clear();
    Press(Qt::Key_C, Qt::NoModifier, 54, QStringLiteral("c"));
    Press(0x421, Qt::NoModifier, 54, QStringLiteral("с"));
    EXPECT_TRUE(doc.insertTexts.isEmpty());
}

// Ctrl+C (Ctrl+С on the Russian layout, Ctrl+Insert) puts the window's picture
// on the clipboard, also in the insertion mode, where C alone inserts text,
// and while a frame action runs.
TEST_F(KeyboardKeysTest, CtrlCCopiesTheWindow)
{
    struct Case
    {
        const char* what;
        int key;
        quint32 scanCode;
        int insertion;
        bool action;
    };
    const Case cases[] = {
        {"US Ctrl+C", Qt::Key_C, 54, 0, false},
        {"RU Ctrl+С", 0x421, 54, 0, false},
        {"Ctrl+Insert", Qt::Key_Insert, 118, 0, false},
        {"Ctrl+C in the insertion mode", Qt::Key_C, 54, 1, false},
        {"Ctrl+C with a frame action", Qt::Key_C, 54, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.insertion = c.insertion;
        doc.insertTexts.clear();
        if (c.action)
            view->SetViewAction(new CICActionFrameScale(view.get(), nullptr, 0));
        QApplication::clipboard()->setText(QStringLiteral("x"));
        Press(c.key, Qt::ControlModifier, c.scanCode, QString());
        const QImage copied = QApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull());
        EXPECT_GE(copied.width(), view->width());
        EXPECT_TRUE(doc.insertTexts.isEmpty());
        if (c.action) {
            EXPECT_NE(view->GetViewAction(), nullptr);
            Press(Qt::Key_Escape, Qt::NoModifier, 9, QString());
        }
    }
}

} // namespace
