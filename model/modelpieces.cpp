/*
 * Lets the model work with draft library pieces that it holds as plain CObjects. Methods that need
 * piece data cast through Piece first; a failed cast gives an empty text, zero, false or no action
 * instead of an error. The label functions at the end work the other way round: they hand
 * CICDetalModel callbacks that expand a piece's text through the model owning its trio. Those
 * callbacks depend on the trio that SetOwnerTrio stored in the piece.
 */
#include "model/modelpieces.h"

#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "geometry/drawvector.h"

const CICDetalModel* CICDetalModelPieces::Piece(const CObject* piece)
{
    return dynamic_cast<const CICDetalModel*>(piece);
}

CICDetalModel* CICDetalModelPieces::Piece(CObject* piece)
{
    return dynamic_cast<CICDetalModel*>(piece);
}

QString CICDetalModelPieces::GetName(const CObject* piece) const
{
    const CICDetalModel* p = Piece(piece);
    return p ? p->GetName() : QString();
}

QString CICDetalModelPieces::GetClassName(const CObject* piece) const
{
    const CICDetalModel* p = Piece(piece);
    return p ? p->GetInfo().m_strClass : QString();
}

// The result is not null even for an object of another class: the caller then gets a newly made
// piece with nothing copied into it.
std::unique_ptr<CObject> CICDetalModelPieces::Copy(const CObject* piece) const
{
    auto copy = std::make_unique<CICDetalModel>();
    if (const CICDetalModel* p = Piece(piece))
        copy->CopyFrom(p);
    return copy;
}

bool CICDetalModelPieces::IsEqual(const CObject* a, const CObject* b) const
{
    const CICDetalModel* pa = Piece(a);
    const CICDetalModel* pb = Piece(b);
    // Reached when at least one cast failed. A piece and a foreign object are unequal; two foreign
    // objects are equal when they are the same object, and two nulls are equal as well.
    if (!pa || !pb)
        return pa == pb && a == b;
    return pa->IsEqual(pb) != 0;
}

void CICDetalModelPieces::SetOwnerTrio(CObject* piece, CICModelTrio* trio) const
{
    if (CICDetalModel* p = Piece(piece)) {
        p->SetTrio(trio);
        // The environment follows the trio's model, so a null trio or one without an owner clears
        // it.
        p->SetEnvironment(trio && trio->GetOwner() ? trio->GetOwner()->m_pEnvironment : nullptr);
    }
}

void CICDetalModelPieces::RebuildContours(CObject* piece) const
{
    if (CICDetalModel* p = Piece(piece))
        p->RebuildOutline();
}

void CICDetalModelPieces::SetUnicode(CObject* piece, int unicode) const
{
    if (CICDetalModel* p = Piece(piece))
        p->m_bUnicode = unicode;
}

int CICDetalModelPieces::GetMainCount(const CObject* piece) const
{
    const CICDetalModel* p = Piece(piece);
    return p ? p->GetInfo().m_nMainCount : 0;
}

int CICDetalModelPieces::GetMirrorCount(const CObject* piece) const
{
    const CICDetalModel* p = Piece(piece);
    return p ? p->GetInfo().m_nMirroredCount : 0;
}

bool CICDetalModelPieces::IsInscribed(const CObject* piece) const
{
    const CICDetalModel* p = Piece(piece);
    // Either element is enough, an annotation or a base line.
    return p && (p->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation), 0)
                 || p->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0));
}

void CICDetalModelPieces::SetInscription(CObject* piece, const QString& text) const
{
    if (CICDetalModel* p = Piece(piece))
        p->m_strText = text;
}

QString CICDetalModelPieces::ExpandSubstr(const CObject* piece, const QString& text) const
{
    (void)piece;
    // The expansion changes its argument in place, so it works on a copy.
    QString out = text;
    CICDetal::ExpandSubstr(out);
    return out;
}

QString DefaultPieceTemplate()
{
    return QStringLiteral("%MODEL% %DETAL% @ %PARM1%-%PARM2%-%PARM3%@ %CLASS%");
}

void InstallModelPieceLabels()
{
    CICDetalModel::SetLabelSource([](const CICDetalModel& piece, CICDrawVector* dv) {
        // The cast is unchecked: a trio set on a model piece has to be a CICModelTrio, as
        // SetOwnerTrio passes.
        const auto* trio = static_cast<const CICModelTrio*>(piece.GetTrio());
        const CICModel* model = trio ? trio->GetOwner() : nullptr;
        // Without a model there is nothing to expand the template with, so the label is the bare
        // piece name.
        if (!model)
            return piece.GetName();
        return model->ExpandPieceText(&piece, &trio->m_TrioDef, CICModel::GetPieceTemplate(dv));
    });
    CICDetalModel::SetReportSource([](const CICDetalModel& piece, const QString& text) {
        const auto* trio = static_cast<const CICModelTrio*>(piece.GetTrio());
        const CICModel* model = trio ? trio->GetOwner() : nullptr;
        // Unlike the label, a report text without a model comes back unexpanded.
        return model ? model->ExpandPieceText(&piece, &trio->m_TrioDef, text) : text;
    });
}
