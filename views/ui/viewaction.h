#pragma once
// View actions: short-lived objects that take over the mouse and keys of
// one scroll view for a gesture (rubber frame to zoom to, fixed frames that
// follow the mouse, the dynamic OpenGL view). An action ends itself (Esc,
// the final click) and deletes itself; its destructor gives the status pane
// back and detaches it from the view. Frames are overlay state that the
// view draws in its paint event: showing a frame twice hides it again.

#include "platform/cobject.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class CICScrollView;

enum : unsigned {
    IDS_ACTION_FRAME_SCALE = 2050,     // "Масштаб по двум точкам (отмена - клавиша ESC)"
    IDS_ACTION_SCALE_1TO1 = 2140,      // "Масштаб 1:1 (отмена - клавиша ESC)"
    IDS_ACTION_DYNAMIC = 2141,         // "Динамический масштаб (отмена - клавиша ESC)"
    IDS_ACTION_PRINT_FRAGMENT = 2234,  // "Укажите фрагмент для вывода на принтер"
    IDS_ACTION_TABLET_FRAGMENT = 16934,  // "Укажите фрагмент для ввода деталей с планшета"
};

// The status-bar panes an action writes its prompt into.
class CICStatusPanes
{
public:
    virtual ~CICStatusPanes() = default;
    virtual QString GetPaneText(int pane) const = 0;
    virtual void SetPaneText(int pane, const QString& text) = 0;
    virtual uint32_t GetPaneTextColour(int pane) const = 0;
    virtual void SetPaneTextColour(int pane, uint32_t colour) = 0;
};

class CICAction : public CObject
{
    KV_DECLARE_DYNCREATE(CICAction)
public:
    // Mouse flags of the handlers.
    enum : unsigned { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

    CICAction() = default;
    CICAction(CICScrollView* view, CICStatusPanes* status, int pane);
    ~CICAction() override;

    virtual void RestoreStatus();
    virtual void SaveStatus();
    virtual void OnRButtonDblClk(unsigned flags, QPoint point) { (void)flags; (void)point; }
    virtual void OnLButtonDblClk(unsigned flags, QPoint point) { (void)flags; (void)point; }
    virtual void OnStart() {}
    virtual void Start();
    virtual void OnViewDraw(QPainter* dc) { (void)dc; }
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnFinish() {}
    // Both end the action and delete it.
    virtual void Finish();
    virtual void Execute();
    virtual void OnMouseMove(unsigned flags, QPoint point);
    virtual void OnMButtonUp(unsigned flags, QPoint point) { (void)flags; (void)point; m_bMButton = 0; }
    virtual void OnMButtonDown(unsigned flags, QPoint point) { (void)flags; (void)point; m_bMButton = 1; }
    virtual void OnRButtonUp(unsigned flags, QPoint point) { (void)flags; (void)point; m_bRButton = 0; }
    virtual void OnLButtonUp(unsigned flags, QPoint point) { (void)flags; (void)point; m_bLButton = 0; }
    virtual void OnRButtonDown(unsigned flags, QPoint point) { (void)flags; (void)point; m_bRButton = 1; }
    virtual void OnLButtonDown(unsigned flags, QPoint point) { (void)flags; (void)point; m_bLButton = 1; }
    // Keys are Qt key codes; flags the keyboard modifiers.
    virtual void OnKeyUp(int key, int repeat, unsigned flags);
    virtual void OnKeyDown(int key, int repeat, unsigned flags);
    // A typed character the action has a use for; the others go on past
    // the view (to a running master's input line).
    virtual bool TakesCharacterKey(int key) const { (void)key; return false; }

    CICScrollView* GetView() const { return m_pView; }

    std::vector<QString> m_arSavedTexts;
    std::vector<uint32_t> m_arSavedColours;
    int m_nPane = 0;
    CICStatusPanes* m_pStatus = nullptr;
    int m_bFrameShown = 0;
    int m_bRButton = 0;
    int m_bLButton = 0;
    int m_bMButton = 0;
    int m_bKeyDown = 0;
    int m_nKey = 0;
    CICScrollView* m_pView = nullptr;

protected:
    void SetPrompt(unsigned id);
};

class CICActionFrame : public CICAction
{
    KV_DECLARE_DYNCREATE(CICActionFrame)
public:
    CICActionFrame() = default;
    CICActionFrame(CICScrollView* view, CICStatusPanes* status, int pane) : CICAction(view, status, pane) {}

    void Start() override;
    void OnViewDraw(QPainter* dc) override;
    void OnFinish() override;
    void OnMouseMove(unsigned flags, QPoint point) override;
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnLButtonDown(unsigned flags, QPoint point) override;

    virtual QPoint AdjustCorner(QPoint point) { return point; }
    // Toggles the frame a-b on the view's overlay.
    virtual void DrawFrame(QPoint a, QPoint b);
    virtual void OnDrag(QPoint point);
    virtual void OnClick(QPoint point);

    // Whether the overlay shows the frame now, and where.
    bool IsOverlayShown() const { return m_bOverlay; }
    QPoint GetAnchor() const { return m_anchor; }
    QPoint GetCorner() const { return m_corner; }

    QPoint m_corner;
    QColor m_pen = Qt::white;
    QPoint m_anchor;

protected:
    bool m_bOverlay = false;
    QPoint m_overlayA, m_overlayB;
    // Zooms the view to the frame (device corners), after finishing.
    void ZoomToFrame();
};

class CICActionFrameScale : public CICActionFrame
{
    KV_DECLARE_DYNCREATE(CICActionFrameScale)
public:
    CICActionFrameScale() = default;
    CICActionFrameScale(CICScrollView* view, CICStatusPanes* status, int pane)
        : CICActionFrame(view, status, pane) {}
    void OnStart() override { SetPrompt(IDS_ACTION_FRAME_SCALE); }
    // Keeps the frame in the proportion of the client area.
    QPoint AdjustCorner(QPoint point) override;
    void Execute() override { ZoomToFrame(); }
};

class CICActionFrameMoveRect : public CICActionFrame
{
    KV_DECLARE_DYNCREATE(CICActionFrameMoveRect)
public:
    CICActionFrameMoveRect() = default;
    CICActionFrameMoveRect(CICScrollView* view, CICStatusPanes* status, int pane)
        : CICActionFrame(view, status, pane) {}
    void Start() override;
    void OnMouseMove(unsigned flags, QPoint point) override;
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnKillFocus() override;
    virtual void ComputeFrameSize() {}

    int m_nHalfWidth = 0;
    int m_nHalfHeight = 0;
};

class CICActionFrameScale1to1 : public CICActionFrameMoveRect
{
    KV_DECLARE_DYNCREATE(CICActionFrameScale1to1)
public:
    CICActionFrameScale1to1() = default;
    CICActionFrameScale1to1(CICScrollView* view, CICStatusPanes* status, int pane)
        : CICActionFrameMoveRect(view, status, pane) {}
    void OnStart() override { SetPrompt(IDS_ACTION_SCALE_1TO1); }
    void ComputeFrameSize() override;
    void Execute() override { ZoomToFrame(); }
};

// A frame of the printable page at the view's scale; a click prints the
// fragment under it through the print preview.
class CICActionFrameMoveRectPrint : public CICActionFrameMoveRect
{
    KV_DECLARE_DYNCREATE(CICActionFrameMoveRectPrint)
public:
    CICActionFrameMoveRectPrint() = default;
    CICActionFrameMoveRectPrint(CICScrollView* view, CICStatusPanes* status, int pane, int halfWidth, int halfHeight)
        : CICActionFrameMoveRect(view, status, pane)
    {
        m_nHalfWidth = halfWidth;
        m_nHalfHeight = halfHeight;
    }
    void OnStart() override { SetPrompt(IDS_ACTION_PRINT_FRAGMENT); }
    void Execute() override;
};

// The frame of the tablet area at the view's scale. Esc and the loss of
// the focus only bring the hidden control bars back; a click zooms to the
// fragment and starts the tablet input there.
class CICActionFrameMoveRectDigitizer : public CICActionFrameMoveRect
{
    KV_DECLARE_DYNCREATE(CICActionFrameMoveRectDigitizer)
public:
    CICActionFrameMoveRectDigitizer() = default;
    CICActionFrameMoveRectDigitizer(CICScrollView* view, CICStatusPanes* status, int pane, int halfWidth,
                                    int halfHeight)
        : CICActionFrameMoveRect(view, status, pane)
    {
        m_nHalfWidth = halfWidth;
        m_nHalfHeight = halfHeight;
    }
    void OnStart() override { SetPrompt(IDS_ACTION_TABLET_FRAGMENT); }
    void Finish() override;
    void Execute() override;
};

class CICActionDinamicViewOpenGl : public CICAction
{
    KV_DECLARE_DYNCREATE(CICActionDinamicViewOpenGl)
public:
    CICActionDinamicViewOpenGl() = default;
    CICActionDinamicViewOpenGl(CICScrollView* view, CICStatusPanes* status, int pane)
        : CICAction(view, status, pane) {}

    void OnStart() override { SetPrompt(IDS_ACTION_DYNAMIC); }
    void Start() override;
    void OnLButtonDown(unsigned flags, QPoint point) override;
    void OnRButtonDown(unsigned flags, QPoint point) override;
    void OnLButtonUp(unsigned flags, QPoint point) override;
    void OnRButtonUp(unsigned flags, QPoint point) override;
    void OnMouseMove(unsigned flags, QPoint point) override;
    void OnKeyUp(int key, int repeat, unsigned flags) override;
    // 1, 2 and 3 (with Shift or Ctrl) choose the standard views.
    bool TakesCharacterKey(int key) const override;

    QPoint m_lastRight;
    QPoint m_lastLeft;
    int m_nMode = 2;
    double m_dSensitivity = double(0.04f);
};
