#pragma once
// The model window: one pattern piece of the model at a time, drawn once
// for every enabled size trio, with piece navigation, fitting and the zoom
// of the scroll views. It reaches the model through CICModelViewSource,
// which the model subsystem implements.

#include "views/ui/scrollview.h"

#include <QString>
#include <QStringList>
#include <vector>

class CICDraftObject;
class CICTransformRotor;

enum : unsigned {
    ID_MODEL_NEXT_PIECE = 1053,
    ID_MODEL_PREV_PIECE = 1054,
    ID_MODEL_GRID = 1149,
    ID_MODEL_PIECE_LIST = 1056,
    ID_MODEL_EXPORT = 1094,
    ID_MODEL_BASTING = 1402,
    HELP_MODEL_VIEW = 10002,
};

// What the model view needs of the model.
class CICModelViewSource
{
public:
    virtual ~CICModelViewSource() = default;
    // Piece names in the model's order.
    virtual QStringList GetPieceNames() const = 0;
    virtual int GetTrioCount() const = 0;
    virtual int IsTrioEnabled(int trio) const = 0;
    virtual uint32_t GetTrioColour(int trio) const = 0;
    // A piece of a trio with that name and its placement (null: none).
    struct Piece
    {
        CICDraftObject* piece = nullptr;
        CICTransformRotor* placement = nullptr;
    };
    virtual std::vector<Piece> GetPieces(int trio, const QString& name) const = 0;
    // The extent of the pieces of that name over the enabled trios; false
    // when there is none.
    virtual bool GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const = 0;
    // A model built for one set of measurements.
    virtual int IsIndividual() const { return 0; }
};

class CICModelView : public CICScrollView
{
    Q_OBJECT
public:
    explicit CICModelView(CICModelViewSource* model, QWidget* parent = nullptr);

    void OnInitialUpdate();
    int GetCurrentPiece() const { return m_nCurrentPiece; }
    QString GetCurrentName() const;
    int IsFitted() const { return m_bFitted; }
    // How many pieces the last drawing drew.
    int GetDrawnCount() const { return m_nDrawn; }

    bool IsCommandEnabled(unsigned id) const;
    bool OnCommand(unsigned id);
    void Fit(bool setFitted);

    void OnDraw(QPainter* dc) override;
    void DrawTo(CICDrawVector* target) override;
    void GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const override;
    void ZoomToRect(QPoint p1, QPoint p2, bool repaint) override;
    void CentreOnPoint(double x, double y) override;
    void ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name) override;

    int m_bPieceInfo = 1;

private:
    void DrawPieces(QPainter* dc, CICDrawVector* target);

    CICModelViewSource* m_pModel;
    QStringList m_names;
    int m_nCurrentPiece = 0;
    int m_bFitted = 0;
    int m_nDrawn = 0;
};
