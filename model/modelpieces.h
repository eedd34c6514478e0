#pragma once
// The model's pattern pieces are the draft library's model pieces
// (CICDetalModel). This is the piece interface the model uses unless a
// test installs its own; it also gives model pieces their inscription from
// the drawing template of their view.

#include "model/model.h"

class CICDetalModel;

class CICDetalModelPieces : public CICModelPieces
{
public:
    // Objects of another class are treated as unnamed pieces without
    // elements.
    static const CICDetalModel* Piece(const CObject* piece);
    static CICDetalModel* Piece(CObject* piece);

    QString GetName(const CObject* piece) const override;
    QString GetClassName(const CObject* piece) const override;
    std::unique_ptr<CObject> Copy(const CObject* piece) const override;
    bool IsEqual(const CObject* a, const CObject* b) const override;
    void SetOwnerTrio(CObject* piece, CICModelTrio* trio) const override;
    // The integer outline the views draw and lay out.
    void RebuildContours(CObject* piece) const override;
    void SetUnicode(CObject* piece, int unicode) const override;
    int GetMainCount(const CObject* piece) const override;
    int GetMirrorCount(const CObject* piece) const override;
    bool IsInscribed(const CObject* piece) const override;
    void SetInscription(CObject* piece, const QString& text) const override;
    QString ExpandSubstr(const CObject* piece, const QString& text) const override;
};

// The inscription template a model piece is drawn with when its view gives
// none.
QString DefaultPieceTemplate();

// Model pieces draw their inscription from their view's template expanded
// for their own trio (installed by the first model made).
void InstallModelPieceLabels();
