/*
 * Lets a model build work on a document: most calls pass straight through to it, while the
 * interpreter side comes from the base class. The host keeps a reference to the document, so the
 * document must outlive it. The stop state lives in both the base class and the document, and the
 * methods here keep the two together.
 */
#include "vuredaruzaz/docbuildhost.h"

#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QFileInfo>

CICDocModelBuildHost::CICDocModelBuildHost(CVuredaruzazDoc& doc) : CICInterpreterBuildHost(doc.m_interpreter), m_doc(doc)
{
}

int CICDocModelBuildHost::CloseModelWindows()
{
    // The formula windows go too, first: the build rewrites the size-sign
    // rows trio by trio. Only the model windows count.
    m_doc.CloseViewFrames(QStringLiteral("CICFormulaView"));
    return m_doc.CloseViewFrames(QStringLiteral("CICModelView"))
           + m_doc.CloseViewFrames(QStringLiteral("CICModelViewByNorms"));
}

QString CICDocModelBuildHost::GetAlgorithmTitle() const
{
    // Backslashes are turned first because QFileInfo does not split at them on every platform. The
    // change is made on a copy: "D:\work\coat.v2.cnstr" gives "coat.v2" and the stored name stays.
    return QFileInfo(QString(m_doc.m_algorithm.m_strName).replace(QLatin1Char('\\'), QLatin1Char('/')))
        .completeBaseName();
}

int CICDocModelBuildHost::GetFaceDownSetting() const
{
    return m_doc.GetPiecesFaceDown();
}

void CICDocModelBuildHost::SetIndividualMarker(int on)
{
    m_doc.m_bIndividualModel = on;
}

void CICDocModelBuildHost::AddDraftTrio(const CICModelTrioDef& def)
{
    m_doc.AddDraftTrio(def);
    // The new trio is expected at the end of the list, hence count - 1.
    m_doc.SelectTrio(m_doc.GetDraftTrioCount() - 1);
}

void CICDocModelBuildHost::SelectTrio(int index)
{
    m_doc.SelectTrio(index);
}

void CICDocModelBuildHost::DeleteDraftTrios()
{
    m_doc.DeleteDraftTrios();
}

void CICDocModelBuildHost::FinishDraftTrios(const CICModelTrioDef& base)
{
    for (int i = 0; i < m_doc.GetDraftTrioCount(); ++i) {
        CICDraftTrio* trio = m_doc.GetDraftTrio(i);
        // Every trio equal to the base is enabled, duplicates too; the others are disabled but
        // keep their colour.
        const bool isBase = m_doc.GetDraftTrioDef(i).IsEqual(base);
        trio->m_bEnabled = isBase ? 1 : 0;
        if (isBase)
            trio->m_nColour = 0xFF;
    }
}

void CICDocModelBuildHost::SetAskToStop(bool on)
{
    CICInterpreterBuildHost::SetAskToStop(on);
    m_doc.m_bModelBuilding = on ? 1 : 0;
    m_doc.m_bAskToStop = on ? 1 : 0;
    // A request left standing would stop the next build at once, as IsStopRequested also looks at
    // this flag.
    if (!on)
        m_doc.m_bStopRequested = 0;
}

bool CICDocModelBuildHost::IsStopRequested() const
{
    return CICInterpreterBuildHost::IsStopRequested() || m_doc.m_bStopRequested != 0;
}

void CICDocModelBuildHost::SaveStateSnapshot()
{
    m_doc.SaveModelSnapshot();
}

void CICDocModelBuildHost::SetDocumentModified()
{
    m_doc.SetModifiedFlag();
}

QString CICDocModelBuildHost::GetUserName() const
{
    return m_doc.Settings().userName;
}
