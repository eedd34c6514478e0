/*
 * Loads a grade rule table, a cp1251 text file, into size names, a sample size and numbered rules,
 * and writes the smallest such table for one size. Read goes through the file once, line by line:
 * keyword lines set the state, and other lines continue the size list before the first rule or add
 * values to the latest rule after it. The size count gates both, so its line has to come before
 * the size list and the rules. WriteMinimal keeps that order, so Read can load its output.
 */
#include "output/aamarules.h"

#include "geometry/pathfunctions.h"
#include "geometry/textfunctions.h"
#include "output/textlinereader.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/textfiles.h"

#include <QIODevice>
#include <algorithm>
#include <climits>
#include <ctime>

KV_IMPLEMENT_DYNCREATE(CICDxfRule, CObject)
KV_IMPLEMENT_DYNCREATE(CICDxfRuleTable, CObject)

namespace {

constexpr int kMaxLine = 8191;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Unlike IsBlank this takes the comma but no tab, so a tab inside a value line stays part of its
// token.
bool IsSeparator(QChar c)
{
    return c == u' ' || c == u',';
}

// The text without the characters of the kind at both ends.
QString TrimBy(const QString& text, bool (*isTrimmed)(QChar))
{
    qsizetype from = 0, to = text.size();
    while (from < to && isTrimmed(text[from]))
        ++from;
    while (to > from && isTrimmed(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString TrimBlanks(const QString& text)
{
    return TrimBy(text, IsBlank);
}

QString TrimSeparators(const QString& text)
{
    return TrimBy(text, IsSeparator);
}

// The keyword at the start of the line (case ignored): the rest, trimmed.
bool TakeKeyword(const QString& line, const char* keyword, QString* rest)
{
    const QString key = QString::fromLatin1(keyword);
    if (!line.startsWith(key, Qt::CaseInsensitive))
        return false;
    *rest = TrimBlanks(line.mid(key.size()));
    return true;
}

// Saturates instead of wrapping, so a rule number too big for an int becomes INT_MAX or INT_MIN.
int ToInt32(long long v)
{
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Names up to the next space, at least one when atLeastOne, at most n.
void TakeSizeNames(QString rest, long long n, bool atLeastOne, QStringList& sizes)
{
    long long taken = 0;
    while (taken < n && (!rest.isEmpty() || (atLeastOne && taken == 0))) {
        // The search starts at 1 so that a name has at least one character and each pass shortens
        // the rest. With n = 2, "S M L" gives S and M, and L is dropped.
        const qsizetype space = rest.indexOf(u' ', 1);
        if (space < 0) {
            sizes.append(rest);
            rest.clear();
        } else {
            sizes.append(rest.left(space));
            rest = TrimBlanks(rest.mid(space + 1));
        }
        ++taken;
    }
}

// Trimming after each token swallows a whole run of separators, so "0.00,     0.00" gives two
// values, not extra empty ones. A token is empty only when the line starts with a comma.
void AddValues(CICDxfRule& rule, const QString& line)
{
    QString rest = TrimBlanks(line);
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const QString token = rest.left(end);
        rest = TrimSeparators(rest.mid(end));
        if (!token.isEmpty())
            rule.m_arDeltas.push_back(kv::ParseDouble(token));
    }
}

} // namespace

void CICDxfRuleTable::Clear()
{
    m_arRules.clear();
    m_arSizes.clear();
    m_strSampleSize.clear();
}

// With duplicate numbers the first rule read wins; null means there is none. The table keeps
// ownership, so the pointer dies with Clear.
CICDxfRule* CICDxfRuleTable::FindRule(int number) const
{
    for (const auto& rule : m_arRules)
        if (rule->m_nNumber == number)
            return rule.get();
    return nullptr;
}

// Returns 0 only when the file can't be opened; a file without rules still gives 1. Nothing is
// cleared first, so sizes and rules are added to those already held.
int CICDxfRuleTable::Read(const QString& path)
{
    CICTextLineReader reader(kMaxLine);
    if (!reader.Open(path))
        return 0;
    long long sizeCount = 0;
    bool header = true;
    CICDxfRule* rule = nullptr;
    QByteArray bytes;
    while (reader.Next(bytes)) {
        const QString line = kv::FromCp1251(bytes);
        QString rest;
        QString values;
        bool hasValues = false;
        if (TakeKeyword(line, "NUMBER OF SIZES:", &rest)) {
            // Bounded when read: the rule values are counted twice over.
            sizeCount = std::clamp<long long>(kv::ParseLong(rest), 0, INT_MAX);
            continue;
        }
        if (TakeKeyword(line, "SAMPLE SIZE:", &rest)) {
            m_strSampleSize = rest;
            continue;
        }
        if (TakeKeyword(line, "SIZE LIST:", &rest)) {
            TakeSizeNames(rest, sizeCount, false, m_arSizes);
            continue;
        }
        if (TakeKeyword(line, "RULE:", &rest)) {
            header = false;
            m_arRules.push_back(std::make_unique<CICDxfRule>());
            // Stays valid while m_arRules grows, since the vector moves the owning pointers and
            // not the rules.
            rule = m_arRules.back().get();
            if (rest.startsWith(QLatin1String("DELTA"), Qt::CaseInsensitive))
                rest = TrimBlanks(rest.mid(5));
            rule->m_nNumber = ToInt32(kv::ParseLong(rest));
            // Skips the number itself: "3 0.5,0.2" leaves "0.5,0.2" as values, while "3" alone
            // leaves them to the following lines.
            qsizetype cut = 1;
            while (cut < rest.size() && !IsSeparator(rest[cut]))
                ++cut;
            if (cut >= rest.size())
                continue;
            values = TrimSeparators(rest.mid(cut + 1));
            hasValues = true;
        }
        if (header) {
            // A size list may run over several lines. A blank line adds no
            // empty size.
            const QString text = TrimBlanks(line);
            if (!text.isEmpty() && m_arSizes.size() < sizeCount)
                TakeSizeNames(text, sizeCount, true, m_arSizes);
            continue;
        }
        // Each size takes two values, so a rule for 3 sizes is full at 6. Lines after that are
        // ignored, which keeps the closing END of a complete rule from being parsed as a number.
        if (rule && qsizetype(rule->m_arDeltas.size()) < 2 * sizeCount)
            AddValues(*rule, hasValues ? values : line);
    }
    return 1;
}

QString CICDxfRuleTable::PathBeside(const QString& dxfPath)
{
    return kv::MatchPathCase(GetPathWithoutExtension(dxfPath) + QStringLiteral(".rul"));
}

bool CICDxfRuleTable::WriteMinimal(const QString& path, const QString& sampleSize)
{
    // These values are printed if the clock can't be read: date 00-00-0 and time -1:-1:-1.
    int day = 0, month = 0, year = 0;
    int hour = -1, minute = -1, second = -1;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (now != std::time_t(-1) && localtime_r(&now, &local)) {
        day = local.tm_mday;
        month = local.tm_mon + 1;
        year = local.tm_year + 1900;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    const QStringList lines = {
        QStringLiteral("ANSI/AAMA VERSION: 1.0.0"),
        QStringLiteral("AUTHOR: KROVETA"),
        QStringLiteral("PRODUCT: Devirevorav ") + GetVersionText(),
        QStringLiteral("CREATION DATE: ") + kv::Sprintf(QStringLiteral("%02d-%02d-%d"), day, month, year),
        QStringLiteral("CREATION TYME: ") + kv::Sprintf(QStringLiteral("%02d:%02d:%02d"), hour, minute, second),
        QStringLiteral("UNITS: METRIC"),
        QStringLiteral("GRADE RULE TABLE: ") + GetPathFileName(path),
        QStringLiteral("NUMBER OF SIZES: 1"),
        QStringLiteral("SIZE LIST:  ") + sampleSize,
        QStringLiteral("SAMPLE SIZE:  ") + sampleSize,
        QStringLiteral("RULE: DELTA 1"),
        QStringLiteral("      0.00,     0.00"),
        QStringLiteral("END"),
    };
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += kv::ToCp1251(line) + "\r\n";   // the text-mode line end of the stored form
    return kv::WriteFileAtomically(path, [&](QIODevice& dev) {
        // A failed write returns -1 and a partial one a smaller count; either throws, so the
        // callback never ends normally on incomplete data.
        if (dev.write(bytes) != bytes.size())
            throw CException();
    });
}
