/*
 * Turns the answers about a dart into a block of rows that assigns the turn angle to a variable,
 * rotates the chosen contour about the centre by it, and draws two segments from the centre.
 * AcceptInput collects the leading answers and then contour objects until an empty text, which
 * calls WriteOperator. That method composes its rows as text and takes only the sign of the angle
 * from the geometry.
 */
#include "masters/masterdart.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterpoints.h"
#include "masters/mastertools.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

namespace {

using kv::masters::PointGeom;

// The answers are read as they were typed: "1" is yes, any other text no.
bool Is(const QString& answer, const char* text)
{
    return answer == QLatin1String(text);
}

} // namespace

CICMasterOperatorMultipleDart::CICMasterOperatorMultipleDart(CICInterpretator& interpreter,
                                                             CICInterpreterDocument* document, CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, kv::LoadStr(IDS_TITLE))
{
    CICMasterOperatorMultipleDart::InitOperands();
}

void CICMasterOperatorMultipleDart::InitOperands()
{
    First(6, IDS_CENTRE)
        ->NextOperand(6, IDS_FIXED_EDGE)
        ->NextOperand(6, IDS_SECOND_EDGE)
        ->NextOperand(6, IDS_NEW_POSITION)
        ->NextOperand(23, IDS_WHOLE_DART)
        ->NextOperand(21, IDS_AMOUNT_UNIT)
        ->NextOperand(21, IDS_AMOUNT)
        ->NextOperand(23, IDS_KEEP_CONTOUR)
        ->NextOperand(46, IDS_CONTOUR)
        ->AltOperand(46, IDS_CONTOUR)
        ->LoopBack(0);
}

void CICMasterOperatorMultipleDart::AcceptInput(const QString& input)
{
    const QString text = input.trimmed();
    const int n = m_nInputCount;
    // Each object of the contour once.
    CheckNotRepeated(LEADING_INPUTS, text);
    // Empty text ends the contour once it has an object; before that it goes to the base like any
    // other answer.
    if (n > LEADING_INPUTS && text.isEmpty()) {
        WriteOperator();
        return;
    }
    CICMasterOperatorMultiple::AcceptInput(text);
    // The whole dart: its angle in percent, 100 of it, answered at once
    // and said so; each is a step, put back on the line by a step back.
    if (n == 4 && m_nInputCount == 5 && Is(m_arInputs[4], "1")) {
        CICMasterOperatorMultiple::AcceptInput(QStringLiteral("1"));
        CICMasterOperatorMultiple::AcceptInput(QStringLiteral("100"));
    }
}

void CICMasterOperatorMultipleDart::WriteOperator()
{
    if (m_nInputCount <= LEADING_INPUTS)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICDraft* draft = Draft();
    const QString s = QStringLiteral(";");
    const QString& c = m_arInputs[0];
    const QString& e1 = m_arInputs[1];
    const QString& e2 = m_arInputs[2];
    const QString& q = m_arInputs[3];
    const QString& amount = m_arInputs[6];
    const QString measure = QStringLiteral("\\") + e1 + s + c + s + e2 + s + QStringLiteral("о\\");
    QString angle = measure;
    // A whole dart, or a unit other than 0 to 3, keeps the measured angle. Unit 0 takes the amount
    // as the angle, and unit 1 with 50 gives 50/100 of the measure. Units 2 and 3 treat the amount
    // as an arc length and divide by the distance from the centre to e1 or to q: 10 at a distance
    // of 100 is 10*180/3.1416/100, about 5.73 degrees.
    if (!Is(m_arInputs[4], "1")) {
        const QString& unit = m_arInputs[5];
        if (Is(unit, "0"))
            angle = amount;
        else if (Is(unit, "1"))
            angle = amount + QStringLiteral("/100*") + measure;
        else if (Is(unit, "2"))
            angle = amount + QStringLiteral("*180/3.1416/|") + e1 + s + c + QLatin1Char('|');
        else if (Is(unit, "3"))
            angle = amount + QStringLiteral("*180/3.1416/|") + q + s + c + QLatin1Char('|');
    }
    const CICGeomPoint* pc = PointGeom(FindObject(c));
    const CICGeomPoint* p1 = PointGeom(FindObject(e1));
    const CICGeomPoint* p2 = PointGeom(FindObject(e2));
    if (pc != nullptr && p1 != nullptr && p2 != nullptr) {
        // The cross product of the two edges over a divisor of at least 1, which keeps its sign
        // and rules out division by zero. For c (0,0), e1 (1,0) and e2 (0,1) it is 1, so the angle
        // gets a minus.
        const double w = ((p1->x - pc->x) * (p2->y - pc->y) - (p1->y - pc->y) * (p2->x - pc->x))
            / std::max({std::fabs(p2->x - pc->x), std::fabs(p2->y - pc->y), 1.0});
        if (w > 0)
            angle.prepend(QLatin1Char('-'));
    }
    const QString variable = kv::FormatStr(IDS_ANGLE_VARIABLE, c);
    const QStringList contour = m_arInputs.mid(LEADING_INPUTS, m_nInputCount - LEADING_INPUTS);

    std::vector<Row> rows;
    rows.push_back({-1, BeginText()});
    rows.push_back({OP_ASSIGN, variable + QLatin1Char(' ') + angle});
    // This point is made from q with offsets of zero and turned in its place, so q itself stays as
    // the end of the first segment.
    const QString moved = draft->NewPointName(1);
    rows.push_back({OP_POINT, moved + QLatin1Char(' ') + q + QStringLiteral(" 0 0")});
    // With the contour kept, the objects are turned as copies, so the moved point needs a rotate
    // row of its own; otherwise it goes at the end of the contour's row.
    if (Is(m_arInputs[7], "1")) {
        QStringList turned;
        for (const QString& item : contour)
            turned << kv::masters::NameBeforeQualifier(item);
        const QString copies = FreeLetterName(turned);
        rows.push_back({OP_ROTATE_COPY, QStringList({c, variable, copies}).join(QLatin1Char(' ')) + QLatin1Char(' ')
                                            + contour.join(QLatin1Char(' '))});
        rows.push_back({OP_ROTATE, c + QLatin1Char(' ') + variable + QLatin1Char(' ') + moved});
    } else {
        rows.push_back({OP_ROTATE, c + QLatin1Char(' ') + variable + QLatin1Char(' ') + contour.join(QLatin1Char(' '))
                                       + QLatin1Char(' ') + moved});
    }
    rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + c + QLatin1Char(' ') + q});
    rows.push_back({OP_SEGMENT, draft->NewLineName(1) + QLatin1Char(' ') + c + QLatin1Char(' ') + moved});
    // The variable is deleted only after the rows that read it.
    rows.push_back({OP_DELETE, variable});
    rows.push_back({-1, EndText()});
    WriteBlock(rows);
}
