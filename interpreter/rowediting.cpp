// Small jobs on the current row and on the size-sign set: typed text added
// to the operands, operands naming missing objects removed, the last piece
// name, unused heights and the trios of a model file.

#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "geometry/textfunctions.h"
#include "interpreter/algorithm.h"

// Asks for the text before it looks at the algorithm, so a cancelled dialog changes nothing, and a
// missing algorithm or a current line outside the table drops the typed text.
void CICInterpretator::AppendTextToOperand(int mode)
{
    if (m_pDocument == nullptr)
        return;
    QString text;
    bool separate = false;
    if (!m_pDocument->InsertStringDialog(mode, &text, &separate))
        return;
    if (m_pAlgorithm == nullptr)
        return;
    const int line = m_pAlgorithm->GetCurrentLine();
    if (line < 0 || line >= m_pAlgorithm->GetNumRecords())
        return;
    m_pAlgorithm->GotoRecord(line);
    QString operand = m_pAlgorithm->GetOperand();
    // With the operand "A B" and the typed text "C", a separate item gives "A B C"; otherwise the
    // text joins the last item and gives "A BC".
    if (separate)
        operand += QLatin1Char(' ');
    m_pAlgorithm->Edit();
    m_pAlgorithm->SetOperand(operand + text);
    m_pAlgorithm->Post();
}

// Cuts the row's operand at blanks and drops items whose object the draft does not know; the
// result tells whether any was dropped. Items before `start` are kept without a lookup. With start
// 1 and no pairs, "X A B(1)" with A missing becomes "X B(1)".
bool CICInterpretator::WithoutMissingOperands(int line, int pairs, int start, QString* rewritten) const
{
    const QString text = m_pAlgorithm->GetOperandAt(line).trimmed();
    qsizetype pos = 0;
    auto nextItem = [&]() -> QString {
        const qsizetype blank = text.indexOf(QLatin1Char(' '), pos);
        const QString item = blank < 0 ? text.mid(pos) : text.mid(pos, blank - pos);
        pos = blank < 0 ? text.size() : blank + 1;
        return item;
    };
    // Every item keeps its qualifier unless the row is rewritten; a
    // rewritten row keeps the qualifiers of the objects that exist.
    bool changed = false;
    QStringList result;
    for (int i = 0; pos < text.size(); ++i) {
        QString item = nextItem();
        if (item.isEmpty())
            break;
        if (i >= start) {
            // The object is looked up by the name before the bracket, while the item kept in the
            // row still has its qualifier.
            const qsizetype open = item.indexOf(QLatin1Char('('));
            const QString name = open > 0 ? item.left(open) : item;
            const bool missing = m_pDraft->FindObject(name) == nullptr;
            if (missing) {
                item.clear();
                changed = true;
            }
            // In a paired list the item after an object belongs to it and is never looked up
            // itself. It is taken even when the object is missing, so both go together: "A 5 B 7"
            // without A becomes "B 7".
            if (pairs && pos < text.size()) {
                const QString partner = nextItem();
                if (!item.isEmpty())
                    item += QLatin1Char(' ') + partner;
            }
        }
        if (!item.isEmpty())
            result.append(item);
    }
    if (rewritten != nullptr)
        *rewritten = result.join(QLatin1Char(' '));
    return changed;
}

// A dry run of RemoveMissingOperands: the same position and the same scan, but with no place for
// the new text, so the row is left as it is.
int CICInterpretator::CanDeleteMissingOperands()
{
    int line = -1, pairs = 0, start = 0;
    return m_pDraft != nullptr && GetObjectListPosition(&line, &pairs, &start)
                   && WithoutMissingOperands(line, pairs, start, nullptr)
               ? 1
               : 0;
}

int CICInterpretator::RemoveMissingOperands()
{
    int line = -1;
    int pairs = 0;
    int start = 0;
    if (m_pDraft == nullptr || !GetObjectListPosition(&line, &pairs, &start))
        return 0;
    CloseDraftShowDialog();
    m_pAlgorithm->GotoRecord(line);
    QString rewritten;
    // Nothing missing means the row is never put into editing.
    if (!WithoutMissingOperands(line, pairs, start, &rewritten))
        return 0;
    m_pAlgorithm->Edit();
    m_pAlgorithm->SetOperand(rewritten);
    m_pAlgorithm->Post();
    return 1;
}

// Walks upward from the row above the current line and gives the first item of the nearest piece
// operator. If that row has no operand the answer is empty; rows further up are not tried.
QString CICInterpretator::GetLastPieceOperand()
{
    if (m_pAlgorithm == nullptr)
        return QString();
    for (int row = m_pAlgorithm->GetCurrentLine() - 1; row >= 0; --row) {
        // The current line may lie beyond the table, so such rows are passed over instead of
        // ending the search.
        if (row >= m_pAlgorithm->GetNumRecords())
            continue;
        const int id = m_pAlgorithm->GetOperatorIdAt(row);
        if (id == 0 || !IsPieceOperator(id))
            continue;
        QStringList parts;
        SplitText(m_pAlgorithm->GetOperandAt(row), parts, QStringLiteral(" "), QStringLiteral("\""));
        return parts.isEmpty() ? QString() : parts.front();
    }
    return QString();
}

// A height counts as unused when there is no size-sign set, when no table exists for it at the
// base size and fullness, or when the trio list leaves it out. An empty trio list restricts
// nothing, so the answer is then 0.
int CICInterpretator::IsHeightUnused(int heightIndex)
{
    if (m_pSizeSigns == nullptr)
        return 1;
    if (!m_pSizeSigns->HasTableForTrio(m_pSizeSigns->GetBaseSizeIndex(), heightIndex,
                                       m_pSizeSigns->GetBaseFullnessIndex()))
        return 1;
    const QStringList heights = m_pSizeSigns->GetTrioHeights();
    if (heights.isEmpty())
        return 0;
    return heights.contains(m_pSizeSigns->GetParamValue(2, heightIndex)) ? 0 : 1;
}

void CICInterpretator::SelectModelTrios(const QString& modelFile, const QString& accordance, int value)
{
    if (m_pSizeSigns == nullptr || !m_pSizeSigns->HasGradingTables())
        RaiseInterpreterError(0, IDS_NO_GRADING_RULES);
    QString file = modelFile;
    // One leading backslash marks a path below the import folder, which is put in front of it; two
    // mark a network path, which stays as given.
    if (file.startsWith(QLatin1Char('\\')) && !file.startsWith(QStringLiteral("\\\\")))
        file.prepend(kv::ReadAlgorithmSettings().importPath);
    const QString table = accordance == u"-" ? QString() : accordance;

    // The model's trios first: the set's list is replaced only once the
    // file was read, so a failed load leaves it as it was.
    std::vector<CICInterpreterSizeSigns::Trio> found;
    if (!m_pSizeSigns->LoadModelTrios(file, table, value, &found))
        return;
    // Each range starts empty (0 to -1), so one that is not filled in gives the loops below no
    // rounds.
    int minS = 0, maxS = -1, minH = 0, maxH = -1, minF = 0, maxF = -1;
    m_pSizeSigns->GetIndexRanges(&minS, &maxS, &minH, &maxH, &minF, &maxF);
    if (!m_pSizeSigns->PrepareForModelTrios())
        return;
    QString baseSize;
    QString baseHeight;
    QString baseFullness;
    m_pSizeSigns->GetBaseTrio(&baseSize, &baseHeight, &baseFullness);

    std::vector<CICInterpreterSizeSigns::Trio> trios;
    for (int s = minS; s <= maxS; ++s)
        for (int h = minH; h <= maxH; ++h)
            for (int f = minF; f <= maxF; ++f) {
                // Runs for each combination in the ranges, before the comparison with the model,
                // so signs are also inserted for trios that the model turns out not to have.
                if (!m_pSizeSigns->InsertSizeSignsForTrio(s, h, f))
                    continue;
                CICInterpreterSizeSigns::Trio trio{m_pSizeSigns->GetParamValue(1, s),
                                                   m_pSizeSigns->GetParamValue(2, h),
                                                   m_pSizeSigns->GetParamValue(3, f), 0};
                // Trios are matched by their three value texts, not by indexes, since those from
                // the file carry no index into this set.
                const bool inModel = std::any_of(found.begin(), found.end(), [&](const auto& t) {
                    return t.size == trio.size && t.height == trio.height && t.fullness == trio.fullness;
                });
                if (!inModel)
                    continue;
                const bool base = trio.size == baseSize && trio.height == baseHeight && trio.fullness == baseFullness;
                trio.colour = base ? 255u : 65280u;
                trios.push_back(trio);
            }
    // A model with no matching trio leaves the list empty.
    m_pSizeSigns->SetTrioList(trios);
}
