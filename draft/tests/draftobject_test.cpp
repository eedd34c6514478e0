/*
 * Checks draft objects one class at a time: variables, geometry objects, text signs and pictures.
 * Tests of plain variables and pictures build the object directly. The others work in the
 * fixture's draft, where the standard variables fill rows 0 to 8, so the first object a test adds
 * is row 9. Signs are put into the draft and looked up again by name, because their text needs the
 * draft's variables and the interpreter's calculator. Drawing goes to a vector that counts calls
 * instead of painting.
 */
#include "draft/draft.h"
#include "drafttestsupport.h"

#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Counts the segments drawn; a window target when asked to be one.
class CCountingDrawVector : public CICDrawVector
{
public:
    int m_nSegments = 0;
    // Pen kinds in the order they were asked for, so front() is the first pen a drawing selected.
    std::vector<int> m_pens;
    int m_bWindow = 0;
    // Ignores the coordinates and the painter, so tests may draw with a null painter and still
    // count.
    int DrawSegment(double, double, double, double, QPainter*) override
    {
        ++m_nSegments;
        return 1;
    }
    int IsWindow() const override { return m_bWindow; }
    std::optional<QPen> SelectPen(int kind, const uint32_t*, QPainter*, QPen*) override
    {
        m_pens.push_back(kind);
        return std::nullopt;
    }
};

// Adds geometry to the fixture's draft and hands back the record made for it.
class DraftObjectTest : public CDraftFixture
{
protected:
    // Relies on new records going to the end, hence the last index. Callers pass temporaries, so
    // the address given to the draft is good only during the call.
    BYTE* Add(const CICGeomObject& geom, const QString& name)
    {
        draft.AddGeomObject(&geom, name);
        return draft.GetRecordPtr(draft.GetNumRecords() - 1);
    }
};

TEST(DraftVariable, InfoTextCompareAndArchive)
{
    // The value is shown with two decimals, and the comment follows in brackets. Without a comment
    // the brackets go too.
    CICDraftVariable v(12.5, QStringLiteral("шаг"), QStringLiteral("a+b"));
    EXPECT_EQ(v.GetInfoText(), QStringLiteral("12.50    = a+b (шаг)"));
    v.SetComment(QString());
    EXPECT_EQ(v.GetInfoText(), QStringLiteral("12.50    = a+b"));

    // The values differ by 0.00001, below the tolerance. Ordering by value would give -1 for a
    // against b, while "b" after "a" gives the expected 1.
    CICDraftVariable a(1.00001, QStringLiteral("b")), b(1.00002, QStringLiteral("a"));
    EXPECT_EQ(a.CompareTo(&b), 1);   // values within 0.0001: the comments decide
    EXPECT_EQ(b.CompareTo(&a), -1);
    // Here the comments run against the values, so -1 shows that a clear difference in value wins.
    CICDraftVariable one(1.0, QStringLiteral("z")), two(2.0, QStringLiteral("a"));
    EXPECT_EQ(one.CompareTo(&two), -1);
    EXPECT_EQ(two.CompareTo(&one), 1);

    // Eight bytes of value, then the comment; no formula text.
    CICDraftVariable stored(2.5, QStringLiteral("ab"), QStringLiteral("x*2"));
    // The expected block has 16 bytes: 8 for the double in the machine's own layout, 4 of prefix
    // and 4 for "ab" at two bytes a character.
    const QByteArray bytes = StoreBytes(stored);
    QByteArray expected(8, '\0');
    const double value = 2.5;
    std::memcpy(expected.data(), &value, 8);
    // The length 4 must be given, because the zero bytes would otherwise end the text after "a".
    expected += QByteArray::fromHex("fffeff02") + QByteArray("a\0b\0", 4);
    EXPECT_EQ(bytes, expected);
    CICDraftVariable loaded;
    loaded.SetFormulaText(QStringLiteral("old"));
    LoadBytes(loaded, bytes);
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 2.5);
    EXPECT_EQ(loaded.GetComment(), QStringLiteral("ab"));

    // Unlike the archive, CopyData carries the formula text along.
    CICDraftVariable copy;
    copy.CopyData(&stored);
    EXPECT_EQ(copy.GetFormulaText(), QStringLiteral("x*2"));
    EXPECT_DOUBLE_EQ(copy.GetValue(), 2.5);
}

// Formula and comment share one block: setting one keeps the other, and a
// copy keeps its texts when the source changes or goes.
TEST(DraftVariable, FormulaAndCommentKeptApart)
{
    // 300 characters of two bytes each make 600 bytes of text.
    const QString longText = QString(300, QChar(0x0416));   // past the small-block sizes
    struct Case {
        QString formula, comment;
    };
    // Covers neither text, each one alone, both together, and a long formula beside a short
    // comment.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("a+b"), QString()},
        {QString(), QStringLiteral("шаг")},
        {QStringLiteral("П1*2+1"), QStringLiteral("пояснение")},
        {longText, QStringLiteral("c")},
    };
    for (const Case& c : cases) {
        // Only eight characters of the formula go into the label, so the long case stays readable
        // in a failure message.
        SCOPED_TRACE((c.formula.left(8) + QLatin1Char('|') + c.comment).toStdString());
        CICDraftVariable v(1.0, c.comment, c.formula);
        EXPECT_EQ(v.GetFormulaText(), c.formula);
        EXPECT_EQ(v.GetComment(), c.comment);
        v.SetFormulaText(QStringLiteral("x"));
        EXPECT_EQ(v.GetComment(), c.comment);
        // The opposite direction: the comment grows to 300 characters while the formula next to it
        // must stay "x".
        v.SetComment(longText);
        EXPECT_EQ(v.GetFormulaText(), QStringLiteral("x"));
        EXPECT_EQ(v.GetComment(), longText);

        // Held by pointer so that the source can be destroyed before the copy is read.
        auto source = std::make_unique<CICDraftVariable>(2.0, c.comment, c.formula);
        // Starts with texts of its own, so an empty text that failed to replace them would show up
        // as "old".
        CICDraftVariable copy(0.0, QStringLiteral("old"), QStringLiteral("old"));
        copy.CopyData(source.get());
        source->SetFormulaText(QStringLiteral("y"));
        source.reset();
        EXPECT_EQ(copy.GetFormulaText(), c.formula);
        EXPECT_EQ(copy.GetComment(), c.comment);
        // Qt compares a null string equal to an empty one, so the line above can't tell them
        // apart. An absent comment must come back null.
        EXPECT_EQ(copy.GetComment().isNull(), c.comment.isEmpty());
    }
}

TEST_F(DraftObjectTest, KindTests)
{
    struct Case {
        std::unique_ptr<CICDraftObject> object;
        // The remaining letters are v variable, t sign, b picture and h sheet. Case matters: "Ps"
        // is a 3D point and spatial, but not a plain point.
        const char* kinds;   // p point, l line, P 3D point, L 3D line, s spatial
    };
    // Filled by push_back because an initializer list would have to copy the unique pointers.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomPoint>(1, 2)), "p"});
    cases.push_back({std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomSegment>(0, 0, 1, 1)), "l"});
    cases.push_back({std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomPoint3d>()), "Ps"});
    cases.push_back({std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomSegment3d>()), "Ls"});
    cases.push_back({std::make_unique<CICDraftVariable>(), "v"});
    cases.push_back({std::make_unique<CICDraftObjectSign>(), "t"});
    cases.push_back({std::make_unique<CICDraftObjectBMP>(), "b"});
    cases.push_back({std::make_unique<CICSheet>(), "h"});
    for (const Case& c : cases) {
        const QString k = QString::fromLatin1(c.kinds);
        SCOPED_TRACE(c.kinds);
        // The bool compares as 0 or 1, so each of these tests must return exactly 1 for yes, not
        // just a nonzero value.
        EXPECT_EQ(c.object->IsPoint(), k.contains(QLatin1Char('p')));
        EXPECT_EQ(c.object->IsLine(), k.contains(QLatin1Char('l')));
        EXPECT_EQ(c.object->IsPoint3d(), k.contains(QLatin1Char('P')));
        EXPECT_EQ(c.object->IsLine3d(), k.contains(QLatin1Char('L')));
        EXPECT_EQ(c.object->IsSpatial(), k.contains(QLatin1Char('s')));
        EXPECT_EQ(c.object->IsSurface(), 0);
        EXPECT_EQ(c.object->IsVariable(), k.contains(QLatin1Char('v')));
        EXPECT_EQ(c.object->IsSign(), k.contains(QLatin1Char('t')));
        EXPECT_EQ(c.object->IsPicture(), k.contains(QLatin1Char('b')));
        EXPECT_EQ(c.object->IsSheet(), k.contains(QLatin1Char('h')));
        EXPECT_EQ(c.object->IsDetal(), 0);
        EXPECT_EQ(c.object->GetExtraFlag(), 0);
    }
}

TEST_F(DraftObjectTest, NameInfoAndCopies)
{
    BYTE* a = Add(CICGeomPoint(1, 2), QStringLiteral("A"));
    Add(CICGeomSegment(0, 0, 10, 0), QStringLiteral("L"));
    // The record pointer is used after a second record was added, so it has to stay valid while
    // the draft grows.
    CICDraftObject* point = draft.GetObjectOf(a);
    EXPECT_EQ(point->GetName(), QStringLiteral("A"));
    EXPECT_EQ(point->GetInfoText(), CICGeomPoint(1, 2).GetDescription());
    EXPECT_EQ(point->GetDraft(), &draft);

    CICDraftRecordArray records;
    EXPECT_EQ(point->AddRecordTo(&records), 0);
    EXPECT_EQ(draft.GetObjectAt(10)->AddRecordTo(&records), 1);
    EXPECT_EQ(point->AddRecordTo(&records), 0);
    EXPECT_EQ(records.size(), 2u);
    // A null array also gives 0, so the result alone does not prove that something was added.
    EXPECT_EQ(point->AddRecordTo(nullptr), 0);

    CICDraftObjectArray objects;
    EXPECT_EQ(point->AddCopyTo(&objects), 0);
    ASSERT_EQ(objects.size(), 1u);
    // The copy has geometry of its own, so changing it leaves the source's geometry alone.
    EXPECT_NE(objects[0]->GetGeom(), point->GetGeom());
    EXPECT_EQ(objects[0]->GetName(), QStringLiteral("A"));   // a copy still reads its source's record
    EXPECT_EQ(point->AddCopyTo(nullptr), 0);
}

TEST_F(DraftObjectTest, LineCopiesWithEndsAndPieces)
{
    Add(CICGeomSegment(0, 0, 10, 0), QStringLiteral("L"));
    // Both points lie off the line y = 0, so the cut ends are their projections, x = 2 and x = 7.
    Add(CICGeomPoint(2, 5), QStringLiteral("A"));
    Add(CICGeomPoint(7, -5), QStringLiteral("B"));
    CICDraftObject* line = draft.GetObjectAt(9);
    CICDraftObject* a = draft.GetObjectAt(10);
    CICDraftObject* b = draft.GetObjectAt(11);

    CICDraftObjectArray objects;
    // The 0 returned here also is a valid index, so only the empty array shows that nothing was
    // added.
    EXPECT_EQ(a->AddLineCopyWithEnds(a, b, &objects), 0);   // a point is no line
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(line->AddLineCopyWithEnds(a, b, &objects), 0);
    // With one end null the copy keeps the full length, from 0 to 10.
    EXPECT_EQ(line->AddLineCopyWithEnds(a, nullptr, &objects), 1);   // uncut
    ASSERT_EQ(objects.size(), 2u);
    CICGeomPoint s, e;
    static_cast<CICGeomLine*>(objects[0]->GetGeom())->GetStartPoint(&s);
    static_cast<CICGeomLine*>(objects[0]->GetGeom())->GetEndPoint(&e);
    EXPECT_NEAR(s.x, 2.0, 1e-9);
    EXPECT_NEAR(e.x, 7.0, 1e-9);
    static_cast<CICGeomLine*>(objects[1]->GetGeom())->GetEndPoint(&e);
    EXPECT_NEAR(e.x, 10.0, 1e-9);

    const double dx = 1, dy = 2;
    // The piece runs from 1 to 4 along the line and is then shifted by (1, 2), which puts it
    // between (2, 2) and (5, 2). The shift is passed by address and may be left out, as in the
    // last call.
    line->AddLinePieceCopy(1, 4, &objects, &dx, &dy);
    ASSERT_EQ(objects.size(), 3u);
    static_cast<CICGeomLine*>(objects[2]->GetGeom())->GetStartPoint(&s);
    static_cast<CICGeomLine*>(objects[2]->GetGeom())->GetEndPoint(&e);
    EXPECT_NEAR(s.x, 2.0, 1e-9);
    EXPECT_NEAR(s.y, 2.0, 1e-9);
    EXPECT_NEAR(e.x, 5.0, 1e-9);
    a->AddLinePieceCopy(0, 1, &objects);
    EXPECT_EQ(objects.size(), 3u);
}

TEST_F(DraftObjectTest, DistanceBetweenObjectsAndToPieces)
{
    Add(CICGeomPoint(3, 4), QStringLiteral("A"));
    Add(CICGeomSegment(0, 0, 10, 0), QStringLiteral("L"));
    CICDraftObject* a = draft.GetObjectAt(9);
    CICDraftObject* line = draft.GetObjectAt(10);
    double ta = -1, tl = -1;
    // The foot of the point (3, 4) on the line is (3, 0): distance 4, line parameter 3. The first
    // output belongs to the object called and the second to the argument, so the reversed call
    // swaps them.
    EXPECT_NEAR(a->DistanceTo(line, &ta, &tl, 1), 4.0, 1e-9);
    EXPECT_NEAR(tl, 3.0, 1e-9);
    EXPECT_NEAR(line->DistanceTo(a, &tl, &ta, 1), 4.0, 1e-9);
    EXPECT_NEAR(tl, 3.0, 1e-9);

    // A piece without a draft border cannot be measured: 0.
    CTestDetal detal;
    EXPECT_DOUBLE_EQ(a->DistanceTo(&detal, &ta, &tl, 1), 0.0);
    // The parameter is set to 0 as well, not left at its earlier value.
    EXPECT_DOUBLE_EQ(ta, 0.0);
    EXPECT_DOUBLE_EQ(detal.DistanceTo(&detal, nullptr, nullptr, 1), 0.0);
}

TEST_F(DraftObjectTest, SignAnchorAndText)
{
    BYTE* seg = Add(CICGeomSegment(0, 0, 10, 20), QStringLiteral("L"));
    draft.AddVariable(QStringLiteral("l1"), 12.6, QString());
    auto* sign = new CICDraftObjectSign;
    sign->SetAnchor(&draft, seg);
    sign->m_dOffsetX = 5;
    sign->m_dOffsetY = 5;
    // The first part turns 12.6 into 13. The part ending in a minus and the empty part show
    // nothing, so "b" and "c" meet, and neither reports an error.
    sign->SetSourceText(QStringLiteral("a=%VARl1% b%VARl1-%c %VAR%d"));
    draft.AddDraftObject(sign, QStringLiteral("s"), 0);
    auto* s = static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s")));
    CICGeomPoint p;
    // The middle of the segment is (5, 10), and the offset (5, 5) moves it to (10, 15).
    ASSERT_EQ(s->GetAnchorPoint(&p), 1);
    EXPECT_DOUBLE_EQ(p.x, 10.0);
    EXPECT_DOUBLE_EQ(p.y, 15.0);

    s->UpdateText();
    EXPECT_EQ(s->GetShownText(), QStringLiteral("a=13 bc d"));
    EXPECT_EQ(s->GetInfoText(), QStringLiteral("a=13 bc d"));
    EXPECT_TRUE(interpreter.m_output.isEmpty());

    // An anchor that is neither point, line nor piece gives no point.
    auto* other = new CICDraftObjectSign;
    // Row 0 holds a standard variable. The call returns 0 and must leave the caller's point as it
    // was, which the 7 checks.
    other->SetAnchor(&draft, draft.GetRecordPtr(0));
    draft.AddDraftObject(other, QStringLiteral("s2"), 0);
    p = CICGeomPoint(7, 7);
    EXPECT_EQ(static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s2")))->GetAnchorPoint(&p), 0);
    EXPECT_DOUBLE_EQ(p.x, 7.0);

    CICDraftObjectSign copy;
    copy.CopyData(s);
    EXPECT_EQ(copy.GetShownText(), s->GetShownText());
    EXPECT_EQ(copy.GetAnchor(), seg);
    // Indexes out of range throw. No extra record was added to this sign, so even index 0 is
    // refused.
    EXPECT_THROW(copy.GetExtraText(4), CInvalidArgException);
    EXPECT_THROW(copy.GetExtraRecord(0), CInvalidArgException);
}

TEST_F(DraftObjectTest, FailingSignCalculationIsReportedOnceToTheOutput)
{
    kv::RecordingMessageService* boxes = kv::CurrentRecordingService();
    // There may be no recording service, so both uses are guarded. Clearing it keeps boxes of
    // earlier tests out of the check below.
    if (boxes != nullptr)
        boxes->Clear();
    Add(CICGeomPoint(0, 0), QStringLiteral("A"));
    auto* sign = new CICDraftObjectSign;
    sign->SetAnchor(&draft, draft.GetRecordPtr(9));
    sign->SetSourceText(QStringLiteral("x=%VARnosuch%"));
    draft.AddDraftObject(sign, QStringLiteral("s"), 0);
    auto* s = static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s")));
    // Three updates of an unchanged text must leave one message. The failed part is shown as 0.
    for (int i = 0; i < 3; ++i)
        s->UpdateText();
    EXPECT_EQ(s->GetShownText(), QStringLiteral("x=0"));
    EXPECT_EQ(interpreter.m_output.size(), 1);
    EXPECT_TRUE(interpreter.m_output.value(0).contains(QStringLiteral("nosuch")));
    if (boxes != nullptr) {
        EXPECT_TRUE(boxes->shown.isEmpty());
    }

    // A sign drawn before its text was worked out: the first repaint
    // calculates (and reports), the next ones do not repeat it.
    auto* fresh = new CICDraftObjectSign;
    fresh->SetAnchor(&draft, draft.GetRecordPtr(9));
    fresh->SetSourceText(QStringLiteral("%VARnosuch%"));
    draft.AddDraftObject(fresh, QStringLiteral("s2"), 0);
    auto* s2 = static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s2")));
    CCountingDrawVector dv;
    for (int i = 0; i < 3; ++i) {
        // Draw and UpdateText share the memory of the failure: six calls add one message, which
        // takes the output from 1 to 2.
        s2->Draw(nullptr, &dv);
        s2->UpdateText();
    }
    EXPECT_EQ(s2->GetShownText(), QStringLiteral("0"));
    EXPECT_EQ(interpreter.m_output.size(), 2);
    // A changed text reports its error again.
    s2->SetSourceText(QStringLiteral("y=%VARnosuch%"));
    s2->UpdateText();
    EXPECT_EQ(interpreter.m_output.size(), 3);
}

TEST_F(DraftObjectTest, SignVariableNames)
{
    draft.AddVariable(QStringLiteral("v1"), 1.0, QString());
    // Names the interpreter will accept as formulas, beside the draft variable v1.
    interpreter.m_formulas << QStringLiteral("ОГ") << QStringLiteral("ДТС");
    CICDraftObjectSign sign;
    // The sign needs the draft to look names up, but no record of its own.
    sign.SetRecord(&draft, nullptr);
    sign.CollectVariableNames(QStringLiteral("%VARОГ/2+v1% и %VAR ДТС*(ОГ-x)% %VARq%"));
    // Names come in order of first appearance and once each. The number 2 and the unknown x and q
    // are dropped.
    EXPECT_EQ(sign.GetVariableNames(), (QStringList{QStringLiteral("ОГ"), QStringLiteral("v1"), QStringLiteral("ДТС")}));
    // UpdateText notes the formulas of every part, each once, in place of
    // what was there.
    sign.SetSourceText(QStringLiteral("%VARОГ%"));
    sign.UpdateText();
    EXPECT_EQ(sign.GetVariableNames(), QStringList{QStringLiteral("ОГ")});
    sign.SetSourceText(QStringLiteral("%VARДТС%_%VARОГ+ДТС%_%VARv1%"));
    sign.UpdateText();
    // The plain variable v1 is left out here, though CollectVariableNames kept it above.
    EXPECT_EQ(sign.GetVariableNames(), (QStringList{QStringLiteral("ДТС"), QStringLiteral("ОГ")}));
}

TEST_F(DraftObjectTest, SignDrawing)
{
    Add(CICGeomPoint(0, 0), QStringLiteral("A"));
    Add(CICGeomSegment(0, 0, 10, 0), QStringLiteral("L"));
    auto* sign = new CICDraftObjectSign;
    sign->SetAnchor(&draft, draft.GetRecordPtr(9));
    sign->AddExtraRecord(&draft, draft.GetRecordPtr(10));
    draft.AddDraftObject(sign, QStringLiteral("s"), 0);
    auto* s = static_cast<CICDraftObjectSign*>(draft.FindObject(QStringLiteral("s")));

    CICDrawParams params;
    CCountingDrawVector dv;
    dv.m_pParams = &params;
    s->Draw(nullptr, &dv);
    EXPECT_GT(dv.m_nSegments, 1);   // marker and the extra line
    // Stops the test here if no pen was asked for, since front() on an empty vector is undefined.
    ASSERT_FALSE(dv.m_pens.empty());
    EXPECT_EQ(dv.m_pens.front(), 11);

    dv.m_nSegments = 0;
    // Switching off kind 11 silences the whole sign, the extra line included.
    params.GetKind(11).m_bDrawn = 0;
    s->Draw(nullptr, &dv);
    EXPECT_EQ(dv.m_nSegments, 0);
    // Eleven entries are kinds 0 to 10, so kind 11 no longer exists and drawing throws.
    params.m_kinds.resize(11);
    EXPECT_THROW(s->Draw(nullptr, &dv), CInvalidArgException);
}

TEST(DraftPicture, FrameFollowsOriginScaleAndImage)
{
    CICDraftObjectBMP picture;
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(picture.GetDib().CreateFromBitmap(image));
    picture.SetOrigin(10, 20);
    picture.SetScale(2);
    picture.UpdateFrame();
    // At scale 2 the 100 by 50 image measures 200 by 100. From the origin (10, 20) the right side
    // therefore ends at (210, 120), and side 3 returns to x = 10 to close the frame.
    const CICGeomSegment& bottom = picture.GetFrameSegment(0);
    const CICGeomSegment& right = picture.GetFrameSegment(1);
    EXPECT_DOUBLE_EQ(bottom.x1, 10.0);
    EXPECT_DOUBLE_EQ(bottom.y1, 20.0);
    EXPECT_DOUBLE_EQ(right.x2, 210.0);
    EXPECT_DOUBLE_EQ(right.y2, 120.0);
    EXPECT_DOUBLE_EQ(picture.GetFrameSegment(3).x2, 10.0);
    // Moving brings the frame along without another UpdateFrame: 10 becomes 15 and 210 becomes
    // 215.
    picture.MovePicture(5, 0);
    EXPECT_DOUBLE_EQ(picture.GetFrameSegment(0).x1, 15.0);
    EXPECT_DOUBLE_EQ(picture.GetFrameSegment(1).x2, 215.0);

    CICDraftObjectBMP copy;
    copy.CopyData(&picture);
    EXPECT_EQ(copy.GetDib().GetWidth(), 100);
    EXPECT_DOUBLE_EQ(copy.GetScale(), 2.0);
    EXPECT_DOUBLE_EQ(copy.GetFrameSegment(1).x2, 215.0);

    // A quarter turn swaps the image's sides, so the width is 50. The left edge stays at 15 and
    // the right one lands at 115.
    picture.RotatePicture(3.14159265358979 / 2, 0);
    EXPECT_EQ(picture.GetDib().GetWidth(), 50);
    EXPECT_DOUBLE_EQ(picture.GetFrameSegment(1).x2, 15.0 + 2 * 50);
    // A file that can't be loaded gives 0, not an exception.
    EXPECT_EQ(picture.LoadPicture(QStringLiteral(KV_TEST_DATA_DIR "/no-such-picture.png")), 0);
}

TEST(DraftPicture, PaintedOnlyIntoWindowsAndNotWhenErased)
{
    CICDraftObjectBMP picture;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(picture.GetDib().CreateFromBitmap(image));
    picture.UpdateFrame();

    QImage target(20, 20, QImage::Format_RGB32);
    // Each call starts from a white target, so no result leaks into the next. The painter ends
    // with the lambda, before the pixels are read.
    const auto paint = [&](int window, int colourMode) {
        target.fill(Qt::white);
        QPainter painter(&target);
        CCountingDrawVector dv;
        dv.m_bWindow = window;
        dv.m_nColourMode = colourMode;
        picture.Draw(&painter, &dv);
        return dv.m_nSegments;
    };
    EXPECT_EQ(paint(1, 0), 4);   // the frame
    // The counting vector paints nothing, so the red pixel comes from the image and not from the
    // frame.
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(paint(0, 0), 0);   // a vector job
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(Qt::white));
    EXPECT_EQ(paint(1, 1), 0);   // erasing
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(Qt::white));
}

} // namespace
