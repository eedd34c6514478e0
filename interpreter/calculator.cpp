// The evaluator: preparation, conditionals, the bracket rewriting, node
// parsing and reduction, and the resolution of atoms.

#include "interpreter/calculator.h"

#include "draft/draftobject.h"
#include "geometry/planarmath.h"
#include "settings/paramscommon.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cmath>

namespace {

const CICCalculatorPieces* g_pPieces = nullptr;

// PrecedenceClass and BinaryKind know the same ten signs. A sign added here alone would split
// operands but never be grouped, and one missing from BinaryKind ends as an unknown operation.
bool IsOperator(QChar c)
{
    switch (c.unicode()) {
    case u'-': case u'+': case u'*': case u'/': case u'^':
    case u'>': case u'<': case u'=': case u'&': case u'~':
        return true;
    default:
        return false;
    }
}

// Precedence class of an operator sign, tightest first; -1 for others.
int PrecedenceClass(QChar c)
{
    // The class number is also a bit position and the loop range in GroupByPrecedence, so a
    // further class needs that loop extended.
    switch (c.unicode()) {
    case u'^': return 0;
    case u'*': case u'/': return 1;
    case u'+': case u'-': return 2;
    case u'>': case u'<': return 3;
    case u'=': return 4;
    case u'&': return 5;
    case u'~': return 6;
    default: return -1;
    }
}

// Keyword ids in the order of their values below.
constexpr unsigned kKeywordIds[] = {16939, 16940, 16941, 16942, 17525, 17526, 17527, 17528, 17529, 17530,
                                    17531, 17532, 17533, 17534, 17535, 17536, 17537, 17538, 17539};

// An index here also addresses the calculator's loaded word list, which is built in the order of
// kKeywordIds.
struct Keyword {
    int russian;          // index into kKeywordIds, -1 none
    const char16_t* latin[2];
    double value;
};

// The rows are not quite in index order: RIGHT uses index 3 and LEFT index 2. Rows without a Latin
// word can be reached only through the string table.
const Keyword kKeywords[] = {
    {0, {u"UP", nullptr}, 90},
    {1, {u"DOWN", nullptr}, -90},
    {3, {u"RIGHT", nullptr}, 0},
    {2, {u"LEFT", nullptr}, 180},
    {4, {u"WITH_COPY", u"COPY"}, 1},
    {5, {nullptr, nullptr}, 1},
    {6, {u"SIMPLE", u"RELOCATION"}, 0},
    {7, {nullptr, nullptr}, 0},
    {8, {nullptr, nullptr}, 0},
    {9, {u"MIRROR", nullptr}, 1},
    {10, {u"ALL", nullptr}, 0},
    {11, {u"NOTCHES", nullptr}, 1},
    {12, {u"CROSSES", nullptr}, 2},
    {13, {u"CENTRAL_LINES", nullptr}, 3},
    {14, {u"MARK_LINES", nullptr}, 4},
    {15, {u"ANNOTATION", nullptr}, 5},
    {16, {u"INSKRIPTIONS", nullptr}, 6},
    {17, {u"MATCHING", nullptr}, 7},
    {18, {u"BASE_POINT", nullptr}, 8},
};

// Kinds of nodes.
enum : int {
    // kSqArgument marks the bracket that belongs to "sq(" itself. It is never evaluated on its
    // own; the area node reads its text instead.
    kOperand = 1, kSqArgument = -1, kAdd = 2, kSub = 3, kDiv = 4, kMul = 5, kSin = 6, kCos = 7,
    kAsin = 8, kAcos = 9, kAtan = 10, kSqrt = 11, kVar = 12, kPow = 13, kLess = 14, kGreater = 15,
    kAnd = 16, kEqual = 17, kArea = 18, kX = 19, kY = 20, kOr = 21, kZ = 22, kSizeSign = 23, kInt = 24,
};

struct Function {
    const char16_t* name;   // with its "("
    int length;
    int kind;
};
// The order of the rows does not matter: each name ends with its "(", so none is the beginning of
// another, and the match has to start exactly at the given position. "sq(" is therefore not taken
// for "q(".
const Function kFunctions[] = {
    {u"q(", 2, kSqrt}, {u"x(", 2, kX}, {u"y(", 2, kY}, {u"z(", 2, kZ}, {u"var(", 4, kVar},
    {u"sq(", 3, kArea}, {u"st(", 3, kSizeSign}, {u"int(", 4, kInt}, {u"sin(", 4, kSin},
    {u"cos(", 4, kCos}, {u"asin(", 5, kAsin}, {u"acos(", 5, kAcos}, {u"atan(", 5, kAtan},
};

// The function whose name with its "(" starts at pos, else null.
const Function* FunctionAt(const QString& text, int pos)
{
    // The rest of the text is measured first, so a name near the end is not compared beyond it.
    const int left = int(text.size()) - pos;
    const QChar* at = text.constData() + pos;
    for (const Function& f : kFunctions) {
        if (f.length > left || at[0] != QChar(f.name[0]))
            continue;
        int i = 1;
        while (i < f.length && at[i] == QChar(f.name[i]))
            ++i;
        if (i == f.length)
            return &f;
    }
    return nullptr;
}

int BinaryKind(QChar c)
{
    // 0 means no operation; ParseNodes turns it into an error.
    switch (c.unicode()) {
    case u'+': return kAdd;
    case u'-': return kSub;
    case u'/': return kDiv;
    case u'*': return kMul;
    case u'^': return kPow;
    case u'<': return kLess;
    case u'>': return kGreater;
    case u'&': return kAnd;
    case u'=': return kEqual;
    case u'~': return kOr;
    default: return 0;
    }
}

// Walks from pos in direction dir counting "(" up and ")" down; the
// position where the count comes back to zero, -1 when the walk leaves the
// text or the count goes the wrong way.
int MatchBracket(const QString& text, int dir, int pos)
{
    // The walk has to start on a bracket: on any other character the count is 0 at once and pos
    // itself comes back. In "(a)(b)" a walk forward from 0 gives 2, and a walk back from 2 gives
    // 0.
    const QChar* d = text.constData();
    const int size = int(text.size());
    int count = 0;
    for (int i = pos; i >= 0 && i < size; i += dir) {
        if (d[i] == u'(')
            ++count;
        else if (d[i] == u')')
            --count;
        if (count == 0)
            return i;
        if ((dir > 0 && count < 0) || (dir < 0 && count > 0))
            return -1;
    }
    return -1;
}

// The value of an operand made of digits, points, commas and "%" only:
// its digits up to a second point or a "%", a comma standing for the
// point. False for any other text.
bool NumberValue(QStringView text, double* value)
{
    // An empty text passes this test and reads as 0, so a caller that treats empty text
    // differently must look first.
    for (QChar c : text) {
        if (!(c.unicode() >= u'0' && c.unicode() <= u'9') && c != u'%' && c != u'.' && c != u',')
            return false;
    }
    // Up to 15 digits the digits and the power of ten are both exact, so
    // the one division rounds as the C library's reading does.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // "12,5%" collects the digits 125 with one decimal and stops at the "%", giving 125 / 10 =
    // 12.5; the percent sign does not divide by 100. "1.2.3" stops at the second point and gives
    // 1.2.
    long long digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (QChar c : text) {
        if (c == u',' || c == u'.') {
            if (point)
                break;
            point = true;
        } else if (c != u'%' && count < 15) {
            digits = digits * 10 + (c.unicode() - u'0');
            ++count;
            decimals += point ? 1 : 0;
        } else if (c != u'%') {
            // A sixteenth digit, leading zeros included, no longer fits the exact division. The
            // count of 16 only sends the text to the longer way below.
            count = 16;
            break;
        } else {
            break;
        }
    }
    if (count <= 15) {
        *value = double(digits) / kPowers[decimals];
        return true;
    }
    // The same stopping rules as above, but the digits are gathered as text with a point for the
    // comma and left to ParseDouble.
    QString longer;
    point = false;
    for (QChar c : text) {
        if (c == u',' || c == u'.') {
            if (point)
                break;
            point = true;
            longer += u'.';
        } else if (c != u'%') {
            longer += c;
        } else {
            break;
        }
    }
    *value = kv::ParseDouble(longer);
    return true;
}

// Digits with at most one point between or around them, nothing else.
bool IsPlainNumber(const QString& text)
{
    if (text.size() > 64)
        return false;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.' && !point)
            point = true;
        else if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    // Asks for at least one digit: "." has size 1 and fails, "5." passes. Signs, blanks, commas
    // and "%" have already failed above and take the full way through Calculate.
    return text.size() > (point ? 1 : 0);
}

// Counts one nesting level for the lifetime of a nested evaluation.
class NestingGuard
{
public:
    // The count goes back in the destructor, so an evaluation that ends in an exception gives its
    // level back too. A copy would lower the count twice, hence the deleted copy operations.
    explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

} // namespace

void SetCalculatorPieces(const CICCalculatorPieces* pieces)
{
    // Only the pointer is kept; the pieces must stay alive as long as calculators may ask for
    // them.
    g_pPieces = pieces;
}

const CICCalculatorPieces* GetCalculatorPieces()
{
    return g_pPieces;
}

CICCalculator::CICCalculator()
{
    // The keywords of the string table in use, read once per table and
    // thread: the helpers of a model build make their calculators at the
    // same moment, and would wait for one another at a shared copy.
    thread_local unsigned generation = 0;
    thread_local QStringList keywords;
    const unsigned now = kv::StringTableGeneration();
    // The empty list covers the first calculator on a thread, the generation a change of the
    // string table. A calculator that already exists keeps the words it was made with.
    if (keywords.isEmpty() || generation != now) {
        QStringList words;
        for (unsigned id : kKeywordIds)
            words.append(kv::LoadStr(id));
        keywords = words;
        generation = now;
    }
    m_arKeywords = keywords;
    if (CICParamsCommon* params = GetAppParams()) {
        double factor = 1.0;
        params->GetInputUnitsInfo(&factor, nullptr, nullptr);
        // A factor of zero or below is ignored, and the member keeps the value it had.
        if (factor > 0)
            m_dUnitFactor = factor;
    }
}

CICCalculator::~CICCalculator() = default;

QString CICCalculator::CurrentText() const
{
    // During an evaluation this is the text as rewritten so far, so an error may show brackets the
    // user did not type. Outside one it is the text of the last evaluation.
    return m_pActive ? m_pActive->text : m_strWork;
}

void CICCalculator::ThrowCalcError(unsigned id) const
{
    throw CICCalcException(id, kv::LoadStr(id), CurrentText());
}

void CICCalculator::ThrowCalcErrorText(const QString& expression, const QString& message, unsigned id)
{
    throw CICCalcException(id, message, expression);
}

void CICCalculator::ThrowFormulaError(const QString& name, const QString& innerMessage)
{
    // The inner message is appended to the formatted one, so the cause in the formula stays
    // visible behind its name.
    throw CICCalcException(IDS_FORMULA_ERROR, kv::FormatStr(IDS_FORMULA_ERROR, name) + innerMessage, name);
}

void CICCalculator::AddNameSource(CICDataSet* dataSet, int nameField, int valueField)
{
    // Nothing is checked here; ResolveName skips a source whose data set or positions do not fit.
    // Sources are searched in the order they were added, and the first hit wins.
    m_arSources.push_back({dataSet, nameField, valueField});
}

void CICCalculator::AddNameSource(CICDataSet* dataSet, const QString& nameField, const QString& valueField)
{
    // Gives the first field of that name, or -1 when there is none or no data set. The source is
    // added even then, and still counts for the indices of RemoveNameSource.
    auto position = [dataSet](const QString& name) {
        for (int i = 0; dataSet != nullptr && i < dataSet->GetNumFields(); ++i)
            if (dataSet->GetField(i)->GetFieldName() == name)
                return i;
        return -1;
    };
    AddNameSource(dataSet, position(nameField), position(valueField));
}

void CICCalculator::RemoveNameSource(int index)
{
    // The sources behind the removed one move down by one index.
    if (index >= 0 && index < int(m_arSources.size()))
        m_arSources.erase(m_arSources.begin() + index);
}

double CICCalculator::CalculateScaled(const QString& text)
{
    return Calculate(text) * m_dUnitFactor;
}

double CICCalculator::Calculate(const QString& text)
{
    // Returns before the work text and the last result are touched, so both still belong to the
    // previous evaluation.
    if (text.isEmpty())
        return 0.0;
    // Calculate can come back to itself through the condition of a conditional. The limit is
    // tested before the guard counts this level, and the error names this text, not the outer one.
    if (m_nDepth >= kMaxNesting)
        ThrowCalcErrorText(text, kv::LoadStr(IDS_BRACKETS), IDS_BRACKETS);
    NestingGuard guard(m_nDepth);

    // A plain number (a size sign's value in the formula table) reads as the
    // rewriting would read it, without the rewriting.
    if (IsPlainNumber(text)) {
        // Its digits are the number's text as EvaluateAtom takes it.
        NumberValue(text, &m_dResult);
        // The work text is left as the rewriting would leave it: "7.5" becomes "(7.5)".
        m_strWork.resize(text.size() + 2);
        QChar* work = m_strWork.data();
        work[0] = u'(';
        std::copy(text.cbegin(), text.cend(), work + 1);
        work[text.size() + 1] = u')';
        return m_dResult;
    }

    // Each nesting depth reuses its evaluation's lists: a build calculates
    // thousands of texts.
    if (m_evaluations.size() < size_t(m_nDepth))
        m_evaluations.resize(size_t(m_nDepth));
    // The guard has already counted this level, so the outermost evaluation has depth 1 and uses
    // slot 0.
    std::unique_ptr<Evaluation>& slot = m_evaluations[size_t(m_nDepth) - 1];
    if (!slot)
        slot = std::make_unique<Evaluation>();
    // The reference is to the Evaluation itself, not to its slot. A nested call may enlarge the
    // vector and move the slots, but the object behind the pointer stays where it is.
    Evaluation& ev = *slot;
    ev.result = 0.0;
    // Put back on both ways out, so that after a nested evaluation CurrentText speaks of the outer
    // text again.
    const Evaluation* outer = m_pActive;
    m_pActive = &ev;
    try {
        const Parsed* kept = nullptr;
        if (m_bKeepParsed) {
            // The key is the text as given, before trimming. What was kept is the state before
            // Reduce, with no node done, so a hit still looks up its names anew and follows
            // changed values.
            const auto found = m_parsed.constFind(text);
            if (found != m_parsed.cend())
                kept = &found.value();
        }
        if (kept != nullptr) {
            ev.text = kept->text;
            ev.nodes = kept->nodes;
            ev.nodeAt = kept->nodeAt;
        } else {
            // The order matters. Conditionals go first, so that only the chosen branch is
            // rewritten, and the brackets are checked before the steps that match them.
            // WrapOperands must precede GroupByPrecedence, which recognises a sign only between
            // ")" and "(". "2+3*4" becomes "(2)+(3)*(4)", then "(2)+((3)*(4))", then
            // "((2)+((3)*(4)))", the form ParseNodes expects.
            Prepare(ev, text);
            ExpandConditionals(ev);
            MakeUnarySigns(ev);
            CheckBrackets(ev);
            RemoveDoubleBrackets(ev);
            RemoveSingleCharBrackets(ev);
            WrapOperands(ev);
            GroupByPrecedence(ev);
            ParseNodes(ev);
            // A conditional is rewritten by the values of its condition:
            // such a text is parsed anew each time.
            if (m_bKeepParsed && !text.contains(u'?') && m_parsed.size() < kMaxKeptTexts)
                m_parsed.insert(text, Parsed {ev.text, ev.nodes, ev.nodeAt});
        }
        Reduce(ev);
    } catch (...) {
        // Keeps the text as far as it was rewritten, so CurrentText can still show it after the
        // exception has left.
        m_strWork = ev.text;
        m_dResult = ev.result;
        m_pActive = outer;
        throw;
    }
    m_strWork = ev.text;
    m_dResult = ev.result;
    m_pActive = outer;
    return ev.result;
}

void CICCalculator::KeepParsedTexts(bool on)
{
    m_bKeepParsed = on;
    // Switching off drops the kept texts, so switching on again starts from none.
    if (!on)
        m_parsed.clear();
}

void CICCalculator::Prepare(Evaluation& ev, const QString& text)
{
    ev.text = text.trimmed();
    ev.result = 0.0;
    // Hostile texts: bounded length and nesting, checked before any work
    // whose cost grows with them.
    int depth = 0;
    // Only the way up is limited here; brackets that do not pair are left to CheckBrackets.
    for (QChar c : ev.text) {
        if (c == u'(' && ++depth > kMaxBracketDepth)
            ThrowCalcError(IDS_BRACKETS);
        if (c == u')')
            --depth;
    }
    if (ev.text.size() > kMaxTextLength)
        ThrowCalcError(IDS_BRACKETS);
    // A leading sign has no left operand, so it gets a 0: "-5+2" becomes "0-5+2", which is -3. A
    // power still binds tighter: "-3^2" is 0-3^2, which is -9.
    if (!ev.text.isEmpty() && (ev.text[0] == u'-' || ev.text[0] == u'+'))
        ev.text.prepend(u'0');
}

void CICCalculator::ExpandConditionals(Evaluation& ev)
{
    // The expansion works on a copy. While a condition is calculated, and after it fails, the
    // active text is still the one before the expansion.
    QString copy = ev.text;
    const QString saved = ev.text;
    try {
        // One conditional is replaced per round. A conditional inside the chosen branch is met in
        // a later round, and the length is tested each time because a branch may carry further
        // text in.
        while (ExpandFirstConditional(copy))
            if (copy.size() > kMaxTextLength)
                ThrowCalcError(IDS_BRACKETS);
    } catch (...) {
        ev.text = saved;
        throw;
    }
    ev.text = copy;
}

namespace {

// The sign next to position at, blanks skipped (step -1 looks back); a
// null character at either end of the text.
QChar SignNextTo(const QString& text, qsizetype at, int step)
{
    for (qsizetype i = at; i >= 0 && i < text.size(); i += step)
        if (text[i] != u' ')
            return IsOperator(text[i]) ? text[i] : QChar();
    return QChar();
}

bool HasSignOutsideBrackets(const QString& text)
{
    int depth = 0;
    for (QChar c : text) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && IsOperator(c))
            return true;
    }
    return false;
}

} // namespace

bool CICCalculator::ExpandFirstConditional(QString& text)
{
    // The first "?" decides: if it is not followed by "(" or its parts are incomplete, the
    // expansion ends there, and a later "?" is not looked at.
    const qsizetype q = text.indexOf(u'?');
    if (q < 0 || q + 2 >= text.size() || text[q + 1] != u'(')
        return false;
    int depth = 1;
    qsizetype first = -1;
    qsizetype second = -1;
    qsizetype end = -1;
    for (qsizetype i = q + 2; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0) {
                end = i;
                break;
            }
        } else if (c == m_chSeparator && depth == 1) {
            // Only separators directly inside this conditional count; those in deeper brackets
            // belong to inner ones. The second position follows the last separator found, and a
            // single one leaves both equal, which is refused below.
            if (first < 0)
                first = i;
            second = i;
        }
    }
    if (end < 0 || second < 0 || second == first)
        return false;
    const QString condition = text.mid(q + 2, first - q - 2);
    // The condition runs as a nested evaluation with its own level and lists. The branch that is
    // not chosen is dropped without being calculated, so an unknown name in it raises no error.
    QString chosen = RoundToInt(CalculateScaled(condition)) != 0 ? text.mid(first + 1, second - first - 1)
                                                                 : text.mid(second + 1, end - second - 1);
    // A term of an expression keeps its own precedence inside the outer
    // one; anywhere else (a whole operand, a part of a name) brackets would
    // change nothing but the text.
    const bool term = !SignNextTo(text, q - 1, -1).isNull() || !SignNextTo(text, end + 1, 1).isNull();
    // With ";" as the separator and a false condition, "1+?(a>2;3;4+5)*2" has signs on both sides
    // and becomes "1+(4+5)*2". Without the brackets the 5 alone would be multiplied.
    if (term && HasSignOutsideBrackets(chosen))
        chosen = u'(' + chosen + u')';
    text.replace(q, end - q + 1, chosen);
    return true;
}

// A sign right after an operator sign is a sign of the operand that follows:
// "2*-3" becomes "2*(0-3)". The operand runs to the next operator outside
// brackets, powers included ("2*-3^2" is 2*(0-3^2)). Any other sign after a
// sign is an error.
void CICCalculator::MakeUnarySigns(Evaluation& ev)
{
    QString& t = ev.text;
    // Read through constData: a QString's own operator[] checks for sharing
    // at every character.
    for (int i = 0; i + 1 < t.size(); ++i) {
        // Taken anew in each round, because the insertions below may move the text in memory.
        const QChar* d = t.constData();
        if (!IsOperator(d[i]) || !IsOperator(d[i + 1]))
            continue;
        const QChar sign = d[i + 1];
        // This also refuses ">=" and "<=": their second sign is an operator but not a sign of an
        // operand.
        if (sign != u'-' && sign != u'+')
            ThrowCalcError(IDS_TWO_SIGNS);
        int depth = 0;
        int end = i + 2;
        for (; end < t.size(); ++end) {
            const QChar c = d[end];
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth < 0)
                    break;
            } else if (depth == 0 && IsOperator(c) && c != u'^' && !(end > 0 && d[end - 1] == u'^')) {
                break;
            }
        }
        // The closing bracket goes in first, so the earlier position i + 1 still holds for the
        // second insertion.
        t.insert(end, u')');
        t.insert(i + 1, u"(0");
        if (t.size() > kMaxTextLength)
            ThrowCalcError(IDS_BRACKETS);
    }
}

void CICCalculator::CheckBrackets(Evaluation& ev)
{
    int count = 0;
    for (QChar c : ev.text) {
        if (c == u'(')
            ++count;
        else if (c == u')' && --count < 0)
            ThrowCalcError(IDS_BRACKETS);
    }
    if (count != 0)
        ThrowCalcError(IDS_BRACKETS);
}

void CICCalculator::RemoveDoubleBrackets(Evaluation& ev)
{
    // ParseNodes takes "((" as the start of an operation with two operands, so a doubled pair
    // around one operand would be an error there. "((a+b))*2" becomes "(a+b)*2", while "((a)+(b))"
    // stays, because its first inner bracket does not close next to the outer one.
    QString& t = ev.text;
    // After a removal the pairs before i are as they were, so the search
    // goes on at i instead of starting again.
    int i = 0;
    while ((i = int(t.indexOf(u'(', i))) >= 0 && i + 1 < t.size()) {
        const QChar* d = t.constData();
        if (d[i + 1] == u'(') {
            const int j = MatchBracket(t, 1, i + 1);
            if (j >= 0 && j + 1 < t.size() && d[j + 1] == u')') {
                // The later position is removed first, which keeps i valid. The search then stays
                // at i, so "(((a)))" loses its extra pairs one after the other.
                t.remove(j + 1, 1);
                t.remove(i, 1);
                continue;
            }
        }
        ++i;
    }
}

void CICCalculator::RemoveSingleCharBrackets(Evaluation& ev)
{
    QString& t = ev.text;
    // "[A]" becomes "A". A longer text such as "[AB]" keeps its brackets, and EvaluateAtom takes
    // the "[" as the start of a measurement when there is a draft.
    if (!t.contains(u'['))
        return;
    for (int i = 0; i + 2 < t.size(); ++i) {
        const QChar* d = t.constData();
        if (d[i] == u'[' && d[i + 2] == u']') {
            t.remove(i + 2, 1);
            t.remove(i, 1);
        }
    }
}

void CICCalculator::WrapOperands(Evaluation& ev)
{
    // The text is cut at the signs without regard to brackets. "(a+b)*2" falls into "(a", "b)" and
    // "2", which become "((a)", "(b))" and "(2)"; joined again they read "((a)+(b))*(2)". A piece
    // that starts with "(" and ends with ")" already has its pair and stays as it is.
    const QChar* src = ev.text.constData();
    const int size = int(ev.text.size());
    QString out;
    out.reserve(size * 2 + 2);
    int pos = 0;
    while (pos < size) {
        int n = 0;
        while (pos + n < size && !IsOperator(src[pos + n]))
            ++n;
        const bool keep = src[pos] == u'(' && (n == 0 || src[pos + n - 1] == u')');
        if (!keep)
            out += u'(';
        out += QStringView(src + pos, n);
        if (!keep)
            out += u')';
        if (pos + n < size)
            out += src[pos + n];
        pos += n + 1;
    }
    ev.text = out;

    // x( and y( calls get a pair of their own.
    QString& t = ev.text;
    if (!t.contains(u'x') && !t.contains(u'y'))
        return;
    for (int i = 0; i + 2 < t.size(); ++i) {
        const QChar* d = t.constData();
        if ((d[i] != u'x' && d[i] != u'y') || d[i + 1] != u'(')
            continue;
        const int close = MatchBracket(t, 1, i + 1);
        if (close < 0)
            continue;
        const bool wrapped = i > 0 && close + 1 < t.size() && d[i - 1] == u'(' && d[close + 1] == u')';
        if (wrapped)
            continue;
        t.insert(close + 1, u')');
        t.insert(i, u'(');
        ++i;
    }
}

void CICCalculator::GroupByPrecedence(Evaluation& ev)
{
    QString& t = ev.text;
    // The operations ")op(" in text order, found in one scan. Grouping adds
    // only brackets around operands: it neither makes nor breaks one of
    // them, it only moves them on.
    std::vector<Operation>& ops = m_arOperations;
    ops.clear();
    unsigned present = 0;
    const QChar* d = t.constData();
    for (int i = 1; i + 1 < t.size(); ++i) {
        if (d[i - 1] != u')' || d[i + 1] != u'(')
            continue;
        const int cls = PrecedenceClass(d[i]);
        if (cls >= 0) {
            // One bit per class, so that the loop below passes over classes the text does not
            // contain.
            present |= 1u << cls;
            ops.push_back({i, cls});
        }
    }
    for (int cls = 0; cls <= 6; ++cls) {
        if (!(present & (1u << cls)))
            continue;
        // Tightest class first, each class from left to right.
        for (const Operation& op : ops) {
            // Going from left to right makes each class group to the left, the power included:
            // "2^3^2" is (2^3)^2, which is 64.
            if (op.cls != cls)
                continue;
            const int left = MatchBracket(t, -1, op.at - 1);
            const int right = MatchBracket(t, 1, op.at + 1);
            if (left < 0 || right < 0)
                return;
            d = t.constData();
            // A pair that already encloses exactly this operation is not doubled. This step also
            // repairs function arguments: "sin(1+2)" arrives as "(sin(1)+(2))", where the
            // character before the left operand is "n", not "(", so it becomes "(sin((1)+(2)))"
            // with the whole sum as the argument.
            if (left == 0 || right == t.size() - 1 || d[left - 1] != u'(' || d[right + 1] != u')') {
                t.insert(right + 1, u')');
                t.insert(left, u'(');
                // Signs behind the group move by both new brackets, those inside it by the opening
                // one only, and those before it not at all. In "(2)+(3)*(4)" grouping the product
                // moves "*" from 7 to 8 and leaves "+" at 3.
                for (Operation& later : ops)
                    later.at += later.at > right ? 2 : later.at >= left ? 1 : 0;
            }
        }
    }
}

void CICCalculator::ParseNodes(Evaluation& ev)
{
    const QString& t = ev.text;
    const int n = int(t.size());
    ev.match.assign(n, -1);
    // Leads from the position of a "(" to the index of its node; EvaluateNode finds operands
    // through it.
    ev.nodeAt.assign(n, -1);
    std::vector<int>& stack = m_arOpenBrackets;
    stack.clear();
    const QChar* d = t.constData();
    int* match = ev.match.data();
    for (int i = 0; i < n; ++i) {
        if (d[i] == u'(') {
            stack.push_back(i);
        } else if (d[i] == u')') {
            if (stack.empty())
                ThrowCalcError(IDS_BRACKETS);
            match[stack.back()] = i;
            match[i] = stack.back();
            stack.pop_back();
        }
    }
    if (!stack.empty())
        ThrowCalcError(IDS_BRACKETS);

    ev.nodes.clear();
    for (int p = 0; p < n; ++p) {
        if (d[p] != u'(')
            continue;
        CalcNode node;
        node.open = p;
        node.close = ev.match[p];
        // The function test comes first, on the text right after the bracket. In "(sin(5))" the
        // node at 0 is the function, and its operand is the bracket at 0 + 4, the one that ends
        // the name.
        if (const Function* f = FunctionAt(t, p + 1)) {
            node.kind = f->kind;
            node.first = p + f->length;
            if (node.kind == kVar) {
                // No value is defined for var(: refuse it rather than let
                // the whole expression read as 0.
                const int close = ev.match[node.first];
                ThrowCalcErrorFormat(IDS_UNKNOWN_NAME, t.mid(p + 1, close - p));
            }
        } else if (p + 1 < n && t[p + 1] == u'(') {
            // The expected form is "((l)op(r))": g closes the left operand, the sign stands at g +
            // 1 and the right operand opens at g + 2.
            const int g = ev.match[p + 1];
            if (g + 2 >= n || t[g + 2] != u'(')
                ThrowCalcError(IDS_BRACKETS);
            node.kind = BinaryKind(t[g + 1]);
            if (node.kind == 0)
                ThrowCalcError(IDS_UNKNOWN_OPERATION);
            node.first = p + 1;
            node.second = g + 2;
        } else if (p >= 2 && t[p - 1] == u'q' && t[p - 2] == u's') {
            node.kind = kSqArgument;
            node.first = p + 1;
        } else {
            node.kind = kOperand;
            node.first = p + 1;
        }
        // Nodes are stored in the order of their opening brackets, so an enclosing node comes
        // before what it contains. Reduce and EvaluateNode both rely on this.
        ev.nodeAt[p] = int(ev.nodes.size());
        ev.nodes.push_back(node);
    }
}

void CICCalculator::Reduce(Evaluation& ev)
{
    // Passes repeat until one finishes no further node. For "((2)+((3)*(4)))" the first pass
    // finishes the three numbers, the second the product 12, the third the sum 14, and the fourth
    // finds nothing to do.
    bool progress = true;
    while (progress) {
        progress = false;
        for (CalcNode& node : ev.nodes) {
            if (!node.done && EvaluateNode(ev, node))
                progress = true;
        }
    }
    // The first node is the outermost bracket and holds the result. A text of blanks only has no
    // nodes and gives 0.
    ev.result = !ev.nodes.empty() && ev.nodes[0].done ? ev.nodes[0].value : 0.0;
}

bool CICCalculator::EvaluateNode(Evaluation& ev, CalcNode& node)
{
    auto operand = [&](int pos) -> CalcNode* {
        const int index = pos >= 0 && pos < int(ev.nodeAt.size()) ? ev.nodeAt[pos] : -1;
        return index >= 0 ? &ev.nodes[index] : nullptr;
    };
    auto finish = [&](double value) {
        node.value = value;
        node.done = 1;
        return true;
    };

    switch (node.kind) {
    // Not an error but a node that waits; the area node that owns it marks it done.
    case kSqArgument:
        return false;
    case kOperand: {
        // A number is read in place; only a name needs a text of its own.
        const QStringView atom = QStringView(ev.text).mid(node.open + 1, node.close - node.open - 1);
        double number = 0.0;
        if (!atom.isEmpty() && NumberValue(atom, &number))
            return finish(number);
        return finish(EvaluateAtom(atom.toString()));
    }
    case kArea:
    case kX:
    case kY:
    case kZ:
    case kSizeSign: {
        CalcNode* arg = operand(node.first);
        if (arg == nullptr)
            ThrowCalcError(IDS_BRACKETS);
        // These functions want the text of their argument, not its value. This node comes before
        // its argument in the list, so marking the argument done here stops Reduce from looking it
        // up as a name.
        arg->done = 1;
        const QString raw = ev.text.mid(arg->open + 1, arg->close - arg->open - 1);
        switch (node.kind) {
        case kArea: return finish(AreaOf(raw));
        case kX: return finish(CoordinateX(raw));
        case kY: return finish(CoordinateY(raw));
        case kZ: return finish(CoordinateZ(raw));
        // Without a host a size sign reads as 0.
        default: return finish(m_pHost ? m_pHost->GetSizeSignValue(raw) : 0.0);
        }
    }
    default:
        break;
    }

    // The value of an operand node; false while it is not done.
    auto ready = [&](int pos, double* value) {
        const CalcNode* n = operand(pos);
        if (n == nullptr)
            ThrowCalcError(IDS_BRACKETS);
        *value = n->value;
        return n->done != 0;
    };
    double l = 0.0;
    // An operand that is not done yet leaves this node for a later pass.
    if (!ready(node.first, &l))
        return false;
    switch (node.kind) {
    case kSqrt: return finish(SafeSqrt(l));
    case kSin: return finish(SinDeg(l));
    case kCos: return finish(CosDeg(l));
    case kAsin: return finish(AsinDeg(l));
    case kAcos: return finish(AcosDeg(l));
    case kAtan: return finish(AtanDeg(l));
    case kInt: return finish(RoundToInt(l));
    default: break;
    }

    double r = 0.0;
    if (!ready(node.second, &r))
        return false;
    switch (node.kind) {
    case kAdd: return finish(l + r);
    case kSub: return finish(l - r);
    case kMul: return finish(l * r);
    case kDiv:
        // A divisor whose size is below the step counts as zero, not only an exact 0.
        if (std::fabs(r) < GetStep())
            ThrowCalcError(IDS_DIVISION_BY_ZERO);
        return finish(l / r);
    case kPow: return finish(SafePow(l, r));
    // Equal values differ between the modes: with 5 and 5 the strict comparison tests 0 > 0.0001
    // and gives 0, the other tests 0 > -step and gives 1 for a positive step. The same holds for
    // "<" below.
    case kGreater: return finish(GetStrict() ? (l - r > 0.0001 ? 1 : 0) : (l - r > -GetStep() ? 1 : 0));
    case kLess: return finish(GetStrict() ? (r - l > 0.0001 ? 1 : 0) : (r - l > -GetStep() ? 1 : 0));
    // The tolerance is fixed and depends neither on the step nor on the strict mode: 5.00005
    // equals 5.
    case kEqual: return finish(std::fabs(l - r) <= 0.0001 ? 1 : 0);
    // A value counts as true only above 0.0001, so a negative number is false here and in the "or"
    // below.
    case kAnd: return finish(l > 0.0001 && r > 0.0001 ? 1 : 0);
    case kOr: return finish(l > 0.0001 || r > 0.0001 ? 1 : 0);
    default: ThrowCalcError(IDS_UNKNOWN_OPERATION);
    }
}

double CICCalculator::EvaluateAtom(const QString& text)
{
    if (text.isEmpty())
        return 0.0;

    double number = 0.0;
    // The order of the tests from here on decides who wins a name: numbers, measurements, the trio
    // variables, the name sources, then the keywords. A record named "UP" therefore hides the
    // keyword, and a record name made of digits only is never looked up.
    if (NumberValue(text, &number))
        return number;

    const QChar first = text[0];
    // Without a draft such a text is not a measurement and goes on to the names like any other.
    if (m_pDraft != nullptr && (first == u'|' || first == u'\\' || first == u'[')) {
        if (m_bFormulaMode)
            ThrowCalcErrorFormat(IDS_FORMULA_MEASUREMENT, text);
        if (first == u'|')
            return MeasureDistance(text);
        if (first == u'\\')
            return MeasureAngle(text);
        return MeasureAxisAngle(text);
    }

    if (m_pTrioVars != nullptr) {
        for (const CICTrioVariable& var : *m_pTrioVars)
            if (var.name == text)
                return var.value;
    }

    double value = 0.0;
    if (ResolveName(text, &value))
        return value;

    bool keyword = false;
    value = KeywordValue(text, &keyword);
    if (keyword)
        return value;

    // The message names the single atom, while the expression passed along is the whole text being
    // evaluated.
    ThrowCalcErrorText(CurrentText(), kv::FormatStr(IDS_UNKNOWN_NAME, text), IDS_UNKNOWN_NAME);
}

bool CICCalculator::ResolveName(const QString& text, double* value)
{
    CICVariant key;
    key.SetTextRef(text);
    for (const NameSource& source : m_arSources) {
        CICDataSet* ds = source.dataSet;
        auto field = [ds](int position) {
            // A position of -1, or one beyond the fields, gives null here, and the source is
            // passed over without an error.
            return ds != nullptr && position >= 0 && position < ds->GetNumFields() ? ds->GetField(position) : nullptr;
        };
        CICField* nameField = field(source.nameField);
        CICField* valueField = field(source.valueField);
        if (nameField == nullptr || valueField == nullptr)
            continue;
        const int remembered = ds->GetCurRecord();
        if (!ds->LocateByFieldValue(nameField, &key, m_nLookupOption))
            continue;
        // The source goes back to the record it was on, whatever happens.
        auto restore = [&] {
            // A data set that had no current record has nothing to go back to.
            if (remembered >= 0)
                ds->GotoRecord(remembered);
        };
        BYTE* record = ds->GetCurRecordPtr();
        // Read now but acted on only after the restore, because the record pointer belongs to the
        // found record and the error must not leave the data set there.
        const bool present = !valueField->GetIsNull(record);
        const bool select = m_pHost != nullptr && m_pHost->GetSelectFoundRecords();
        double found = 0.0;
        if (auto* objectField = dynamic_cast<CICFieldPClass*>(valueField)) {
            // An empty object cell ends here as well: the cast of a null pointer is null and
            // counts as not being a variable.
            auto* variable = dynamic_cast<CICDraftVariable*>(objectField->GetObject(record));
            if (variable == nullptr) {
                restore();
                ThrowCalcError(IDS_NOT_A_VARIABLE);
            }
            // Formula mode refuses variables of the draft, while a plain value field in the other
            // branch is still allowed.
            if (m_bFormulaMode) {
                restore();
                ThrowCalcErrorFormat(IDS_FORMULA_VARIABLE, text);
            }
            if (select)
                ds->SelectRecord(record);
            found = variable->GetValue();
        } else {
            found = valueField->GetAsDouble(record);
            if (select)
                ds->SelectRecord(record);
            // Has to come before the restore, since it marks the record that is current.
            if (m_pHost != nullptr && m_pHost->GetMarkFoundRecordsUsed())
                ds->SetRecordUsed(ds->GetCurRecord(), 1);
        }
        restore();
        // A record that is found but has no value is an error; later sources are not tried in its
        // place.
        if (!present)
            ThrowCalcErrorText(text, kv::FormatStr(IDS_NOT_CALCULATED, text), IDS_NOT_CALCULATED);
        *value = found;
        return true;
    }
    return false;
}

double CICCalculator::KeywordValue(const QString& text, bool* found) const
{
    for (const Keyword& k : kKeywords) {
        // The index is tested against the loaded list, and a word that loaded empty matches
        // nothing. Both forms are compared with letter case.
        bool match = k.russian >= 0 && k.russian < m_arKeywords.size() && !m_arKeywords[k.russian].isEmpty() &&
                     text == m_arKeywords[k.russian];
        for (const char16_t* latin : k.latin)
            match = match || (latin != nullptr && text == QStringView(latin));
        if (match) {
            *found = true;
            return k.value;
        }
    }
    *found = false;
    return 0.0;
}
