#pragma once
// A pattern piece of a graded model: it owns its geometry, belongs to one
// size trio, carries a name, a placement, an integer outline for drawing and
// layout, and a label built from a template.

#include "draft/detal.h"
#include "geometry/transformrotor.h"

#include <QPoint>
#include <QRect>
#include <QVector>
#include <functional>

class CICDetalModel : public CICDetal
{
    KV_DECLARE_SERIAL(CICDetalModel)
public:
    CICDetalModel();
    ~CICDetalModel() override;

    // The piece, a version word 1 and the name (wide with the Unicode flag).
    void Serialize(CArchive& ar) override;
    // The first Annotation's, else the first BaseLine's points; 0 and no
    // change without either.
    int UpdateBaseSegment() override;
    void Draw(QPainter* dc, CICDrawVector* dv) override;
    // The model's substitution (the report source) of the piece's name, its
    // model and its trio.
    QString ExpandReport(const QString& text) const override;
    void DrawName(QPainter* dc, CICDrawVector* dv) override;
    QString GetName() const override { return m_strName; }
    void CopyFrom(const CICDetal* other) override;
    int IsEqual(const CICDetal* other) const override;

    void SetName(const QString& name) { m_strName = name; }
    const QVector<QPoint>& RebuildOutline();
    const QVector<QPoint>& GetOutline() const { return m_outline; }
    const QRect& GetOutlineBounds() const { return m_bounds; }
    void BuildLabel(CICDrawVector* dv);
    // The most lines a label takes in the outline: 1 for at most three
    // characters, else 8.
    static int GetLabelPlacement(const QString& label);
    // The model's substitution of the label template (piece name, model,
    // trio values, class, counts); installed by the model layer. Without
    // one the label is the piece's name.
    static void SetLabelSource(std::function<QString(const CICDetalModel&, CICDrawVector*)> source);
    // The model's substitution of a report text's placeholders; installed
    // by the model layer beside the label source.
    static void SetReportSource(std::function<QString(const CICDetalModel&, const QString&)> source);

    CICTransformRotor& GetPlacement() { return m_placement; }
    void SetTrio(const void* trio) { m_pTrio = trio; }
    const void* GetTrio() const { return m_pTrio; }

private:
    CICTransformRotor m_placement;
    const void* m_pTrio = nullptr;
    QString m_strName;
    QVector<QPoint> m_outline;
    QRect m_bounds;
};
