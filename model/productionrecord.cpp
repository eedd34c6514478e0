// The model as text for the outside world: the production record (its
// grading frame, piece classes and trios sent to the dispatcher database
// as one call of its procedure) and the inscriptions of its pieces.

#include "model/model.h"

#include "geometry/exception.h"
#include "settings/databaseib.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Gives a class one fixed spelling: "FRONT" and "front" both become "Front". An empty class turns
// into two spaces, so it still takes up an entry in the list. The result is cut to 15 characters.
QString CapitalisedClass(const QString& cls)
{
    QString text = cls.isEmpty() ? QStringLiteral("  ") : cls.left(1).toUpper() + cls.mid(1).toLower();
    return text.left(15);
}

} // namespace

// Builds the statement and its parameters from the model's state. The checks on readiness, on
// being outdated, on the base trio and on the two list lengths come before the first write to *sql
// or *params, so a throw leaves both outputs as the caller passed them.
void CICModel::MakeProductionRecord(const QString& fullName, QString* sql, QVariantList* params) const
{
    QString name = fullName.left(150);
    const qsizetype slash = name.indexOf(QLatin1Char('\\'));
    // Upper case covers everything up to and including the first letter after the backslash. For
    // "anna\SKIRT" the slash is at 4 and head is 6, which gives "ANNA\Skirt"; without a slash only
    // the first letter is raised. The minimum keeps head inside a name that ends in the backslash.
    const qsizetype head = slash < 0 ? 1 : std::min<qsizetype>(slash + 2, name.size());
    name = name.left(head).toUpper() + name.mid(head).toLower();

    if (m_nReadyForProduction == 0)
        throw CICException(IDS_NOT_READY, name);
    if (m_bOutdated)
        throw CICException(IDS_OUTDATED, name);
    // The piece classes below are collected from this trio, so a base combination that matches
    // none of the model's trios stops the record here.
    const CICModelTrio* base = FindTrio(m_BaseTrio);
    if (!base)
        throw CICException(QStringLiteral("Model has no baseTrio!"));

    const QString time = QDateTime::fromSecsSinceEpoch(m_nModifyTime).toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
    const CICModelLadderon* ref = GetCurrentLadderon();
    const CICLadderon& set = ref->GetLadderon();
    // Turns an index of the set into its text: param 0 is the size, 1 the height, and any other
    // value the fullness. The text is cut to 8 characters, like the other parameter texts in the
    // record.
    auto value = [&](int param, int index) {
        const QString text = param == 0 ? set.GetParam1Value(index)
                             : param == 1 ? set.GetParam2Value(index)
                                          : set.GetParam3Value(index);
        return text.left(8);
    };

    // Only the base trio's classes are listed. Each entry is closed by a semicolon and the list
    // opens with one, so the classes FRONT and back give ";Front;Back;".
    QStringList classes;
    base->CollectPieceClasses(classes);
    QString classList = QStringLiteral(";");
    for (const QString& cls : classes)
        classList += CapitalisedClass(cls) + QLatin1Char(';');
    // An overlong list is refused and not cut, because a cut would drop or split entries
    // unnoticed. The trio list below follows the same rule.
    if (classList.size() > 2048)
        throw CICException(QStringLiteral("ModelClassesString %s is too long!"), classList);

    // Each trio adds six fields, its three indexes in the set and then its three texts. Size 88 at
    // index 1, height 164 at index 2 and fullness 2 at index 1 give ";1;2;1;88;164;2;". The
    // indexes are looked up with the full texts; only the written copies are cut to 8.
    QString trioList = QStringLiteral(";");
    for (const auto& trio : m_arTrios) {
        const CICModelTrioDef& def = trio->m_TrioDef;
        trioList += QString::number(set.FindSize(def.GetValue(0))) + QLatin1Char(';')
                    + QString::number(set.FindHeight(def.GetValue(1))) + QLatin1Char(';')
                    + QString::number(set.FindFullness(def.GetValue(2))) + QLatin1Char(';') + def.GetValue(0).left(8)
                    + QLatin1Char(';') + def.GetValue(1).left(8) + QLatin1Char(';') + def.GetValue(2).left(8)
                    + QLatin1Char(';');
    }
    if (trioList.size() > 2048)
        throw CICException(QStringLiteral("ModelParsString %s is too long!"), trioList);

    *sql = QStringLiteral("EXECUTE PROCEDURE algoritm_info_save(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, ?, ?, ?, ?, ?)");
    // The parameters are bound by position, so their order must follow the procedure's. Their
    // number must match the 26 question marks: 2 for name and time, 9 indexes, 3 base texts, 3
    // lower and 3 upper limits, and 6 closing values.
    params->clear();
    *params << name << time;
    for (int index : {CICModelLadderon::baseSize, CICModelLadderon::baseHeight, CICModelLadderon::baseFullness,
                      CICModelLadderon::minSize, CICModelLadderon::maxSize, CICModelLadderon::minHeight,
                      CICModelLadderon::maxHeight, CICModelLadderon::minFullness, CICModelLadderon::maxFullness})
        *params << ref->GetIndex(index);
    *params << m_BaseTrio.GetValue(0).left(8) << m_BaseTrio.GetValue(1).left(8) << m_BaseTrio.GetValue(2).left(8);
    *params << value(0, ref->GetIndex(CICModelLadderon::minSize)) << value(1, ref->GetIndex(CICModelLadderon::minHeight))
            << value(2, ref->GetIndex(CICModelLadderon::minFullness));
    *params << value(0, ref->GetIndex(CICModelLadderon::maxSize)) << value(1, ref->GetIndex(CICModelLadderon::maxHeight))
            << value(2, ref->GetIndex(CICModelLadderon::maxFullness));
    *params << m_strAuthor.left(20) << ref->m_strName.left(100) << 0 << QStringLiteral(";") << classList << trioList;
}

// ---------------------------------------------------------------- inscriptions

QString CICModel::ExpandPieceText(const CObject* piece, const CICModelTrioDef* trio, const QString& source) const
{
    // The replacements run one after another on the same text, so their order matters: whatever
    // one of them inserts is searched again by those that follow.
    QString text = source;
    // Without a trio the three parameter placeholders stay in the text. ComposeGroupText uses this
    // for the parts that are not tied to one combination.
    if (trio) {
        text.replace(QStringLiteral("%PARM1%"), trio->GetValue(0));
        text.replace(QStringLiteral("%PARM2%"), trio->GetValue(1));
        text.replace(QStringLiteral("%PARM3%"), trio->GetValue(2));
    }
    // A model without pieces is allowed: the counts become 0 and the name and class empty.
    const CICModelPieces* pieces = GetModelPieces();
    const int main = pieces ? pieces->GetMainCount(piece) : 0;
    const int mirrored = pieces ? pieces->GetMirrorCount(piece) : 0;
    text.replace(QStringLiteral("%MODEL%"), m_strName);
    text.replace(QStringLiteral("%DETAL%"), pieces ? pieces->GetName(piece) : QString());
    text.replace(QStringLiteral("%CLASS%"), pieces ? pieces->GetClassName(piece) : QString());
    // The closing percent sign is part of the search text, so "%AMOUNT%" does not match inside
    // "%AMOUNTZ%" or "%AMOUNTSUM%". Two main pieces and one mirrored give 2, 1 and 3.
    text.replace(QStringLiteral("%AMOUNT%"), QString::number(main));
    text.replace(QStringLiteral("%AMOUNTZ%"), QString::number(mirrored));
    text.replace(QStringLiteral("%AMOUNTSUM%"), QString::number(main + mirrored));
    // This comes after the names are filled in, so an "@" inside a model, piece or class name is
    // removed too.
    text.remove(QLatin1Char('@'));
    // The clock is read once, so date and time cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    text.replace(QStringLiteral("%DATE%"), now.toString(QStringLiteral("dd-MM-yyyy")));
    text.replace(QStringLiteral("%TIME%"), now.toString(QStringLiteral("HH:mm")));
    return pieces ? pieces->ExpandSubstr(piece, text) : text;
}

// Gathers the values of one parameter (kind 0 size, 1 height, 2 fullness) from the trios that
// agree with the given texts in the other two. The text passed for kind itself is ignored. Equal
// values are not merged.
void CICModel::CollectParamValues(const std::vector<const CICTrio*>& trios, int kind, QStringList& out,
                                  const QString& size, const QString& height, const QString& fullness) const
{
    out.clear();
    const CICLadderon& set = GetCurrentLadderon()->GetLadderon();
    const QString given[3] = {size, height, fullness};
    std::vector<int> indexes;
    for (const CICTrio* trio : trios) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            if (i != kind && trio->m_TrioDef.GetValue(i) != given[i])
                same = false;
        if (!same)
            continue;
        const QString value = trio->m_TrioDef.GetValue(kind);
        indexes.push_back(kind == 0 ? set.FindSize(value) : kind == 1 ? set.FindHeight(value) : set.FindFullness(value));
    }
    // Sorting by index keeps the set's own order. Sorted as texts, "100" would come before "88".
    std::sort(indexes.begin(), indexes.end());
    for (int index : indexes)
        out << (kind == 0 ? set.GetParam1Value(index) : kind == 1 ? set.GetParam2Value(index) : set.GetParam3Value(index));
}

// Writes one inscription for a piece shared by a group of trios. The template is split into head,
// middle and tail; only the middle names the combinations, and how it does so depends on how many
// parameters vary within the group.
void CICModel::ComposeGroupText(CObject* piece, const std::vector<const CICTrio*>& trios, const QString& templ) const
{
    const CICModelPieces* pieces = GetModelPieces();
    // This exit comes before the check for an empty group, so a piece that is not to be inscribed
    // has its text cleared even when no trios are given.
    if (pieces && !pieces->IsInscribed(piece)) {
        pieces->SetInscription(piece, QString());
        return;
    }
    // The caller gives the draw parameters' template (the program's own
    // only without them); an emptied one has no "@" and keeps no tail.
    const QString& text = templ;
    QString head, middle, tail;
    const QStringList parts = text.split(QLatin1Char('@'));
    // Exactly two "@" are needed to split the template. With any other number the whole template
    // is set aside, and the head and middle below are used with an empty tail.
    if (text.count(QLatin1Char('@')) == 2) {
        head = parts[0];
        middle = parts[1];
        tail = parts[2];
    } else {
        head = QStringLiteral("%MODEL% %DETAL%");
        middle = QStringLiteral("%PARM1%-%PARM2%-%PARM3%");
    }
    if (trios.empty())
        throw CInvalidArgException();
    const CICModelTrioDef& first = trios.front()->m_TrioDef;
    const QString s = first.GetValue(0), h = first.GetValue(1), f = first.GetValue(2);
    int minS = 0, maxS = 0, minH = 0, maxH = 0, minF = 0, maxF = 0;
    const CICLadderon& set = GetCurrentLadderon()->GetLadderon();
    GetIndexRangesOf(set, trios, &minS, &maxS, &minH, &maxH, &minF, &maxF);
    // A parameter counts as fixed when every trio has exactly the same text for it as the first
    // one.
    auto fixed = [&](int kind) {
        for (const CICTrio* trio : trios)
            if (trio->m_TrioDef.GetValue(kind) != first.GetValue(kind))
                return false;
        return true;
    };
    const bool fixS = fixed(0), fixH = fixed(1), fixF = fixed(2);
    const int varying = int(!fixS) + int(!fixH) + int(!fixF);
    QStringList list;
    // With one varying parameter exactly one of these three blocks runs. Sizes 84, 88 and 92 at
    // height 164 and fullness 2 turn the default middle into "84,88,92-164-2". When nothing
    // varies, the first block fills all the placeholders and the other two find none left.
    if (fixH && fixF) {
        CollectParamValues(trios, 0, list, s, h, f);
        middle.replace(QStringLiteral("%PARM1%"), list.join(QLatin1Char(',')));
        middle.replace(QStringLiteral("%PARM2%"), h);
        middle.replace(QStringLiteral("%PARM3%"), f);
    }
    if (fixS && fixF) {
        CollectParamValues(trios, 1, list, s, h, f);
        middle.replace(QStringLiteral("%PARM1%"), s);
        middle.replace(QStringLiteral("%PARM2%"), list.join(QLatin1Char(',')));
        middle.replace(QStringLiteral("%PARM3%"), f);
    }
    if (fixS && fixH) {
        CollectParamValues(trios, 2, list, s, h, f);
        middle.replace(QStringLiteral("%PARM1%"), s);
        middle.replace(QStringLiteral("%PARM2%"), h);
        middle.replace(QStringLiteral("%PARM3%"), list.join(QLatin1Char(',')));
    }
    // Each block above needs two fixed parameters, so none has run here and the middle still holds
    // its placeholders.
    if (varying >= 2) {
        // From five trios on, the text gives ranges to stay short: sizes 84 to 92 and heights 152
        // to 164 at fullness 2 give "84:92-152:164-2". Such a range spans the extremes and may
        // cover combinations the group lacks.
        if (trios.size() >= 5) {
            auto range = [](bool isFixed, const QString& value, const QString& low, const QString& high) {
                return isFixed ? value : low + QLatin1Char(':') + high;
            };
            middle.replace(QStringLiteral("%PARM1%"), range(fixS, s, set.GetParam1Value(minS), set.GetParam1Value(maxS)));
            middle.replace(QStringLiteral("%PARM2%"), range(fixH, h, set.GetParam2Value(minH), set.GetParam2Value(maxH)));
            middle.replace(QStringLiteral("%PARM3%"), range(fixF, f, set.GetParam3Value(minF), set.GetParam3Value(maxF)));
        } else {
            // Up to four trios are spelled out, with one expanded copy of the middle for each, as
            // in "84-152-2,88-158-2".
            QStringList copies;
            for (const CICTrio* trio : trios)
                copies << ExpandPieceText(piece, &trio->m_TrioDef, middle);
            middle = copies.join(QLatin1Char(','));
        }
    }
    const QString inscription = ExpandPieceText(piece, nullptr, head) + middle + ExpandPieceText(piece, nullptr, tail);
    if (pieces)
        pieces->SetInscription(piece, inscription);
}
