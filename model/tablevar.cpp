/*
 * Finds the row or column of a table formula by testing a value against the headers from the first
 * on, reading them as closed intervals of numbers or of list positions.
 */
#include "model/tablevar.h"

#include "platform/strings.h"

KV_IMPLEMENT_SERIAL(CICTableVar, CICTextTable, 1)

namespace {

constexpr double kHeaderMargin = 1e-9;

double HeaderValue(const QString& text, const QStringList* positionValues)
{
    if (positionValues != nullptr)
        return double(positionValues->indexOf(text));
    return kv::ParseDouble(text);   // the number the text begins with, 0 when none
}

} // namespace

int CICTableVar::FindHeader(const QStringList& headers, double value, const QStringList* positionValues)
{
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QString& header = headers[i];
        const qsizetype dash = header.indexOf(QLatin1Char('-'));
        double low = 0;
        double high = 0;
        if (dash < 0) {
            low = high = HeaderValue(header, positionValues);
        } else {
            low = HeaderValue(header.left(dash), positionValues);
            high = HeaderValue(header.mid(dash + 1), positionValues);
        }
        // With the list S, M, L the header "M-X" reads as 1 to -1, X being absent, and becomes 1
        // to 1.
        if (positionValues != nullptr && high < low)
            high = low;
        // Where ranges touch, the earlier header wins: 48 with "44-48" and "48-52" gives index 0.
        if (value - low > -kHeaderMargin && value - high < kHeaderMargin)
            return int(i);
    }
    return -1;
}
