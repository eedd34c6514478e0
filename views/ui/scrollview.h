#pragma once
// The base of the views that show geometry: its own scrolling and zoom in
// double precision through the window drawing target's mapping (world 0.1
// mm -> logical 0.1 mm with y up -> pixels), fitting, the clipboard copies,
// export into a recorded vector job and the bridge to the running view
// action. Painting happens only in the paint event; whatever an action
// shows on top (rubber frames) is overlay state drawn after the content.

#include "views/drawtargetview.h"
#include "views/drawvectoropengl.h"
#include "views/drawvectorwindow.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QWidget>
#include <limits>
#include <memory>

class CDib;
class CICAction;
class CICStatusPanes;
class QScrollBar;
class QKeyEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QPaintDevice;
class QPainter;
class QRectF;
class QPrinter;
class CICDrawParams;
class CICBlack;
class CICFlow;

// Message and command ids of the scroll views.
enum : unsigned {
    IDS_ZOOM_TOO_STRONG = 2051,   // "Слишком сильное увеличение."
    IDS_SCALE_TEXT = 2055,        // "МАСШТАБ %lf."
    ID_EDIT_COPY = 57634,
    ID_COPY_ALL = 40925,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
};

class CICScrollView : public QWidget, public CICDrawTargetView
{
    Q_OBJECT
public:
    explicit CICScrollView(QWidget* parent = nullptr);
    ~CICScrollView() override;

    // A printable character typed without Ctrl or Alt: while a master
    // runs it belongs to the input line.
    static bool IsTypedCharacter(const QKeyEvent* event);
    // Enter, Esc and Ctrl+Backspace: the keys a running master answers to
    // on the input line.
    static bool IsMasterKey(const QKeyEvent* event);

    // The printer of the whole program: the print setup and every print
    // dialog choose on it, so each print and preview starts with the
    // printer, paper and orientation chosen last.
    static QPrinter& ProgramPrinter();

    // Content.
    virtual void DrawContents() {}
    virtual int IsOpenGlMode() const { return 0; }
    virtual void OnDraw(QPainter* dc);
    virtual void DrawTo(CICDrawVector* target) { (void)target; }
    // World extent (left, top, right, bottom; bottom is the largest y).
    virtual void GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const;
    virtual double GetSceneDiameter() const { return 100.0; }
    // The settings' sets of the view's kind (draft views the even sets,
    // model views the odd ones): screen, printing, plotter, copy, HPGL.
    virtual CICDrawParams* GetScreenDrawParams() const { return DrawSet(0); }
    virtual CICDrawParams* GetPrintDrawParams() const { return DrawSet(2); }
    virtual CICDrawParams* GetPlotterDrawParams() const { return DrawSet(4); }
    virtual CICDrawParams* GetCopyDrawParams() const { return DrawSet(6); }
    virtual CICDrawParams* GetHpglExportDrawParams() const { return DrawSet(8); }
    virtual QString GetExportParamsTitle() const { return QStringLiteral("Params of Export to"); }
    virtual QString GetExportTitle() const { return QStringLiteral("Export to"); }
    // Records the whole drawing into the job with the set (which must hold
    // more than 12 kinds: CInvalidArgException otherwise); kind 12 is left
    // out of the export.
    virtual void ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name);
    // Zoom to the frame p1-p2 (logical units of the client area).
    virtual void ZoomToRect(QPoint p1, QPoint p2, bool repaint);
    virtual void CentreOnPoint(double x, double y);

    // OpenGL: the scene rendered offscreen into an image of the view's size
    // (false without a context: OpenGL off or not available). The frame
    // steps need a current context.
    bool RenderGlScene(QImage& image);
    void SetupGlProjection(int width, int height);
    void BeginGlFrame();
    void EndGlFrame();

    // Zoom.
    void ZoomIn(double factor = 0.0);
    void ZoomOut();
    void ZoomTo(double scale);
    // Pending fit 3 fits the world rectangle at the next size change.
    void SetPendingFit(int mode) { m_nPendingFit = mode; }
    int GetPendingFit() const { return m_nPendingFit; }
    void ApplyPendingFit(bool repaint);
    double GetScale() const { return m_pTarget->m_dScale; }

    // Scrolling (pixels of the scrolled drawing).
    void SetScrollSizes(QSize totalLogical);
    QSize GetTotalLogicalSize() const { return m_totalLog; }
    // Scroll steps in pixels: a page is a tenth of the drawing, a line a
    // tenth of a page.
    QSize GetPageSize() const { return m_pageDev; }
    QSize GetLineSize() const { return m_lineDev; }
    QPoint GetDeviceScrollPosition() const;
    void ScrollToDevicePosition(QPoint position);
    void ScrollToLogicalPosition(QPointF position);

    // Client area in logical units (width, height both positive).
    QSizeF ClientLogicalSize() const;
    // The client area in pixels: the widget less the scroll bars shown.
    int ClientWidth() const;
    int ClientHeight() const;
    QScrollBar* HorizontalBar() const { return m_pHBar; }
    QScrollBar* VerticalBar() const { return m_pVBar; }
    // World point under a client pixel, and back.
    void ClientToWorld(QPointF pixel, double& x, double& y) const;
    QPointF WorldToClient(double x, double y) const;

    // Clipboard: the client area, and the whole drawing at the current scale.
    void CopyClient();
    void CopyAll();
    // The whole drawing as a picture with the set, at the set's scale mode:
    // fixed (its scale at 3.79 pixels per mm), the view's own, or fitted to
    // the set's box (mm); the view is fitted again afterwards.
    void RenderToDib(CDib& dib, CICDrawParams* params);
    // The image the last copy put on the clipboard.
    const QImage& GetLastCopy() const { return m_lastCopy; }

    // The view action: stored and started; the view deletes one still
    // running when it goes.
    void SetViewAction(CICAction* action);
    CICAction* GetViewAction() const { return m_pAction; }
    // The main window's panes, where the view actions write their prompts.
    void SetStatusPanes(CICStatusPanes* panes) { m_pStatus = panes; }
    void ClearViewAction(CICAction* action);
    void CentreCursor(QRect* client = nullptr, QPoint* centre = nullptr);
    QPoint ClampToClient(QPoint point) const;

    // Printing: the world rectangle (or, after PrintFrame, the fragment)
    // drawn with the printing set, fitted to the page. Print asks for the
    // printer unless the direct-print flag is set; the title goes to the
    // job. False when nothing was printed.
    bool Print();
    void PrintPreview();
    // 57607 and 57609; false for other commands.
    bool OnPrintCommand(unsigned id);
    // The fragment (world left, top, right, bottom) shown in the preview.
    void PrintFrame(double left, double top, double right, double bottom);
    bool PrintTo(QPaintDevice& device);
    // The frame, the fixing marks and the page number of the print
    // parameters around the printed area (painter units).
    static void DrawPageDecorations(QPainter& painter, const QRectF& area, double perDmm);
    int IsPrinting() const { return m_bPrinting; }
    int IsFramePrint() const { return m_bFramePrint; }

    // Tablet input: the frame's fragment (device corners) chosen, and the
    // control bars that the tablet frame hid shown again.
    virtual void OnTabletFragment(QPoint a, QPoint c) { (void)a; (void)c; }
    virtual void RestoreControlBars() {}
    int m_bTabletMode = 0;

    // The header record a print is made with (not owned; null: none).
    void SetPrintHeader(CICBlack* header) { m_pPrintHeader = header; }
    CICBlack* GetPrintHeader() const { return m_pPrintHeader; }
    // Print title: the first 30 characters.
    void SetPrintTitle(const QString& text) { m_strPrintTitle = text.left(30); }
    const QString& GetPrintTitle() const { return m_strPrintTitle; }

    // CICDrawTargetView: segments and Beziers arrive in logical units of the
    // scrolled drawing.
    int DrawClippedSegment(double x1, double y1, double x2, double y2, QPainter* dc) override;
    int PolyBezierScrolled(const QPoint* points, int count, QPainter* dc) override;
    // Shifted by the scroll position in logical units, rounded, then in
    // pixels, rounded again.
    QPointF DeviceToClient(double x, double y) const override;
    void DeviceToLogical(QPoint& point) override;
    void DeviceToLogical(QRect& rect) override;
    void DeviceToLogical(QPoint* points, int count) override;
    void LogicalToDevice(QPoint& point) override;
    void LogicalToDevice(QRect& rect) override;
    void LogicalToDevice(QPoint* points, int count) override;

    CICDrawVectorWindow* GetWindowTarget() const { return m_pTarget.get(); }
    CICDrawVectorWindowOpenGl* GetGlTarget() const { return m_pGlTarget.get(); }
    int IsCopyInProgress() const { return m_bCopyInProgress; }

    // OpenGL camera.
    double m_dRotX = -60.0, m_dRotY = 0.0, m_dRotZ = 240.0;
    double m_dTransX = 0.0, m_dTransY = 0.0;
    double m_dCamera = 0.0;
    double m_dScaleX = 1.0, m_dScaleY = 1.0, m_dScaleZ = 1.0;
    int m_bOpenGlEnabled = 0;
    int m_bDirectPrint = 0;

protected:
    // Binds the set for the purpose (screen, printing, copy) and sets the
    // clip and visible rectangles for the client area.
    virtual void PrepareDC(bool printing);
    void UpdateVisibleRect();
    QColor BackgroundColour() const;
    // Shows a scroll bar on each axis where the drawing exceeds the client
    // area (none for scenes) and gives the bars the scroll position.
    void UpdateBars();
    // A point of the scrolled drawing in logical units as a pixel.
    QPointF LogicalToClient(double x, double y) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // In tablet mode the pen is the left mouse button at its position.
    void tabletEvent(QTabletEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Default handling of the input when no action takes it.
    virtual void OnMouseMove(QMouseEvent* event) { (void)event; }
    virtual void OnButtonDown(QMouseEvent* event) { (void)event; }
    virtual void OnButtonUp(QMouseEvent* event) { (void)event; }
    virtual void OnKeyDown(QKeyEvent* event) { QWidget::keyPressEvent(event); }

    // The printer of a print (null: cancelled): the program's printer, after
    // the print dialog unless the print is direct.
    virtual QPrinter* MakePrinter(bool direct);
    virtual void OnBeginPrinting() {}
    virtual void OnEndPrinting() {}

    // Draws the world from left, bottom at the current scale into the
    // logical size, with a margin of 2 units; the caller restores the view.
    void DrawWorld(QPainter& painter, double left, double bottom, QSize logical);
    // Renders the whole drawing for a copy; the caller restores the view.
    QImage RenderWhole(CICDrawParams* params, bool monochrome);

    // Purpose 0, 2, 4, 6 or 8 of the view's kind; null for the base view.
    CICDrawParams* DrawSet(int purpose) const;
    // 0 for the draft views' sets, 1 for the model views'; -1: none.
    int m_nDrawSetKind = -1;

    std::unique_ptr<CICDrawVectorWindow> m_pTarget;
    std::unique_ptr<CICDrawVectorWindowOpenGl> m_pGlTarget;
    CICAction* m_pAction = nullptr;
    CICStatusPanes* m_pStatus = nullptr;
    int m_bCopyInProgress = 0;
    double m_dSavedScale = 0.0;
    int m_nPendingFit = 0;
    // Pixels per logical unit (y negative: logical y points up) and back.
    double m_dDevPerLogX = 1.0, m_dDevPerLogY = -1.0;
    double m_dLogPerDevX = 1.0, m_dLogPerDevY = -1.0;
    QSize m_totalLog;
    QSize m_totalDev;
    QSize m_pageDev;
    QSize m_lineDev;
    QPoint m_scroll;   // pixels
    // The world point the last zoom put under the centre. The scroll is in
    // whole pixels: while that point still lies there, the next zoom keeps
    // it rather than the point the rounded scroll shows, so that steps do
    // not add up their rounding.
    QPointF m_zoomCentre{std::numeric_limits<double>::quiet_NaN(), 0.0};
    QScrollBar* m_pHBar = nullptr;
    QScrollBar* m_pVBar = nullptr;
    bool m_bHBar = false;
    bool m_bVBar = false;
    bool m_bInsideUpdate = false;
    QString m_strPrintTitle;
    std::unique_ptr<QOpenGLContext> m_pGlContext;
    std::unique_ptr<QOffscreenSurface> m_pGlSurface;
    std::unique_ptr<QOpenGLFramebufferObject> m_pGlBuffer;
    bool m_bGlFailed = false;
    int m_bPrinting = 0;
    int m_bFramePrint = 0;
    CICBlack* m_pPrintHeader = nullptr;
    double m_frame[4] = {0, 0, 0, 0};
    QImage m_lastCopy;
};
