// Pattern pieces: kinds, elements, the piece with its cutting information,
// their stored layouts, copies, searches and the label macro.

#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/tests/detaltestsupport.h"
#include "settings/tests/archivebytes.h"
#include "views/tests/viewstestutil.h"

#include <gtest/gtest.h>

namespace {

// The element keeps a copy of the kind, as SameKindAndCopies checks, so a local or a temporary may
// be passed.
template <class K>
std::unique_ptr<CICDetalObject> ElementOf(const K& kind)
{
    auto element = std::make_unique<CICDetalObject>();
    element->SetKind(&kind);
    return element;
}

// The order is that of the elements in detal_kinds.bin: entry i is compared with the class name of
// element i, so entries can't be sorted or moved.
const char* const kKindClasses[12] = {
    "CICDetalKindBorder",    "CICDetalKindMark",       "CICDetalKindAnnotation", "CICDetalKindFixedPoint",
    "CICDetalKindStartCutPoint", "CICDetalKindBendPoint", "CICDetalKindCross",    "CICDetalKindMarkCross",
    "CICDetalKindBaseLine",  "CICDetalKindMatching",   "CICDetalKindCoupon",     "CICDetalKindInscription",
};

} // namespace

// Compares the stored bytes of single kinds with written-out layouts, then reads some back. Hex
// strings are compared so that a failure shows readable digits.
TEST(DetalKind, EachKindStoresItsLayout)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CICDetalKindObject>()> make;
        QByteArray bytes;
    };
    // A negative style shows the sign and the byte order: -5 is 0xFFFB, stored low byte first as
    // fbff.
    auto mark = [] { auto k = std::make_unique<CICDetalKindMark>(); k->SetStyle(-5); return k; };
    // The three fields differ from the defaults on purpose. The expected bytes are still the same
    // as those of a plain border, which shows that the fields are not stored.
    auto baseLine = [] {
        auto k = std::make_unique<CICDetalKindBaseLine>();
        k->m_bShown = 0;
        k->m_bSecond = 1;
        k->m_dDeviation = 0.5;
        return k;
    };
    // 258 is 0x0102, so its low bytes differ and a swapped order would show: it is stored as
    // 02010000.
    auto matching = [] { auto k = std::make_unique<CICDetalKindMatching>(); k->m_nNumber = 258; return k; };
    auto inscription = [] {
        auto k = std::make_unique<CICDetalKindInscription>();
        k->m_bFlag = 1;
        k->SetText(QStringLiteral("A"));
        return k;
    };
    // The inscription row reads as the flag 01000000, then the text with its length 01 and the
    // single UTF-16 unit 4100 for "A". Its three literals join into one string of 28 digits, 14
    // bytes.
    const Case cases[] = {
        {"mark -5", mark, QByteArray::fromHex("0100fbff")},
        {"base line", baseLine, QByteArray::fromHex("01000100")},
        {"border", [] { return std::make_unique<CICDetalKindBorder>(); }, QByteArray::fromHex("01000100")},
        {"matching", matching, QByteArray::fromHex("0100010002010000")},
        {"inscription", inscription, QByteArray::fromHex("010001000100000" "0fffeff0141" "00")},
    };
    for (const Case& c : cases) {
        auto kind = c.make();
        EXPECT_EQ(StoreBytes(*kind).toHex(), c.bytes.toHex()) << c.name;
    }
    // Loaded, the mark style is -5 again and the grain line has its defaults.
    CICDetalKindMark loadedMark;
    LoadBytes(loadedMark, QByteArray::fromHex("0100fbff"));
    EXPECT_EQ(loadedMark.GetStyle(), -5);
    CICDetalKindBaseLine loadedBase;
    // Set to the non-default value first, so that a load which wrote to the field would be
    // noticed.
    loadedBase.m_bShown = 0;
    LoadBytes(loadedBase, QByteArray::fromHex("01000100"));
    EXPECT_EQ(loadedBase.m_bShown, 0);   // nothing stored, nothing read
    CICDetalKindBaseLine copy;
    // The temporary lives until the end of this statement, long enough for the copy. The source
    // holds 0, 1 and 0.5, yet the copy keeps the defaults 1, 0 and 0.0: CopyFrom does not carry
    // these fields over.
    copy.CopyFrom(baseLine().get());
    EXPECT_EQ(copy.m_bShown, 1);
    EXPECT_EQ(copy.m_bSecond, 0);
    EXPECT_EQ(copy.m_dDeviation, 0.0);
}

// Fixes which fields make two kinds the same: a mark's style does not count, while a matching's
// number and a coupon's text do.
TEST(DetalKind, SameKindAndCopies)
{
    CICDetalKindMark mark1, mark2;
    mark2.SetStyle(7);
    CICDetalKindMatching match1, match2;
    match1.m_nNumber = 1;
    match2.m_nNumber = 2;
    CICDetalKindCoupon emptyCoupon, freshCoupon, namedCoupon;
    namedCoupon.SetText(QStringLiteral("x"));
    CICDetalKindInscription ins1, ins2;
    ins1.m_bFlag = 1;
    ins2.SetText(QStringLiteral("t"));
    CICDetalKindBorder border;
    struct Case
    {
        const char* what;
        const CICDetalKindObject* a;
        const CICDetalKindObject* b;
        int same;
    };
    const Case cases[] = {
        {"marks of different styles", &mark1, &mark2, 1},
        {"matching 1 and 2", &match1, &match2, 0},
        {"empty coupon and fresh one", &emptyCoupon, &freshCoupon, 1},
        {"coupons of different texts", &emptyCoupon, &namedCoupon, 0},
        {"inscriptions of different flags", &ins1, &ins2, 0},
        {"border and mark", &border, &mark1, 0},
    };
    for (const Case& c : cases) {
        // IsSameKind belongs to the element, so each kind is wrapped in one before the comparison.
        auto a = ElementOf(*c.a);
        auto b = ElementOf(*c.b);
        EXPECT_EQ(a->IsSameKind(b.get()), c.same) << c.what;
    }
    // An inscription copy takes the flag and the text.
    ins2.m_bFlag = 1;
    CICDetalKindInscription copy;
    copy.CopyFrom(&ins2);
    EXPECT_EQ(copy.GetFlag(), 1);
    EXPECT_EQ(copy.GetText(), QStringLiteral("t"));
    // SetKind keeps a copy: the caller's template stays its own.
    CICDetalObject element;
    element.SetKind(&mark2);
    // mark2 had style 7 when it was handed over. Changing it to 3 afterwards must not reach the
    // element.
    mark2.SetStyle(3);
    EXPECT_EQ(static_cast<CICDetalKindMark*>(element.GetKind())->GetStyle(), 7);
    // Null takes the kind away again, and GetKind then returns null, which callers have to expect.
    element.SetKind(nullptr);
    EXPECT_EQ(element.GetKind(), nullptr);
}

// Loads a piece with one element of each kind, checks the values that were read, and stores it
// again. The last comparison demands the same bytes, so a change to the reading or the writing
// order of any part shows up here.
TEST(DetalArchive, TwelveKindsAsDocumented)
{
    const QByteArray golden = ReadGolden("detal_kinds.bin");
    CICDetal piece;
    LoadBytes(piece, golden);
    // Fatal on purpose: GetObjectAt throws for an index outside the list, and the loop below runs
    // to 12.
    ASSERT_EQ(piece.GetObjectCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(piece.GetObjectAt(i)->GetKind()->GetRuntimeClass()->ClassName(), QLatin1String(kKindClasses[i]));
    // The casts here and below go by position, so they depend on the order given in kKindClasses.
    EXPECT_EQ(static_cast<CICDetalKindMark*>(piece.GetObjectAt(1)->GetKind())->GetStyle(), -5);
    EXPECT_EQ(static_cast<CICDetalKindMatching*>(piece.GetObjectAt(9)->GetKind())->m_nNumber, 7);
    auto* coupon = static_cast<CICDetalKindCoupon*>(piece.GetObjectAt(10)->GetKind());
    EXPECT_EQ(coupon->GetText(), QStringLiteral("Т1"));
    EXPECT_EQ(coupon->m_nNumber, 3);
    auto* inscription = static_cast<CICDetalKindInscription*>(piece.GetObjectAt(11)->GetKind());
    EXPECT_EQ(inscription->GetFlag(), 1);
    EXPECT_EQ(inscription->GetText(), QStringLiteral("Надпись"));
    // The info in its file order: alignment, mirrored warp, mirrored weft,
    // deviation, warp, weft, main, mirrored, class.
    const CICDetalInfo& info = piece.GetInfo();
    // The six doubles all differ, so two fields read in the wrong order can't pass unnoticed.
    EXPECT_EQ(info.m_dAlignment, 1.5);
    EXPECT_EQ(info.m_dMirroredWarp, 2.0);
    EXPECT_EQ(info.m_dMirroredWeft, 1.0);
    EXPECT_EQ(info.m_dDeviation, 0.05);
    EXPECT_EQ(info.m_dWarp, 4.0);
    EXPECT_EQ(info.m_dWeft, 3.0);
    EXPECT_EQ(info.m_nMainCount, 2);
    EXPECT_EQ(info.m_nMirroredCount, 1);
    EXPECT_EQ(info.m_strClass, QStringLiteral("Пальто"));
    EXPECT_EQ(StoreBytes(piece).toHex(), golden.toHex());
}

// Covers elements that carry geometry of their own, a point and a vector, beside a border and an
// element without a kind, and a class name that has to survive storing unchanged.
TEST(DetalArchive, ElementFamiliesAndWideClass)
{
    const QByteArray golden = ReadGolden("detal_family.bin");
    CICDetal piece;
    LoadBytes(piece, golden);
    ASSERT_EQ(piece.GetObjectCount(), 6);
    EXPECT_NE(piece.GetBorder(), nullptr);
    auto* point = dynamic_cast<CICDetalPointModel*>(piece.GetObjectAt(3));
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetPoint(), nullptr);
    EXPECT_EQ(point->GetPoint()->x, 10.0);
    EXPECT_EQ(point->GetPoint()->y, 20.0);
    auto* vector = dynamic_cast<CICDetalVectorModel*>(piece.GetObjectAt(4));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetStart()->x, 1.0);
    EXPECT_EQ(vector->GetEnd()->y, 40.0);
    // An element may be stored without a kind; it still counts as an element and keeps its place
    // in the list.
    EXPECT_EQ(piece.GetObjectAt(5)->GetKind(), nullptr);
    EXPECT_EQ(piece.GetInfo().m_strClass, QStringLiteral("Класс А"));
    // Only the side of the threshold is checked. FreeGrainAndKindTable shows with -1000 what a
    // deviation far below zero does to the drawing.
    EXPECT_LT(piece.GetInfo().m_dDeviation, CICDetalInfo::FREE_DEVIATION);
    // The flag is set before storing, and it is with the flag set that the bytes have to match the
    // file.
    piece.m_bUnicode = 1;
    EXPECT_EQ(StoreBytes(piece).toHex(), golden.toHex());
}

// Damaged input must end in an exception of the program's own family and leave the object in a
// known state: elements already read stay, a refused count leaves none, and a failed kind leaves
// null.
TEST(DetalArchive, DamagedBytesFailWithoutCrash)
{
    const QByteArray golden = ReadGolden("detal_kinds.bin");
    // Cut short: the archive's error, the elements read so far kept.
    CICDetal piece;
    // The missing five bytes belong to what follows the elements, since all twelve are still there
    // afterwards.
    EXPECT_THROW(LoadBytes(piece, golden.left(golden.size() - 5)), CArchiveException);
    EXPECT_EQ(piece.GetObjectCount(), 12);
    // A count far beyond the bytes is refused before anything is made.
    QByteArray huge = golden;
    // Bytes 2 to 5 hold the element count, low byte first. FF FF FF 7F makes 0x7FFFFFFF, or
    // 2147483647, the largest count that is still positive as a signed 32-bit number.
    huge[2] = char(0xFF);
    huge[3] = char(0xFF);
    huge[4] = char(0xFF);
    huge[5] = char(0x7F);
    CICDetal other;
    EXPECT_THROW(LoadBytes(other, huge), CArchiveException);
    EXPECT_EQ(other.GetObjectCount(), 0);
    // A kind tag naming a class that is no kind: the element has no kind.
    CICDetalObject element;
    CICDetalKindCross cross;
    // The element starts with a valid kind, so the null found after the failed load shows that the
    // old kind was dropped and not merely never set.
    element.SetKind(&cross);
    // 0c00 is the length 12 of the class name that follows. It must be changed together with the
    // name, or the load would fail for another reason than the one tested.
    const QByteArray point = QByteArray::fromHex("0100ffff01000c00") + QByteArray("CICGeomPoint")
                             + QByteArray::fromHex("01000100") + QByteArray(16, 0);
    EXPECT_THROW(LoadBytes(element, point), CArchiveException);
    EXPECT_EQ(element.GetKind(), nullptr);
    // A mutated file may load or may throw a CException; both are accepted, and the contents are
    // not checked. An exception of another type leaves the loop and fails the test. Each round
    // uses a new piece, so nothing carries over from the one before.
    for (const QByteArray& bytes : kvtest::Mutations(golden, 200)) {
        CICDetal mutated;
        try {
            LoadBytes(mutated, bytes);
        } catch (const CException&) {
        }
    }
}

// An element, kind or point that a damaged piece names twice is owned
// once: the later reference gets a copy of its own.
TEST(DetalArchive, SharedElementsAreCopiedNotOwnedTwice)
{
    CICDetal piece;
    LoadBytes(piece, ReadGolden("detal_shared_elements.bin"));
    ASSERT_EQ(piece.GetObjectCount(), 3);
    auto* first = dynamic_cast<CICDetalPointModel*>(piece.GetObjectAt(0));
    auto* again = dynamic_cast<CICDetalPointModel*>(piece.GetObjectAt(1));
    auto* third = dynamic_cast<CICDetalPointModel*>(piece.GetObjectAt(2));
    // The casts give null for an element of another class, and the lines below follow all three
    // pointers.
    ASSERT_TRUE(first && again && third);
    // The second element repeats the first as a whole. It must be another object with another
    // point, but with equal values, here x = 10.
    EXPECT_NE(first, again);
    EXPECT_NE(first->GetPoint(), again->GetPoint());
    ASSERT_NE(again->GetPoint(), nullptr);
    EXPECT_EQ(again->GetPoint()->x, 10.0);
    // The third element is one of its own whose kind and point repeat those of the first. Each of
    // them must be a separate object, or destroying the piece would delete it twice.
    EXPECT_NE(third->GetKind(), first->GetKind());
    EXPECT_NE(dynamic_cast<const CICDetalKindFixedPoint*>(third->GetKind()), nullptr);
    ASSERT_NE(third->GetPoint(), nullptr);
    EXPECT_NE(third->GetPoint(), first->GetPoint());
    EXPECT_EQ(third->GetPoint()->y, 20.0);
    // The info comes after the elements, so a right class name also shows that the copying did not
    // upset the reading position.
    EXPECT_EQ(piece.GetInfo().m_strClass, QStringLiteral("Общий"));
}

// Copying a piece exchanges its mirrored warp and weft repeats and leaves the plain ones alone.
// Duplicate and CopyKept do not exchange them, so it matters which of the ways a caller uses.
TEST(DetalInfo, CopyExchangesTheMirroredRepeats)
{
    CICDetal source;
    CICDetalInfo& info = source.GetInfo();
    // Four different values make an exchange of any two visible.
    info.m_dMirroredWeft = 1;
    info.m_dMirroredWarp = 2;
    info.m_dWeft = 3;
    info.m_dWarp = 4;
    info.m_strClass = QStringLiteral("К");
    info.m_nMainCount = 3;
    source.m_strText = QStringLiteral("Спинка");
    CICDetal copy;
    // The mirrored weft and warp go from 1 and 2 to 2 and 1, while weft 3 and warp 4 stay.
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetInfo().m_dMirroredWeft, 2.0);
    EXPECT_EQ(copy.GetInfo().m_dMirroredWarp, 1.0);
    EXPECT_EQ(copy.GetInfo().m_dWeft, 3.0);
    EXPECT_EQ(copy.GetInfo().m_dWarp, 4.0);
    // IsEqual compares one piece's mirrored weft with the other's mirrored warp, so a copy equals
    // its source although the fields differ.
    EXPECT_EQ(copy.IsEqual(&source), 1);
    CICDetal second;
    // A second copy exchanges them back to 1 and 2, the values of the source. For that very reason
    // it does not equal the source below: the crossed comparison sets 1 against 2.
    second.CopyFrom(&copy);
    EXPECT_EQ(second.GetInfo().m_dMirroredWeft, 1.0);
    EXPECT_EQ(second.GetInfo().m_dMirroredWarp, 2.0);
    EXPECT_EQ(second.m_strText, QStringLiteral("Спинка"));
    EXPECT_EQ(second.IsEqual(&copy), 1);
    // The comparison crosses them as the copy does.
    EXPECT_EQ(second.IsEqual(&source), 0);
    // A record's own copy of a draft piece (kept for undo, read twice)
    // is the same piece.
    CICDetalDraft piece;
    piece.GetDetal().GetInfo().CopyKept(info);
    // Duplicate hands over a new object, which the caller owns.
    std::unique_ptr<CICDataObject> kept(piece.Duplicate());
    auto* same = dynamic_cast<CICDetalDraft*>(kept.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetDetal().GetInfo().m_dMirroredWeft, 1.0);
    EXPECT_EQ(same->GetDetal().GetInfo().m_dMirroredWarp, 2.0);
    EXPECT_EQ(same->GetDetal().GetInfo().m_strClass, QStringLiteral("К"));
    // Reset keeps the Unicode flag.
    info.m_bUnicode = 1;
    // The main count goes back to 1 and not to 0, unlike the mirrored warp.
    info.Reset();
    EXPECT_EQ(info.m_nMainCount, 1);
    EXPECT_EQ(info.m_dMirroredWarp, 0.0);
    EXPECT_EQ(info.m_bUnicode, 1);
}

TEST(Detal, ElementsByKind)
{
    CICDetal piece;
    CICDetalKindCross cross;
    CICDetalKindCoupon coupon;
    coupon.SetText(QStringLiteral("c"));
    coupon.m_nNumber = 2;
    // The order cross, coupon, cross puts the elements at indexes 0, 1 and 2, which the searches
    // below rely on.
    piece.AddObject(ElementOf(cross));
    piece.AddObject(ElementOf(coupon));
    piece.AddObject(ElementOf(cross));
    // A null class matches any kind, so all three elements are counted.
    EXPECT_EQ(piece.CountObjectsOfKind(nullptr), 3);
    EXPECT_EQ(piece.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross)), 2);
    // The second argument counts from zero among the elements of that kind only: 1 is the second
    // cross, at index 2 of the piece. With two crosses, 2 finds nothing and gives null.
    EXPECT_EQ(piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindCross), 1), piece.GetObjectAt(2));
    EXPECT_EQ(piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindCross), 2), nullptr);
    // A coupon is found by its text and number together, and the text is compared with regard to
    // case.
    EXPECT_EQ(piece.FindCoupon(QStringLiteral("c"), 2), piece.GetObjectAt(1));
    EXPECT_EQ(piece.FindCoupon(QStringLiteral("C"), 2), nullptr);
    // With three elements the last valid index is 2. An index outside the list throws, unlike a
    // search, which returns null.
    EXPECT_THROW(piece.GetObjectAt(3), CInvalidArgException);
    EXPECT_THROW(piece.RemoveObjectAt(-1), CInvalidArgException);
    piece.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross));
    EXPECT_EQ(piece.GetObjectCount(), 1);
    // Equal infos and kinds with different geometry are the same piece.
    CICDetal a, b;
    CICDetalKindBorder border;
    auto ca = std::make_unique<CTestContour>(Rectangle(10, 5, true), true);
    auto cb = std::make_unique<CTestContour>(Rectangle(20, 5, true), true);
    a.AddObject(std::move(ca));
    b.AddObject(std::move(cb));
    EXPECT_EQ(a.IsEqual(&b), 1);
    // Colours: borders only clears the others.
    const uint32_t red = 0x0000FF;
    a.AddObject(ElementOf(cross));
    // The plain call comes first, so that the call limited to borders has a colour to clear from
    // the cross.
    a.SetColour(&red, 0, 0);
    a.SetColour(&red, 1, 0);
    // The element holds the address it was given, so the colour variable must outlive its use by
    // the piece.
    EXPECT_EQ(a.GetObjectAt(0)->GetColour(), &red);
    EXPECT_EQ(a.GetObjectAt(1)->GetColour(), nullptr);
}

TEST(Detal, BaseSegment)
{
    CICDetal empty;
    // Without a contour there is nothing to derive the segment from: the result is 0 and the
    // segment stays at zero.
    EXPECT_EQ(empty.UpdateBaseSegment(), 0);
    EXPECT_EQ(empty.GetBaseSegment().x2, 0.0);
    CICDetal piece;
    piece.AddObject(std::make_unique<CTestContour>(Rectangle(100, 40, true), true));
    // In a piece 100 wide and 40 high the segment stands at the middle, x = 50, and leaves a
    // quarter of the height free at each end, so it runs from y = 10 to y = 30.
    EXPECT_EQ(piece.UpdateBaseSegment(), 1);
    const CICGeomSegment& s = piece.GetBaseSegment();
    EXPECT_DOUBLE_EQ(s.x1, 50.0);
    EXPECT_DOUBLE_EQ(s.y1, 10.0);
    EXPECT_DOUBLE_EQ(s.y2, 30.0);
    // An annotation vector takes precedence over the segment derived from the contour, and its
    // ends 1, 2 and 3, 4 are used as they are. The segment changes only once UpdateBaseSegment is
    // called.
    piece.AddObject(ModelVector(CICDetalKindAnnotation(), 1, 2, 3, 4));
    piece.UpdateBaseSegment();
    EXPECT_EQ(piece.GetBaseSegment().x1, 1.0);
    EXPECT_EQ(piece.GetBaseSegment().y2, 4.0);
}

TEST(Detal, SubstrMacro)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    // The arguments are the text, the separator, the number of a part counted from one, and a
    // sign: + keeps that part and x leaves it out, so A-B-C with 2 and x gives A-C. A number past
    // the last part gives an empty text. A macro without its closing bracket or with too few
    // arguments stays as written.
    const Case cases[] = {
        {"_SUBSTR(A-B-C;-;2;+)", "B"},
        {"_SUBSTR(A-B-C;-;2;x)", "A-C"},
        {"_SUBSTR(A-B-C;-;1;+)", "A"},
        {"_SUBSTR(A-B-C;-;4;+)", ""},
        {"p _SUBSTR(A-B-C;-;3;+) q", "p C q"},
        {"_SUBSTR(A-B-C;-;2;+", "_SUBSTR(A-B-C;-;2;+"},
        {"_SUBSTR(A-B-C;-)", "_SUBSTR(A-B-C;-)"},
        {"_SUBSTR(;;;)", ""},
        {"no macro", "no macro"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The text is expanded in place; what stands around the macro is kept.
        CICDetal::ExpandSubstr(text);
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
    }
}

namespace {

// A border with two notches 5 apart, a cross and a grain line.
void MakeDrawnPiece(CICDetal& piece)
{
    // The notches lie on the edge y = 50, close enough for the removal of close notches to merge
    // them in the device test.
    auto border = std::make_unique<CTestContour>(Rectangle(100, 50, true), true);
    border->AddNotch(40, 50);
    border->AddNotch(45, 50);
    piece.AddObject(std::move(border));
    auto cross = std::make_unique<CICDetalPointModel>();
    CICDetalKindCross crossKind;
    // The element keeps its own copy, so the local kind may end with this function.
    cross->SetKind(&crossKind);
    const CICGeomPoint p(20, 20);
    cross->SetPoint(&p);
    piece.AddObject(std::move(cross));
    piece.AddObject(ModelVector(CICDetalKindBaseLine(), 50, 10, 50, 40));
}

} // namespace

// Drawing to a device job gathers messages in the job's report, while drawing to the screen leaves
// none. The messages come in order: first the removed notches, then the distorted one.
TEST(DetalDraw, DeviceOutputReportsToTheJob)
{
    CICDrawParams params = MakeDetalParams();
    params.SetNotchInContour(true);
    params.SetCloseNotchRemoval(true);
    params.SetUniformCurveStep(true);
    CICDetal piece;
    MakeDrawnPiece(piece);
    CJobRecorder job;
    job.m_pParams = &params;
    // The job's piece count serves as the piece number in the message, hence "номер 2" below.
    job.m_nPieces = 2;
    // The device shortened a segment that ends at the kept notch's tip.
    job.m_toReport.push_back({45, 40, 60, 40});
    piece.Draw(nullptr, &job);
    const QStringList& report = job.m_report;
    // Both lines are read by index afterwards, so a different count must stop the test.
    ASSERT_EQ(report.size(), 2);
    EXPECT_EQ(report[0], QStringLiteral("В детали номер 2 удалено 1 близких надсечек"));
    EXPECT_TRUE(report[1].contains(QStringLiteral("искажена надсечка"))) << report[1].toStdString();
    EXPECT_EQ(job.crosses.size(), 1u);
    // On the screen nothing is reported and the outline is drawn.
    CICRecordingDrawVector screen;
    screen.m_pParams = &params;
    piece.Draw(nullptr, &screen);
    // The job's report is looked at again to show that the screen drawing added nothing to the
    // earlier two lines.
    EXPECT_EQ(job.m_report.size(), 2);
    EXPECT_GE(screen.segments.size(), 4u);

    // A model piece puts its own values in through the model's substitution.
    CICDetalModel modelPiece;
    MakeDrawnPiece(modelPiece);
    modelPiece.SetName(QStringLiteral("Перед"));
    // The source is set for the class and not for one piece, so it stays in force for later pieces
    // until it is replaced.
    CICDetalModel::SetReportSource([](const CICDetalModel& p, const QString& text) {
        return QString(text).replace(QStringLiteral("%DETAL%"), p.GetName());
    });
    CJobRecorder modelJob;
    modelJob.m_pParams = &params;
    modelJob.m_toReport.push_back({45, 40, 60, 40});
    modelPiece.Draw(nullptr, &modelJob);
    // Taken back before the fatal check below, since a failure there leaves the test at once and
    // would let the source reach other tests.
    CICDetalModel::SetReportSource(nullptr);
    ASSERT_EQ(modelJob.m_report.size(), 2);
    EXPECT_TRUE(modelJob.m_report[1].contains(QStringLiteral("деталь \"Перед\""))) << modelJob.m_report[1].toStdString();
}

TEST(DetalDraw, FreeGrainAndKindTable)
{
    CICDrawParams params = MakeDetalParams();
    CICDetal piece;
    MakeDrawnPiece(piece);
    CICRecordingDrawVector fixed;
    fixed.m_pParams = &params;
    piece.Draw(nullptr, &fixed);
    // The same piece is drawn twice with only the deviation changed, so the difference of three
    // segments comes from the free grain line alone, however many the outline needs.
    piece.GetInfo().m_dDeviation = -1000;
    CICRecordingDrawVector free;
    free.m_pParams = &params;
    piece.Draw(nullptr, &free);
    EXPECT_EQ(free.segments.size(), fixed.segments.size() + 3);
    // The piece name needs eleven draw-object kinds.
    params.m_kinds.resize(10);
    EXPECT_THROW(piece.DrawName(nullptr, &free), CInvalidArgException);
}
