/*
 * Computes the texts and document changes behind the small dialogs, without touching a window. The
 * value functions take the text of a box and return the text to show next, so they keep no state
 * between calls. For the additional properties, Read takes a snapshot of the document, the dialog
 * edits a copy, and Apply compares the two and writes only the differences. The path, size and
 * time functions turn plain values into display text.
 */
#include "vuredaruzaz/dialogrules.h"

#include "geometry/textfunctions.h"
#include "platform/strings.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDateTime>

// ------------------------------------------------------------ value dialogs

namespace ValueRules {

// At scale 100 a step is 0.10, or 1.00 with Shift, so "1.25" goes up to "1.35". At scale 1 the
// steps are 10 and 100. A direction of 0 counts as up.
QString DraftSignSpin(const QString& text, int direction, bool shift, int scale)
{
    int decimals = 0;
    switch (scale) {
    case 1: decimals = 0; break;
    case 10: decimals = 1; break;
    case 100: decimals = 2; break;
    // Leaving here also keeps a scale of 0 away from the division below.
    default: return text;
    }
    const double step = (shift ? 100.0 : 10.0) / scale;
    const double value = kv::ParseDouble(text) + (direction >= 0 ? step : -step);
    return kv::Sprintf(QStringLiteral("%.*f"), decimals, value);
}

QString IntegerSpin(const QString& text, int direction)
{
    const long long value = kv::ParseLong(text) + (direction >= 0 ? 1 : -1);
    return kv::Sprintf(QStringLiteral("%d"), value);
}

QString ReformatDecimalBox(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char(','), QLatin1Char('.'));
    // A blank box is left as it is, so that leaving it does not put a number there.
    if (result.trimmed().isEmpty())
        return result;
    QString formatted;
    FormatMinDecimals(5, kv::ParseDouble(result), &formatted);
    return formatted;
}

QString StepDecimalBox(const QString& text, double step, int direction)
{
    QString source = text;
    source.replace(QLatin1Char(','), QLatin1Char('.'));
    QString formatted;
    // Blank text gets no special treatment here, unlike in ReformatDecimalBox: a step always
    // writes a number.
    FormatMinDecimals(5, kv::ParseDouble(source) + (direction >= 0 ? step : -step), &formatted);
    return formatted;
}

QString DraftSignInitialText()
{
    return kv::Sprintf(QStringLiteral("%.*f"), 2, 0.0);
}

} // namespace ValueRules

// ------------------------------------------------------------ document properties

namespace DocPropertyRules {

CICDocAddProperties Read(const CVuredaruzazDoc& doc)
{
    CICDocAddProperties p;
    p.units = doc.m_nUnitIndex;
    p.grainDirection = doc.GetDefaultGrainDirection();
    p.faceDown = doc.GetPiecesFaceDown();
    // The two numbered piece options carry these meanings only through this mapping; Apply writes
    // them back by the same pairs, so both places must change together.
    p.strictInequalities = doc.GetPieceOption3();
    p.firstPointBase = doc.GetPieceOption4();
    return p;
}

bool Apply(CVuredaruzazDoc& doc, const CICDocAddProperties& before, const CICDocAddProperties& after,
           const std::function<void()>& closeModelWindows)
{
    bool clearModel = false;
    // The comparison is with the snapshot, not the document, so values the user left alone cause
    // no recalculation and no modified flag. A negative choice means none and is ignored.
    if (after.units != before.units && after.units >= 0) {
        // The draft's "$Denomination", the calculator's scale, the size
        // signs and formulas in the new units, and the draft again.
        doc.ChangeUnits(after.units);
        doc.SetModifiedFlag();
    }
    if (after.grainDirection != before.grainDirection && after.grainDirection >= 0) {
        doc.SetDefaultGrainDirection(after.grainDirection);
        doc.SetModifiedFlag();
        clearModel = true;
    }
    if (after.strictInequalities != before.strictInequalities) {
        doc.SetPieceOption3(after.strictInequalities != 0);
        doc.SetModifiedFlag();
    }
    if (after.firstPointBase != before.firstPointBase) {
        doc.SetPieceOption4(after.firstPointBase != 0);
        doc.SetModifiedFlag();
    }
    if (after.faceDown != before.faceDown) {
        doc.SetPiecesFaceDown(after.faceDown != 0);
        doc.m_model.SetFaceDown(after.faceDown);
        doc.SetModifiedFlag();
        clearModel = true;
    }
    if (clearModel) {
        // The windows close before the model is emptied, so none is left showing it. The callback
        // may be empty; the model is cleared all the same.
        if (closeModelWindows)
            closeModelWindows();
        doc.m_model.Clear();
        // Set again after Clear, from the document, so the emptied model agrees with the setting
        // even when only the grain direction changed.
        doc.m_model.SetFaceDown(doc.GetPiecesFaceDown());
    }
    return clearModel;
}

QString PathFolder(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The separator stays on the folder: "C:/work\coat.cnstr" gives "C:/work\". A bare file name
    // has no folder and gives an empty text.
    return cut < 0 ? QString() : path.left(cut + 1);
}

QString PathTitle(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "coat.v2.cnstr" gives "coat.v2".
    return dot < 0 ? name : name.left(dot);
}

QString SizeText(long long bytes)
{
    return kv::Sprintf(QStringLiteral("%d bytes"), bytes);
}

QString TimeText(long long time)
{
    // The time is in seconds since 1970; 0 and negative values count as not set.
    if (time <= 0)
        return QString();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    if (!local.isValid())
        return QString();
    return local.toString(QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
}

} // namespace DocPropertyRules
