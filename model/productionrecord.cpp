// The production record of a model: its grading frame, piece classes and
// trios sent to the dispatcher database as one call of its procedure.

#include "model/model.h"

#include "geometry/exception.h"
#include "settings/databaseib.h"

#include <QDateTime>

#include <algorithm>

namespace {

QString CapitalisedClass(const QString& cls)
{
    QString text = cls.isEmpty() ? QStringLiteral("  ") : cls.left(1).toUpper() + cls.mid(1).toLower();
    return text.left(15);
}

} // namespace

void CICModel::MakeProductionRecord(const QString& fullName, QString* sql, QVariantList* params) const
{
    QString name = fullName.left(150);
    const qsizetype slash = name.indexOf(QLatin1Char('\\'));
    const qsizetype head = slash < 0 ? 1 : std::min<qsizetype>(slash + 2, name.size());
    name = name.left(head).toUpper() + name.mid(head).toLower();

    if (m_nReadyForProduction == 0)
        throw CICException(IDS_NOT_READY, name);
    if (m_bOutdated)
        throw CICException(IDS_OUTDATED, name);
    const CICModelTrio* base = FindTrio(m_BaseTrio);
    if (!base)
        throw CICException(QStringLiteral("Model has no baseTrio!"));

    const QString time = QDateTime::fromSecsSinceEpoch(m_nModifyTime).toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
    const CICModelLadderon* ref = GetCurrentLadderon();
    const CICLadderon& set = ref->GetLadderon();
    auto value = [&](int param, int index) {
        const QString text = param == 0 ? set.GetParam1Value(index)
                             : param == 1 ? set.GetParam2Value(index)
                                          : set.GetParam3Value(index);
        return text.left(8);
    };

    QStringList classes;
    base->CollectPieceClasses(classes);
    QString classList = QStringLiteral(";");
    for (const QString& cls : classes)
        classList += CapitalisedClass(cls) + QLatin1Char(';');
    if (classList.size() > 2048)
        throw CICException(QStringLiteral("ModelClassesString %s is too long!"), classList);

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

void CICModel::SaveProductionRecord(const QString& name, CICDatabaseIB& database)
{
    QString sql;
    QVariantList params;
    MakeProductionRecord(name, &sql, &params);
    database.ExecuteSql(sql, params);
}
