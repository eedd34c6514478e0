// The expression calculator over a small draft: numbers, operators,
// conditionals, names, measurements, object functions and vector operands.

#include "interpreter/calculator.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>

namespace {

// A pattern piece as the measurements see it.
class TestPiece : public CICDraftObject
{
public:
    TestPiece(double area, int main, int mirror, const QString& cls)
        : m_area(area), m_main(main), m_mirror(mirror), m_class(cls)
    {
    }
    int IsDetal() const override { return 1; }

    // The area of one copy. A class sum multiplies it by the main and mirror counts together:
    // "(sq(K))" is 100 * (1 + 1) + 50 * (2 + 0) = 300, while "(sq(D2))" names a single piece and
    // gives its plain 50.
    double m_area;
    int m_main;
    int m_mirror;
    QString m_class;
    // The same for each piece and in internal units: "|D1|" at unit factor 10 expects 400 / 10 =
    // 40.
    double m_border = 400.0;
    // In radians, while a measured angle comes out in degrees, so the "D1" angle case expects 0.5
    // * 57.2958.
    double m_grain = 0.5;
};

class TestPieces : public CICCalculatorPieces
{
public:
    // Each object asked about must be a TestPiece: the cast gives null for another type, and the
    // callers below dereference the result without a check.
    static const TestPiece* Of(const CICDraftObject* o) { return dynamic_cast<const TestPiece*>(o); }
    bool GetBorderArea(const CICDraftObject* piece, double* area) const override
    {
        *area = Of(piece)->m_area;
        return true;
    }
    // With both points given, the length is just their distance along x, so "|A;B;D1|" gives 10
    // for A at x 0 and B at x 10. With either one missing it is the whole border.
    bool GetBorderLength(const CICDraftObject* piece, const CICGeomPoint* a, const CICGeomPoint* b,
                         double* length) const override
    {
        *length = a && b ? std::fabs(b->x - a->x) : Of(piece)->m_border;
        return true;
    }
    double GetGrainAngle(const CICDraftObject* piece) const override { return Of(piece)->m_grain; }
    QString GetClassText(const CICDraftObject* piece) const override { return Of(piece)->m_class; }
    int GetMainCount(const CICDraftObject* piece) const override { return Of(piece)->m_main; }
    int GetMirrorCount(const CICDraftObject* piece) const override { return Of(piece)->m_mirror; }
};

class TestHost : public CICCalculatorHost
{
public:
    bool GetStrictInequalities() const override { return strict; }
    bool GetSelectFoundRecords() const override { return false; }
    bool GetMarkFoundRecordsUsed() const override { return false; }
    // Only "R" has a value here, which "(st(R))" reads as 164.
    double GetSizeSignValue(const QString& designation) const override { return designation == u"R" ? 164 : 0; }
    // Off by default, so "2>2" and "2<2" both give 1 unless a test turns it on.
    bool strict = false;
};

// The draft reaches the calculator for names such as ?|A;30|.
class TestLink : public CICDraftInterpreterLink
{
public:
    explicit TestLink(CICCalculator* c) : m_calc(c) {}
    CICDraftCalculator* GetCalculator() override { return m_calc; }

private:
    CICCalculator* m_calc;
};

// Each test gets a new fixture, so a unit factor, formula mode or trio set in one test does not
// reach the next. The formulas and the draft are both name sources of the one calculator, and the
// draft reaches back to that calculator through the link.
class CalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This registration is global, not part of the calculator, so TearDown has to clear it
        // before m_pieces is destroyed with the fixture.
        SetCalculatorPieces(&m_pieces);
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        m_draft.SetInterpreter(&m_link);

        // Formula table: designation, value (empty for "not computed").
        m_formulas.AddField(new CICFieldVarChar(QStringLiteral("FormulaDef")));
        m_formulas.AddField(new CICFieldDouble(QStringLiteral("FormulaValue")));
        m_formulas.CreateData(0);
        AddFormula(u"f1", 2.5);
        AddFormula(u"ВСЕ", 42);
        AddFormula(u"pending", std::nullopt);
        AddFormula(u"hidden", 7);
        // Record numbers start at 0, so this comments out "hidden", the fourth formula. A
        // commented record is passed over by the name search, which is why "hidden" gives the
        // draft variable's 70 and not 7.
        m_formulas.CommentRecord(3);

        m_calc.SetHost(&m_host);
        m_calc.SetDraft(&m_draft);
        m_calc.SetUnitFactor(1.0);
        // The order of these two calls is the search order: a formula is found before a draft
        // object of the same name.
        m_calc.AddNameSource(&m_formulas, QStringLiteral("FormulaDef"), QStringLiteral("FormulaValue"));
        m_calc.AddNameSource(&m_draft, CICDraft::COL_NAME, CICDraft::COL_OBJECT);

        m_draft.AddVariable(QStringLiteral("a"), 4, QString());
        // Read by "a[1]", where the square brackets join the index to the name.
        m_draft.AddVariable(QStringLiteral("a1"), 11, QString());
        m_draft.AddVariable(QStringLiteral("hidden"), 70, QString());
        Point(u"A", 0, 0);
        Point(u"B", 10, 0);
        Point(u"C", 0, 10);
        Point(u"D", 30, 40);
        // The same place as B under a name that ends in a digit.
        Point(u"A3", 10, 0);
        Segment(u"S100", 0, 0, 100, 0);
        // S10 and S170 leave the origin at 10 and 170 degrees, so the angle between them can be
        // read as 160 or as its supplement, 20.
        Segment(u"S10", 0, 0, 100 * std::cos(10 * kDeg), 100 * std::sin(10 * kDeg));
        Segment(u"S170", 0, 0, 100 * std::cos(170 * kDeg), 100 * std::sin(170 * kDeg));
        // Upright lines at x 70 and x -70, crossed by the horizontal through A on either side of
        // it. H below is level at y 20 and never meets that horizontal.
        Segment(u"L70", 70, -50, 70, 50);
        Segment(u"Lm70", -70, -50, -70, 50);
        Segment(u"H", -50, 20, 50, 20);
        CICGeomPoint3d p(10, 20, 30);
        m_draft.AddGeomObject(&p, QStringLiteral("P3"));
        CICGeomSegment3d x3(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(100, 0, 0));
        m_draft.AddGeomObject(&x3, QStringLiteral("X3"));
        // The counts and classes feed the area sums. D1 and D2 share the class "K"; the class of
        // D3 is a single blank, so "(sq(()-()))" finds only its 10, and the sum over all pieces is
        // 200 + 100 + 10 = 310.
        m_draft.AddDraftObject(new TestPiece(100, 1, 1, QStringLiteral("K")), QStringLiteral("D1"), 0);
        m_draft.AddDraftObject(new TestPiece(50, 2, 0, QStringLiteral("K")), QStringLiteral("D2"), 0);
        m_draft.AddDraftObject(new TestPiece(10, 1, 0, QStringLiteral(" ")), QStringLiteral("D3"), 0);
    }
    void TearDown() override { SetCalculatorPieces(nullptr); }

    void AddFormula(const char16_t* name, std::optional<double> value)
    {
        m_formulas.Append();
        m_formulas.GetField(0)->SetAsString(QString::fromUtf16(name));
        // Without a value the field is left unset, which is how "pending" comes to raise 5105, the
        // error for a quantity not yet computed.
        if (value)
            m_formulas.GetField(1)->SetAsDouble(*value);
        m_formulas.Post();
    }
    void Point(const char16_t* name, double x, double y)
    {
        CICGeomPoint p(x, y);
        m_draft.AddGeomObject(&p, QString::fromUtf16(name));
    }
    void Segment(const char16_t* name, double x1, double y1, double x2, double y2)
    {
        CICGeomSegment s(x1, y1, x2, y2);
        m_draft.AddGeomObject(&s, QString::fromUtf16(name));
    }
    // The id of the error a text raises, 0 when it gives a value.
    unsigned ErrorOf(const QString& text)
    {
        // Only the calculator's own exception is turned into an id. Another type passes through
        // and fails the test, so it cannot be taken for an expected error.
        try {
            m_calc.Calculate(text);
        } catch (const CICCalcException& e) {
            return e.GetResourceId();
        }
        return 0;
    }
    // The counterpart of ErrorOf for vector operands; the offsets and the kind are thrown away,
    // since only the error counts.
    unsigned VectorErrorOf(const QString& text)
    {
        double dx = 0;
        double dy = 0;
        int kind = 0;
        try {
            m_calc.CalculateVector(text, &dx, &dy, &kind);
        } catch (const CICCalcException& e) {
            return e.GetResourceId();
        }
        return 0;
    }

    static constexpr double kDeg = 3.141592653589793 / 180.0;
    TestPieces m_pieces;
    TestHost m_host;
    CICCalculator m_calc;
    // Initialised with the address of m_calc, and declared before m_draft so that it outlives the
    // draft that is given a pointer to it.
    TestLink m_link{&m_calc};
    CICDraft m_draft;
    CICDataSet m_formulas;
};

// The factor is the number of internal units in one unit of the text: a segment 100 long measures
// 10 at factor 10.
struct ValueCase {
    const char16_t* text;
    double factor;
    double value;
};

// The table fixes rules that are easy to break. Powers group from the left, so "2^3^2" is 8^2 =
// 64. int() rounds halves away from zero, giving -3 and 3. Equality has a tolerance: 2 equals
// 2.00005 but not 2.0002. In "&" and "~" a negative number or one as small as 0.00005 counts as
// false.
TEST_F(CalculatorTest, ExpressionsGiveTheirValues)
{
    // "2*-3^2" is -18 because the sign takes in the whole power: 2 * (0 - 9). The condition of
    // "?(...)" is weighed with the unit factor: at factor 10, 0.04 chooses the second text and
    // 0.05 the first.
    const ValueCase cases[] = {
        {u"1+2*3", 1, 7}, {u"(1+2)*3", 1, 9}, {u"2^3^2", 1, 64}, {u"10-4-3", 1, 3}, {u"8/2/2", 1, 2},
        {u"1+2>2", 1, 1}, {u"1,5+1", 1, 2.5}, {u"50%", 1, 50}, {u"int(-2.5)", 1, -3}, {u"int(2.5)", 1, 3},
        {u"atan(1)", 1, 45}, {u"sin(30)", 1, 0.5}, {u"q(-4)", 1, 0}, {u"q(16)", 1, 4}, {u"0^0", 1, 0},
        {u"0.00001^2", 1, 0}, {u"1/0.00000001", 1, 1e8}, {u"2=2.00005", 1, 1}, {u"2=2.0002", 1, 0},
        {u"2>2", 1, 1}, {u"2<2", 1, 1}, {u"-1&1", 1, 0}, {u"0.00005~0", 1, 0}, {u"1~0", 1, 1},
        {u"", 1, 0}, {u"   ", 1, 0}, {u"-5", 1, -5}, {u"+5", 1, 5}, {u"2*(-3)", 1, -6},
        // A sign after an operator belongs to the operand that follows.
        {u"2*-3", 1, -6}, {u"3--2", 1, 5}, {u"2^-1", 1, 0.5}, {u"2*-3+1", 1, -5}, {u"2*-(1+2)", 1, -6},
        {u"2*-3^2", 1, -18}, {u"2*-sin(30)", 1, -1},
        // The chosen text of a conditional keeps its own precedence.
        {u"2*?(1;1+1;3)", 1, 4}, {u"?(0;1;2)", 1, 2}, {u"2*?(1;-1;1)", 1, -2}, {u"?(1;?(0;5;6);7)", 1, 6},
        {u"?(0.04;1;2)", 10, 2}, {u"?(0.05;1;2)", 10, 1},
        // Names: variables, formulas, keywords, square brackets.
        {u"a+(-a)", 1, 0}, {u"((a))", 1, 4}, {u"(a)", 1, 4}, {u"[a]", 1, 4}, {u"a[1]", 1, 11},
        {u"f1*2", 1, 5}, {u"ВСЕ", 1, 42}, {u"ALL", 1, 0}, {u"hidden", 1, 70}, {u"ВВЕРХ", 1, 90},
        {u"UP", 1, 90}, {u"ВНИЗ", 1, -90}, {u"ВЛЕВО", 1, 180}, {u"RIGHT", 1, 0}, {u"КОПИЯ", 1, 1},
        {u"ПРЯМО", 1, 0}, {u"ЗЕРКАЛЬНО", 1, 1}, {u"НАКОЛЫ", 1, 2}, {u"INSKRIPTIONS", 1, 6},
        {u"БАЗОВУЮ_ТОЧКУ", 1, 8}, {u"BASE_POINT", 1, 8}, {u"(st(R))", 1, 164},
    };
    for (const ValueCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // The factor stays in the calculator from one text to the next, so it is set for each
        // case, before the calculation that uses it.
        m_calc.SetUnitFactor(c.factor);
        double value = 0;
        try {
            value = m_calc.Calculate(text);
        } catch (const CICCalcException& e) {
            // An unexpected error is recorded and the loop goes on, so one bad row does not hide
            // the rows after it.
            ADD_FAILURE() << text.toStdString() << " threw " << e.GetResourceId() << " "
                          << e.GetErrorMessage().toStdString() << " in " << e.GetExpression().toStdString();
            continue;
        }
        // The tolerance is absolute up to magnitude 1 and relative above it: 1e-9 for 0.5, but 0.1
        // for the expected 1e8.
        EXPECT_NEAR(value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << text.toStdString();
    }
}

// A number operand reads exactly as the C library reads its digits (a comma
// for the point, nothing after a second point or a "%"), short or long.
TEST_F(CalculatorTest, NumbersReadBitForBitAsTheCLibraryReadsThem)
{
    // The list holds numbers on both sides of what a double keeps exactly. 9007199254740993 is
    // 2^53 + 1, which no double can hold, so the rounding itself has to agree.
    QStringList texts = {QStringLiteral("0.1"), QStringLiteral("0,3"), QStringLiteral("2.675"), QStringLiteral("123456789012345"), QStringLiteral("1234567890123456"),
                         QStringLiteral("9007199254740993"), QStringLiteral("0.123456789012345"), QStringLiteral("0.1234567890123456"),
                         QStringLiteral("00000000000000000001.5"), QStringLiteral("1.2.3"), QStringLiteral("7%"), QStringLiteral("1,5%9"), QStringLiteral(".5"), QStringLiteral("5."),
                         QStringLiteral("12345678.9012345"), QStringLiteral("999999999999999.9")};
    // The fixed seed gives the same numbers on each run, so a failing text comes up again.
    std::mt19937 random(47);
    for (int i = 0; i < 2000; ++i) {
        const int length = 1 + int(random() % 19);
        QString text;
        for (int k = 0; k < length; ++k)
            text += QChar(u'0' + int(random() % 10));
        // About three texts in four get a separator. It may land at either end, which yields forms
        // such as ".5" and "5.".
        if (random() % 4 != 0)
            text.insert(int(random() % (length + 1)), random() % 2 ? u'.' : u',');
        texts.append(text);
    }
    for (const QString& text : texts) {
        QString expected = text;
        expected.replace(u',', u'.');
        // Without a "%" the index is -1, and left() with a negative length returns the whole
        // string.
        expected = expected.left(expected.indexOf(u'%'));
        // The inner search finds the first point, the outer one starts just after it: in "1.2.3"
        // they stop at 1 and 3, leaving "1.2". With no point at all the outer search starts at 0
        // and gives -1, so nothing is cut.
        if (const qsizetype second = expected.indexOf(u'.', expected.indexOf(u'.') + 1); second > 0)
            expected.truncate(second);
        const double wanted = kv::ParseDouble(expected);
        // Compared exactly, not within a tolerance, because one differing last bit is already a
        // failure.
        EXPECT_EQ(m_calc.Calculate(text), wanted) << text.toStdString();
        // Adding zero cannot change the value, so the number must read the same as an operand of a
        // longer expression as it does alone.
        EXPECT_EQ(m_calc.Calculate(text + QStringLiteral("+0")), wanted) << text.toStdString();
    }
}

// The rewritten text shows every grouping: precedence classes tightest
// first, each from the left, signs after signs, double and square brackets,
// and the coordinate calls.
TEST_F(CalculatorTest, RewritingGroupsAsItAlwaysHas)
{
    // The rows give the order of binding, tightest first: "^", then "*" and "/", then "+" and "-",
    // then ">", "=", "&" and "~". A sign becomes a subtraction from 0, so "-3^2" turns into
    // ((0)-((3)^(2))), and a conditional leaves only its chosen text.
    const struct {
        const char16_t* text;
        const char16_t* working;
    } cases[] = {
        {u"1+2*3-4/5^6", u"(((1)+((2)*(3)))-((4)/((5)^(6))))"},
        {u"2^3^2", u"(((2)^(3))^(2))"},
        {u"10-4-3*2", u"(((10)-(4))-((3)*(2)))"},
        {u"(1+2)*(3-4)", u"(((1)+(2))*((3)-(4)))"},
        {u"1>2&3<4~5=6+1", u"((((1)>(2))&((3)<(4)))~((5)=((6)+(1))))"},
        {u"2*-3^2+1", u"(((2)*((0)-((3)^(2))))+(1))"},
        {u"((1))+[a]*2", u"((1)+((a)*(2)))"},
        {u"x(A)+y(A)*2", u"((x(A))+((y(A))*(2)))"},
        {u"a*(1+(2-f1)*3)/(a^2)", u"(((a)*((1)+(((2)-(f1))*(3))))/((a)^(2)))"},
        {u"sin(30)*2+q(16)-int(2.5)", u"((((sin(30))*(2))+(q(16)))-(int(2.5)))"},
        {u"1~2&3=4>5-6+7/8*9^1", u"((1)~((2)&((3)=((4)>(((5)-(6))+(((7)/(8))*((9)^(1))))))))"},
        {u"?(1;2+3;4)*5", u"(((2)+(3))*(5))"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Only the rewriting is checked, so an error in working out the value is ignored; the
        // working text is read either way.
        try {
            m_calc.Calculate(text);
        } catch (const CICCalcException&) {
        }
        EXPECT_EQ(m_calc.GetWorkingText(), QString::fromUtf16(c.working)) << text.toStdString();
    }
}

struct ErrorCase {
    QString text;
    unsigned id;
};

// Some near misses show where the limits lie. Dividing by 0.0000000001 raises 5103, though
// 0.00000001 is still accepted as a divisor. Keywords depend on case: "up" is unknown, while "UP"
// is 90. "A" is found but is a point without a number, hence 5106 and not 5104.
TEST_F(CalculatorTest, BadTextsRaiseTheirErrors)
{
    // 5100 covers unbalanced brackets and also texts that are too long or too deep, even well
    // formed ones: 10000 nested brackets, 5000 additions or 100 nested conditionals must end in an
    // error and not in a crash.
    const ErrorCase cases[] = {
        {QStringLiteral("1/0.0000000001"), 5103}, {QStringLiteral("1/0"), 5103},
        {QStringLiteral("2 + 3"), 5104}, {QStringLiteral("up"), 5104}, {QStringLiteral("1e3"), 5104},
        {QStringLiteral("?(1;2)"), 5104}, {QStringLiteral("var(1)"), 5104}, {QStringLiteral("2*var(a)+1"), 5104},
        {QStringLiteral("a%b"), 5104}, {QStringLiteral("%x"), 5104}, {QStringLiteral("2*/3"), 5101},
        {QStringLiteral("2+*3"), 5101}, {QStringLiteral("(1+2"), 5100}, {QStringLiteral("1+2)"), 5100},
        {QStringLiteral(")("), 5100}, {QStringLiteral("sq(()*())"), 5100},
        {QString(10000, u'(') + u'1' + QString(10000, u')'), 5100},
        {QString(10000, u'(') + u'1', 5100}, {QStringLiteral("1+") .repeated(5000) + u'1', 5100},
        {QStringLiteral("?(").repeated(5000) + u'1' + QStringLiteral(";1;2)").repeated(5000), 5100},
        {QStringLiteral("?(").repeated(100) + u'1' + QStringLiteral(";1;2)").repeated(100), 5100},
        {QStringLiteral("pending+1"), 5105}, {QStringLiteral("A"), 5106},
        {QStringLiteral("|S100"), 5105}, {QStringLiteral("|Q|"), 5015}, {QStringLiteral("|A;B;a|"), 5032},
        {QStringLiteral("|A;B;Q|"), 5015}, {QStringLiteral("|S100;B;S100|"), 5005},
        {QStringLiteral("\\P3\\"), 5037}, {QStringLiteral("\\A;B"), 5105},
        {QStringLiteral("[X3;x]"), 5068}, {QStringLiteral("[X3]"), 5068}, {QStringLiteral("[X3;Y;Q]"), 5015},
        {QStringLiteral("[S100;X]"), 5067}, {QStringLiteral("[X3;X;A]"), 5069}, {QStringLiteral("[X3;X"), 5105},
        {QStringLiteral("z(A)"), 5005}, {QStringLiteral("x(S100)"), 5005}, {QStringLiteral("x(Q)"), 5015},
        {QStringLiteral("(sq(M))"), 5085},
    };
    // Some texts run to thousands of characters, so a failure shows only the first 60.
    for (const ErrorCase& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.id) << c.text.left(60).toStdString();
}

TEST_F(CalculatorTest, ErrorsCarryTheirTextsAndExpressions)
{
    struct Case {
        std::function<void()> call;
        QString message;
        QString expression;
    };
    // The expression that comes with the error differs by kind: an unknown name reports the whole
    // rewritten text, "((2)+(zz))", while a quantity not yet computed reports just its own name.
    const Case cases[] = {
        {[&] { m_calc.Calculate(QStringLiteral("2+zz")); }, QStringLiteral("\"zz\" - неизвестное обозначение."),
         QStringLiteral("((2)+(zz))")},
        {[&] { m_calc.Calculate(QStringLiteral("1+pending")); },
         QStringLiteral("Величина \"pending\" еще не вычислена."), QStringLiteral("pending")},
        {[&] { m_calc.Calculate(QStringLiteral("a*|S100")); }, QStringLiteral("Величина \"|S100\" еще не вычислена."),
         QStringLiteral("|S100")},
        {[&] { CICCalculator::ThrowFormulaError(QStringLiteral("F"), QStringLiteral("inner")); },
         QStringLiteral("Ошибка вычисления формулы \"F\"\ninner"), QStringLiteral("F")},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call returns normally, which is a failure here because each
            // case must throw.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const CICCalcException& e) {
            EXPECT_EQ(e.GetErrorMessage(), c.message);
            EXPECT_EQ(e.GetExpression(), c.expression);
        }
    }
}

// A plain number gives the value and working text its bracketed form gives.
TEST_F(CalculatorTest, PlainNumbersReadAsTheirBracketedForms)
{
    for (const char16_t* number : {u"46.5", u"46.", u".5", u"007", u"0", u"1.2.3", u".", u"12345678901234567890123.25"}) {
        const QString text = QString::fromUtf16(number);
        const double bracketed = m_calc.Calculate(u'(' + text + u')');
        // Copied before the plain form is calculated, since that run replaces the working text.
        const QString working = m_calc.GetWorkingText();
        EXPECT_EQ(m_calc.Calculate(text), bracketed) << text.toStdString();
        EXPECT_EQ(m_calc.GetWorkingText(), working) << text.toStdString();
        EXPECT_EQ(m_calc.GetResult(), bracketed) << text.toStdString();
    }
}

TEST_F(CalculatorTest, StrictInequalitiesComeFromTheHost)
{
    m_host.strict = true;
    // With strict comparison equal numbers satisfy neither sign, where the default gives 1 for
    // both.
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("2>2")), 0);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("2<2")), 0);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("2.001>2")), 1);
}

TEST_F(CalculatorTest, FormulaModeRefusesDraftNamesAndKeepsTheRecord)
{
    m_calc.SetFormulaMode(1);
    // Both sources are placed on a known record first, so that the checks below can tell whether a
    // name search leaves the current record as it was.
    m_draft.GotoRecord(2);
    m_formulas.GotoRecord(1);
    // In formula mode a draft name raises 5108 and a measurement 5109, while names from the
    // formula table still give their values.
    EXPECT_EQ(ErrorOf(QStringLiteral("a")), 5108u);
    EXPECT_EQ(m_draft.GetCurRecord(), 2);
    EXPECT_EQ(ErrorOf(QStringLiteral("|A;B|")), 5109u);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("f1")), 2.5);
    // f1 is record 0, so finding it must not leave the table standing there.
    EXPECT_EQ(m_formulas.GetCurRecord(), 1);
    m_calc.SetFormulaMode(0);
    // With the mode off the point B is found again, and the error is the ordinary one for an
    // object without a number.
    EXPECT_EQ(ErrorOf(QStringLiteral("B")), 5106u);
    EXPECT_EQ(m_draft.GetCurRecord(), 2);
}

TEST_F(CalculatorTest, SourcesAreSearchedInOrderAndCanBeRemoved)
{
    // A source with neither fields nor records, added third; a search has to get past it without
    // an error.
    CICDataSet empty;
    m_calc.AddNameSource(&empty, QStringLiteral("none"), QStringLiteral("none"));
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("ВСЕ")), 42);
    // Index 0 is the formula table. Without it the same word falls back to its keyword value 0,
    // and "hidden" is still found in the draft.
    m_calc.RemoveNameSource(0);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("ВСЕ")), 0);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("hidden")), 70);
    EXPECT_EQ(m_calc.GetNameSourceCount(), 2);
}

TEST_F(CalculatorTest, TrioVariablesComeFirst)
{
    const std::vector<CICTrioVariable> trio = {{QStringLiteral("a"), 164}, {QStringLiteral("R"), 96}};
    // The calculator is given the address of the list, so the list must stay alive until it is
    // replaced or cleared. Here "a" is 164 and not the draft's 4, so the sum is 164 + 96 = 260.
    m_calc.SetTrioVariables(&trio);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("a+R")), 260);
    m_calc.SetTrioVariables(nullptr);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("a")), 4);
}

TEST_F(CalculatorTest, DenominationGivesTheUnitFactor)
{
    m_draft.SetDenomination(2);
    // The calculator takes the factor over from the draft in this call, so it follows each change
    // of the denomination.
    m_calc.UpdateUnitFactorFromDraft();
    EXPECT_EQ(m_calc.GetUnitFactor(), 10);
    m_draft.SetDenomination(1);
    m_calc.UpdateUnitFactorFromDraft();
    EXPECT_EQ(m_calc.GetUnitFactor(), 1);
    m_draft.SetDenomination(9);
    m_calc.UpdateUnitFactorFromDraft();
    EXPECT_EQ(m_calc.GetUnitFactor(), 1);
}

// Lengths are divided by the factor, so "|S100|" is 100 / 10 = 10, and a lone point measures 0. A
// point and a line give the distance between them: B lies 20 below H, and P3 is sqrt(20^2 + 30^2)
// from the x axis, on which X3 lies.
TEST_F(CalculatorTest, MeasurementsReadTheDraft)
{
    // Three points give a signed angle at the middle one, the first direction minus the last: from
    // A, A3 lies at 0 and C at 90 degrees, hence -90. For two lines a last letter picks the angle:
    // "a" and the Cyrillic "о" give 20, the Latin "o" and "т" give 160, as does leaving it out.
    const ValueCase cases[] = {
        {u"|S100|", 10, 10}, {u"|A|", 10, 0}, {u"|D1|", 10, 40}, {u"|A;D|", 1, 50}, {u"|A;B;S100|", 10, 1},
        {u"|A;B;D1|", 1, 10}, {u"|B;H|", 1, 20}, {u"|A;?|C;0||", 1, 10}, {u"2+|A;?|C;0||", 1, 12},
        {u"|X3|", 10, 10}, {u"|P3;X3|", 1, std::sqrt(20.0 * 20 + 30 * 30)},
        {u"\\S100\\", 1, 0}, {u"\\A;C\\", 1, 90}, {u"\\A3;A;C\\", 1, -90}, {u"\\C;A;B\\", 1, 90},
        {u"\\S10;S170;A;a\\", 1, 20}, {u"\\S10;S170;A;o\\", 1, 160}, {u"\\S10;S170;A;т\\", 1, 160},
        {u"\\S10;S170;A;о\\", 1, 20}, {u"\\S10;S170;A;x\\", 1, 160}, {u"\\S10;S170\\", 1, 160},
        {u"\\H;B\\", 1, 0}, {u"\\D1\\", 1, 0.5 * 57.29577951308232},
        {u"[X3;X]", 1, 0}, {u"[X3;Z]", 1, 90}, {u"[X3;Y;P3]", 1, 90},
        {u"x(P3)", 10, 1}, {u"y(P3)", 10, 2}, {u"z(P3)", 10, 3}, {u"x(D)+y(D)", 1, 70},
        {u"(sq(K))", 1, 300}, {u"(sq(D2))", 1, 50}, {u"(sq(()*()))", 1, 310}, {u"(sq(()-()))", 1, 10},
    };
    for (const ValueCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        m_calc.SetUnitFactor(c.factor);
        try {
            EXPECT_NEAR(m_calc.Calculate(text), c.value, 1e-6) << text.toStdString();
        } catch (const CICCalcException& e) {
            ADD_FAILURE() << text.toStdString() << " threw " << e.GetResourceId() << " "
                          << e.GetErrorMessage().toStdString();
        }
    }
    // The angle masters call the measurement directly.
    EXPECT_NEAR(m_calc.MeasureAngle(QStringLiteral("\\A3;A;C\\")), -90, 1e-9);
}

TEST_F(CalculatorTest, SurfaceFormsMeasureInSpace)
{
    // The plane x-z: a 2D point (x, y) lies at (x, 0, y).
    CICGeomSurfacePlane plane;
    // The origin, a point along x and a point along z, so the plane's second axis runs along z in
    // space.
    const CICGeomPoint3d o(0, 0, 0), u(100, 0, 0), v(0, 0, 100);
    plane.SetByPoints(&o, &u, &v);
    m_draft.AddGeomObject(&plane, QStringLiteral("PL"));
    // Must directly follow the adding of the plane, which is then the current record. Objects
    // added from here on lie on that plane, until the surface is set back to null.
    m_draft.SetSurfaceRecord(m_draft.GetCurRecordPtr());
    Point(u"A2", 0, 0);
    Point(u"B2", 30, 40);
    Segment(u"S2", 0, 0, 30, 40);
    m_draft.SetSurfaceRecord(nullptr);
    // The place in space where B2 lies: (30, 40) on the plane is (30, 0, 40). That is why
    // "|A2;Q3|" and "|s:A2;B2|" both give 50 / 10 = 5.
    CICGeomPoint3d q(30, 0, 40);
    m_draft.AddGeomObject(&q, QStringLiteral("Q3"));

    const ValueCase cases[] = {
        {u"|s:A2;B2|", 10, 5}, {u"|A2;Q3|", 10, 5}, {u"|s:S2|", 10, 5},
        // Along a 3D line the length stays in internal units.
        {u"|A2;B2;X3|", 10, 30}, {u"|A2;Q3;S2|", 10, 50},
    };
    for (const ValueCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        m_calc.SetUnitFactor(c.factor);
        try {
            EXPECT_NEAR(m_calc.Calculate(text), c.value, 1e-3) << text.toStdString();
        } catch (const CICCalcException& e) {
            ADD_FAILURE() << text.toStdString() << " threw " << e.GetResourceId();
        }
    }
    // The two ids tell the cases apart: 5069 when the second part is not a usable point, 5067 when
    // the third is not a usable line.
    EXPECT_EQ(ErrorOf(QStringLiteral("|A2;S100;X3|")), 5069u);
    EXPECT_EQ(ErrorOf(QStringLiteral("|A2;Q3;a|")), 5067u);
    // A plane line on no surface has no 3D counterpart.
    EXPECT_EQ(ErrorOf(QStringLiteral("|A2;Q3;S100|")), 5067u);
}

struct VectorCase {
    const char16_t* text;
    double factor;
    double dx;
    double dy;
    // In these cases V gives 1, W with a length 2, W with an object 3 and P 4; -1 means that the
    // text gave no vector.
    int kind;
};

// Numbers are multiplied by the unit factor, but coordinates of draft objects are already
// internal: at factor 10 "V(10;0)" is 100 long while "V(A;D)" stays (30, 40). A third part turns a
// numeric vector, so "V(10;0;90)" points up, but it has no effect between two points.
TEST_F(CalculatorTest, VectorOperandsGiveOffsetsAndKinds)
{
    m_calc.SetBasePoint(0, 30);
    // "W(45;A;B)" drops a perpendicular from B at (10, 0) onto the 45 degree line through A and
    // meets it at (5, 5); with a segment instead of a point, the line is followed to where it
    // crosses the segment. In "V(10;20" the final 0 is taken for the bracket, leaving 10 and 2.
    const VectorCase cases[] = {
        {u"", 10, 0, 0, -1}, {u"-", 10, 0, 0, -1}, {u"X(1;2)", 10, 0, 0, -1},
        {u"V(10;0)", 10, 100, 0, 1}, {u"V(10;0;90)", 10, 0, 100, 1}, {u"v(1;2)", 1, 1, 2, 1},
        {u"V(A;D)", 10, 30, 40, 1}, {u"V(A;D;90)", 10, 30, 40, 1}, {u"V(2*a;a/2)", 1, 8, 2, 1},
        // Missing objects are no error; a first part naming a draft object,
        // a variable included, gives a zero vector unless both are points.
        {u"V(A;Q)", 1, 0, 0, 1}, {u"V(A;Q;90)", 1, 0, 0, 1}, {u"V(a;a/2)", 1, 0, 0, 1}, {u"V(a;0)", 1, 0, 0, 1},
        {u"V(A;B)", 1, 10, 0, 1}, {u"V(A;H)", 1, 0, 0, 1}, {u"P(A;Q)", 1, 0, 0, 4}, {u"P(-;Q;5)", 1, 0, 0, 4},
        {u"P(A;B)", 1, 0, 0, 4},
        // Without its closing bracket the text reads as if the last
        // character were one.
        {u"V(10;20", 1, 10, 2, 1}, {u"P(10;20", 1, 10, 2, 4},
        {u"W(90;5)", 10, 0, 50, 2}, {u"W(45;A;B)", 10, 5, 5, 3}, {u"W(0;A;L70)", 1, 70, 0, 3},
        {u"W(0;A;Lm70)", 1, -70, 0, 3}, {u"W(0;A;a)", 1, 0, 0, -1},
        {u"P(10;20)", 10, 100, 200, 4}, {u"P(10;20;30)", 10, 0, 0, 4}, {u"P(-;H)", 1, 0, 20, 4},
        {u"P(A;H;5)", 10, 50, 20, 4}, {u"P(A;H)", 1, 0, 20, 4},
    };
    for (const VectorCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        m_calc.SetUnitFactor(c.factor);
        // Starting values that no case expects, so a result that is never written shows up as a
        // failure, even where zeros are expected.
        double dx = -1;
        double dy = -1;
        int kind = 0;
        try {
            m_calc.CalculateVector(text, &dx, &dy, &kind);
        } catch (const CICCalcException& e) {
            ADD_FAILURE() << text.toStdString() << " threw " << e.GetResourceId() << " "
                          << e.GetErrorMessage().toStdString();
            continue;
        }
        EXPECT_NEAR(dx, c.dx, 1e-9) << text.toStdString();
        EXPECT_NEAR(dy, c.dy, 1e-9) << text.toStdString();
        EXPECT_EQ(kind, c.kind) << text.toStdString();
    }
}

TEST_F(CalculatorTest, BadVectorOperandsRaiseTheirErrors)
{
    // "W(0;A;H)" raises 5200 because the horizontal through A runs parallel to H and never crosses
    // it. In "V(A;Q;zz)" the third part is still evaluated although Q is missing, so its unknown
    // name is reported.
    const ErrorCase cases[] = {
        {QStringLiteral("V(5)"), 5100}, {QStringLiteral("W(5)"), 5100}, {QStringLiteral("P(5)"), 5100},
        {QStringLiteral("V10;20"), 5105}, {QStringLiteral("V"), 5105}, {QStringLiteral("V()"), 5100},
        {QStringLiteral("W(0;A;H)"), 5200}, {QStringLiteral("V(1;zz)"), 5104}, {QStringLiteral("V(A;Q;zz)"), 5104},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(VectorErrorOf(c.text), c.id) << c.text.toStdString();
}

TEST_F(CalculatorTest, NestedEvaluationLeavesTheOuterOneAlone)
{
    // The temporary name's angle is evaluated while the outer text is
    // between two nodes.
    EXPECT_NEAR(m_calc.Calculate(QStringLiteral("|A;?|C;0||*2+a")), 24, 1e-9);
    // The inner evaluation must not leave its own text behind: the whole measurement stands as one
    // operand of the outer text. The value is 10 from A to the temporary point, times 2, plus 4.
    EXPECT_EQ(m_calc.GetWorkingText(), QStringLiteral("(((|A;?|C;0||)*(2))+(a))"));
    // Only the first "?" is looked at: here it names a temporary object.
    EXPECT_EQ(ErrorOf(QStringLiteral("|A;?|C;0||+?(1;2;3)")), 5104u);
}

// A calculator that keeps its parses answers each text as one that parses
// it afresh: values that change between runs, conditionals that choose by
// them, errors with their texts, and the working text.
TEST_F(CalculatorTest, KeptParsesAnswerAsFreshOnes)
{
    // The defaulted comparison takes in all five members exactly. After an error the value stays
    // 0, so the id, the two texts and the working text decide.
    struct Outcome {
        double value = 0;
        unsigned id = 0;
        QString message, expression, working;
        bool operator==(const Outcome&) const = default;
    };
    const auto run = [](CICCalculator& calc, const QString& text) {
        Outcome o;
        try {
            o.value = calc.Calculate(text);
        } catch (const CICCalcException& e) {
            o.id = e.GetResourceId();
            o.message = e.GetErrorMessage();
            o.expression = e.GetExpression();
        }
        // Read after the try block, so the working text is compared for failing texts as well.
        o.working = calc.GetWorkingText();
        return o;
    };
    // Set up like the fixture's calculator, with the same host, draft and order of sources, so the
    // kept parses are the only difference between the two.
    CICCalculator fresh;
    fresh.SetHost(&m_host);
    fresh.SetDraft(&m_draft);
    fresh.SetUnitFactor(1.0);
    fresh.AddNameSource(&m_formulas, QStringLiteral("FormulaDef"), QStringLiteral("FormulaValue"));
    fresh.AddNameSource(&m_draft, CICDraft::COL_NAME, CICDraft::COL_OBJECT);
    m_calc.KeepParsedTexts(true);
    const QString texts[] = {
        QStringLiteral("a*2+f1"), QStringLiteral(" 2*-a "), QStringLiteral("?(a>5;a;2)*3"),
        QStringLiteral("2*?(a>5;1;(1+a)*2)"), QStringLiteral("1/(a-4)"), QStringLiteral("a+zz"),
        QStringLiteral("(1+a"), QStringLiteral("var(a)"), QStringLiteral("|A;D|+a"), QStringLiteral("(st(R))*a"),
    };
    // The value changes and then comes back. "a>5" is false, true and false again, and "1/(a-4)"
    // fails, gives 0.2 and fails again, so neither a chosen branch nor an error may stick to a
    // kept parse.
    for (const double a : {4.0, 9.0, 4.0}) {
        const std::vector<CICTrioVariable> trio = {{QStringLiteral("a"), a}};
        // Both calculators get the new list at the start of each round, before they run a text,
        // because the list of the round before is already gone.
        m_calc.SetTrioVariables(&trio);
        fresh.SetTrioVariables(&trio);
        for (const QString& text : texts)
            for (int again = 0; again < 2; ++again)
                EXPECT_TRUE(run(m_calc, text) == run(fresh, text)) << text.toStdString() << " a=" << a;
    }
    // The last list went out of scope with the loop, so it is detached before m_calc is used
    // again; "a" is then the draft's 4, which gives 5.
    m_calc.SetTrioVariables(nullptr);
    m_calc.KeepParsedTexts(false);
    EXPECT_EQ(m_calc.Calculate(QStringLiteral("a+1")), 5);
}

} // namespace
