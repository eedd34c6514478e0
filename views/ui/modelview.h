#pragma once
// The model window: one pattern piece of the model at a time, drawn once
// for every enabled size trio, with piece navigation, fitting and the zoom
// of the scroll views. It reaches the model through CICModelViewSource,
// which the model subsystem implements.

#include "geometry/drawparams.h"
#include "views/ui/scrollview.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

class CICDetal;
class CICEnvironment;
class CICModelView;
class CICDraftObject;
class CICTransformRotor;

enum : unsigned {
    ID_MODEL_NEXT_PIECE = 1053,
    ID_MODEL_PREV_PIECE = 1054,
    ID_MODEL_GRID = 1149,
    ID_MODEL_PIECE_LIST = 1056,
    ID_MODEL_EXPORT = 1094,
    ID_MODEL_BASTING = 1402,
    ID_MODEL_FIT_QUIET = 1058,
    ID_MODEL_PRINT_GROUP = 32855,
    ID_MODEL_EXPORT_AAMA = 32928,
    IDC_BAR_PIECE_NAME = 1055,
    IDC_BAR_FACE = 1347,
    IDC_BAR_SIZE = 1061,
    IDC_BAR_HEIGHT = 1062,
    IDC_BAR_FULLNESS = 1063,
    IDC_BAR_AREA = 1330,
    IDC_BAR_CLASS = 1324,
    IDC_BAR_COUNT = 1322,
    IDC_BAR_COUNT_MIRRORED = 1323,
    IDC_BAR_FILE = 1159,
    IDS_FACE_UP = 2100,     // "Лицом вверх"
    IDS_FACE_DOWN = 2101,   // "Лицом вниз"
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
    // A model's pattern piece (CICDetalModel) comes as detal; a draft
    // object as piece (a CICDetalDraft's properties are read as well).
    struct Piece
    {
        CICDraftObject* piece = nullptr;
        CICTransformRotor* placement = nullptr;
        CICDetal* detal = nullptr;
    };
    virtual std::vector<Piece> GetPieces(int trio, const QString& name) const = 0;
    // The extent of the pieces of that name over the enabled trios; false
    // when there is none.
    virtual bool GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const = 0;
    // A model built for one set of measurements.
    virtual int IsIndividual() const = 0;

    // The trio definition: size, height and fullness of a trio.
    virtual void GetTrioSigns(int trio, QString& size, QString& height, QString& fullness) const = 0;
    // The values of one sign (0 size, 1 height, 2 fullness) in the order of
    // the model's current size-sign set; empty: the trios' own order.
    virtual QStringList GetSignOrder(int sign) const = 0;
    // The trio of the current definition (the individual model's own, else
    // the size-sign set's base trio, else the first); -1: none.
    virtual int GetCurrentTrio() const = 0;
    virtual void SetTrioEnabled(int trio, int enabled) = 0;
    // Another open model window shows this model: the trios it shows are
    // marked in the model, which a new window keeps.
    virtual bool IsShownByAnotherView(const CICModelView* view) const = 0;
    virtual void SetTrioColour(int trio, uint32_t colour) = 0;
    // The pieces of every name of the enabled trios aligned on their fixed
    // point and inscribed by the template of the layer's draw parameters.
    virtual void AlignPieces(CICDrawVector* layer) = 0;
    // The document's construction environment: the steps the drawing layers
    // of the view draw with.
    virtual CICEnvironment* GetEnvironment() = 0;
    virtual int IsFaceDown() const = 0;
    virtual QString GetFileName() const = 0;
    virtual void SetFileName(const QString& name) = 0;
    // The trio choice dialog over the model's trios (false on Cancel).
    virtual bool ChooseTrios() = 0;
    // The piece list dialog; the chosen piece's name (false on Cancel).
    virtual bool ChoosePieceFromList(QString& name) = 0;
    // The folder DosModelPath, and the export in the DOS-version model form.
    virtual QString GetDosModelPath() const = 0;
    virtual void ExportDosModel(const QString& path, const QString& fileName) = 0;
    // The group print dialog: the names of the pieces to print (false on
    // Cancel).
    virtual bool ChoosePrintGroup(QStringList& names) = 0;
    // The help page of a context (the model view's is 10002).
    virtual void ShowHelp(unsigned context) = 0;
    // A master runs in the document; characters typed in the view go to
    // its input line.
    virtual int HasMaster() const = 0;
    virtual void PassCharToInputLine(const QString& text) = 0;
    // So do the master keys (Enter, Esc, Ctrl+Backspace).
    virtual void PassKeyToInputLine(int key, Qt::KeyboardModifiers modifiers) = 0;
};

// The dialog bar of the model view: the piece, its properties, the trios
// and the navigation, list, trio choice and export buttons.
class CICModelViewBar1 : public QWidget
{
    Q_OBJECT
public:
    explicit CICModelViewBar1(CICModelView* view);

    // The text of a field by its control id.
    QString GetText(unsigned id) const;
    void SetText(unsigned id, const QString& text);
    // Buttons enabled as their commands.
    void UpdateControls();
    QPushButton* GetButton(unsigned id) const;
    QCheckBox* GetBastingBox() const { return m_pBasting; }

private:
    CICModelView* m_pView;
    std::vector<std::pair<unsigned, QLabel*>> m_fields;
    std::vector<std::pair<unsigned, QPushButton*>> m_buttons;
    QCheckBox* m_pBasting = nullptr;
};

class CICModelView : public CICScrollView
{
    Q_OBJECT
public:
    explicit CICModelView(CICModelViewSource* model, QWidget* parent = nullptr);
    ~CICModelView() override;

    // The bar; the frame docks it at its right.
    CICModelViewBar1* GetBar() const { return m_pBar; }
    const QString& GetAreaText() const { return m_strArea; }
    // The trio fields of the bar: a sign's value when every enabled trio has
    // the same, else the first and the last in the size-sign set's order.
    QString GetTrioFieldText(int sign) const;
    void SetCurrentPiece(int index);

    void OnInitialUpdate();
    // The draw parameters and the inscription template as the settings say
    // now (the settings sheet's OK).
    void ApplyViewSettings();
    // "Показать наметочные" as the set "Окно модели" draws them now, and
    // the file name as the export setting allows it.
    void ShowBastingSetting();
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

    // 1: the pieces in their own colours; 0 (a nest of several chosen
    // trios): each trio's pieces in the trio's colour.
    int m_bPieceInfo = 1;

protected:
    // The export file chosen in the folder (false on Cancel).
    virtual bool AskExportPath(const QString& folder, QString& path);
    // A fitted piece stays fitted to the window's new size: a window opened
    // gets its size only after its initial update.
    void resizeEvent(QResizeEvent* event) override;
    // F1: the model view's help page.
    void OnKeyDown(QKeyEvent* event) override;

private:
    void DrawPieces(QPainter* dc, CICDrawVector* target);
    void ComputeArea();
    void FillTrioFields();
    void ShowPieceName();
    void ChooseTrios();
    void ShowPieceList();
    void Export();
    void PrintGroup();

    CICModelViewSource* m_pModel;
    QStringList m_names;
    int m_nCurrentPiece = 0;
    int m_bFitted = 0;
    int m_nDrawn = 0;
    QString m_strArea;
    QPointer<CICModelViewBar1> m_pBar;
    // The window's parameters with every kind in one trio's colour.
    CICDrawParams m_trioParams;
};
