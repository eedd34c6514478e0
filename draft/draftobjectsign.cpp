// The text sign: its "%VAR" parts, anchor and drawing.

#include "draft/draft.h"
#include "draft/draftobject.h"

#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomline.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <cmath>

// Places a text relative to another draft record and fills its "%VAR" parts with calculated
// numbers. The source text stays as written; UpdateText derives the shown text from it and gathers
// the names used, and Draw reuses that shown text until it is empty. The anchor and the extra
// records are held as handles and resolved at each use, so a record that has left the draft simply
// yields no object.
KV_IMPLEMENT_SERIAL(CICDraftObjectSign, CICDraftObject, 1)

namespace {

const QString kVar = QStringLiteral("%VAR");

// The words of an expression: cut at any of " ,;.+-*/()^|\", the rest
// trimmed at its left after each cut.
QStringList ExpressionWords(const QString& expression)
{
    static const QString separators = QStringLiteral(" ,;.+-*/()^|\\");
    QStringList words;
    QString rest = expression;
    while (!rest.isEmpty()) {
        // Only the first separator is cut in each pass, so "A + B" gives "A", an empty word and
        // "B". Callers have to skip empty words.
        int cut = -1;
        for (int i = 0; i < rest.size(); ++i) {
            if (separators.contains(rest.at(i))) {
                cut = i;
                break;
            }
        }
        if (cut < 0) {
            words << rest;
            break;
        }
        words << rest.left(cut);
        rest = rest.mid(cut + 1);
        while (!rest.isEmpty() && rest.at(0).isSpace())
            rest.remove(0, 1);
    }
    return words;
}

// The next "%VAR expr%" part of text: its start, its closing "%" and the
// expression; false when there is none.
bool NextVarPart(const QString& text, int& start, int& close, QString& expression)
{
    // The search starts at the beginning of the text every time. A caller that loops must remove
    // or replace the part it was given, or it gets the same one again.
    start = int(text.indexOf(kVar));
    if (start < 0)
        return false;
    // The 4 is the length of "%VAR". In "L=%VAR A+1% cm" the part starts at 2 and closes at 10,
    // and the expression is " A+1" with its leading space.
    close = int(text.indexOf(QLatin1Char('%'), start + 4));
    if (close < 0)
        return false;
    expression = text.mid(start + 4, close - start - 4);
    return true;
}

} // namespace

void CICDraftObjectSign::CopyData(CICDataObject* source)
{
    CICDraftObject::CopyData(source);
    auto* other = dynamic_cast<CICDraftObjectSign*>(source);
    if (other == nullptr || other == this)
        return;
    // The list of reported errors is not among the copied fields, so the copy reports its own
    // errors.
    m_dOffsetX = other->m_dOffsetX;
    m_dOffsetY = other->m_dOffsetY;
    m_anchor = other->m_anchor;
    m_strSource = other->m_strSource;
    m_strShown = other->m_strShown;
    m_dAngle = other->m_dAngle;
    for (int i = 0; i < 4; ++i)
        m_arExtraTexts[i] = other->m_arExtraTexts[i];
    m_arExtraRecords = other->m_arExtraRecords;
    m_arVariableNames = other->m_arVariableNames;
}

QString CICDraftObjectSign::GetInfoText()
{
    return m_pGeom ? CICDraftObject::GetInfoText() : m_strShown;
}

BYTE* CICDraftObjectSign::GetExtraRecord(int i) const
{
    if (i < 0 || i >= int(m_arExtraRecords.size()))
        throw CInvalidArgException();
    return m_arExtraRecords[size_t(i)].Get();
}

const QString& CICDraftObjectSign::GetExtraText(int i) const
{
    if (i < 0 || i >= 4)
        throw CInvalidArgException();
    return m_arExtraTexts[i];
}

void CICDraftObjectSign::SetExtraText(int i, const QString& text)
{
    if (i < 0 || i >= 4)
        throw CInvalidArgException();
    m_arExtraTexts[i] = text;
}

CICDraftObject* CICDraftObjectSign::AnchorObject() const
{
    // Get answers null for a record that is gone, and the draft is needed to turn a record into
    // its object.
    BYTE* record = m_anchor.Get();
    CICDraft* draft = m_anchor.GetDraft();
    return record != nullptr && draft != nullptr ? draft->GetObjectOf(record) : nullptr;
}

int CICDraftObjectSign::GetAnchorPoint(CICGeomPoint* point) const
{
    CICDraftObject* anchor = AnchorObject();
    if (anchor == nullptr || point == nullptr)
        return 0;
    double x = 0, y = 0;
    // A point anchor gives its own position, a line or detal the middle of its extent. The offsets
    // are then added: (100, 50) with offsets 5 and -3 gives (105, 47). On a return of 0 the
    // caller's point is unchanged.
    if (anchor->IsPoint()) {
        const auto* p = static_cast<const CICGeomPoint*>(anchor->GetGeom());
        x = p->x;
        y = p->y;
    } else if (anchor->IsLine() || anchor->IsDetal()) {
        if (!anchor->GetExtentMiddle(&x, &y))
            return 0;
    } else {
        return 0;
    }
    point->x = x + m_dOffsetX;
    point->y = y + m_dOffsetY;
    return 1;
}

int CICDraftObjectSign::RefersToRecord(const BYTE* record) const
{
    if (record == nullptr)
        return 0;
    if (m_anchor.Refers(record))
        return 1;
    for (const CICDraftRecordRef& ref : m_arExtraRecords) {
        if (ref.Refers(record))
            return 1;
    }
    return 0;
}

void CICDraftObjectSign::AddNamesOf(const QString& expression, bool variablesToo)
{
    CICDraft* draft = GetDraft();
    CICDraftInterpreterLink* link = draft != nullptr ? draft->GetInterpreter() : nullptr;
    for (const QString& word : ExpressionWords(expression)) {
        if (word.isEmpty() || m_arVariableNames.contains(word))
            continue;
        // Names known to the interpreter are taken first; draft objects are looked up only when
        // the caller asks for variables too. Without a draft nothing is added.
        bool named = link != nullptr && link->IsFormulaName(word);
        if (!named && variablesToo && draft != nullptr) {
            CICDraftObject* object = draft->FindObject(word);
            named = object != nullptr && object->IsVariable();
        }
        if (named)
            m_arVariableNames << word;
    }
}

void CICDraftObjectSign::ReportCalcError(const QString& message)
{
    // Drawing repeats the calculation on every repaint: each error is shown
    // once, in the output window when the document has one.
    if (m_arReportedErrors.contains(message))
        return;
    m_arReportedErrors << message;
    CICDraft* draft = GetDraft();
    if (draft != nullptr && draft->GetInterpreter() != nullptr)
        draft->GetInterpreter()->ReportToOutput(message);
    else
        kv::MessageBox(message, kv::MsgOk);
}

void CICDraftObjectSign::UpdateText()
{
    m_strShown = m_strSource;
    CICDraft* draft = GetDraft();
    CICDraftInterpreterLink* link = draft != nullptr ? draft->GetInterpreter() : nullptr;
    CICDraftCalculator* calculator = link != nullptr ? link->GetCalculator() : nullptr;
    int start = 0, close = 0;
    QString expression;
    // The names of every item, for the edit from the drawing.
    m_arVariableNames.clear();
    // Each pass replaces the first remaining part. The number put in has no "%", so the next
    // search does not take it for a part.
    while (NextVarPart(m_strShown, start, close, expression)) {
        QString replacement;
        // An empty expression, or one ending in "-", is not calculated and its part vanishes from
        // the text. Any other part becomes a whole number, which is 0 when there is no calculator
        // or the calculation fails.
        if (!expression.isEmpty() && !expression.endsWith(QLatin1Char('-'))) {
            int value = 0;
            try {
                // In the document's unit, as the user reads a length.
                if (calculator != nullptr)
                    value = RoundToInt(calculator->Calculate(expression));
            } catch (const CICException& e) {
                ReportCalcError(e.GetErrorMessage());
                value = 0;
            }
            replacement = kv::Sprintf(QStringLiteral("%d"), value);
        }
        AddNamesOf(expression, false);
        m_strShown.replace(start, close - start + 1, replacement);
    }
}

void CICDraftObjectSign::CollectVariableNames(const QString& text)
{
    m_arVariableNames.clear();
    QString work = text;
    int start = 0, close = 0;
    QString expression;
    while (NextVarPart(work, start, close, expression)) {
        // The part leaves the working copy before its names are looked up, so the loop moves on
        // even when the lookup throws. The shown text is not touched.
        work.remove(start, close - start + 1);
        try {
            AddNamesOf(expression, true);
        } catch (const CICException& e) {
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOkCancel);
        }
    }
}

void CICDraftObjectSign::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (dv == nullptr)
        return;
    // The sign is drawn as kind 11, so the view must know at least 12 kinds before that index is
    // used.
    if (dv->GetKindCount() < 12)
        throw CInvalidArgException();
    if (!dv->IsKindDrawn(11))
        return;
    CICGeomPoint anchor(0, 0);
    // The result is not checked: without a usable anchor the point stays at (0, 0) and the sign is
    // drawn there.
    GetAnchorPoint(&anchor);
    // Text already worked out is reused, so a changed source shows up only after UpdateText has
    // run or the shown text was emptied. If the text is still empty, the anchor's name stands in.
    if (m_strShown.isEmpty() && !m_strSource.isEmpty())
        UpdateText();
    QString text = m_strShown;
    if (text.isEmpty()) {
        if (CICDraftObject* object = AnchorObject())
            text = object->GetName();
    }
    // The segment only gives the text a place and a direction: it is one unit long along x and is
    // then turned about the anchor by the sign's angle.
    CICGeomSegment base(anchor.x, anchor.y, anchor.x + 1.0, anchor.y);
    base.Rotate(m_dAngle, anchor.x, anchor.y);

    CICSelectedPen pen(dv, 11, nullptr, dc);
    anchor.DrawMarker(dc, dv);
    dv->DrawTextOnSegment(text, &base, dc, dv->m_pParams != nullptr ? &dv->m_pParams->m_inscriptions : nullptr, 0);
    for (const CICDraftRecordRef& ref : m_arExtraRecords) {
        BYTE* record = ref.Get();
        // A handle that yields a record was set with a draft as well, so GetDraft needs no test
        // here.
        CICDraftObject* object = record != nullptr ? ref.GetDraft()->GetObjectOf(record) : nullptr;
        if (object == nullptr)
            continue;
        if (object->IsPoint())
            static_cast<CICGeomPoint*>(object->GetGeom())->DrawMarker(dc, dv);
        else if (object->IsLine())
            static_cast<CICGeomLine*>(object->GetGeom())->DrawWhole(dc, dv);
    }
}
