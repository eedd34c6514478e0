/*
 * Checks message boxes against a recording double that stands in for the window, so no test waits
 * for a click. The fixture installs a fresh double before each test; kv::MessageBox takes its
 * answers from the double's script, and the double keeps text, caption, style and answer for
 * comparison. Service and caption are shared by the whole process, so the fixture restores the one
 * and empties the other. The last test takes the service away to see the fallback on standard
 * error.
 */
#include "platform/messages.h"
#include "platform/strings.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own recording double; the test main's one comes back.
class Messages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto service = std::make_unique<kv::RecordingMessageService>();
        // The plain pointer must be taken before the move, which leaves service empty.
        rec = service.get();
        m_previous = kv::InstallMessageService(std::move(service));
    }
    void TearDown() override
    {
        // The double handed back by this call is not kept, so it is destroyed here and rec must
        // not be used afterwards.
        kv::InstallMessageService(std::move(m_previous));
        kv::SetMessageCaption(QString());
    }

    // Looks on only: the installed service slot owns the double.
    kv::RecordingMessageService* rec = nullptr;

private:
    std::unique_ptr<kv::MessageService> m_previous;
};

TEST_F(Messages, RecordingDoubleAnswersFromItsScriptThenWithTheDefault)
{
    EXPECT_EQ(kv::CurrentRecordingService(), rec);
    rec->answers = {kv::AnsNo, kv::AnsCancel};
    EXPECT_EQ(kv::MessageBox("first", kv::MsgYesNo | kv::MsgIconQuestion), kv::AnsNo);
    EXPECT_EQ(kv::MessageBox("second", kv::MsgYesNoCancel, "Своё"), kv::AnsCancel);
    // The script held two answers and is empty by now, so the style decides: the second button of
    // a Yes/No box is No.
    EXPECT_EQ(kv::MessageBox("third", kv::MsgYesNo | kv::MsgDefButton2), kv::AnsNo);
    EXPECT_EQ(kv::MessageBox("fourth"), kv::AnsOk);
    kv::MessageBeep();

    // Stops the test here if a box was not recorded, since the lines below index into the list.
    ASSERT_EQ(rec->shown.size(), 4);
    EXPECT_EQ(rec->shown[0].text, "first");
    EXPECT_EQ(rec->shown[0].style, unsigned(kv::MsgYesNo | kv::MsgIconQuestion));
    EXPECT_EQ(rec->shown[0].answer, kv::AnsNo);
    EXPECT_EQ(rec->shown[1].caption, QStringLiteral("Своё"));
    EXPECT_EQ(rec->shown[2].answer, kv::AnsNo);
    EXPECT_EQ(rec->shown[3].answer, kv::AnsOk);
    EXPECT_EQ(rec->beeps, 1);
    EXPECT_TRUE(rec->answers.isEmpty());

    rec->Clear();
    EXPECT_TRUE(rec->shown.isEmpty());
    EXPECT_EQ(rec->beeps, 0);
}

TEST_F(Messages, RecordingDoubleAnswersOnlyWithTheBoxsButtons)
{
    // A scripted answer the box has no button for is used up, and the box
    // gives what Enter would give there: the program never sees an answer
    // the window cannot give.
    rec->answers = {kv::AnsNo, kv::AnsYes, kv::AnsCancel, kv::AnsNo};
    // Each box takes one entry whether it fits or not: No has no button here and gives OK, Yes
    // gives Cancel through the second button, Cancel gives Yes, and the last No fits. Were the
    // first No kept for later, the third box would answer No instead of Yes.
    EXPECT_EQ(kv::MessageBox("info", kv::MsgOk | kv::MsgIconInformation), kv::AnsOk);
    EXPECT_EQ(kv::MessageBox("ok or cancel", kv::MsgOkCancel | kv::MsgDefButton2), kv::AnsCancel);
    EXPECT_EQ(kv::MessageBox("yes or no", kv::MsgYesNo), kv::AnsYes);
    EXPECT_EQ(kv::MessageBox("yes or no again", kv::MsgYesNo), kv::AnsNo);
    ASSERT_EQ(rec->shown.size(), 4);
    EXPECT_EQ(rec->shown[0].answer, kv::AnsOk);
    EXPECT_EQ(rec->shown[1].answer, kv::AnsCancel);
    EXPECT_EQ(rec->shown[2].answer, kv::AnsYes);
    EXPECT_TRUE(rec->answers.isEmpty());
}

TEST(MessageDefaults, DefaultAnswerOfEveryStyle)
{
    struct Case { unsigned style; int answer; QList<int> buttons; };
    // Icon bits must not change the result, and a default button the box does not have falls back
    // to the first: a third button on OK/Cancel gives OK.
    const Case cases[] = {
        {kv::MsgOk, kv::AnsOk, {kv::AnsOk}},
        {kv::MsgOk | kv::MsgDefButton2, kv::AnsOk, {kv::AnsOk}},
        {kv::MsgOkCancel, kv::AnsOk, {kv::AnsOk, kv::AnsCancel}},
        {kv::MsgOkCancel | kv::MsgDefButton2, kv::AnsCancel, {kv::AnsOk, kv::AnsCancel}},
        {kv::MsgOkCancel | kv::MsgDefButton3, kv::AnsOk, {kv::AnsOk, kv::AnsCancel}},
        {kv::MsgYesNo | kv::MsgIconQuestion, kv::AnsYes, {kv::AnsYes, kv::AnsNo}},
        {kv::MsgYesNo | kv::MsgDefButton2, kv::AnsNo, {kv::AnsYes, kv::AnsNo}},
        {kv::MsgYesNoCancel, kv::AnsYes, {kv::AnsYes, kv::AnsNo, kv::AnsCancel}},
        {kv::MsgYesNoCancel | kv::MsgDefButton2 | kv::MsgIconWarning, kv::AnsNo, {kv::AnsYes, kv::AnsNo, kv::AnsCancel}},
        {kv::MsgYesNoCancel | kv::MsgDefButton3, kv::AnsCancel, {kv::AnsYes, kv::AnsNo, kv::AnsCancel}},
        {0x2u, kv::AnsOk, {kv::AnsOk}},   // a button code of its own: OK
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::DefaultAnswer(c.style), c.answer) << std::hex << c.style;
        EXPECT_EQ(kv::MessageButtons(c.style), c.buttons) << std::hex << c.style;
    }
}

TEST_F(Messages, MessageBoxIdShowsTheStringTableText)
{
    EXPECT_EQ(kv::MessageBoxId(61802, kv::MsgYesNo | kv::MsgDefButton2), kv::AnsNo);
    // A missing text does not suppress the box: it is shown and recorded with an empty text.
    EXPECT_EQ(kv::MessageBoxId(61899), kv::AnsOk);   // no such text
    ASSERT_EQ(rec->shown.size(), 2);
    EXPECT_EQ(rec->shown[0].text, kv::LoadStr(61802));
    EXPECT_EQ(rec->shown[0].text, QStringLiteral("Сообщение для MessageBoxId"));
    EXPECT_EQ(rec->shown[1].text, QString());
}

TEST_F(Messages, CaptionIsTheProgramTitleUnlessGiven)
{
    kv::SetMessageCaption(QStringLiteral("Кровета"));
    kv::MessageBox("a");
    kv::MessageBox("b", kv::MsgOk, QStringLiteral("Другое"));
    ASSERT_EQ(rec->shown.size(), 2);
    EXPECT_EQ(rec->shown[0].caption, QStringLiteral("Кровета"));
    EXPECT_EQ(rec->shown[1].caption, QStringLiteral("Другое"));
}

TEST_F(Messages, WithoutAServiceMessagesGoToStandardError)
{
    // Installing null hands the double back, and holding it in mine keeps rec valid while no
    // service is installed.
    std::unique_ptr<kv::MessageService> mine = kv::InstallMessageService(nullptr);
    EXPECT_EQ(mine.get(), rec);
    EXPECT_EQ(kv::CurrentRecordingService(), nullptr);
    ASSERT_NE(kv::CurrentMessageService(), nullptr);

    ::testing::internal::CaptureStderr();
    // With nobody to ask, the answer is the style's default, here the second button, No.
    const int answer = kv::MessageBox(QStringLiteral("Нет файла"), kv::MsgYesNo | kv::MsgDefButton2, "Ошибка");
    kv::MessageBeep();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, kv::AnsNo);
    // The exact match also shows that the beep writes nothing to standard error.
    EXPECT_EQ(err, "Ошибка: Нет файла\n");

    kv::InstallMessageService(std::move(mine));
    EXPECT_EQ(kv::CurrentRecordingService(), rec);
}

} // namespace
