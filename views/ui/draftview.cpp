/*
 * Shows one sheet of a draft, flat or as a 3D scene, and turns mouse, key and menu input into
 * zooms, picks and calls on the document. Scale, scroll and camera are saved for a sheet when
 * another is selected and restored on return. A click goes from OnButtonUp to OnPick, which finds
 * an object with HitTest or HitTest3d and hands it to the waiting master, or to identification and
 * insertion when there is none. Picks, identified rows and overlay marks are held as row numbers
 * and drawn again over the plain objects.
 */
#include "views/ui/draftview.h"

#include "platform/ui/keyboardkeys.h"

#include "draft/draft.h"
#include "draft/detaldraft.h"
#include "draft/draftobject.h"
#include "draft/sheet.h"
#include "geometry/drawparams.h"
#include "geometry/planarmath.h"
#include "geometry/geomline.h"
#include "geometry/geomdistance.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomline3d.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint3dsurface.h"
#include "geometry/geomsurface.h"
#include "output/flow.h"
#include "platform/strings.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageLayout>
#include <QPrinter>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Draw-object kind of the nodes of smooth lines.
constexpr int kSplineNodeKind = 2;

// Pick aperture around the pointer, in pixels.
constexpr double kPickAperture = 8.0;

enum : int {
    // Operators the picks treat apart: the seam, the measured operands and
    // the directions.
    PICK_OP_SEAM = 1063,
    PICK_OP_MEASURE_A = 1011,
    PICK_OP_MEASURE_B = 1139,
    PICK_OP_MEASURE_C = 1167,
    PICK_OP_DIRECTION_A = 1004,
    PICK_OP_DIRECTION_B = 1079,
    // The masks are bits and combine: 0x41 of a plain left click is plane and spatial points, 0x90
    // of a right click is plane and spatial lines, and 0x700 of Alt with the right button is
    // surfaces, signs and pictures.
    MASK_POINTS = 0x01,
    MASK_LINES = 0x10,
    MASK_PIECES = 0x20,
    MASK_SIGNS = 0x200,
    MASK_POINTS_3D = 0x40,
    MASK_LINES_3D = 0x80,
    MASK_SURFACES = 0x100,
    MASK_PICTURES = 0x400,
};

} // namespace

CICDraftView::CICDraftView(CICDraftViewDocument* document, QWidget* parent)
    : CICScrollView(parent), m_pDocument(document)
{
    m_nDrawSetKind = 0;
    // The document may be null, and both targets then get a null environment. Both are filled
    // because the flat painting goes through m_pTarget and DrawContents through m_pGlTarget.
    CICEnvironment* environment = document != nullptr ? document->GetEnvironment() : nullptr;
    m_pTarget->m_pEnvironment = environment;
    m_pGlTarget->m_pEnvironment = environment;
    m_pTarget->m_pParams = GetScreenDrawParams();
    m_pGlTarget->m_pParams = GetScreenDrawParams();
    SetScrollSizes(QSize(1000, -1000));
}

CICDraftView::~CICDraftView() = default;

// An explicit draft wins even over the grading flag; after it comes the document's grading or
// current draft. The result may be null and is asked for anew on each call, so a change of draft
// in the document is seen at the next call.
CICDraft* CICDraftView::GetShownDraft() const
{
    if (m_pExplicitDraft != nullptr)
        return m_pExplicitDraft;
    if (m_pDocument == nullptr)
        return nullptr;
    return m_bGrading ? m_pDocument->GetGradingDraft() : m_pDocument->GetCurrentDraft();
}

// Finds the algorithm row behind a draft row. In a grading view this takes two steps: if row 7
// holds 3, row 3 of the current draft holds the answer. Outside it, or when the shown draft is the
// current one, the first number already is the answer. A row out of range at either step gives -1.
int CICDraftView::BuildingRow(CICDraft* draft, int row) const
{
    if (draft == nullptr || row < 0 || row >= draft->GetNumRecords())
        return -1;
    const int nop = draft->GetNopAt(row);
    // A copy in the grading draft keeps the row of the trio draft it came
    // from; a trio's draft has the rows of the current one, whose row
    // holds the algorithm row.
    CICDraft* current = m_pDocument != nullptr ? m_pDocument->GetCurrentDraft() : nullptr;
    if (!m_bGrading || current == nullptr || current == draft)
        return nop;
    return nop >= 0 && nop < current->GetNumRecords() ? current->GetNopAt(nop) : -1;
}

// A negative m_nShownSheet means that no sheet is selected. The null returned then is what
// drawing, picking and the zoom commands test before they do any work.
CICSheet* CICDraftView::GetShownSheetObject() const
{
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || m_nShownSheet < 0)
        return nullptr;
    return draft->GetSheetAt(m_nShownSheet);
}

// Without a sheet the rectangle is 1000 by 1000 rather than empty, which keeps sizes computed from
// it away from zero.
void CICDraftView::GetWorldRect(int& left, int& top, int& right, int& bottom, int) const
{
    if (const CICSheet* sheet = GetShownSheetObject()) {
        const CICSheetRect& r = sheet->GetRect();
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
        return;
    }
    left = top = 0;
    right = bottom = 1000;
}

// The mode is not stored but follows from the shown sheet: a round one is viewed as a scene.
// Selecting another sheet can therefore switch the way zooming, picking and redrawing work.
int CICDraftView::IsOpenGlMode() const
{
    const CICSheet* sheet = GetShownSheetObject();
    return sheet != nullptr && sheet->IsRound() ? 1 : 0;
}

double CICDraftView::GetSceneDiameter() const
{
    const CICSheet* sheet = GetShownSheetObject();
    return sheet != nullptr ? sheet->GetDiameter() : 100.0;
}

// Sheets ------------------------------------------------------------------------

std::array<double*, 9> CICDraftView::CameraFields()
{
    // The order must match InfoCameraFields entry by entry, since SaveSheetState and SelectSheet
    // copy between the two lists by index. A field added to one list needs the same place in the
    // other.
    return {&m_dRotX, &m_dRotY, &m_dRotZ, &m_dTransX, &m_dTransY, &m_dCamera, &m_dScaleX, &m_dScaleY, &m_dScaleZ};
}

std::array<double*, 9> CICDraftView::InfoCameraFields(CSheetViewInfo& i)
{
    return {&i.rotX, &i.rotY, &i.rotZ, &i.transX, &i.transY, &i.camera, &i.scaleX, &i.scaleY, &i.scaleZ};
}

// Writes the live scale, scroll and camera into the slot of the shown sheet. The slots are made by
// SelectSheet; with no sheet shown or no slot for it, nothing is saved.
void CICDraftView::SaveSheetState()
{
    if (m_nShownSheet < 0 || m_nShownSheet >= int(m_pSheetInfos->size()))
        return;
    CSheetViewInfo& info = (*m_pSheetInfos)[m_nShownSheet];
    info.scale = GetScale();
    info.scroll = m_scroll;
    info.totalLogical = m_totalLog;
    info.totalDevice = m_totalDev;
    info.page = GetPageSize();
    info.line = GetLineSize();
    info.pendingFit = m_nPendingFit;
    const auto from = CameraFields(), to = InfoCameraFields(info);
    for (size_t i = 0; i < from.size(); ++i)
        *to[i] = *from[i];
}

// Makes the sheet at index the shown one. An index past the last sheet is ignored and the present
// sheet stays, while a negative one leaves the view without a sheet. The state of the sheet being
// left is saved in both accepted cases.
void CICDraftView::SelectSheet(int index)
{
    CICDraft* draft = GetShownDraft();
    const int count = draft != nullptr ? draft->GetSheetCount() : 0;
    if (index >= count)
        return;
    if (index < 0) {
        SaveSheetState();
        m_nShownSheet = -1;
        update();
        return;
    }
    // This must come before m_nShownSheet changes: SaveSheetState writes to the slot of that
    // index, and called later it would put the old sheet's scale into the new sheet's slot.
    SaveSheetState();
    const CICSheetRect r = draft->GetSheetAt(index)->GetRect();
    m_pTarget->m_offset = CICDPoint(-r.left, -r.bottom);
    m_pTarget->SetDrawingExtent(r.left, r.top, r.right, r.bottom);
    // The vector grows before the reference to the slot is taken, because resizing may move its
    // elements. SaveSheetState, called further down, does not resize it, so the reference stays
    // valid.
    if (int(m_pSheetInfos->size()) <= index)
        m_pSheetInfos->resize(index + 1);
    m_nShownSheet = index;
    CSheetViewInfo& info = (*m_pSheetInfos)[index];
    // A scale this close to zero is read as a slot without a saved view. The sheet is then fitted,
    // the result is stored at once and its saved scroll is set to the origin.
    if (info.scale < 1e-7) {
        m_nPendingFit = 3;
        ApplyPendingFit(false);
        SaveSheetState();
        info.scroll = QPoint(0, 0);
    } else {
        // A sheet the user zoomed keeps its scale when the window changes
        // its size; one still fitted follows the window's size again.
        m_nPendingFit = info.pendingFit;
        m_pTarget->SetScale(info.scale);
        const auto from = InfoCameraFields(info), to = CameraFields();
        for (size_t i = 0; i < from.size(); ++i)
            *to[i] = *from[i];
        const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
        // The scroll size is the sheet at the saved scale: a width of 2000 at 0.25 gives 500. The
        // height takes its sign from the target's y direction and is then negated, the same way
        // Fit does it.
        SetScrollSizes(QSize(RoundToInt((r.right - r.left) * info.scale), -RoundToInt(ySign * (r.bottom - r.top) * info.scale)));
        // The saved scroll belongs to the saved scale, so it is restored after the scale and the
        // scroll sizes are in place.
        ScrollToDevicePosition(info.scroll);
    }
    SetPrintTitle(draft->GetSheetAt(index)->GetName());
    update();
}

void CICDraftView::Fit()
{
    const CICSheet* sheet = GetShownSheetObject();
    if (sheet == nullptr)
        return;
    // A round sheet has no flat scale to fit. Its scale factors, shift and angles go back to fixed
    // values instead, while m_dCamera keeps its value and the flat target is not touched.
    if (sheet->IsRound()) {
        m_dScaleX = m_dScaleY = m_dScaleZ = 1.0;
        m_dTransX = m_dTransY = 0.0;
        m_dRotX = -60.0;
        m_dRotY = 0.0;
        m_dRotZ = 240.0;
        update();
        return;
    }
    const CICSheetRect& r = sheet->GetRect();
    m_pTarget->SetDrawingExtent(r.left, r.top, r.right, r.bottom);
    const double w = r.right - r.left, h = r.bottom - r.top;
    const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
    // The fitted sheet needs no scroll bar: the whole window is the client.
    m_totalDev = QSize();
    UpdateBars();
    const QSizeF client = ClientLogicalSize();
    double scale = 1.0;
    // A sheet under 10 units on either side keeps the scale 1, which also avoids dividing by a
    // size near zero. Otherwise the smaller ratio wins so that both sides fit: a sheet of 1000 by
    // 500 in a client of 500 by 400 gives min(0.8, 0.5) = 0.5.
    if (std::fabs(w) >= 10 && std::fabs(h) >= 10)
        scale = std::min(std::fabs(client.height() / h / ySign), std::fabs(client.width() / w));
    m_pTarget->m_offset = CICDPoint(-r.left, -r.bottom);
    m_pTarget->SetScale(scale);
    m_pGlTarget->SetScale(1.0);
    SetScrollSizes(QSize(RoundToInt(scale * w), -RoundToInt(ySign * scale * h)));
    update();
}

// Commands ------------------------------------------------------------------------

bool CICDraftView::IsCommandEnabled(unsigned id) const
{
    // OnCommand asks here first. The undo, redo and Bezier cases answer true only with a document,
    // and their handlers rely on that when they use m_pDocument without a test.
    const CICSheet* sheet = GetShownSheetObject();
    const bool shown = sheet != nullptr;
    const bool round = shown && sheet->IsRound();
    switch (id) {
    case ID_ZOOM_IN:
        // The step must stay below the limit: with a step of 2 and a limit of 16, a scale of 7 may
        // grow but 8 may not. A round sheet passes without this limit.
        return round || (shown && GetScale() * CICViewSettings::Current().zoomStep < CICViewSettings::Current().maxZoom);
    case ID_ZOOM_OUT:
    case ID_ZOOM_FIT:
        return shown;
    case ID_ZOOM_1TO1:
    case ID_ZOOM_FRAME:
        return shown && !round;
    case ID_VIEW_DYNAMIC:
        return round;
    case ID_EXPORT_BMP:
    case ID_PLOTTER_OUTPUT:
    case ID_EXPORT_HPGL:
        return false;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
        return shown;
    case ID_ALGORITHM_UNDO:
        return m_pDocument != nullptr && m_pDocument->CanUndoAlgorithm();
    case ID_ALGORITHM_REDO:
        return m_pDocument != nullptr && m_pDocument->CanRedoAlgorithm();
    case ID_BEZIER_POINT_COUNT:
    case ID_BEZIER_RESET_HANDLE:
    case ID_BEZIER_FIXED_HANDLE:
        return m_pDocument != nullptr && m_pDocument->IsBezierCorrection();
    // Ids without a rule of their own count as enabled. One that OnCommand does not know still
    // returns false there through its own default.
    default:
        return true;
    }
}

bool CICDraftView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    switch (id) {
    case ID_ZOOM_IN:
        // A scene is enlarged by multiplying its three factors by the same step, which keeps its
        // proportions. A flat sheet goes through the base view's zoom and its target scale.
        if (IsOpenGlMode()) {
            const double step = CICViewSettings::Current().zoomStep;
            m_dScaleX *= step;
            m_dScaleY *= step;
            m_dScaleZ *= step;
            update();
        } else {
            ZoomIn();
        }
        return true;
    case ID_ZOOM_OUT:
        if (IsOpenGlMode()) {
            const double step = CICViewSettings::Current().zoomStep;
            m_dScaleX /= step;
            m_dScaleY /= step;
            m_dScaleZ /= step;
            update();
        } else {
            ZoomOut();
        }
        return true;
    case ID_ZOOM_FIT:
        Fit();
        return true;
    case ID_ZOOM_1TO1:
        SetViewAction(new CICActionFrameScale1to1(this, m_pStatus, 0));
        return true;
    case ID_ZOOM_FRAME:
        SetViewAction(new CICActionFrameScale(this, m_pStatus, 0));
        return true;
    case ID_VIEW_DYNAMIC:
        SetViewAction(new CICActionDinamicViewOpenGl(this, m_pStatus, 0));
        return true;
    case ID_COPY_ALL:
        CopyAll();
        return true;
    case ID_EDIT_COPY:
        CopyClient();
        return true;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
        return OnPrintCommand(id);
    case ID_PRINT_FRAGMENT:
        StartFragmentPrint();
        return true;
    case ID_TABLET_INPUT:
        StartTabletFragment();
        return true;
    case ID_COMPARE_SIZES:
        if (m_pDocument != nullptr)
            m_pDocument->CompareSizes(this);
        return true;
    case ID_ALGORITHM_UNDO:
        // No null test is needed: IsCommandEnabled has already refused the command when there is
        // no document.
        m_pDocument->UndoAlgorithm();
        return true;
    case ID_ALGORITHM_REDO:
        m_pDocument->RedoAlgorithm();
        return true;
    case ID_BEZIER_POINT_COUNT:
    case ID_BEZIER_RESET_HANDLE:
    case ID_BEZIER_FIXED_HANDLE:
        BezierCommand(id);
        return true;
    case 32803:
        // The picks are cleared without a repaint of their own, since DropDraftMarks clears the
        // other marks and schedules one for both.
        m_pickRows.clear();
        DropDraftMarks();
        return true;
    default:
        return false;
    }
}

void CICDraftView::StartFragmentPrint()
{
    const QPrinter* printer = MakePrinter(m_bDirectPrint != 0);
    if (printer == nullptr)
        return;
    // The printable page in world units at the current scale.
    const QPageLayout layout = printer->pageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Tenths of a millimetre, after one millimetre is taken off the paper's width and height. A
    // 210 by 297 page with margins of 5 on each side gives 2090 - 100 = 1990 by 2960 - 100 = 2860.
    const double w = (paper.width() - 1) * 10 - (margins.left() + margins.right()) * 10;
    const double h = (paper.height() - 1) * 10 - (margins.top() + margins.bottom()) * 10;
    const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
    QPoint half(RoundToInt(GetScale() * w / 2), RoundToInt(ySign * GetScale() * h / 2));
    LogicalToDevice(half);
    // The y direction and the conversion can make a half size negative. The action is given
    // lengths, hence the absolute values.
    SetViewAction(new CICActionFrameMoveRectPrint(this, m_pStatus, 0, std::abs(half.x()), std::abs(half.y())));
}

void CICDraftView::StartTabletFragment()
{
    const CICViewSettings& s = CICViewSettings::Current();
    const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
    // Half of the tablet's area at the present scale: a width of 300 with the factor 2 and the
    // scale 0.1 gives 0.1 * 300 * 10 * 2 / 2 = 300. It is computed before the window grows, and
    // the pending fit is cancelled below so that the new window size does not change the scale
    // behind it.
    QPoint half(RoundToInt(GetScale() * s.tabletWidth * 10 * s.tabletFactor / 2),
                RoundToInt(ySign * GetScale() * s.tabletHeight * 10 * s.tabletFactor / 2));
    LogicalToDevice(half);
    // The sheet's window takes the whole work area at the same scale: the
    // frame is the tablet's area at this scale.
    SetPendingFit(0);
    // The keys come here before the bars go: the input line hidden with the
    // keys in it would hand them to the next window, and taking them back
    // from there ends the frame as soon as it starts.
    setFocus();
    // The enclosing MDI window may be several parents up, so the whole chain is walked. A view
    // that is in none is left at its size.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->showMaximized();
            break;
        }
    if (m_pDocument != nullptr)
        m_pDocument->HideControlBars();
    SetViewAction(new CICActionFrameMoveRectDigitizer(this, m_pStatus, 0, std::abs(half.x()), std::abs(half.y())));
}

void CICDraftView::RestoreControlBars()
{
    if (m_pDocument != nullptr)
        m_pDocument->RestoreControlBars();
}

// Zooms to the fragment chosen with the tablet frame, whose corners arrive in device units, and
// then starts the tablet input. The pending fit is cancelled before the zoom so that a later fit
// does not replace the chosen fragment.
void CICDraftView::OnTabletFragment(QPoint a, QPoint c)
{
    DeviceToLogical(a);
    DeviceToLogical(c);
    SetPendingFit(0);
    ZoomToRect(a, c, true);
    if (m_pDocument != nullptr)
        m_pDocument->StartTabletInput();
    // A positive setting replaces the scale that the fragment gave: 4 zooms to 1 / 4 = 0.25. Zero
    // or less keeps the fragment's own scale.
    const double input = CICViewSettings::Current().tabletInputScale;
    if (input > 0)
        ZoomTo(1.0 / input);
    m_bTabletMode = 1;
}

void CICDraftView::BezierCommand(unsigned id)
{
    double x = 0, y = 0;
    // The command applies to the place where the button went down, not to the pointer's place when
    // the menu item is chosen. ShowBezierMenu reads the handle's state at the same point, so the
    // check mark and the command speak of one handle.
    ClientToWorld(m_buttonPoint, x, y);
    switch (id) {
    case ID_BEZIER_RESET_HANDLE:
        m_pDocument->ResetBezierHandle(x, y);
        break;
    case ID_BEZIER_FIXED_HANDLE:
        // A toggle: the present state at the point is read and its opposite is set.
        m_pDocument->SetBezierHandleFixed(m_pDocument->IsBezierHandleFixed(x, y) ? 0 : 1, x, y);
        break;
    case ID_BEZIER_POINT_COUNT: {
        // The same string carries the present count into the question and the answer out of it.
        // Nothing is changed unless AskValue returns true.
        QString text = QString::asprintf("%d", m_pDocument->GetBezierIntervalPointCount(x, y));
        if (m_pDocument->AskValue(kv::LoadStr(IDS_NEW_POINT_COUNT), text))
            m_pDocument->SetBezierIntervalPointCount(text.trimmed().toInt(), x, y);
        break;
    }
    default:
        break;
    }
}

void CICDraftView::ShowContextMenu(QMenu& menu, QPoint global)
{
    // The call returns only when the menu is closed, which lets ShowBezierMenu keep the menu as a
    // local object.
    menu.exec(global);
}

void CICDraftView::ShowBezierMenu(QPoint global)
{
    double x = 0, y = 0;
    ClientToWorld(m_buttonPoint, x, y);
    QMenu menu(window());
    const std::pair<unsigned, const char*> items[] = {
        {ID_BEZIER_POINT_COUNT, "Число точек"},
        {ID_BEZIER_RESET_HANDLE, "Вернуть на место"},
        {ID_BEZIER_FIXED_HANDLE, "Неподвижная"},
    };
    for (const auto& [id, text] : items) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(id);
        if (id == ID_BEZIER_FIXED_HANDLE) {
            action->setCheckable(true);
            action->setChecked(m_pDocument->IsBezierHandleFixed(x, y) != 0);
        }
        // The items go through OnCommand and so pass the same enabling test as every other way to
        // give the command. The init-capture copies the id out of the structured binding, which is
        // gone by the time a later click arrives.
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
    ShowContextMenu(menu, global);
}

// Painting ------------------------------------------------------------------------

bool CICDraftView::IsOnShownSheet(CICDraft* draft, int row) const
{
    // Compares the sheet objects themselves. A row on no sheet answers false, so the drawing
    // passes leave it out. The draft must not be null.
    const CICSheet* sheet = draft->GetSheetOfRow(row);
    return sheet != nullptr && sheet == draft->GetSheetAt(m_nShownSheet);
}

// Tells whether an object can be seen in the target's visible part, so that OnDraw may skip the
// others. In doubt it answers true: an object without a usable extent is drawn needlessly rather
// than lost.
bool CICDraftView::IsVisible(CICDraftObject* object, CICDrawVector* target) const
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    if (const auto* piece = dynamic_cast<const CICDetalDraft*>(object)) {
        // A piece spans its elements: border, allowance, marks, texts.
        minX = minY = std::numeric_limits<double>::max();
        // The limits start reversed so that a first element sets all of them. If they are still
        // reversed after the call, nothing was measured.
        maxX = maxY = -std::numeric_limits<double>::max();
        piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 1);
        if (minX > maxX || minY > maxY)
            return true;   // no elements to measure
    } else if (const CICGeomObject* geom = object->GetGeom()) {
        // An unbounded straight line crosses views far from the two points
        // its extent is made of.
        if (const auto* segment = dynamic_cast<const CICGeomSegment*>(geom); segment != nullptr && !segment->IsBounded())
            return true;
        geom->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    } else {
        return true;
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return true;   // unbounded lines
    double vl = 0, vt = 0, vr = 0, vb = 0;
    target->GetVisibleRect(vl, vt, vr, vb);
    // Markers and texts reach beyond the geometry: a margin of 20 pixels.
    const double margin = target->m_dScale > 0 ? 20.0 * m_dLogPerDevX / target->m_dScale : 0.0;
    // The visible top may be above or below the bottom in value, depending on the y direction, so
    // both pairs are put in order before the comparison.
    return maxX >= std::min(vl, vr) - margin && minX <= std::max(vl, vr) + margin &&
           maxY >= std::min(vt, vb) - margin && minY <= std::max(vt, vb) + margin;
}

// Draws the shown sheet's objects and adds them to the counters, which OnDraw resets. The painter
// may be null, as it is from DrawTo. Culling is for the window only, since an output target may
// show more than the window does. The shown draft must exist.
void CICDraftView::DrawSheetObjects(QPainter* dc, CICDrawVector* target, bool piecesToo, bool cull)
{
    CICDraft* draft = GetShownDraft();
    const int count = draft->GetNumRecords();
    // Pass 0 takes everything except pieces and pass 1 the pieces, so pieces are drawn after the
    // other objects whatever the order of the rows.
    for (int pass = 0; pass < (piecesToo ? 2 : 1); ++pass) {
        for (int row = 0; row < count; ++row) {
            if (m_bGrading && draft->GetIsComment(row))
                continue;
            CICDraftObject* object = draft->GetObjectAt(row);
            if (object == nullptr || (object->IsDetal() != 0) != (pass == 1))
                continue;
            if (!IsOnShownSheet(draft, row))
                continue;
            if (cull && !IsVisible(object, target))
                continue;
            ++m_nDrawn;
            // The pass number is 1 only for pieces, so it serves as the amount to add.
            m_nDrawnPieces += pass;
            object->Draw(dc, target);
        }
    }
}

// Paints in layers: the sheet's objects, the highlighted rows, the previews, the master's objects,
// then names, arrow and labels, and the hint over them. While the document runs, the draft and its
// marks are left out and only the hint and the base view's part remain. A grading view draws
// neither pieces nor highlights.
void CICDraftView::OnDraw(QPainter* dc)
{
    m_nDrawn = 0;
    m_nDrawnPieces = 0;
    CICDraft* draft = GetShownDraft();
    const bool running = m_pDocument != nullptr && m_pDocument->IsRunning();
    if (!running && draft != nullptr && GetShownSheetObject() != nullptr) {
        DrawSheetObjects(dc, m_pTarget.get(), !m_bGrading, true);
        if (!m_bGrading) {
            // Highlighted objects, then the master's objects in its colour.
            m_pTarget->SetColourMode(2, nullptr, 0, nullptr, nullptr);
            // The marks are plain row numbers and may be older than the draft's present contents,
            // so each row is tested against the record count and the shown sheet before it is
            // used.
            for (const int row : HighlightedRows()) {
                if (row >= 0 && row < draft->GetNumRecords() && IsOnShownSheet(draft, row))
                    if (CICDraftObject* object = draft->GetObjectAt(row))
                        object->Draw(dc, m_pTarget.get());
            }
            if (m_pDocument != nullptr) {
                // A preview object is matched to the shown sheet through its record, and one
                // without a record is not drawn here.
                CICSheet* shown = draft->GetSheetAt(m_nShownSheet);
                for (CICDraftObject* object : m_pDocument->GetPreviewObjects())
                    if (object != nullptr && object->GetRecord() != nullptr
                        && draft->GetSheetObject(object->GetRecord()) == shown)
                        object->Draw(dc, m_pTarget.get());
            }
            if (m_pDocument != nullptr && m_pDocument->HasMaster()) {
                const int nodes = m_pDocument->GetMasterNodesShown();
                // The node switch is set on a private copy, because the parameters come from
                // GetScreenDrawParams and do not belong to this view. A negative answer leaves
                // them as they are, zero hides the nodes and anything else shows them.
                CICDrawParams* held = m_pTarget->m_pParams;
                std::unique_ptr<CICDrawParams> own;
                if (nodes >= 0 && held != nullptr && held->GetKindCount() > kSplineNodeKind) {
                    own = std::make_unique<CICDrawParams>(*held);
                    own->SetKindDrawn(kSplineNodeKind, nodes != 0);
                    m_pTarget->m_pParams = own.get();
                }
                // The Bezier correction's working line and handles (the
                // objects without a record) keep the colours the master gave
                // them: the masters' "Линия" and handle colours.
                const bool ownColours = m_pDocument->IsBezierCorrection() != 0;
                const std::vector<CICDraftObject*> objects = m_pDocument->GetMasterObjects();
                for (CICDraftObject* object : objects)
                    if (object != nullptr && !(ownColours && object->GetRecord() == nullptr))
                        object->Draw(dc, m_pTarget.get());
                // A second round over the same list: the objects without a record, skipped above,
                // are drawn last and so lie over the others.
                if (ownColours) {
                    m_pTarget->SetColourMode(0, nullptr, 0, nullptr, nullptr);
                    for (CICDraftObject* object : objects)
                        if (object != nullptr && object->GetRecord() == nullptr)
                            object->Draw(dc, m_pTarget.get());
                }
                // The private copy is destroyed at the end of this block. Without this line the
                // target would keep a pointer to it into the next paint.
                m_pTarget->m_pParams = held;
            }
            // The target lives on between paints, so the highlight mode has to be undone or the
            // next plain drawing would come out in it.
            m_pTarget->SetColourMode(0, nullptr, 0, nullptr, nullptr);
        }
        // The names, the arrow, the labels and the hint are aids for the screen. They need a
        // painter and are left out while a copy is being made.
        if (!m_strIdentified.isEmpty() && dc != nullptr && !m_bCopyInProgress) {
            // The name ends inside the window and stays below its top edge.
            const QFontMetrics metrics(font());
            const int w = metrics.horizontalAdvance(m_strIdentified);
            // In a client 200 wide a name of 150 starts at 200 - 150 - 1 = 49 at the latest. For a
            // name wider than the window the inner maximum keeps the upper limit at 1, since
            // std::clamp must not get an upper limit below the lower one.
            const int x = std::clamp(m_identifiedAt.x(), 1, std::max(1, ClientWidth() - w - 1));
            const int y = std::max(m_identifiedAt.y(), metrics.height() + 1);
            dc->setPen(CICDrawVectorWindow::ToQColor(CICViewSettings::Current().hintTextColour));
            dc->drawText(QPoint(x, y), m_strIdentified);
        }
        if (m_bArrow && dc != nullptr && !m_bCopyInProgress) {
            // The line's direction at the pick: a 24-pixel arrow.
            const QPointF at = WorldToClient(m_arrowX, m_arrowY);
            const double c = std::cos(m_arrowAngle), sn = std::sin(m_arrowAngle);
            // The sine is negated because the angle grows counter-clockwise while pixel y grows
            // downwards: angle 0 puts the tip 24 pixels to the right, a quarter turn puts it 24
            // pixels up.
            const QPointF tip = at + QPointF(24 * c, -24 * sn);
            // A barb starts at the tip and runs back along the arrow, hence the half turn, swung
            // 0.5 radian to one side. It is 8 pixels long.
            const auto barb = [&](double turn) {
                const double a = m_arrowAngle + kGeomPi + turn;
                return tip + QPointF(8 * std::cos(a), -8 * std::sin(a));
            };
            dc->setPen(CICDrawVectorWindow::ToQColor(CICViewSettings::Current().hintTextColour));
            dc->drawLine(at, tip);
            dc->drawLine(tip, barb(0.5));
            dc->drawLine(tip, barb(-0.5));
        }
        if (dc != nullptr && !m_bCopyInProgress && !m_rowLabels.empty()) {
            // 3 pixels off the object, above it: points to the right,
            // lines and pieces to the left.
            const QFontMetrics metrics(font());
            dc->setPen(CICDrawVectorWindow::ToQColor(CICViewSettings::Current().hintTextColour));
            for (const RowLabel& label : m_rowLabels) {
                const QPointF at = WorldToClient(label.x, label.y);
                const int w = metrics.horizontalAdvance(label.text);
                // A label that ends at its object is moved left by its own width: for an object at
                // 100 and a text of 40 it starts at 57, while a label to the right starts at 103.
                const int x = label.endsAt ? RoundToInt(at.x()) - 3 - w : RoundToInt(at.x()) + 3;
                dc->drawText(QPoint(x, RoundToInt(at.y()) - 3), label.text);
            }
        }
    }
    // Outside the test for a running document, so a hint is seen during a run too. Its box is
    // filled first to keep the text readable over the drawing.
    if (!m_strHint.isEmpty() && dc != nullptr && !m_bCopyInProgress) {
        const QFontMetrics metrics(font());
        const QRect box(3, 3, width() - 3, metrics.height());
        dc->fillRect(box, BackgroundColour());
        dc->setPen(CICDrawVectorWindow::ToQColor(CICViewSettings::Current().hintTextColour));
        dc->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_strHint);
    }
    CICScrollView::OnDraw(dc);
}

// Highlights and labels the objects that belong to an algorithm row and returns their names. With
// no draft or sheet it returns an empty list and leaves the previous identification alone;
// otherwise that one is dropped first.
QStringList CICDraftView::IdentifyRow(int row)
{
    QStringList names;
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || GetShownSheetObject() == nullptr)
        return names;
    // The row identified before leaves the draft as it is.
    DropIdentification();
    // The objects the row's operand names and those the row built.
    std::vector<CICDraftObject*> objects;
    draft->CollectRowObjects(objects, row);
    // An object may be both named by the operand and built by the row. The rows seen so far keep
    // it from getting two labels.
    std::vector<int> seen;
    for (CICDraftObject* found : objects) {
        const int r = RowOf(draft, found);
        if (r < 0 || std::find(seen.begin(), seen.end(), r) != seen.end())
            continue;
        seen.push_back(r);
        CICDraftObject* object = draft->GetObjectAt(r);
        // Sheets and variables have no place on the drawing to put a label, and objects of other
        // sheets would be marked where they cannot be seen.
        if (object == nullptr || object->IsSheet() || object->IsVariable() || !IsOnShownSheet(draft, r))
            continue;
        RowLabel label;
        label.text = object->GetName();
        if (object->IsPoint()) {
            const auto* p = static_cast<const CICGeomPoint*>(object->GetGeom());
            label.x = p->x;
            label.y = p->y;
        } else if (object->IsLine()) {
            const auto* line = static_cast<const CICGeomLine*>(object->GetGeom());
            // The label goes to the middle of the line's parameter range: from 0 to 10 that is the
            // point at 5.
            line->GetPointAt((line->GetStartParam() + line->GetEndParam()) / 2, &label.x, &label.y);
            label.endsAt = true;
        } else if (object->IsDetal()) {
            // A piece without a middle is skipped before anything is stored, so it is neither
            // highlighted nor returned.
            if (!object->GetExtentMiddle(&label.x, &label.y))
                continue;
            label.endsAt = true;
        } else {
            continue;
        }
        // The row, its label and its name are added together and only once a place is known, which
        // keeps the three lists in step.
        m_identifiedRows.push_back(r);
        m_rowLabels.push_back(label);
        names << label.text;
    }
    update();
    return names;
}

void CICDraftView::ShowHint(const QString& text)
{
    m_strHint = text;
    update();
}

// Draws for output rather than for the window: there is no painter, pieces are included even in a
// grading view, and nothing is culled, as the window's visible part says nothing about the
// target's.
void CICDraftView::DrawTo(CICDrawVector* target)
{
    if (GetShownDraft() == nullptr || GetShownSheetObject() == nullptr)
        return;
    DrawSheetObjects(nullptr, target, true, false);
}

void CICDraftView::ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name)
{
    // The base class goes first, so that the sheet's name set below replaces whatever name it
    // gave.
    CICScrollView::ExportToFlow(flow, params, name);
    if (const CICSheet* sheet = GetShownSheetObject()) {
        name = sheet->GetName();
        flow->SetName(name);
    }
}

// Messages ------------------------------------------------------------------------

int CICDraftView::OnMessage(unsigned message, int wParam, int lParam)
{
    // Answers requests from the algorithm's side and from lists. lParam is a row of the draft,
    // while a negative value speaks of the master's objects. The result is 0, or -1 when the
    // request concerns a master's object that is not there. Drawing and erasing change no object:
    // they drop marks and schedule a repaint.
    CICDraft* draft = GetShownDraft();
    const bool running = m_pDocument != nullptr && m_pDocument->IsRunning();
    const bool master = m_pDocument != nullptr && m_pDocument->HasMaster();
    switch (message) {
    case WM_VIEW_DRAW_OBJECT:
        if (m_nShownSheet < 0 || running || draft == nullptr)
            return 0;
        if (IsOpenGlMode()) {
            update();   // a scene is drawn whole
            return 0;
        }
        if (lParam < 0)
            return master ? (update(), 0) : -1;
        if (lParam < draft->GetNumRecords()) {
            if (wParam == 1) {
                // A list left the object: its own mark goes, while a
                // master's pick or highlight of the object stays.
                std::erase(m_overlay, std::pair<int, int>(lParam, kListMark));
            } else {
                // Drawn plainly, the object is no longer highlighted.
                std::erase_if(m_overlay, [lParam](const std::pair<int, int>& shown) { return shown.first == lParam; });
                std::erase(m_identifiedRows, lParam);
                std::erase(m_pickRows, lParam);
                std::erase(m_linePickRows, lParam);
            }
            const CICSheet* sheet = draft->GetSheetOfRow(lParam);
            if (sheet != nullptr) {
                // With wParam 0 the tabs follow the draft's current sheet; with wParam 1, from a
                // list, they go to the sheet that holds the object.
                if (wParam == 0 && draft->GetCurrentSheetIndex() != m_nShownSheet && draft->GetCurrentSheetIndex() >= 0)
                    m_pDocument->ShowSheetTab(draft->GetCurrentSheetIndex());
                else if (wParam == 1 && sheet != draft->GetSheetAt(m_nShownSheet))
                    for (int i = 0; i < draft->GetSheetCount(); ++i)
                        if (draft->GetSheetAt(i) == sheet)
                            m_pDocument->ShowSheetTab(i);
            }
            // Asked after the tabs were switched, since that may have changed the shown sheet.
            if (IsOnShownSheet(draft, lParam))
                update();
        }
        return 0;
    case WM_VIEW_ERASE_OBJECT:
        if (m_nShownSheet < 0 || running || draft == nullptr)
            return 0;
        if (lParam < 0)
            return master ? (update(), 0) : -1;
        // The object is not painted over. The sheet is repainted whole from the draft as it then
        // is, and a row that holds a sheet, or lies on none, needs no repaint.
        if (const CICDraftObject* object = draft->GetObjectAt(lParam);
            object != nullptr && !object->IsSheet() && draft->GetSheetOfRow(lParam) != nullptr) {
            // The tabs go back to the draft's current sheet first.
            const int current = draft->GetCurrentSheetIndex();
            if (current >= 0 && current != m_nShownSheet)
                m_pDocument->ShowSheetTab(current);
            if (IsOnShownSheet(draft, lParam))
                update();
        }
        return 0;
    case WM_VIEW_HIGHLIGHT_OBJECT:
        // Unlike drawing and erasing, a highlight is accepted while the document runs. The mark
        // waits in m_overlay until the draft is painted again.
        if (m_nShownSheet < 0 || draft == nullptr)
            return 0;
        if (lParam < 0) {
            // A negative value counts the master's objects from -1: -1 is object 0 and -3 is
            // object 2. With two objects -3 gives 2 >= 2 and is refused.
            if (!master || -lParam - 1 >= int(m_pDocument->GetMasterObjects().size()))
                return -1;
            update();
            return 0;
        }
        if (lParam < draft->GetNumRecords() && IsOnShownSheet(draft, lParam)) {
            // The same pair may be added more than once. The draw message removes all equal
            // entries, so one such message is enough to clear them.
            m_overlay.emplace_back(lParam, wParam == 1 ? kListMark : kMasterMark);
            update();
        }
        return 0;
    case WM_VIEW_SHOW_MASTER_OBJECTS:
        if (running)
            return 0;
        if (!master)
            return -1;
        update();
        return 0;
    default:
        return 0;
    }
}

// Status and input ----------------------------------------------------------------

QString CICDraftView::GetStatusText(QPoint pixel) const
{
    double x = 0, y = 0;
    ClientToWorld(pixel, x, y);
    return GetStatusText(x, y);
}

QString CICDraftView::GetStatusText(double x, double y) const
{
    const CICViewSettings& s = CICViewSettings::Current();
    // One decimal more than the output unit has. With a unit factor of 10 and one decimal, a world
    // x of 1234.5 is shown as 123.45.
    const int decimals = s.outputUnitDecimals + 1;
    const QString coordinates = kv::Format(QStringLiteral("   x = %.*lf %s   y = %.*lf %s  "),
                                           {decimals, x / s.outputUnitFactor, s.outputUnitName, decimals,
                                            y / s.outputUnitFactor, s.outputUnitName});
    return QStringLiteral(" ") + kv::FormatStr(IDS_SCALE_TEXT, GetScale()) + coordinates;
}

// Shows the scale and the point under the pixel, and keeps the point, scale, scroll and text.
// RefreshStatusAfterZoom compares them with the present state to see whether the view moved and
// whether the pane still holds this view's text.
void CICDraftView::ShowStatus(QPoint pixel)
{
    if (GetScale() <= 0.0001 || m_pStatus == nullptr)
        return;
    double x = 0, y = 0;
    ClientToWorld(pixel, x, y);
    m_statusWorld = QPointF(x, y);
    m_dStatusScale = GetScale();
    m_statusScroll = m_scroll;
    m_strStatusShown = GetStatusText(x, y);
    m_pStatus->SetPaneText(0, m_strStatusShown);
}

// A zoom or scroll by the menu, the tool bar, a key or the wheel moves no
// mouse: the pane would keep the old scale. The point under a pointer that
// stays over the view is taken again; elsewhere the pane keeps its point
// with the new scale, as long as it still shows this view's text.
void CICDraftView::RefreshStatusAfterZoom()
{
    if (m_pStatus == nullptr || GetViewAction() != nullptr || GetScale() <= 0.0001)
        return;
    // The exact comparison is right here, as the kept scale is a copy of GetScale and not the
    // result of a calculation. Without this return every repaint would write the pane again.
    if (GetScale() == m_dStatusScale && m_scroll == m_statusScroll)
        return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (rect().contains(cursor) && isVisible()) {
        ShowStatus(cursor);
        return;
    }
    // A pane with any other text has been written to by someone else since, and that text must
    // stay.
    if (m_strStatusShown.isEmpty() || m_pStatus->GetPaneText(0) != m_strStatusShown)
        return;
    m_dStatusScale = GetScale();
    m_statusScroll = m_scroll;
    m_strStatusShown = GetStatusText(m_statusWorld.x(), m_statusWorld.y());
    m_pStatus->SetPaneText(0, m_strStatusShown);
}

void CICDraftView::paintEvent(QPaintEvent* event)
{
    // Zooms and scrolls from the menu, the keys and the wheel all lead to a repaint, so this one
    // place brings the pane up to date for them.
    RefreshStatusAfterZoom();
    CICScrollView::paintEvent(event);
}

void CICDraftView::OnMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The cross over the drawing when the settings ask for it.
    if (CICViewSettings::Current().crossCursor)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    ShowStatus(p);
    const int mode = m_pDocument != nullptr && m_pDocument->HasMaster() ? m_pDocument->GetPickMode() : 0;
    // OnPick passes the bare coordinates in these two modes and returns before it looks for an
    // object, so only the letter tells the master what was held. Button 0 marks a move and keeps
    // the rules for clicks from applying.
    if (mode == 16 || mode == 17) {
        // Positions while the mouse moves: with a button held as that
        // button, without one always in mode 16 and in mode 17 only with a
        // key or the middle button held.
        const Qt::KeyboardModifiers keys = event->modifiers();
        const Qt::MouseButtons buttons = event->buttons();
        const bool alt = keys & Qt::AltModifier;
        if (buttons & Qt::LeftButton)
            OnPick(p, alt ? MASK_PIECES : MASK_POINTS, alt ? QStringLiteral("D") : QStringLiteral("L"), 0, keys);
        else if (buttons & Qt::RightButton)
            OnPick(p, MASK_LINES, QStringLiteral("R"), 0, keys);
        else if (mode == 16 || keys != Qt::NoModifier || (buttons & Qt::MiddleButton))
            OnPick(p, MASK_POINTS, QStringLiteral("V"), 0, keys);
    }
    if ((event->modifiers() & Qt::AltModifier) && m_bRButton) {
        // Dragging 25 pixels up in one move gives 25 / 250 + 1 = 1.1, and 25 down gives 0.9. The
        // start point moves along with the pointer, so the next event counts only its own distance
        // and the factors multiply.
        const double factor = (m_buttonPoint.y() - p.y()) / 250.0 + 1;
        ZoomIn(factor);
        m_buttonPoint = p;
    } else if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && m_bLButton) {
        // The scroll moves against the pointer, so the sheet goes with it: 10 pixels to the right
        // lower the horizontal scroll by 10.
        ScrollToDevicePosition(m_scroll + (m_buttonPoint - p));
        m_buttonPoint = p;
        update();
    }
}

void CICDraftView::OnButtonDown(QMouseEvent* event)
{
    m_buttonPoint = event->position().toPoint();
    // A left press during a view action is not recorded. OnButtonUp then finds no press and makes
    // no pick from the release.
    if (event->button() == Qt::LeftButton && GetViewAction() == nullptr) {
        m_bLButton = 1;
        // The handle under the press is the one the drag moves, however
        // far apart the moves the window system hands over lie.
        if (m_pDocument != nullptr && m_pDocument->HasMaster() && m_pDocument->GetPickMode() == PICK_MODE_BEZIER &&
            m_pDocument->IsBezierCorrection()) {
            double x = 0, y = 0;
            ClientToWorld(m_buttonPoint, x, y);
            m_pDocument->BeginBezierDrag(x, y);
        }
    }
    if (event->button() == Qt::RightButton)
        m_bRButton = 1;
}

void CICDraftView::OnButtonUp(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const Qt::KeyboardModifiers keys = event->modifiers();
    const bool master = m_pDocument != nullptr && m_pDocument->HasMaster();
    // Without a master only the identification and insertion modes pick.
    const bool picks = master || (m_pDocument != nullptr &&
                                  (m_pDocument->IsIdentificationMode() || m_pDocument->IsInsertionMode()));
    if (event->button() == Qt::LeftButton) {
        // A release without a recorded press is ignored: the press came during a view action, or
        // the view lost the focus since and focusOutEvent cleared the flag.
        if (!m_bLButton)
            return;
        m_bLButton = 0;
        if (!picks)
            return;
        const int mode = master ? m_pDocument->GetPickMode() : 0;
        // Mode 12 makes a plain left click look for pieces as if Alt were held, unless the master
        // is a multi-execution one.
        if (alt || (mode == 12 && !m_pDocument->IsMultiExecutionMaster()))
            OnPick(p, MASK_PIECES, QStringLiteral("D"), 1, keys);
        else
            OnPick(p, 0x41, QStringLiteral("L"), 1, keys);
        // Called after the pick and with any master, whether or not OnButtonDown began a drag.
        if (master)
            m_pDocument->EndBezierDrag();
    } else if (event->button() == Qt::RightButton) {
        if (!m_bRButton)
            return;
        m_bRButton = 0;
        if (!picks)
            return;
        // The Bezier correction takes no right picks: its menu instead.
        if (master && m_pDocument->GetPickMode() == PICK_MODE_BEZIER && m_pDocument->IsBezierCorrection()) {
            ShowBezierMenu(mapToGlobal(p));
            return;
        }
        if (alt)
            OnPick(p, 0x700, QStringLiteral("P"), 2, keys);
        else
            OnPick(p, 0x90, QStringLiteral("R"), 2, keys);
    } else if (event->button() == Qt::MiddleButton) {
        // The middle button has no press flag and no test of the modes here. OnPick gives an empty
        // result when neither a master nor a mode takes the object.
        OnPick(p, 0x41, QStringLiteral("M"), 3, keys);
    }
}

void CICDraftView::OnKeyDown(QKeyEvent* event)
{
    const QSize page = GetPageSize(), line = GetLineSize();
    // The physical key is used so that the letter is found on any keyboard layout. The scrolling
    // keys break out of the switch to the repaint at the end, while the others return on their
    // own.
    const int key = kv::PhysicalKey(event);
    switch (key) {
    case Qt::Key_PageUp:
        ScrollToDevicePosition(m_scroll - QPoint(0, page.height()));
        break;
    case Qt::Key_PageDown:
        ScrollToDevicePosition(m_scroll + QPoint(0, page.height()));
        break;
    case Qt::Key_Home:
        ScrollToDevicePosition(QPoint(0, 0));
        break;
    case Qt::Key_End:
        ScrollToDevicePosition(QPoint(m_totalDev.width(), m_totalDev.height()));
        break;
    case Qt::Key_Left:
        ScrollToDevicePosition(m_scroll - QPoint(line.width(), 0));
        break;
    case Qt::Key_Right:
        ScrollToDevicePosition(m_scroll + QPoint(line.width(), 0));
        break;
    case Qt::Key_Up:
        ScrollToDevicePosition(m_scroll - QPoint(0, line.height()));
        break;
    case Qt::Key_Down:
        ScrollToDevicePosition(m_scroll + QPoint(0, line.height()));
        break;
    case Qt::Key_Escape:
        if (m_pDocument != nullptr)
            m_pDocument->StopMaster();
        return;
    case Qt::Key_F1:
        if (m_pDocument != nullptr)
            m_pDocument->ShowHelp(HELP_DRAFT_VIEW);
        return;
    case Qt::Key_Tab:
        // Tab arrives here as an ordinary key because focusNextPrevChild refuses to move the
        // focus. The parent gets a new press event built from this one, so it can act on the key
        // itself.
        if (parentWidget() != nullptr) {
            QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers());
            QApplication::sendEvent(parentWidget(), &forwarded);
        }
        return;
    case Qt::Key_C:
    case Qt::Key_3:
        // The numeric-keypad 3 as well as C (on any layout), in insertion
        // mode.
        if (m_pDocument != nullptr && m_pDocument->IsInsertionMode() &&
            (key == Qt::Key_C || (event->modifiers() & Qt::KeypadModifier))) {
            // Shift passes 0 and the key alone passes 1. Without the keypad modifier a 3 from the
            // main row does not get this far and goes to the base view.
            m_pDocument->InsertTextIntoRow((event->modifiers() & Qt::ShiftModifier) ? 0 : 1);
            return;
        }
        CICScrollView::OnKeyDown(event);
        return;
    default:
        CICScrollView::OnKeyDown(event);
        return;
    }
    update();
}

bool CICDraftView::focusNextPrevChild(bool)
{
    return false;
}

void CICDraftView::focusOutEvent(QFocusEvent* event)
{
    // The release may go to another window once the focus is gone. A flag left set would turn
    // later moves with Alt or Ctrl into zooming or scrolling without a button held.
    m_bLButton = 0;
    m_bRButton = 0;
    CICScrollView::focusOutEvent(event);
}

// Picking -------------------------------------------------------------------------

CICDraftView::Hit CICDraftView::HitTest(double x, double y, int mask, int pickMode) const
{
    Hit best;
    // With an infinite distance an empty result also fails the aperture test of a caller that
    // looks only at the distance.
    best.distance = std::numeric_limits<double>::infinity();
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || m_nShownSheet < 0)
        return best;
    // The draft's own search: the shown sheet and objects on none, its base
    // draft, signs by their anchor, pictures by their origin, and the
    // option for points and lines with the master's pick mode.
    const CICGeomPoint p(x, y);
    CICGeomPoint at;
    CICDraftObject* object = draft->FindNearestObject(p, mask, m_nShownSheet, &at, nullptr, pickMode);
    if (object == nullptr)
        return best;
    best.object = object;
    best.x = at.x;
    best.y = at.y;
    // This distance is in world units, so OnPick compares it with the aperture turned into world
    // units.
    best.distance = std::hypot(at.x - x, at.y - y);
    if (object->IsLine()) {
        // The parameter at the foot of the pointer on the line. The direction arrow and the
        // point-on-line text of mode 19 are made from it.
        CICGeomPoint foot;
        GeomNearestOnLine(static_cast<const CICGeomLine*>(object->GetGeom()), &p, &foot, &best.t);
    }
    return best;
}

// Searches by address from the first row on, so its cost grows with the draft. It gives -1 for an
// object that is not a row of this draft, and callers have to allow for that before they store the
// result.
int CICDraftView::RowOf(CICDraft* draft, const CICDraftObject* object)
{
    for (int row = 0; row < draft->GetNumRecords(); ++row)
        if (draft->GetObjectAt(row) == object)
            return row;
    return -1;
}

// Covers the picks, the identified rows and the overlay. With listMarks false, a row marked only
// by a list does not count as highlighted.
bool CICDraftView::IsRowHighlighted(int row, bool listMarks) const
{
    return std::find(m_pickRows.begin(), m_pickRows.end(), row) != m_pickRows.end()
        || std::find(m_identifiedRows.begin(), m_identifiedRows.end(), row) != m_identifiedRows.end()
        || std::any_of(m_overlay.begin(), m_overlay.end(), [row, listMarks](const std::pair<int, int>& shown) {
               return shown.first == row && (listMarks || shown.second != kListMark);
           });
}

// Clears the rows, labels, name and arrow together, since they describe one identification. It
// schedules no repaint: whoever calls it has to call update.
void CICDraftView::DropIdentification()
{
    m_identifiedRows.clear();
    m_rowLabels.clear();
    m_strIdentified.clear();
    m_bArrow = false;
}

void CICDraftView::DropDraftMarks()
{
    // The picks are not touched, because they belong to the master's input and have
    // DropPickHighlights for themselves.
    DropIdentification();
    m_overlay.clear();
    update();
}

void CICDraftView::DropPickHighlights()
{
    m_linePickRows.clear();
    if (m_pickRows.empty())
        return;
    m_pickRows.clear();
    update();
}

// PickForMaster records a pick before the master has seen it, and this takes it back when the
// master refuses. Only the last entry is looked at, so an earlier, accepted pick of the same
// object keeps its highlight.
void CICDraftView::ForgetRefusedPick(const CICDraftObject* object)
{
    CICDraft* draft = GetShownDraft();
    const int row = draft != nullptr ? RowOf(draft, object) : -1;
    if (row < 0 || m_pickRows.empty() || m_pickRows.back().row != row)
        return;
    m_pickRows.pop_back();
    update();
}

// Thins the highlights out after a step back, so that they match the texts which remain. First the
// picks that stood only on the input line go, then each other pick that neither the held inputs
// nor the asked texts still name.
void CICDraftView::KeepPicksNamedIn(const QStringList& inputs, const QStringList& asked)
{
    // The step back took the line's text, and with it the picks on it.
    for (const int row : m_linePickRows)
        if (const auto it = std::find(m_pickRows.rbegin(), m_pickRows.rend(), row); it != m_pickRows.rend())
            m_pickRows.erase(std::next(it).base());
    m_linePickRows.clear();
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || m_pickRows.empty())
        return;
    // An input names a pick as it stands, with a qualifier, as a piece
    // between backslashes or as a point on a line.
    const auto named = [](const QStringList& texts, const QString& name) {
        // For the name T1 this accepts T1 itself, T1 followed by an opening bracket, T1 between
        // backslashes, and a text that starts with P(T1; but not T12.
        return std::any_of(texts.begin(), texts.end(), [&name](const QString& input) {
            return input == name || input.startsWith(name + QLatin1Char('('))
                || input == QLatin1Char('\\') + name + QLatin1Char('\\')
                || input.startsWith(QStringLiteral("P(") + name + QLatin1Char(';'));
        });
    };
    // A pick keeps the number of inputs the master had when it was made, so that number is its own
    // index among the inputs. With 2 inputs left, a pick given at 1 can stay if it is still named,
    // while one given at 2 goes unless an asked text names it.
    const int held = static_cast<int>(inputs.size());
    const size_t before = m_pickRows.size();
    std::erase_if(m_pickRows, [&](const Pick& pick) {
        // The draft may have become shorter, and a row past its end has no name to ask for.
        if (pick.row >= draft->GetNumRecords())
            return true;
        const QString name = draft->GetNameAt(pick.row);
        return !named(asked, name) && (pick.given >= held || !named(inputs, name));
    });
    if (m_pickRows.size() != before)
        update();
}

// Compares the picks put on the input line with the text that was taken from it. A name the user
// removed loses its highlight; one still in the text keeps it. The list of line picks is empty
// afterwards in every case, ready for the next input.
void CICDraftView::SettleLinePicks(const QString& taken)
{
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || m_linePickRows.empty()) {
        m_linePickRows.clear();
        return;
    }
    // The name as a whole word of the text: "Тс" names no part of "Тсш".
    const auto named = [&taken](const QString& name) {
        const auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
        // Each occurrence is tried, as the first may be inside a longer name. For A1 in A12+A1 the
        // one at 0 is followed by 2 and refused, and the one at 4 ends the text and counts. An
        // empty name stops the loop at once.
        for (qsizetype at = taken.indexOf(name); at >= 0 && !name.isEmpty(); at = taken.indexOf(name, at + 1)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !isNamePart(taken[at - 1])) && (end == taken.size() || !isNamePart(taken[end])))
                return true;
        }
        return false;
    };
    bool changed = false;
    for (const int row : m_linePickRows) {
        if (row < draft->GetNumRecords() && named(draft->GetNameAt(row)))
            continue;
        if (const auto it = std::find(m_pickRows.rbegin(), m_pickRows.rend(), row); it != m_pickRows.rend()) {
            // The search runs from the end so that the latest pick of the row goes and an earlier
            // one stays. The base of the next reverse iterator is the forward iterator to the
            // found element, which is what erase needs.
            m_pickRows.erase(std::next(it).base());
            changed = true;
        }
    }
    m_linePickRows.clear();
    if (changed)
        update();
}

// Joins the picks, the identified rows and the overlay, in that order. A row may appear more than
// once and may lie past the end of the draft, so the drawing loops test each one.
std::vector<int> CICDraftView::HighlightedRows() const
{
    std::vector<int> rows;
    for (const Pick& pick : m_pickRows)
        rows.push_back(pick.row);
    rows.insert(rows.end(), m_identifiedRows.begin(), m_identifiedRows.end());
    for (const auto& [row, mode] : m_overlay) {
        (void)mode;
        rows.push_back(row);
    }
    return rows;
}

void CICDraftView::Identify(CICDraft* draft, CICDraftObject* object)
{
    // One identification at a time: the one before leaves the draft.
    DropIdentification();
    // An object that is no row of the draft leaves nothing identified, as the previous
    // identification has already gone. The repaint is up to the caller.
    const int row = RowOf(draft, object);
    if (row >= 0)
        m_identifiedRows.push_back(row);
}

void CICDraftView::HighlightRow(CICDraft* draft, CICDraftObject* object)
{
    // The mark is the master's kind, so it stays when a list leaves the object and goes when the
    // object is drawn plainly.
    const int row = RowOf(draft, object);
    if (row >= 0)
        m_overlay.emplace_back(row, kMasterMark);
}

namespace {

// A plane point or line whose record names a surface shows where the
// surface carries it; anything else draws its own 3D form.
void DrawOnScene(CICDraftObject* object, CICDrawVector* gl)
{
    CICGeomObject* geom = object->GetGeom();
    // The surface is asked for only when there is geometry to put on it. The surface forms below
    // live for one drawing call and share the colour pointer of the plane object, so it shows its
    // own colour on the scene too.
    CICGeomSurface* surface = geom != nullptr ? object->GetSurfaceGeom() : nullptr;
    if (auto* p = dynamic_cast<CICGeomPoint*>(geom); p != nullptr && surface != nullptr) {
        CICGeomPoint3dSurface onSurface;
        onSurface.SetSource(p, surface);
        onSurface.m_pColour = p->m_pColour;
        onSurface.DrawGl(gl);
    } else if (auto* l = dynamic_cast<CICGeomLine*>(geom); l != nullptr && surface != nullptr) {
        CICGeomLine3dSurface onSurface;
        onSurface.SetSource(l, surface);
        onSurface.m_pColour = l->m_pColour;
        onSurface.DrawGl(gl);
    } else {
        object->DrawGl(gl);
    }
}

} // namespace

// The paint entry of the scene. It draws nothing while the document runs; DrawScene has no such
// test, so a direct caller has to see to that itself.
void CICDraftView::DrawContents()
{
    if (GetShownDraft() == nullptr || GetShownSheetObject() == nullptr
        || (m_pDocument != nullptr && m_pDocument->IsRunning()))
        return;
    DrawScene(m_pGlTarget.get());
}

// Draws the sheet's objects in a single pass without culling, then the highlighted rows and the
// master's objects again in the highlight mode. The mode is set back at the end because the target
// outlives the call.
void CICDraftView::DrawScene(CICDrawVector* gl)
{
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || GetShownSheetObject() == nullptr)
        return;
    m_nDrawn = 0;
    for (int row = 0; row < draft->GetNumRecords(); ++row) {
        if (!IsOnShownSheet(draft, row))
            continue;
        CICDraftObject* object = draft->GetObjectAt(row);
        if (object == nullptr || object->IsSheet() || object->IsVariable())
            continue;
        ++m_nDrawn;
        DrawOnScene(object, gl);
    }
    // Highlighted objects, then the master's, in front.
    gl->SetColourMode(2, nullptr, 0, nullptr, nullptr);
    for (const int row : HighlightedRows()) {
        if (row >= 0 && row < draft->GetNumRecords() && IsOnShownSheet(draft, row))
            if (CICDraftObject* object = draft->GetObjectAt(row))
                DrawOnScene(object, gl);
    }
    if (m_pDocument != nullptr && m_pDocument->HasMaster())
        for (CICDraftObject* object : m_pDocument->GetMasterObjects())
            if (object != nullptr)
                DrawOnScene(object, gl);
    gl->SetColourMode(0, nullptr, 0, nullptr, nullptr);
}

// Takes window pixels with y upwards, not world units, and the distance it returns is compared
// with the pick aperture directly. The target carries the projection used in the search. The line
// parameter of the result is not set here.
CICDraftView::Hit CICDraftView::HitTest3d(double wx, double wy, int mask) const
{
    Hit best;
    best.distance = std::numeric_limits<double>::infinity();
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || m_nShownSheet < 0 || m_nShownSheet >= draft->GetSheetCount())
        return best;
    CICGeomPoint nearest(wx, wy);
    double distance = 0.0;
    best.object = draft->FindNearestSpatialObject(CICGeomPoint(wx, wy), mask, m_nShownSheet, &nearest,
                                                  m_pGlTarget.get(), &distance);
    if (best.object != nullptr) {
        best.distance = distance;
        best.x = nearest.x;
        best.y = nearest.y;
    }
    return best;
}

QString CICDraftView::OnPick(QPoint pixel, int mask, const QString& letterIn, int button,
                             Qt::KeyboardModifiers keys)
{
    // Settles how the click is read, passes bare coordinates in the position modes, and otherwise
    // finds an object, lets the user choose among close ones and hands it on. The result is the
    // text or name that was taken; it is empty when nothing was, or when the pick started
    // something else instead.
    CICDraft* draft = GetShownDraft();
    if (draft == nullptr || GetShownSheetObject() == nullptr)
        return QString();
    const CICViewSettings& settings = CICViewSettings::Current();
    const bool master = m_pDocument != nullptr && m_pDocument->HasMaster();
    const int mode = master ? m_pDocument->GetPickMode() : 0;
    QString letter = letterIn;
    if (master) {
        // How the click is read while the master waits.
        const int op = m_pDocument->GetMasterOperatorId();
        // Ctrl marks the pick for every operator master, the block masters
        // (no operator of their own) included.
        if (keys & Qt::ControlModifier)
            m_pDocument->SetMasterCtrlFlag();
        // For this operator a right click in mode 8 counts as a left click with Ctrl: the flag is
        // set and points are searched instead of lines.
        if (op == PICK_OP_SEAM && mode == 8 && button == 2) {
            m_pDocument->SetMasterCtrlFlag();
            mask = 0x41;
            letter = QStringLiteral("L");
        } else if (settings.clickByMasterWait) {
            // With this setting the master's wait decides and not the button: a right click in
            // modes 8 and 12 searches points, and a left click in modes 9 to 11 searches lines.
            // The letter changes together with the mask.
            if (button == 2 && (mode == 8 || mode == 12)) {
                mask = 0x41;
                letter = QStringLiteral("L");
            } else if (button == 1 && mode >= 9 && mode <= 11) {
                mask = 0x90;
                letter = QStringLiteral("R");
            }
        }
    }
    double x = 0, y = 0;
    ClientToWorld(pixel, x, y);
    if (master) {
        // Set before anything is passed on, so the master already has the click's place when it
        // takes the pick.
        m_pDocument->SetMasterMousePoint(x, y);
        // In these modes the position itself is the input, written like L(12.500000;40.000000),
        // and no object is looked for.
        if (mode == 15 || mode == 16 || mode == 17 || mode == 20) {
            const QString text = kv::Format(QStringLiteral("%s(%lf;%lf)"), {letter, x, y});
            m_pDocument->PassPickToMaster(text);
            return text;
        }
    }
    // The world size of one pixel. With one logical unit to a pixel and a scale of 0.5 it is 2, so
    // an aperture of 8 pixels reaches 16 world units.
    const double pixelWorld = m_dLogPerDevX / GetScale();
    if (IsOpenGlMode()) {
        // Window pixels with y up, against the last frame's projection.
        const Hit hit = HitTest3d(pixel.x(), height() - pixel.y(), mask);
        if (hit.object == nullptr || hit.distance > kPickAperture)
            return QString();
        const QString name = hit.object->GetName();
        // A pick on a scene passes the bare name. It does not go through PickForMaster, so it
        // starts no measuring master and records no highlight. Without a master only the
        // identification mode takes it.
        if (master) {
            m_pDocument->PassPickToMaster(name);
            return name;
        }
        if (m_pDocument != nullptr && m_pDocument->IsIdentificationMode()) {
            if (m_pDocument->CopyIdentificationText())
                QApplication::clipboard()->setText(name);
            Identify(draft, hit.object);
            update();
            return name;
        }
        return QString();
    }
    // With the option, the point bit finds lines too: only points while
    // the master waits for points, only lines while it waits for lines.
    const bool pointsAndLines = settings.leftPicksPointsAndLines != 0 && (mask & MASK_POINTS);
    Hit hit = HitTest(x, y, mask, mode);
    if (hit.object == nullptr || hit.distance > kPickAperture * pixelWorld)
        return QString();
    // Objects of the hit's kind within a pixel of its nearest point: the
    // user chooses. A line found through the point bit brings lines only.
    std::vector<CICDraftObject*> near{hit.object};
    const int kinds = pointsAndLines && hit.object->IsLine() ? MASK_LINES : mask;
    draft->CollectObjectsNear(CICGeomPoint(hit.x, hit.y), pixelWorld, kinds, m_nShownSheet, near);
    if (near.size() >= 2) {
        QStringList names;
        for (const CICDraftObject* object : near)
            names << object->GetName();
        // An empty answer drops the whole pick, and it is also what a view without a document
        // gets, having no one to ask.
        const QString chosen = m_pDocument != nullptr ? m_pDocument->ChooseName(names) : QString();
        if (chosen.isEmpty())
            return QString();
        if (chosen != hit.object->GetName())
            if (CICDraftObject* object = draft->FindObject(chosen))
                hit.object = object;
    }
    if (m_pDocument == nullptr)
        return QString();
    // Ctrl on a line in insertion mode: two points on that line.
    if (!master && (keys & Qt::ControlModifier) && m_pDocument->IsInsertionMode() && hit.object->IsLine()) {
        m_pDocument->StartMasterTwoPointsOnLine(hit.object);
        return QString();
    }
    if (!master)
        return PickWithoutMaster(draft, hit, pixel, keys);
    QString text;
    // False means that PickForMaster has started another master or given the inputs itself, so
    // there is no text left to pass.
    if (!PickForMaster(draft, hit, mode, text))
        return QString();
    // A value's operand goes onto the input line, to be taken with Enter.
    const bool onLine = mode >= 3 && mode <= 5;
    // The highlight was already recorded in PickForMaster, so a refusal has to take it back.
    if (!m_pDocument->PassPickToMaster(text)) {
        ForgetRefusedPick(hit.object);
        return QString();
    }
    // Remembered only after the master took the text. SettleLinePicks and KeepPicksNamedIn use
    // these rows to drop the highlight if the name does not stay on the line.
    if (const int row = RowOf(draft, hit.object); onLine && row >= 0)
        m_linePickRows.push_back(row);
    return text;
}

// Records the pick and makes the text for the master's mode. True leaves the text to the caller to
// pass; false means the pick was used here, by starting a measuring master or by giving the inputs
// directly. The caller must have checked that a master is waiting.
bool CICDraftView::PickForMaster(CICDraft* draft, const Hit& hit, int mode, QString& text)
{
    const CICViewSettings& settings = CICViewSettings::Current();
    CICDraftObject* object = hit.object;
    // The number of inputs is taken before this pick becomes one of them, which is what
    // KeepPicksNamedIn expects. The highlight is kept even when the method goes on to return
    // false.
    if (const int row = RowOf(draft, object); row >= 0)
        m_pickRows.push_back({row, m_pDocument->GetMasterInputCount()});
    update();
    text = object->GetName();
    // In mode 4 a piece is written between backslashes, a form that KeepPicksNamedIn recognises
    // when it looks for the name later.
    if (object->IsDetal() && mode == 4)
        text = QStringLiteral("\\") + text + QStringLiteral("\\");
    const int op = m_pDocument->GetMasterOperatorId();
    // Masters that measure a distance of their own operand.
    const bool measures = m_pDocument->IsCalculatorMaster() || op == PICK_OP_MEASURE_A ||
                          op == PICK_OP_MEASURE_B || op == PICK_OP_MEASURE_C;
    const bool direction = op == PICK_OP_DIRECTION_A || op == PICK_OP_DIRECTION_B;
    // With the setting on, a point can start a measurement where a value is wanted: in mode 3 only
    // for the masters that measure, in mode 4 an angle unless the operator is a direction, in mode
    // 5 a distance for any master. Other cases fall through and pass the name as text.
    if (settings.autoStartMeasure && object->IsPoint()) {
        switch (mode) {
        case 3:
            if (measures) {
                m_pDocument->StartMasterDistance(object);
                return false;
            }
            break;
        case 4:
            if (direction) {
                // The order matters: the empty input answers the present question, and the point's
                // name goes in as the one after it.
                m_pDocument->AcceptMasterInput(QString());
                m_pDocument->AcceptMasterInput(object->GetName());
                if (!settings.askPointForDirection)
                    m_pDocument->SetMasterLastPicked(object);
            } else {
                m_pDocument->StartMasterAngle3P(object);
            }
            return false;
        case 5:
            m_pDocument->StartMasterDistance(object);
            return false;
        // The point is still passed as text here. It is only remembered as well, so that a line
        // picked later in mode 4 can be given together with it.
        case 14:
            if (direction && !settings.askPointForDirection)
                m_pDocument->SetMasterLastPicked(object);
            break;
        default:
            break;
        }
    }
    if (settings.autoStartMeasure && object->IsLine()) {
        // A line follows the same rule as a point: mode 3 starts the measurement only for the
        // masters that measure, mode 5 for any.
        if ((mode == 3 && measures) || mode == 5) {
            m_pDocument->StartMasterDistanceCurve(object);
            return false;
        }
        if (mode == 4) {
            // The point picked last, when it lies on the line.
            CICDraftObject* last = m_pDocument->GetMasterLastPicked();
            CICDraftObject* near = nullptr;
            if (last != nullptr && last->IsPoint()) {
                const auto* p = static_cast<const CICGeomPoint*>(last->GetGeom());
                CICGeomPoint foot;
                // The last point counts as lying on the line when its projection is closer than
                // the draft's near distance. Otherwise the direction master starts with the line
                // and a null point.
                static_cast<const CICGeomLine*>(object->GetGeom())->Project(p, &foot, nullptr);
                if (p->DistanceTo(foot) < draft->GetNearDistance())
                    near = last;
            }
            m_pDocument->StartMasterDirection(object, near);
            return false;
        }
    }
    // Mode 19 wants a point on the line, so the parameter of the pick joins the name, as in
    // P(L1;0.250000).
    if (object->IsLine() && mode == 19)
        text = kv::Format(QStringLiteral("P(%s;%lf)"), {object->GetName(), hit.t});
    return true;
}

// Handles a pick when no master waits. Identification comes first and returns, so the insertion
// part is reached only when that mode is off. Outside both modes the result is empty. The document
// must not be null.
QString CICDraftView::PickWithoutMaster(CICDraft* draft, const Hit& hit, QPoint pixel, Qt::KeyboardModifiers keys)
{
    CICDraftObject* object = hit.object;
    const QString name = object->GetName();
    if (m_pDocument->IsIdentificationMode()) {
        if (m_pDocument->CopyIdentificationText())
            QApplication::clipboard()->setText(name);
        // Highlighted, a line with its direction at the pick, and named
        // beside the click unless it is a sign.
        Identify(draft, object);
        m_bArrow = object->IsLine() != 0;
        if (m_bArrow) {
            m_arrowX = hit.x;
            m_arrowY = hit.y;
            m_arrowAngle = static_cast<const CICGeomLine*>(object->GetGeom())->GetTangentAngle(hit.t);
        }
        if (!object->IsSign()) {
            m_strIdentified = name;
            m_identifiedAt = pixel;
        }
        update();
        // Shift: a sign's text is edited; any other object shows the row
        // that built it (Ctrl: and runs the algorithm to it).
        if (!m_pDocument->IsInsertionMode() && (keys & Qt::ShiftModifier)) {
            // A sign whose text cannot be edited falls through, but the test below keeps it from
            // leading to an algorithm row.
            if (object->IsSign() && EditSignAtPick(object))
                return name;
            const int nop = BuildingRow(draft, RowOf(draft, object));
            if (!object->IsSign() && nop >= 0) {
                // The row is shown first and the run to it, with Ctrl, comes after.
                m_pDocument->GoToAlgorithmRow(nop);
                if (keys & Qt::ControlModifier)
                    m_pDocument->RunToAlgorithmRow(nop);
            }
        }
        return name;
    }
    if (!m_pDocument->IsInsertionMode())
        return QString();
    // In front of a grading sheet view the pick shows that object's copies
    // in the grading draft, which keep the row of the trio draft they were
    // copied from; a trio's draft has the rows of this one.
    if (!m_bGrading) {
        // A null answer means there is no grading view to work on, and the pick goes on to the
        // current operand below. With one, the name is not inserted and the result is empty.
        if (CICDraft* grading = m_pDocument->ActivateGradingView()) {
            const int row = RowOf(draft, object);
            if (row >= 0)
                grading->UncommentRecordsOfStep(row);
            m_pDocument->InvalidateDraftViews();
            return QString();
        }
    }
    // The object is highlighted only after the operand took its name, so a refused name leaves no
    // mark.
    if (m_pDocument->AppendToCurrentOperand(name)) {
        HighlightRow(draft, object);
        update();
        return name;
    }
    return QString();
}

// Starts the master that edits a sign's text and returns 1. It returns 0, so that the caller can
// go on, when the object is not a text sign of this type or has no source text to edit.
int CICDraftView::EditSignAtPick(CICDraftObject* sign)
{
    const auto* s = dynamic_cast<const CICDraftObjectSign*>(sign);
    if (s == nullptr || m_pDocument == nullptr || s->GetSourceText().isEmpty())
        return 0;
    m_pDocument->StartMasterEditBindVar(s->GetName());
    return 1;
}
