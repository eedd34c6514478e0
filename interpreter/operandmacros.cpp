// Operand macros: conditionals ?(c;a;b), generated lists %CYCLE...%, block
// parameters PRM[name] and integer values %VAR...%; in message texts the
// trio parameters %PARMn% and real values %VARdexpr%.
//
// Every pass works on a copy and is bounded: a text may not grow beyond
// kMaxMacroText characters and a pass may not take more than
// kMaxMacroRounds rounds, so a macro that expands without end (a cycle of
// a billion steps, a parameter that names itself) ends with an error.

#include "interpreter/interpreter.h"

#include "geometry/planarmath.h"
#include "platform/messages.h"

namespace {

const QString kCycle = QStringLiteral("%CYCLE");
const QString kVar = QStringLiteral("%VAR");
const QString kPrm = QStringLiteral("PRM[");

// The error of a runaway expansion.
[[noreturn]] void ThrowRunaway(CICInterpretator& interp, const QString& text)
{
    interp.ThrowParseError(QStringLiteral("Макрос операнда раскрывается без конца: %1").arg(text.left(80)), nullptr,
                           QString(), 0);
}

// A calculated bound as an integer; values beyond the int range are cut to it.
long long Bound(double value)
{
    if (!(value == value))
        return 0;
    if (value > 2.0e9)
        return 2000000000LL;
    if (value < -2.0e9)
        return -2000000000LL;
    return RoundToInt(value);
}

// The first key (not empty) outside double quotes; -1 when there is none.
qsizetype IndexOutsideQuotes(const QString& text, const QString& key)
{
    // Every operand goes through here: most have no character that can
    // start the key, which one quick search tells; otherwise only such a
    // character is compared with the key.
    const QChar first = key[0];
    if (!text.contains(first))
        return -1;
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    bool quoted = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = chars[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == first && QStringView(chars + i, size - i).startsWith(key))
            return i;
    }
    return -1;
}

// One round of a pass: stops a runaway expansion, then finds the next
// macro key ... close; false when there is none (or it is not closed).
// With outsideQuotes a key inside a quoted text is not taken.
bool NextMacro(CICInterpretator& interp, const QString& text, int round, const QString& key, QChar closeChar,
               qsizetype* at, qsizetype* close, QString* body, bool outsideQuotes = false)
{
    if (round >= CICInterpretator::kMaxMacroRounds || text.size() > CICInterpretator::kMaxMacroText)
        ThrowRunaway(interp, text);
    // Most operands hold no key's first character at all: that search is the
    // cheap one.
    *at = outsideQuotes ? IndexOutsideQuotes(text, key) : text.indexOf(key[0]);
    if (!outsideQuotes && *at >= 0)
        *at = text.indexOf(key, *at);
    if (*at < 0)
        return false;
    *close = text.indexOf(closeChar, *at + key.size());
    if (*close < 0)
        return false;
    *body = text.mid(*at + key.size(), *close - *at - key.size());
    return true;
}

} // namespace

void CICInterpretator::ExpandOperandMacros(QString& text)
{
    QString work = text;
    ExpandConditionals(work);
    ExpandCycles(work);
    ExpandBlockParameters(work);
    ExpandIntegerValues(work);
    text = work;
}

void CICInterpretator::ExpandConditionals(QString& text)
{
    // The calculator expands a formula's conditionals the same way.
    for (int round = 0;; ++round) {
        if (round >= kMaxMacroRounds || text.size() > kMaxMacroText)
            ThrowRunaway(*this, text);
        if (!m_calculator.ExpandFirstConditional(text))
            return;
    }
}

void CICInterpretator::ExpandCycles(QString& text)
{
    qsizetype at = 0;
    qsizetype close = 0;
    QString body;
    for (int round = 0; NextMacro(*this, text, round, kCycle, QLatin1Char('%'), &at, &close, &body); ++round) {
        // The blanks that part the keyword from the template are no part of it.
        qsizetype lead = 0;
        while (lead < body.size() && body[lead] == QLatin1Char(' '))
            ++lead;
        body.remove(0, lead);
        const QString before = text.left(at);
        const QString after = text.mid(close + 1);
        const QStringList fields = body.split(QLatin1Char(';'));
        if (fields.size() < 5) {
            text = before + after;
            continue;
        }
        const QString& templ = fields[0];
        const QString& placeholder = fields[1];
        QString expansion;
        try {
            // Bounds and step are taken in the draft's units, as stored
            // algorithms were written for.
            const long long start = Bound(m_calculator.CalculateScaled(fields[2]));
            const long long end = Bound(m_calculator.CalculateScaled(fields[3]));
            const long long step = Bound(m_calculator.CalculateScaled(fields.mid(4).join(QLatin1Char(';'))));
            if ((end > start && step <= 0) || (end < start && step >= 0)) {
                text = before + after;
                continue;
            }
            auto add = [&](long long v) {
                QString copy = templ;
                if (!placeholder.isEmpty())
                    copy.replace(placeholder, QString::number(v));
                expansion += copy;
                if (before.size() + expansion.size() + after.size() > kMaxMacroText)
                    ThrowRunaway(*this, text);
            };
            // A range of one value gives nothing.
            if (start < end)
                for (long long v = start; v <= end; v += step)
                    add(v);
            else if (start > end)
                for (long long v = start; v >= end; v += step)
                    add(v);
        } catch (const CICParseException&) {
            throw;
        } catch (const CICException& e) {
            e.ReportError(kv::MsgOkCancel);
            expansion.clear();
        }
        text = before + expansion + after;
    }
}

void CICInterpretator::ExpandBlockParameters(QString& text)
{
    const CICCallBlockInfo* block = GetCurrentCallBlock();
    if (block == nullptr || block->m_nReturnLine < 0)
        return;
    qsizetype at = 0;
    qsizetype close = 0;
    QString name;
    for (int round = 0; NextMacro(*this, text, round, kPrm, QLatin1Char(']'), &at, &close, &name); ++round) {
        QString value;
        for (qsizetype k = 0; k < block->m_arValues.size() && k < block->m_arNames.size(); ++k)
            if (block->m_arNames[k] == name) {
                value = block->m_arValues[k];
                break;
            }
        text = text.left(at) + value + text.mid(close + 1);
    }
}

void CICInterpretator::ExpandIntegerValues(QString& text)
{
    // A quoted text operand (a message, a stop text) keeps its "%VAR"
    // macros for the real-value pass of the text it shows.
    qsizetype at = 0;
    qsizetype close = 0;
    QString expression;
    for (int round = 0; NextMacro(*this, text, round, kVar, QLatin1Char('%'), &at, &close, &expression, true);
         ++round) {
        QString value;
        if (!expression.isEmpty() && !expression.endsWith(QLatin1Char('-'))) {
            try {
                value = QString::number(Bound(m_calculator.CalculateScaled(expression)));
            } catch (const CICParseException&) {
                throw;
            } catch (const CICException& e) {
                e.ReportError(kv::MsgOkCancel);
                value = QStringLiteral("0");
            }
        }
        text = text.left(at) + value + text.mid(close + 1);
    }
}

void CICInterpretator::ExpandTextMacros(QString& text)
{
    QString work = text;
    if (m_pSizeSigns != nullptr && m_pSizeSigns->HasGradingTables()) {
        QString size;
        QString height;
        QString fullness;
        m_pSizeSigns->GetBaseTrio(&size, &height, &fullness);
        work.replace(QStringLiteral("%PARM1%"), size);
        work.replace(QStringLiteral("%PARM2%"), height);
        work.replace(QStringLiteral("%PARM3%"), fullness);
    }
    qsizetype at = 0;
    qsizetype close = 0;
    QString body;
    for (int round = 0; NextMacro(*this, work, round, kVar, QLatin1Char('%'), &at, &close, &body); ++round) {
        // The first character is the number of decimals.
        const QChar digit = body.isEmpty() ? QChar() : body[0];
        const int decimals = digit >= QLatin1Char('0') && digit <= QLatin1Char('9') ? digit.unicode() - u'0' : 0;
        const QString expression = body.mid(1);
        const double value = m_calculator.Calculate(expression);
        work = work.left(at) + QString::asprintf("%.*f", decimals, value) + work.mid(close + 1);
    }
    text = work;
}
