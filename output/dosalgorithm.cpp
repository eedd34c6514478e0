/*
 * Imports a DOS algorithm file in two stages: the bytes are first read into plain records, then
 * these are written into the formulas, the algorithm and the model of a target. Parse fills the
 * object only when the whole file could be read, so ApplyDosAlgorithm works on complete sections.
 * Operator lines take two steps: ConvertDosOperatorRecord adds the rows one by one, and
 * RewriteDosOperands then goes over the finished algorithm, since some rewrites depend on names
 * made in other rows. It also finds the size-sign set, which is applied last. Inserting relies on
 * the table cursor standing just past the row added before.
 */
#include "output/dosalgorithm.h"
#include "output/dosreader.h"

#include "geometry/textfunctions.h"
#include "interpreter/algorithm.h"
#include "model/formulas.h"
#include "model/measurereport.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdint>

namespace kv {

namespace {

enum : unsigned { IDS_DOS_ALGORITHM_DAMAGED = 45303 };

// A version outside this list is refused. Parse compares the numbers with >= to choose the layout,
// so a new entry must keep a later layout numerically larger.
constexpr int kVersions[] = {19990427, 20010304, 20010501, 20020609};

// The text of a field: its bytes up to the first zero, from the DOS code page.
QString FieldText(const QByteArray& bytes, qsizetype from, qsizetype width)
{
    return DosFieldText(bytes.mid(from, width), width);
}

// "44-56": the smallest value before the first "-", the largest after it;
// without one the smallest is empty and the largest the whole text.
void SplitRange(const QString& text, QString* low, QString* high)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    *low = dash < 0 ? QString() : text.left(dash);
    *high = dash < 0 ? text : text.mid(dash + 1);
}

QString TrimRight(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A row inserted before the current one, filled, posted; the cursor moves
// on past it.
template <class Fill>
void InsertRow(CICDataSet& table, Fill fill)
{
    // Insert needs a current row to go in front of; an empty table or a cursor off the rows has
    // none and gets an Append. Calling this repeatedly after First() puts the new rows in call
    // order ahead of the rows already there.
    if (table.GetNumRecords() == 0 || table.GetCurRecord() < 0)
        table.Append();
    else
        table.Insert();
    fill();
    table.Post();
    table.Next();
}

// ---- operator conversion ------------------------------------------------------

enum : int { kSplineMarker = -1 };

// id is the operator number in the algorithm, or kSplineMarker for a spline, which shares 1004
// with the curve and is told apart by kSplineWord until RewriteDosOperands.
struct DosKeyword
{
    const char16_t* keyword;
    int id;
};

const DosKeyword kKeywords[] = {
    {u"Рисунок", 1000},     {u"ТочкаК", 1001},     {u"Линия2т", 1002},    {u"ЛИНИЯ2Т", 1002},
    {u"Окружность", 1003},  {u"КРИВАЯ", 1004},     {u"Сплайн", kSplineMarker}, {u"СПЛАЙН", kSplineMarker},
    {u"Проекция", 1005},    {u"Отражение2", 1006}, {u"ТочкаЛ", 1007},     {u"ТочкаПер", 1008},
    {u"ТПерОкр", 1009},     {u"ОГРАНИЧИТЬ", 1010}, {u"Ограничить", 1010}, {u"Присвоить", 1011},
    {u"Продлить", 1012},    {u"ПРОДЛИТЬ", 1012},   {u"Перпендик", 1013},  {u"Параллель", 1014},
    {u"Биссектрис", 1015},  {u"ЛинияВ", 1016},     {u"ЛинияГ", 1017},     {u"ЛинияТУ", 1018},
    {u"ЛИНИЯТУ", 1018},     {u"Деление", 1019},    {u"ДЕЛЕНИЕ", 1019},    {u"Разделить", 1020},
    {u"Удаление", 1021},    {u"СдвигК", 1022},     {u"СдвигY", 1023},     {u"Вращение", 1024},
    {u"Отражение", 1025},   {u"Деталь", 1026},     {u"Пауза", 1027},      {u"МОДУЛЬ", 1028},
    {u"Параметры", 1029},   {u"ВОЗВРАТ", 1030},    {u"(", 1033},          {u")", 1034},
    {u"Если", 1035},        {u"Иначе", 1036},      {u"Долевая", 1037},    {u"Типы", 1038},
    {u"Отклонение", 1040},  {u"Раппорт", 1041},    {u"Кратность", 1042},  {u"Класс", 1043},
    {u"Вращение2", 1044},   {u"Коррекция", 1045},  {u"Перейти", 1046},    {u"Подобие", 1047},
    {u"КопияД", 1051},      {u"Касат", 1053},      {u"Дуга", 1060},       {u"Деление2", 1062},
    {u"Шов", 1063},         {u"КонтурМ", 1064},    {u"Накол", 1065},      {u"Прогнуть", 1066},
    {u"БазоваяТ", 1072},    {u"Копия", 1074},      {u"КопияЛ", 1076},     {u"Растянуть", 1077},
    {u"ТочкаД", 1078},      {u"КонтурДМ", 1080},   {u"Стоп", 1081},       {u"Раскрытие", 1082},
    {u"Сравнять", 1140},
};

// 0 for a keyword without counterpart.
int KeywordId(const QString& keyword)
{
    for (const DosKeyword& k : kKeywords)
        if (keyword == QString::fromUtf16(k.keyword))
            return k.id;
    return 0;
}

const QString kSplineWord = QStringLiteral("oldspl$");

QStringList Words(const QString& operand)
{
    return operand.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads like atoi: a sign, then digits up to the first other character, and 0 when there are none,
// so "7a" gives 7. Testing value before each further digit keeps the long long from overflowing.
int WordValue(const QString& word)
{
    int i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == QLatin1Char('-') || word[i] == QLatin1Char('+')))
        negative = word[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < word.size() && word[i].isDigit() && value < INT32_MAX; ++i)
        value = value * 10 + word[i].digitValue();
    return int(negative ? -value : value);
}

bool HasOperator(const CICAlgorithm& algorithm, int row)
{
    return !algorithm.GetField(CICAlgorithm::colOperator)->GetIsNull(algorithm.GetRecordPtr(row));
}

// An id of 0 leaves the operator as it is, so a caller can rewrite the operand alone. The cursor
// is left on row.
void WriteRow(CICAlgorithm& algorithm, int row, const QString& operand, int id = 0)
{
    algorithm.GotoRecord(row);
    algorithm.Edit();
    if (id != 0)
        algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
    algorithm.GetField(CICAlgorithm::colOperand)->SetAsString(operand);
    algorithm.Post();
}

void SetOperator(CICAlgorithm& algorithm, int row, int id)
{
    algorithm.GotoRecord(row);
    algorithm.Edit();
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
    algorithm.Post();
}

// Inserts a line before row at; the row count grows by one.
void InsertLineAt(CICAlgorithm& algorithm, int at, int id, const QString& operand)
{
    if (at >= algorithm.GetNumRecords()) {
        algorithm.Append();
    } else {
        algorithm.GotoRecord(at);
        algorithm.Insert();
    }
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
    algorithm.GetField(CICAlgorithm::colOperand)->SetAsString(operand);
    algorithm.Post();
}

// The model line: "МОДЕЛЬ" (8 words or more) or "Модель" (10 or more).
std::optional<DosSizeSignSet> ModelLine(const QStringList& w)
{
    struct Layout
    {
        const char16_t* keyword;
        int words, name, size, sizes, height, heights, fullness;
    };
    // The numbers after the word count are word positions. "МОДЕЛЬ 48 44-56 170 158-188 x A 2" has
    // its eight words and gives base size 48, sizes 44 to 56, base height 170, heights 158 to 188,
    // name A and fullness 2; word 5 isn't used. The one fullness word serves as base, smallest and
    // largest.
    static const Layout layouts[] = {{u"МОДЕЛЬ", 8, 6, 1, 2, 3, 4, 7}, {u"Модель", 10, 8, 3, 4, 5, 6, 9}};
    for (const Layout& l : layouts) {
        if (w.value(0) != QString::fromUtf16(l.keyword) || w.size() < l.words)
            continue;
        DosSizeSignSet set;
        set.name = w[l.name];
        set.baseSize = w[l.size];
        SplitRange(w[l.sizes], &set.minSize, &set.maxSize);
        set.baseHeight = w[l.height];
        SplitRange(w[l.heights], &set.minHeight, &set.maxHeight);
        set.baseFullness = set.minFullness = set.maxFullness = w[l.fullness];
        return set;
    }
    return std::nullopt;
}

// "Типы": the row becomes a comment; the notch, oblique-notch, fold and
// smoothing lines follow it. Returns the number of lines inserted.
int ExpandNotchTypes(CICAlgorithm& algorithm, int row, const QStringList& lines)
{
    const QString operand = algorithm.GetOperandAt(row);
    algorithm.GotoRecord(row);
    algorithm.Edit();
    algorithm.GetField(CICAlgorithm::colOperator)->Clear();
    algorithm.GetField(CICAlgorithm::colOperand)->SetAsString(QStringLiteral("Типы ") + operand);
    algorithm.Post();
    algorithm.CommentRecord(row);

    const QStringList w = Words(operand);
    if (w.isEmpty())
        return 0;
    const int n = int(w.size());
    const QString piece = w[0];
    QString notches, oblique, fold;
    QStringList smoothing;
    // Word 0 is the piece; then come pairs of point and type. A known line name in front of a pair
    // makes a smoothing entry with the point, and the pair is still read. Type 10 takes a third
    // word. With L a line, "D A 4 L B 8 C 10 E" inserts 1038 for D and A, 1039 for D, C and E,
    // 1073 for D and B and 1067 for L and B, and 4 is returned. Type 6 counts both as a notch and
    // as a fold.
    for (int i = 1; i < n - 1;) {
        if (lines.contains(w[i])) {
            smoothing.append(w[i] + QLatin1Char(' ') + w[i + 1]);
            if (++i >= n - 1)
                break;
        }
        const QString& type = w[i + 1];
        if (type == u"4" || type == u"6" || type == u"16")
            notches += QLatin1Char(' ') + w[i];
        if (type == u"10" && i < n - 2) {
            oblique += QLatin1Char(' ') + w[i] + QLatin1Char(' ') + w[i + 2];
            ++i;
        }
        if (w.value(i + 1) == u"8" || w.value(i + 1) == u"6")
            fold = w[i];
        i += 2;
    }
    int at = row + 1;
    if (!notches.isEmpty())
        InsertLineAt(algorithm, at++, 1038, piece + QLatin1Char(' ') + notches);
    if (!oblique.isEmpty())
        InsertLineAt(algorithm, at++, 1039, piece + QLatin1Char(' ') + oblique);
    if (!fold.isEmpty())
        InsertLineAt(algorithm, at++, 1073, piece + QLatin1Char(' ') + fold);
    for (const QString& entry : smoothing)
        InsertLineAt(algorithm, at++, 1067, entry);
    return at - row - 1;
}

// "Прогнуть": with word 1 not evaluable, the point of word 1 given twice
// and the operator 1071.
void RewriteBend(CICAlgorithm& algorithm, int row, QStringList w, const std::function<bool(const QString&)>& eval)
{
    // Missing words count as evaluable. "P A 5 B" with A not evaluable and 5 evaluable becomes "P
    // A A 5 B"; that makes five words, so a 0 is added: "P A A 5 B 0". When word 1 can be
    // evaluated nothing is written and the row keeps 1066.
    const bool a = w.size() < 2 || eval(w[1]);
    bool b = w.size() < 3 || eval(w[2]);
    int count = int(w.size());
    if (w.size() > 2 && !a && (b || w.size() == 3)) {
        w[2] = w[1] + QLatin1Char(' ') + w[2];
        ++count;
        b = true;
    }
    QString operand = w.join(QLatin1Char(' '));
    if (count == 5)
        operand += QStringLiteral(" 0");
    if (!a && b)
        WriteRow(algorithm, row, operand, 1071);
}

} // namespace

// Zero bytes stay zero, so the ends of the fields survive. 0x01 turns into 0xFE; 0xFF turns into 0
// and from then on ends its field as well.
void InvertNonZeroBytes(char* bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i)
        if (bytes[i] != 0)
            bytes[i] = char(255 - uint8_t(bytes[i]));
}

// A test of the characters, not of a number's form: "-12.5" and "1-2" pass, "A1" fails, an empty
// text passes, and a "|" anywhere settles it as true at once.
bool IsNumberLikeText(const QString& text)
{
    if (text.contains(QLatin1Char('|')))
        return true;
    for (QChar c : text)
        if (!QStringLiteral("-.1234567890").contains(c))
            return false;
    return true;
}

void ConvertDosOperatorRecord(const QString& keyword, const QString& operand, CICAlgorithm& algorithm)
{
    CICField* op = algorithm.GetField(CICAlgorithm::colOperator);
    CICField* text = algorithm.GetField(CICAlgorithm::colOperand);
    // A continuation belongs to the row posted last, which is the one before the cursor; "+" joins
    // the text directly, "*" with a blank between. Next then restores the cursor's place for the
    // following record.
    if (keyword == u"+" || keyword == u"*") {
        algorithm.Prior();
        algorithm.Edit();
        BYTE* record = algorithm.GetCurRecordPtr();
        QString joined = text->GetAsString(record);
        if (keyword == u"*")
            joined += QLatin1Char(' ');
        joined += operand;
        // Done on the joined text because a bracket can start the continuation: "A" with "*" and
        // "(5)" gives "A (5)", then "A K(5)". Brackets changed earlier no longer have a blank in
        // front, so they aren't changed twice.
        if (!op->GetIsNull(record) && op->GetAsInteger(record) == 1045)
            joined.replace(QStringLiteral(" ("), QStringLiteral(" K("));
        text->SetAsString(joined);
        algorithm.Post();
        algorithm.Next();
        return;
    }
    const int id = KeywordId(keyword);
    QString body = operand;
    if (algorithm.GetNumRecords() == 0 || algorithm.GetCurRecord() < 0)
        algorithm.Append();
    else
        algorithm.Insert();
    if (id == 1045)
        body.replace(QStringLiteral(" ("), QStringLiteral(" K("));
    // The mark word has to stay in front of the operand until RewriteDosOperands removes it;
    // without it a spline couldn't be told from a curve, as both carry 1004.
    if (id == kSplineMarker) {
        body = kSplineWord + QLatin1Char(' ') + body;
        op->SetAsInteger(1004);
    } else if (id == 0) {
        body = keyword + QLatin1Char(' ') + body;
    } else {
        op->SetAsInteger(id);
    }
    text->SetAsString(body);
    algorithm.Post();
    if (id == 0)
        algorithm.CommentRecord(algorithm.GetCurRecord());
    algorithm.Next();
}

std::optional<DosSizeSignSet> RewriteDosOperands(CICAlgorithm& algorithm,
                                                 const std::function<bool(const QString&)>& canEvaluate)
{
    auto eval = [&](const QString& word) { return canEvaluate ? canEvaluate(word) : false; };
    // Names of the points and lines the imported lines make.
    QStringList points, lines;
    // A first pass over the whole algorithm, so that the second can ask for names made further
    // down as well. Points are consulted for 1012, lines for 1038.
    for (int row = 0; row < algorithm.GetNumRecords(); ++row) {
        if (!HasOperator(algorithm, row))
            continue;
        const QStringList w = Words(algorithm.GetOperandAt(row));
        switch (algorithm.GetOperatorIdAt(row)) {
        case 1001: case 1005: case 1007: case 1008: case 1009: case 1019: case 1062:
            if (!w.isEmpty())
                points.append(w[0]);
            break;
        case 1002: case 1003: case 1004: case 1013: case 1014: case 1015: case 1016: case 1017: case 1018:
        case 1053: case 1060: case 1076: case 1077:
            if (!w.isEmpty())
                lines.append(w[0] == kSplineWord ? w.value(1) : w[0]);
            break;
        case 1020:
            if (w.size() > 1)
                lines.append(w[1]);
            if (w.size() > 2)
                lines.append(w[2]);
            break;
        default:
            break;
        }
    }

    std::optional<DosSizeSignSet> set;
    for (int row = 0; row < algorithm.GetNumRecords(); ++row) {
        const QString operand = algorithm.GetOperandAt(row);
        QStringList w = Words(operand);
        if (!HasOperator(algorithm, row)) {
            // kKeywords has no entry for either spelling of the model keyword, so the model line
            // is found among the rows without operator; the first match wins.
            if (!set)
                set = ModelLine(w);
            continue;
        }
        int id = algorithm.GetOperatorIdAt(row);
        switch (id) {
        case 1038:
            // Steps over the inserted lines. One of them may be a 1038 itself and would otherwise
            // be expanded again.
            row += ExpandNotchTypes(algorithm, row, lines);
            continue;
        case 1006:
            if (w.size() > 1 && !w[1].startsWith(QLatin1Char('+')))
                SetOperator(algorithm, row, 1048);
            break;
        case 1044:
            if (w.size() > 2 && !w[2].startsWith(QLatin1Char('+')))
                SetOperator(algorithm, row, 1049);
            break;
        case 1004:
            if (w.value(0) == kSplineWord) {
                w.removeFirst();
                if (!w.isEmpty()) {
                    // A bracket part on the spline's name is cut: "oldspl$ L1(2) A B" ends as "L1
                    // A B". A bracket at position 0 is left, since cutting there would leave no
                    // name.
                    const qsizetype bracket = w[0].indexOf(QLatin1Char('('));
                    if (bracket > 0)
                        w[0].truncate(bracket);
                }
                WriteRow(algorithm, row, w.join(QLatin1Char(' ')));
            }
            break;
        case 1028:
            if (w.value(0).contains(QLatin1Char('\\'))) {
                w[0].prepend(QLatin1Char('\\'));
                WriteRow(algorithm, row, w.join(QLatin1Char(' ')));
            }
            break;
        case 1063:
            // Words 4, 6, 8 and so on change from "A(5)" to "A:5"; a word without a closing
            // bracket at its end stays.
            for (int i = 4; i < w.size(); i += 2)
                if (w[i].endsWith(QLatin1Char(')'))) {
                    w[i].replace(QLatin1Char('('), QLatin1Char(':'));
                    w[i].chop(1);
                }
            WriteRow(algorithm, row, w.join(QLatin1Char(' ')));
            break;
        case 1012:
            // Four words or more decide for 1050 without a look at the names. With fewer, word 1
            // must be a point made in this algorithm that can't be evaluated.
            if (w.size() >= 4 || (w.size() > 1 && !eval(w[1]) && points.contains(w[1])))
                SetOperator(algorithm, row, 1050);
            break;
        case 1066:
            RewriteBend(algorithm, row, w, eval);
            break;
        case 1074:
            // Word 2 loses a leading "*" or gets a "^" in front: "*B" becomes "B" and "B" becomes
            // "^B". Whether the operator changes to 1075 depends on word 0 alone.
            if (w.size() > 2) {
                if (w[2].startsWith(QLatin1Char('*')))
                    w[2].remove(0, 1);
                else
                    w[2].prepend(QLatin1Char('^'));
            }
            WriteRow(algorithm, row, w.join(QLatin1Char(' ')), !w.isEmpty() && !eval(w[0]) ? 1075 : 0);
            break;
        case 1051:
            WriteRow(algorithm, row, w.join(QLatin1Char(' ')), w.size() > 3 && !IsNumberLikeText(w[3]) ? 1052 : 0);
            break;
        case 1014: {
            int newId = 0;
            // A number-like word 2 is negated, and the brackets make the minus cover a whole
            // expression: "3-1" becomes "-(3-1)". Another word stays as it is and the operator
            // changes to 1057.
            if (w.size() > 2) {
                if (IsNumberLikeText(w[2]))
                    w[2] = QStringLiteral("-(") + w[2] + QLatin1Char(')');
                else
                    newId = 1057;
            }
            WriteRow(algorithm, row, w.join(QLatin1Char(' ')), newId);
            break;
        }
        case 1064: {
            if (w.size() > 1) {
                const int n = WordValue(w[1]);
                id = n == 4 ? 1069 : (n == 7 || n == 8) ? 1068 : n >= 11 ? 1070 : 1064;
                if (id != 1064)
                    SetOperator(algorithm, row, id);
            }
            if (id == 1068) {
                // Word 1 shrinks to a flag, 1 for 7 and 0 for 8, and word 3 is dropped: "D 7 a b
                // c" becomes "D 1 a c".
                if (w.size() > 1)
                    w[1] = WordValue(w[1]) == 7 ? QStringLiteral("1") : QStringLiteral("0");
                if (w.size() > 3)
                    w.removeAt(3);
                WriteRow(algorithm, row, w.join(QLatin1Char(' ')));
            } else if (id == 1069) {
                // The higher position goes first, else removing word 1 would shift word 3: "D 4 a
                // b c" gives "D a c".
                if (w.size() > 3)
                    w.removeAt(3);
                if (w.size() > 1)
                    w.removeAt(1);
                WriteRow(algorithm, row, w.join(QLatin1Char(' ')));
            }
            break;
        }
        case 1080: {
            QString moved;
            // Word 2 moves to the end: "D a X b" becomes "D a b X".
            if (w.size() > 2)
                moved = w.takeAt(2);
            WriteRow(algorithm, row, w.join(QLatin1Char(' ')) + QLatin1Char(' ') + moved);
            break;
        }
        default:
            break;
        }
    }
    return set;
}

// ---- file -----------------------------------------------------------------------

int DosAlgorithmFile::HeaderVersion(const QByteArray& header)
{
    if (header.size() < 18 || !header.startsWith("ALGVERSION"))
        return 0;
    const int date = header.mid(10, 8).toInt();
    for (int v : kVersions)
        if (date == v && header.mid(10, 8) == QByteArray::number(v))
            return v;
    return 0;
}

bool DosAlgorithmFile::Parse(const QByteArray& bytes, const QString& fileName)
{
    *this = DosAlgorithmFile();
    const int v = HeaderVersion(bytes.left(18));
    if (v == 0) {
        QByteArray header = bytes.left(18);
        const qsizetype zero = header.indexOf('\0');
        if (zero >= 0)
            header.truncate(zero);
        kv::MessageBox(kv::Sprintf(QStringLiteral("Version of this DOS-file %s\nImport is impossible."),
                                   QString::fromLatin1(header)),
                       kv::MsgOk);
        return false;
    }
    // The sections go into this local object, which is moved to *this at the very end, so a file
    // that breaks off leaves the object empty, as reset at the start.
    DosAlgorithmFile read;
    read.version = v;
    try {
        DosReader r(bytes);
        r.Skip(18 + 16);
        // The 48-byte blocks aren't kept, but their count is needed to find where the formulas
        // start; the newest layout has 4 more bytes in front of them.
        const int blocks = r.Count();
        r.NeedRecords(blocks, 48);
        r.Skip(qint64(blocks) * 48);
        if (v == 20020609)
            r.Skip(4);
        const int formulas = r.Count();
        r.NeedRecords(formulas, 66);
        for (int i = 0; i < formulas; ++i) {
            const QByteArray rec = r.Bytes(66);
            read.formulas.push_back({FieldText(rec, 0, 20), FieldText(rec, 20, 10), FieldText(rec, 30, 36)});
        }
        for (auto& section : read.values) {
            const int count = r.Count();
            r.NeedRecords(count, 40);
            for (int i = 0; i < count; ++i) {
                const QByteArray rec = r.Bytes(40);
                section.push_back({FieldText(rec, 0, 16), FieldText(rec, 16, 24)});
            }
        }
        const int operators = r.Count();
        r.NeedRecords(operators, 39);
        for (int i = 0; i < operators; ++i) {
            QByteArray rec = r.Bytes(39);
            // Undone before the fields are cut, because FieldText looks for the ending zero and
            // converts from the code page, and both need the plain bytes.
            if (v >= 20010501)
                InvertNonZeroBytes(rec.data(), rec.size());
            read.operators.push_back({FieldText(rec, 0, 11), FieldText(rec, 11, 28)});
        }
        if (v >= 20010501) {
            r.Word();
            r.Skip(14);
        }
        const int tables = r.Count();
        r.NeedRecords(tables, 4090);
        for (int i = 0; i < tables; ++i) {
            // The parts fill the record exactly: 22 bytes of names, 16 row headers up to 214, 19
            // column headers up to 442, then 19 columns of 16 cells, 442 + 19 * 192 = 4090. Cells
            // go column by column, so column 2, row 3 starts at 442 + 384 + 36 = 862.
            const QByteArray rec = r.Bytes(4090);
            Table t;
            t.designation = FieldText(rec, 0, 10);
            t.param1 = FieldText(rec, 10, 6);
            t.param2 = FieldText(rec, 16, 6);
            for (int row = 0; row < 16; ++row)
                t.rows[row] = FieldText(rec, 22 + 12 * row, 12);
            for (int c = 0; c < 19; ++c) {
                t.columns[c] = FieldText(rec, 214 + 12 * c, 12);
                for (int row = 0; row < 16; ++row)
                    t.cells[c][row] = FieldText(rec, 442 + 192 * c + 12 * row, 12);
            }
            read.tables.push_back(std::move(t));
        }
        for (auto& section : read.measurements) {
            const int count = r.Count();
            r.NeedRecords(count, 74);
            for (int i = 0; i < count; ++i) {
                const QByteArray rec = r.Bytes(74);
                section.push_back({FieldText(rec, 0, 24), FieldText(rec, 24, 8), FieldText(rec, 32, 24),
                                   FieldText(rec, 64, 10)});
            }
        }
        // The oldest layout has a fixed block of 20 lines of 60 bytes; from the second version on
        // both numbers stand in the file.
        int lineCount = 20, lineLength = 60;
        if (v >= 20010304) {
            lineCount = r.Count();
            lineLength = r.Count();
        }
        r.NeedRecords(lineCount, lineLength);
        for (int i = 0; i < lineCount; ++i)
            read.designationLines.append(FieldText(r.Bytes(lineLength), 0, 100));   // the reader's line buffer
        if (v >= 20010304) {
            const QByteArray rec = r.Bytes(26);
            // A second reader over the same 26 bytes, starting at byte 4. Its words come as
            // fullness, size, height, so the three calls below must keep that order; they end at
            // byte 10, where the ranges begin.
            DosReader words(rec, 4);
            DosSizeSignSet& t = read.trailer;
            t.name = FieldText(rec, 0, 4);
            t.baseFullness = t.minFullness = t.maxFullness = QString::number(words.Word());
            t.baseSize = QString::number(words.Word());
            t.baseHeight = QString::number(words.Word());
            SplitRange(FieldText(rec, 10, 8), &t.minSize, &t.maxSize);
            SplitRange(FieldText(rec, 18, 8), &t.minHeight, &t.maxHeight);
            read.hasTrailer = true;
        }
    } catch (const DosReader::Short&) {
        kv::MessageBox(kv::FormatStr(IDS_DOS_ALGORITHM_DAMAGED, fileName), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    *this = std::move(read);
    return true;
}

void ApplyDosAlgorithm(const DosAlgorithmFile& file, DosAlgorithmTarget& target)
{
    CICFormulas& formulas = *target.formulas;
    CICAlgorithm& algorithm = *target.algorithm;

    // Formula records; "+" and "*" continue the row before.
    formulas.First();
    for (const DosAlgorithmFile::Formula& f : file.formulas) {
        // Unlike for operators, "+" and "*" join alike here: trailing blanks of the row before go
        // and the text follows directly, "A+B  " and "-C" giving "A+B-C". The designation of a
        // continuation isn't stored.
        if (f.designation.startsWith(QLatin1Char('+')) || f.designation.startsWith(QLatin1Char('*'))) {
            formulas.Prior();
            formulas.Edit();
            BYTE* record = formulas.GetCurRecordPtr();
            CICField* name = formulas.GetField(CICFormulas::fldName);
            CICField* formula = formulas.GetField(CICFormulas::fldFormula);
            name->SetAsString(TrimRight(name->GetAsString(record)) + f.name);
            formula->SetAsString(TrimRight(formula->GetAsString(record)) + f.formula);
            formulas.Post();
            formulas.Next();
            continue;
        }
        InsertRow(formulas, [&] {
            formulas.GetField(CICFormulas::fldName)->SetAsString(f.name);
            formulas.GetField(CICFormulas::fldDef)->SetAsString(f.designation);
            formulas.GetField(CICFormulas::fldFormula)->SetAsString(f.formula);
        });
    }

    // Value sections, in the order 3, 1, 4, 2, 0.
    formulas.First();
    // First() above puts a new group ahead of the earlier ones, so these values end up before the
    // formula records, and the tables inserted later before the values.
    for (int section : {3, 1, 4, 2, 0})
        for (const DosAlgorithmFile::Value& value : file.values[section])
            InsertRow(formulas, [&] {
                const bool blank = value.formula.isEmpty() || value.formula.startsWith(QLatin1Char(' '));
                formulas.GetField(CICFormulas::fldDef)->SetAsString(value.designation);
                formulas.GetField(CICFormulas::fldFormula)->SetAsString(blank ? QStringLiteral("0") : value.formula);
            });

    // Operator lines.
    algorithm.First();
    for (const DosAlgorithmFile::Operator& op : file.operators)
        ConvertDosOperatorRecord(op.keyword, op.operand, algorithm);
    std::optional<DosSizeSignSet> set = RewriteDosOperands(algorithm, target.canEvaluate);

    // Table formulas.
    formulas.First();
    // Taken by value: the swap below changes the table, and file is const.
    for (DosAlgorithmFile::Table t : file.tables) {
        // Counts up to the last filled header, so a gap in between still takes a place: headers
        // "a", "", "c" count 3.
        auto countOf = [](const QString* headers, int n) {
            int count = 0;
            for (int i = 0; i < n; ++i)
                if (!headers[i].isEmpty())
                    count = i + 1;
            return count;
        };
        int rows = countOf(t.rows, 16), columns = countOf(t.columns, 19);
        // Headers on the columns alone: the table is turned over so that they become row headers.
        // With 5 column headers from the first on it ends as 5 rows by 1 column, and the cell of
        // column 3, row 0 moves to column 0, row 3.
        if (rows == 0 && columns != 0) {
            std::swap(t.param1, t.param2);
            for (int i = 0; i < 16; ++i)
                std::swap(t.rows[i], t.columns[i]);
            // c starts past r, so a pair of cells is swapped just once; a full loop would swap it
            // back.
            for (int r = 0; r < 16; ++r)
                for (int c = r + 1; c < 16; ++c)
                    std::swap(t.cells[c][r], t.cells[r][c]);
            rows = countOf(t.rows, 16);
            columns = countOf(t.columns, 19);
        }
        rows = std::max(rows, 1);
        columns = std::max(columns, 1);
        if (t.param1.isEmpty() && t.param2.isEmpty())
            continue;
        InsertRow(formulas, [&] {
            auto* table = new CICTableVar;
            table->SetParam1Name(t.param1);
            table->SetParam2Name(t.param2);
            table->SetDimensions(rows, columns);
            for (int r = 0; r < rows; ++r)
                table->SetRowHeader(r, t.rows[r]);
            for (int c = 0; c < columns; ++c)
                table->SetColumnHeader(c, t.columns[c]);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    table->SetCell(r, c, t.cells[c][r]);
            formulas.GetField(CICFormulas::fldDef)->SetAsString(t.designation);
            formulas.GetField(CICFormulas::fldTable)->SetAsPointer(static_cast<CICDataObject*>(table));
            // With separator ";" and parameters A and B the text is "T(A;B)"; a missing second
            // parameter leaves its place empty, "T(A;)".
            formulas.GetField(CICFormulas::fldFormula)
                ->SetAsString(QStringLiteral("T(") + t.param1 + target.tableSeparator + t.param2 + QLatin1Char(')'));
        });
    }

    // Measurement documents 0, 1 and 2.
    CICModel& model = *target.model;
    for (int k = 0; k < 3; ++k) {
        CICMeasureReportWithRealValues* report = model.InsertDocument(k, target.document);
        if (k < target.documentNames.size())
            report->SetName(target.documentNames[k]);
        report->RecreateData(5);
        report->First();
        for (const DosAlgorithmFile::Measurement& m : file.measurements[k])
            InsertRow(*report, [&] {
                report->GetField(CICMeasureReport::fldName)->SetAsString(m.name);
                report->GetField(CICMeasureReport::fldDef)->SetAsString(m.designation);
                report->GetField(CICMeasureReport::fldFormula)->SetAsString(m.formula);
                report->GetField(CICMeasureReport::fldComment)->SetAsString(m.comment);
            });
    }

    // Designation.
    for (const QString& line : file.designationLines)
        target.designation += line + QLatin1Char(' ');
    // The loop puts a blank behind each line, also an empty one, so several may stand at the end.
    // Text already in target.designation stays in front of the new.
    target.designation = TrimRight(target.designation);
    model.m_strDescription = target.designation;

    // The size-sign set: the model line's, else the trailer's.
    if ((!set || set->name.isEmpty()) && file.hasTrailer && !file.trailer.name.isEmpty())
        set = file.trailer;
    if (!set || set->name.isEmpty())
        return;
    try {
        CICModelLadderon& ladderon = model.GetMainLadderon();
        QString name = set->name;
        AppendUnderscoreAfterUpperCase(name);
        ladderon.m_strName = name;
        // The name has to be set before loading. When loading returns false, the indexes and size
        // signs are left alone but the name stays set.
        if (!ladderon.LoadFromFile(1))
            return;
        const CICLadderon& grading = ladderon.GetLadderon();
        // The order must match the index numbers of CICModelLadderon, since SetIndex takes the
        // position and the constants below pick from the same array.
        const int indexes[CICModelLadderon::numIndexes] = {
            grading.FindSize(set->baseSize),         grading.FindSize(set->minSize),
            grading.FindSize(set->maxSize),          grading.FindHeight(set->baseHeight),
            grading.FindHeight(set->minHeight),      grading.FindHeight(set->maxHeight),
            grading.FindFullness(set->baseFullness), grading.FindFullness(set->minFullness),
            grading.FindFullness(set->maxFullness)};
        for (int i = 0; i < CICModelLadderon::numIndexes; ++i)
            ladderon.SetIndex(i, indexes[i]);
        formulas.InsertSizeSignsForTrio(indexes[CICModelLadderon::baseSize], indexes[CICModelLadderon::baseHeight],
                                        indexes[CICModelLadderon::baseFullness]);
    } catch (const CException&) {
        // The set is the user's to choose then; the import stands.
    }
}

} // namespace kv
