/*
 * Supplies the checks and texts for wizards that create a new algorithm file. Sizes arrive in
 * display units, and CICWizardUnits carries the factor that turns them into internal 0.1 mm units,
 * so limits are kept internally and divided by it for display. Each check returns an empty string
 * on success or a message to show, and sets the focus field to match. Apart from the brief file
 * probe in CheckNewFile, the functions keep no state, so the caller holds the answers and passes
 * them in again for the operands and summary.
 */
#include "vuredaruzaz/wizardrules.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QFile>

CICWizardUnits CICWizardUnits::ForCode(int units)
{
    CICWizardUnits u;
    CICParamsCommon::GetUnitsInfo(units, &u.factor, &u.caption, &u.decimals);
    // The size functions divide by this factor, so zero or a negative value is replaced by 1.
    if (u.factor <= 0)
        u.factor = 1.0;
    return u;
}

namespace WizardRules {

QString NewFilePath(const QString& folder, const QString& name)
{
    QString base = folder;
    // An empty folder gets no slash, which keeps the path relative instead of pointing at the
    // root.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name + QStringLiteral(".cnstr");
}

QString CheckNewFile(const QString& folder, const QString& name, Field* focus)
{
    *focus = FieldName;
    if (name.isEmpty())
        return kv::LoadStr(IDS_EMPTY_NEW_NAME);
    const QString path = NewFilePath(folder, name);
    {
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly))
            return kv::FormatStr(IDS_EXISTS, name, folder);
    }
    QFile test(path);
    // NewOnly makes the open fail if the file exists, so one that could not be read above is
    // refused here, not truncated.
    if (!test.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return kv::FormatStr(IDS_CANNOT_CREATE, path, test.errorString());
    test.close();
    test.remove();
    *focus = FieldNone;
    return QString();
}

double InitialSheetSize(const CICWizardUnits& units)
{
    // With a factor of 10 (millimetres) this gives 1200.
    return 12000.0 / units.factor;
}

double MinimumSheetSize(const CICWizardUnits& units)
{
    return 100.0 / units.factor;
}

QString CheckSheet(const QString& name, double width, double height, const CICWizardUnits& units, Field* focus)
{
    *focus = FieldName;
    if (name.isEmpty())
        return kv::LoadStr(IDS_EMPTY_SHEET_NAME);
    // Used only in the messages; the test itself multiplies back by the factor.
    const double minimum = MinimumSheetSize(units);
    const int d = units.decimals;
    const QString& u = units.caption;
    // Compared in internal units so that a typed minimum is not refused by
    // the rounding of the division.
    const auto below = [&units](double value) { return value * units.factor < 100.0 - 1e-9; };
    if (below(width)) {
        *focus = FieldWidth;
        return kv::FormatStr(IDS_BAD_WIDTH, d, width, u, d, minimum, u, d, minimum, u);
    }
    if (below(height)) {
        *focus = FieldHeight;
        return kv::FormatStr(IDS_BAD_HEIGHT, d, height, u, d, minimum, u, d, minimum, u);
    }
    *focus = FieldNone;
    return QString();
}

QString CheckPointName(const QString& name, Field* focus)
{
    *focus = name.isEmpty() ? FieldName : FieldNone;
    return name.isEmpty() ? kv::LoadStr(IDS_EMPTY_POINT_NAME) : QString();
}

void FirstPointPosition(int index, double width, double height, double* x, double* y)
{
    static const double xs[3] = {0.1, 0.5, 0.9};
    static const double ys[3] = {0.9, 0.5, 0.1};
    // Positions run row by row, and an index outside 0-8 falls back to 0. Index 5 gives column 2
    // and row 1, so x is 0.9 of the width and y 0.5 of the height.
    const int i = (index >= 0 && index <= 8) ? index : 0;
    *x = xs[i % 3] * width;
    *y = ys[i / 3] * height;
}

QString PositionText(int index)
{
    // The nine position strings need consecutive ids, 16718 to 16726, in the same order as
    // FirstPointPosition.
    return kv::LoadStr(IDS_POSITION_FIRST + unsigned((index >= 0 && index <= 8) ? index : 0));
}

QString SheetOperand(const QString& name, double width, double height, int decimals)
{
    return kv::Sprintf(QStringLiteral("%s %.*f %.*f"), name, decimals, width, decimals, height);
}

QString FirstPointOperand(const QString& name, double x, double y, int decimals)
{
    return kv::Sprintf(QStringLiteral("%s - %.*f %.*f"), name, decimals, x, decimals, y);
}

QString SummaryNew(const NewSummary& s, const CICWizardUnits& u)
{
    const QString position = PositionText(s.position);
    // An empty set name drops the set and its three parameter pairs from the text.
    if (s.setName.isEmpty())
        return kv::FormatStr(IDS_SUMMARY_WITHOUT_SET, s.name, s.folder, s.sheetName, u.decimals, s.width, u.caption,
                             u.decimals, s.height, u.caption, s.pointName, position);
    return kv::FormatStr(IDS_SUMMARY_WITH_SET, s.name, s.folder, s.setName, s.paramNames[0], s.paramValues[0],
                         s.paramNames[1], s.paramValues[1], s.paramNames[2], s.paramValues[2], s.sheetName, u.decimals,
                         s.width, u.caption, u.decimals, s.height, u.caption, s.pointName, position);
}

QString SummaryFrom(const QString& name, const QString& folder, const QString& oldPath)
{
    return kv::FormatStr(IDS_SUMMARY_FROM, name, folder, oldPath);
}

} // namespace WizardRules
