// The draft view's C key in insertion mode as a keyboard gives it: the key
// that is C on a Latin layout, also where a Cyrillic layout puts "С" on it.

#include "viewstestdoc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using kvtest::TestDocument;

namespace {

class InsertionKeyTest : public ::testing::Test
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
    // A key as the window system hands it over: the key and text of the
    // layout and the key's X key code; the shortcut map sees it first.
    void Press(int key, Qt::KeyboardModifiers mods, quint32 scanCode, const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text))
            return;
        QKeyEvent press(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, scanCode, 0, 0, text);
        QApplication::sendEvent(target, &release);
    }

    TestDocument doc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(InsertionKeyTest, CKeyInsertsOnAnyLayout)
{
    doc.insertion = 1;
    struct Case
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scanCode;
        QString text;
        int inserted;   // the argument the row insertion got, -1: none
    };
    const Case cases[] = {
        {"US c", Qt::Key_C, Qt::NoModifier, 54, QStringLiteral("c"), 1},
        {"RU с on the C key", 0x421, Qt::NoModifier, 54, QStringLiteral("с"), 1},
        {"RU Shift+С on the C key", 0x421, Qt::ShiftModifier, 54, QStringLiteral("С"), 0},
        {"no key code, C", Qt::Key_C, Qt::NoModifier, 0, QStringLiteral("c"), 1},
        {"RU ы on the S key", 0x42B, Qt::NoModifier, 39, QStringLiteral("ы"), -1},
        {"RU с without insertion mode", 0x421, Qt::NoModifier, 54, QStringLiteral("с"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.insertion = QByteArray(c.what).contains("without") ? 0 : 1;
        doc.insertTexts.clear();
        Press(c.key, c.mods, c.scanCode, c.text);
        const std::vector<int> inserted(doc.insertTexts.begin(), doc.insertTexts.end());
        EXPECT_EQ(inserted, c.inserted < 0 ? std::vector<int>() : std::vector<int>{c.inserted});
    }
}

} // namespace
