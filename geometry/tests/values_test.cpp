// Value types, text lookup, exceptions and the construction environment.

#include "geometry/dpoint.h"
#include "geometry/environment.h"
#include "geometry/exception.h"
#include "geometry/stringarray.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

TEST(ValueTypes, OperationsReturnNewValues)
{
    const CICDPoint p(1, 2);
    const CICDSize s(3, -4);
    // The size is scaled first: (1 + 3 * 2, 2 - 4 * 2) gives (7, -6).
    const CICDPoint q = p + s * 2;
    EXPECT_DOUBLE_EQ(q.x, 7);
    EXPECT_DOUBLE_EQ(q.y, -6);
    const CICDPoint d = q - p;
    EXPECT_DOUBLE_EQ(d.x, 6);
    EXPECT_DOUBLE_EQ(d.y, -8);
    EXPECT_DOUBLE_EQ(p.x, 1);   // operands unchanged

    // The order is left, top, right, bottom with y pointing up, so the height is top minus bottom,
    // 50 - 20 = 30.
    const CICDRect r(10, 50, 30, 20);
    EXPECT_DOUBLE_EQ(r.Size().cx, 20);
    EXPECT_DOUBLE_EQ(r.Size().cy, 30);
    EXPECT_DOUBLE_EQ(r.BottomLeft().x, 10);
    EXPECT_DOUBLE_EQ(r.BottomLeft().y, 20);
    // Top below bottom: a negative height.
    EXPECT_DOUBLE_EQ(CICDRect(0, 5, 1, 15).Size().cy, -10);
}

TEST(StringArray, FindIsExactAndTakesTheFirst)
{
    CICStringArray empty;
    EXPECT_EQ(empty.Find("a"), -1);
    CICStringArray a{"Линия", "точка", "Точка", "точка"};
    // Index 2 differs in case and index 3 is a duplicate, so the answer is 1. Neither another case
    // nor a mere beginning of an entry matches.
    EXPECT_EQ(a.Find("точка"), 1);
    EXPECT_EQ(a.Find("ЛИНИЯ"), -1);
    EXPECT_EQ(a.Find("Лин"), -1);
}

TEST(Exceptions, GeomErrorKeepsTheTextUnformatted)
{
    try {
        ThrowGeomError(5201);
        // Reached when nothing was thrown; without it the test would pass with no check made.
        FAIL() << "no exception";
    } catch (const CICGeomException& e) {
        // No arguments are supplied, so both %s stay in the text as they are stored.
        EXPECT_EQ(e.GetText(), QString::fromUtf8("Точка \"%s\" не лежит на линии \"%s\"."));
        EXPECT_EQ(e.GetErrorMessage(), e.GetText());
        EXPECT_EQ(e.GetResourceId(), 5201u);
    }
}

TEST(Exceptions, TextsOfTheGeometryErrors)
{
    const struct { unsigned id; const char* text; } cases[] = {
        {5200, "Линии не пересекаются."},
        {5202, "Геометрические объекты \"%s\" и \"%s\" слишком близки."},
        {5203, "Построение невозможно"},
        {5204, "Прогнуть линию невозможно."},
        {5205, "Точка \"%s\" не лежит на границе детали \"%s\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::LoadStr(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST(Exceptions, CaughtAsTheBaseClass)
{
    // The flag proves that the handler ran, since its checks are skipped silently if nothing is
    // thrown.
    bool caught = false;
    try {
        ThrowGeomError(5203);
    } catch (const CException& e) {
        caught = true;
        EXPECT_EQ(e.GetErrorMessage(), QString::fromUtf8("Построение невозможно"));
    }
    EXPECT_TRUE(caught);
}

TEST(Exceptions, MessagesFromIdsAndFormats)
{
    const CICException byId(5201, "A1", QString::fromUtf8("Линия"));
    // The arguments fill the %s places in order, and plain character texts and QString can be
    // mixed.
    EXPECT_EQ(byId.GetText(), QString::fromUtf8("Точка \"A1\" не лежит на линии \"Линия\"."));
    EXPECT_EQ(CICException("x=%d %s", 5, "y").GetText(), "x=5 y");
    EXPECT_EQ(CICException().GetText(), QString());
    // A missing id gives an empty text, the exception is still built.
    EXPECT_EQ(CICException(9999999u).GetText(), QString());
    // A text given alone is not treated as a format; otherwise "% s" would be read as a
    // placeholder with no argument behind it.
    EXPECT_EQ(CICGeomException("100% sure").GetText(), "100% sure");
}

TEST(Exceptions, ErrorMessageIntoABuffer)
{
    const CICException e(QStringLiteral("abcdef"));
    // Filled with x so that the terminator must come from the call: a size of 4 leaves room for
    // three characters and the zero. The help number is reset from 77 to 0.
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    unsigned help = 77;
    EXPECT_TRUE(e.GetErrorMessage(buffer, 4, &help));
    EXPECT_EQ(help, 0u);
    EXPECT_EQ(QString::fromUtf16(buffer), "abc");
}

TEST(Exceptions, ReportErrorShowsTheMessage)
{
    // The test needs the recording message service to be the current one; the assertion stops it
    // before a null pointer is used.
    auto* service = dynamic_cast<kv::RecordingMessageService*>(kv::CurrentMessageService());
    ASSERT_NE(service, nullptr);
    // Messages from earlier tests may still be in the list, so the count is compared with its
    // value before the call.
    const auto before = service->shown.size();
    CICException(5200).ReportError();
    ASSERT_EQ(service->shown.size(), before + 1);
    EXPECT_EQ(service->shown.back().text, QString::fromUtf8("Линии не пересекаются."));
}

TEST(Environment, BaseAnswersTheKernelDefaults)
{
    const CICEnvironment env;
    // These are the answers a derived environment gives for whatever it doesn't override, so a
    // changed default reaches the callers that rely on it.
    EXPECT_EQ(env.GetDenomination(), 1.0);
    EXPECT_EQ(env.GetSplainAddStep(), 300.0);
    EXPECT_EQ(env.GetSplainAngleDist(), 15.0);
    EXPECT_EQ(env.GetSplainParamStep(), 1.0);
    EXPECT_EQ(env.GetArchStep(), 1.0);
    EXPECT_EQ(env.GetSegmentStep(), 1.0);
    EXPECT_EQ(env.GetDistanceStep(), 1.0);
    EXPECT_EQ(env.GetNearDistance(), 12.0);
    EXPECT_EQ(env.GetCalculatorStep(), 1e-8);
    EXPECT_EQ(env.GetClipDataSet(), nullptr);
    CICEnvironment mutableEnv;
    // The base class keeps no clip data set, so setting one answers null as well. The call gets
    // its own non-const object because the one above is const.
    EXPECT_EQ(mutableEnv.SetClipDataSet(nullptr, 0, 1), nullptr);
    EXPECT_TRUE(env.IsKindOf(KV_RUNTIME_CLASS(CICEnvironment)));
    // Known by name but not creatable.
    EXPECT_EQ(CRuntimeClass::CreateObject("CICEnvironment"), nullptr);
}
