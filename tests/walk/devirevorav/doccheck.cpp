/*
 * Turns a construction document into plain text lists and compares two such lists, so that a walk
 * can tell whether a step back or a written and reopened file brought the same document back. One
 * reading, DocState, takes the algorithm rows, the cursor line, the draft objects and the names
 * the draft would give next; the other, StoredState, takes rows, formulas, header fields, called
 * algorithms and size signs. Each comparison returns text with the differences, and an empty
 * string means none. The readers and comparers are tied by text formats: the first word of an
 * object line is its name, " -> " parts a next name from its key, and "|" parts the fields of a
 * formula. Changing a format in a reader means changing the code that splits it.
 */
#include "tests/walk/devirevorav/doccheck.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomobject.h"
#include "interpreter/algorithm.h"
#include "model/formulas.h"
#include "model/ladderon.h"
#include "model/model.h"
#include "model/sizesign.h"
#include "settings/nametemplet.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kvwalk {

namespace {

// Writes each row as operator id, a space and the operand, with "#" in front when it is commented
// out, so switching a row off counts as a difference: "5 т1 т2" against "#5 т1 т2". Empty rows
// between others stay, which keeps an index in this list equal to the row number in the algorithm;
// WithoutRow relies on that.
QStringList RowsOf(const CICAlgorithm& alg)
{
    QStringList rows;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        rows << (alg.GetIsComment(row) ? QStringLiteral("#") : QString()) + QString::number(alg.GetOperatorIdAt(row))
                + QLatin1Char(' ') + alg.GetOperandAt(row);
    // Empty rows at the end are the list's place to type, not rows.
    while (!rows.isEmpty() && (rows.back() == QStringLiteral("0 ") || rows.back() == QStringLiteral("#0 ")))
        rows.removeLast();
    return rows;
}

// The name must stay first and be followed by a space, because TakenOut cuts the name out at the
// first space. A row without an object gets " -" in place of its class.
QString ObjectText(const CICDraft& draft, int row)
{
    QString text = draft.GetNameAt(row);
    const CICDraftObject* object = draft.GetObjectAt(row);
    if (object == nullptr)
        return text + QStringLiteral(" -");
    text += QLatin1Char(' ') + object->GetRuntimeClass()->ClassName();
    // A variable is compared by its rounded value and returns here, before the geometry and the
    // hidden mark.
    if (const auto* variable = dynamic_cast<const CICDraftVariable*>(object))
        return text + QStringLiteral(" = ") + Rounded(variable->GetValue());
    if (const CICGeomObject* geom = object->GetGeom())
        text += QLatin1Char(' ') + GeomText(*geom);
    if (draft.GetIsComment(row))
        text += QStringLiteral(" hidden");
    return text;
}

// The first differences of two lists, at most a few, each with its place.
QString DiffLists(const QString& what, const QStringList& expected, const QStringList& actual)
{
    if (expected == actual)
        return QString();
    QStringList out;
    const qsizetype n = std::max(expected.size(), actual.size());
    // Stops after four differing places, so one row inserted near the top does not print the whole
    // list. For [a, b] expected and [a, c, d] got, it reports place 1 as b against c, place 2 as
    // (none) against d, and then the counts 2 and 3.
    for (qsizetype i = 0; i < n && out.size() < 4; ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        if (e != a)
            out << QStringLiteral("%1 %2: expected [%3], got [%4]").arg(what).arg(i).arg(e, a);
    }
    if (expected.size() != actual.size())
        out << QStringLiteral("%1: %2 expected, %3 got").arg(what).arg(expected.size()).arg(actual.size());
    return out.join(QLatin1Char('\n'));
}

// Drops the empty parts, so comparisons that all found nothing join to an empty string and not to
// bare line breaks, which a caller would take for a failure.
QString Join(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QLatin1Char('\n'));
}

} // namespace

QString Rounded(double v)
{
    // A tenth of a unit: the same construction run twice lands within it.
    const double r = std::round(v * 10.0) / 10.0;
    // Negative zero equals 0.0 and is replaced by it: -0.04 rounds to -0.0 and would otherwise
    // print as "-0.0", differing from "0.0" for the same place.
    return QString::number(r == 0.0 ? 0.0 : r, 'f', 1);
}

// Describes a shape by its class and rounded extent only, so two shapes of one class with the same
// extent read alike. The extent call fills x0, x1, y1, y0 in that order, while the text gives the
// corner x0 y0 and then x1 y1.
QString GeomText(const CICGeomObject& geom)
{
    double x0 = 0, x1 = 0, y1 = 0, y0 = 0;
    geom.GetExtent(&x0, &x1, &y1, &y0, 0);
    return QStringLiteral("%1(%2 %3 %4 %5)")
        .arg(geom.GetRuntimeClass()->ClassName(), Rounded(x0), Rounded(y0), Rounded(x1), Rounded(y1));
}

DocState ReadDocState(CVuredaruzazDoc& doc)
{
    DocState state;
    state.rows = RowsOf(doc.m_algorithm);
    state.line = doc.m_algorithm.GetCurrentLine();
    CICDraft* draft = doc.GetCurrentDraft();
    // Without a current draft the objects and next names stay empty, and only the rows and the
    // cursor line are compared.
    if (draft == nullptr)
        return state;
    for (int row = 0; row < draft->GetNumRecords(); ++row)
        state.objects << ObjectText(*draft, row);
    // Asked of a copy, as the next row or master asks: with the counts of
    // the row before forgotten (a master's suggestion counts until then).
    // Asking the templet itself would take the name.
    const CICNameTemplet& templet = draft->GetNameTemplet();
    // Every question gets its own copy, so a name taken by one answer does not shift the answer to
    // the next.
    auto ask = [&templet](const std::function<QString(CICNameTemplet&)>& next) {
        CICNameTemplet copy = templet;
        copy.ResetUsedNames();
        return next(copy);
    };
    state.nextNames << QStringLiteral("point -> ") + ask([](CICNameTemplet& t) { return t.NextPointName(1); })
                    << QStringLiteral("line -> ") + ask([](CICNameTemplet& t) { return t.NextLineName(1); })
                    << QStringLiteral("sheet -> ") + ask([](CICNameTemplet& t) { return t.NextSheetName(); })
                    << QStringLiteral("surface -> ") + ask([](CICNameTemplet& t) { return t.NextSurfaceName(); })
                    << QStringLiteral("letter -> ") + ask([](CICNameTemplet& t) { return t.NextLetterName(); });
    for (const QString& prefix : templet.GetPrefixes())
        state.nextNames << QStringLiteral("point %1 -> ").arg(prefix)
                + ask([&prefix](CICNameTemplet& t) { return t.NextPointName(prefix, 0); });
    return state;
}

// The cursor line is compared beside the rows, so a step that restores the rows but leaves the
// cursor elsewhere still shows.
QString DiffRows(const DocState& expected, const DocState& actual)
{
    QString line;
    if (expected.line != actual.line)
        line = QStringLiteral("cursor line: expected %1, got %2").arg(expected.line).arg(actual.line);
    return Join({DiffLists(QStringLiteral("row"), expected.rows, actual.rows), line});
}

QString DiffNextNames(const DocState& expected, const DocState& actual)
{
    // A prefix the templet has not met gives its first name, "т1" for "т":
    // a prefix met and given back gives the same.
    auto names = [](const DocState& state) {
        // Keyed by the text before " -> ", so the order of the lines does not matter; TakenOut
        // appends its replaced lines at the end and depends on this.
        QMap<QString, QString> byTemplate;
        for (const QString& line : state.nextNames)
            byTemplate.insert(line.section(QStringLiteral(" -> "), 0, 0), line.section(QStringLiteral(" -> "), 1));
        return byTemplate;
    };
    QMap<QString, QString> e = names(expected);
    QMap<QString, QString> a = names(actual);
    QStringList out;
    // Keys of both sides are taken, since a prefix may be known to just one of them.
    QStringList keys = e.keys() + a.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        // Only keys with a prefix get a default: "point т" gives "т1", so a side lacking that key
        // equals one that has "т1" but differs from one at "т2". The plain key "point" has no
        // trailing space and defaults to empty.
        const QString first = key.startsWith(QStringLiteral("point ")) ? key.mid(6) + QLatin1Char('1') : QString();
        const QString en = e.value(key, first);
        const QString an = a.value(key, first);
        if (en != an)
            out << QStringLiteral("next name of %1: expected [%2], got [%3]").arg(key, en, an);
    }
    return out.join(QLatin1Char('\n'));
}

QString DiffDocStates(const DocState& expected, const DocState& actual)
{
    return Join({DiffRows(expected, actual), DiffLists(QStringLiteral("draft object"), expected.objects, actual.objects),
                 DiffNextNames(expected, actual)});
}

// Works on its own copy. A row outside the list, such as -1 or one of the trimmed empty rows at
// the end, leaves the state as it was.
DocState WithoutRow(DocState expected, int row)
{
    if (row >= 0 && row < expected.rows.size())
        expected.rows.removeAt(row);
    return expected;
}

// Builds the state to expect once the given row has been taken out: objects and cursor line as
// they stood at that row, and the rows of the later state without it. Next names may differ from
// the earlier state only where the row itself accounts for the name; then the actual answer is
// accepted.
DocState TakenOut(DocState atRow, const DocState& withRow, const DocState& actual, int row)
{
    atRow.rows = WithoutRow(withRow, row).rows;
    auto names = [](const QStringList& objects) {
        QSet<QString> out;
        for (const QString& object : objects)
            out.insert(object.section(QLatin1Char(' '), 0, 0));
        return out;
    };
    // The template gives back the number a name has after its prefix,
    // whatever follows it: "т9_а" gives т9 back.
    QSet<QString> madeByRow;
    // Names present with the row and absent before it are the ones the row made.
    for (const QString& name : names(withRow.objects) - names(atRow.objects)) {
        madeByRow.insert(name);
        const qsizetype digit = std::find_if(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) - name.begin();
        qsizetype end = digit;
        while (end < name.size() && name[end] >= u'0' && name[end] <= u'9')
            ++end;
        // Needs both a prefix and a digit, so "9а" or "та" adds nothing more than itself. Going
        // through a number drops leading zeros: "т09" adds "т9".
        if (digit > 0 && digit < name.size())
            madeByRow.insert(name.left(digit) + QString::number(name.mid(digit, end - digit).toLongLong()));
    }
    // A letter name the row took stays taken by the operators run before:
    // the one after it comes next.
    for (const QString& operand : withRow.rows.value(row).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1))
        if (std::all_of(operand.begin(), operand.end(), [](QChar c) { return c >= u'а' && c <= u'я'; }))
            madeByRow.insert(CICNameTemplet().IncrementLetterName(operand));
    // Nor does a step back give back a letter that a row taken out by an
    // earlier one took: the letter before the step stays next.
    for (const QString& next : withRow.nextNames)
        if (next.startsWith(QStringLiteral("letter -> ")))
            madeByRow.insert(next.section(QStringLiteral(" -> "), 1));
    for (const QString& next : actual.nextNames) {
        const QString key = next.section(QStringLiteral(" -> "), 0, 0);
        // A next name the row does not explain keeps its earlier expectation, so DiffNextNames
        // still reports it if it changed.
        if (!madeByRow.contains(next.section(QStringLiteral(" -> "), 1)))
            continue;
        atRow.nextNames.erase(std::remove_if(atRow.nextNames.begin(), atRow.nextNames.end(),
                                             [&key](const QString& line) {
                                                 return line.section(QStringLiteral(" -> "), 0, 0) == key;
                                             }),
                              atRow.nextNames.end());
        atRow.nextNames << next;
    }
    return atRow;
}

StoredState ReadStoredState(CVuredaruzazDoc& doc)
{
    StoredState state;
    state.rows = RowsOf(doc.m_algorithm);
    const CICFormulas& formulas = doc.m_formulas;
    for (int row = 0; row < formulas.GetNumRecords(); ++row) {
        QStringList fields;
        // The order of the fields is fixed by DiffStoredStates, which finds the type as the fourth
        // field and the name and definition as the first two.
        for (int field : {CICFormulas::fldName, CICFormulas::fldDef, CICFormulas::fldFormula, CICFormulas::fldType,
                          CICFormulas::fldFolder})
            fields << formulas.GetText(row, field);
        state.formulas << (formulas.GetIsComment(row) ? QStringLiteral("#") : QString()) + fields.join(QLatin1Char('|'));
    }
    state.description = doc.m_strDescription;
    state.unitIndex = doc.m_nUnitIndex;
    state.flags = doc.m_nFlags;
    state.locked = doc.m_bLocked;
    // Each called algorithm becomes a single string, so a change in one of its rows shows as a
    // difference of the whole algorithm.
    for (const auto& called : doc.m_arCalled)
        state.called << RowsOf(*called).join(QLatin1Char('/'));
    state.modules = int(doc.m_arModules.size());
    const CICModelLadderon* own = formulas.GetOwnLadderon();
    // The set's signs are read only when the document has a set of its own and the model's current
    // index is negative. Otherwise the list stays empty, and DiffStoredStates compares the
    // size-sign rows in full.
    if (own != nullptr && doc.m_model.m_nCurrentLadderon < 0) {
        const CICSizeSign& signs = own->GetLadderon().GetSizeSigns();
        const CICField* calc = signs.GetField(CICSizeSign::fldCalcValue);
        for (int i = 0; i < signs.GetNumRecords(); ++i)
            if (!calc->GetIsNull(signs.GetRecordPtr(i)))
                state.setSizeSigns << signs.GetName(i) + QLatin1Char('|') + signs.GetDef(i);
    }
    return state;
}

// What a file exported for older versions should read back as: no modules, and everything else
// exactly as written.
StoredState ExportedForOldVersions(StoredState written)
{
    written.modules = 0;
    return written;
}

QString DiffStoredStates(const StoredState& written, const StoredState& read)
{
    QStringList header;
    auto field = [&header](const char* name, const QString& w, const QString& r) {
        if (w != r)
            header << QStringLiteral("%1: written [%2], read [%3]").arg(QString::fromLatin1(name), w, r);
    };
    field("description", written.description, read.description);
    field("unit index", QString::number(written.unitIndex), QString::number(read.unitIndex));
    field("flags", QString::number(written.flags), QString::number(read.flags));
    field("locked", QString::number(written.locked), QString::number(read.locked));
    field("modules", QString::number(written.modules), QString::number(read.modules));
    // An open writes the size-sign rows afresh from a set that grades, in
    // its order: a row moved among them comes back where the set has it,
    // one taken out comes back, and their values are the set's.
    auto split = [](const QStringList& formulas, QStringList& ordinary, QStringList& sizeSigns) {
        // Type "s" marks a size-sign row. The ordinary formulas keep their order, so a moved one
        // is a difference, while the size signs are sorted and compared regardless of place.
        for (const QString& formula : formulas)
            (formula.section(QLatin1Char('|'), 3, 3) == QStringLiteral("s") ? sizeSigns : ordinary) << formula;
        sizeSigns.sort();
    };
    QStringList writtenFormulas, writtenSizeSigns, readFormulas, readSizeSigns;
    split(written.formulas, writtenFormulas, writtenSizeSigns);
    split(read.formulas, readFormulas, readSizeSigns);
    if (!read.setSizeSigns.isEmpty()) {
        // With a set present, its signs stand in for the written rows, and the rows read are cut
        // to name and definition to match: "Р1|рост|164|s|" becomes "Р1|рост". The values are thus
        // left out of the comparison.
        writtenSizeSigns = read.setSizeSigns;
        writtenSizeSigns.sort();
        for (QString& row : readSizeSigns)
            row = row.section(QLatin1Char('|'), 0, 1);
        // Sorted again because the cut lines can order differently from the full ones.
        readSizeSigns.sort();
    }
    return Join({DiffLists(QStringLiteral("row"), written.rows, read.rows),
                 DiffLists(QStringLiteral("formula"), writtenFormulas, readFormulas),
                 DiffLists(QStringLiteral("size-sign row"), writtenSizeSigns, readSizeSigns),
                 DiffLists(QStringLiteral("called algorithm"), written.called, read.called), header.join(QLatin1Char('\n'))});
}

} // namespace kvwalk
