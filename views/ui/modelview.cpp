/*
 * Draws the pieces that carry the current name, one enabled trio after another, and keeps a side
 * bar of texts and buttons in step with them. The name is an index into a list that
 * OnInitialUpdate reads from the model, so that call must come before drawing or navigation. Bar
 * buttons go through OnCommand, which asks IsCommandEnabled first. A change of piece or of trios
 * ends in Fit, which works out scale and offset of m_pTarget from the piece's extent, and OnDraw
 * passes that target to DrawPieces. The area is computed apart from drawing and kept in m_strArea,
 * so a repaint only copies it.
 */
#include "views/ui/modelview.h"

#include "draft/detal.h"
#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draftobject.h"
#include "geometry/drawparams.h"
#include "output/flow.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The detal given directly wins; otherwise the draft object is tried as a CICDetalDraft. A null
// piece passes through dynamic_cast as null, so callers have to test the result.
const CICDetal* DetalOf(const CICModelViewSource::Piece& p)
{
    if (p.detal != nullptr)
        return p.detal;
    const auto* draft = dynamic_cast<const CICDetalDraft*>(p.piece);
    return draft != nullptr ? &draft->GetDetal() : nullptr;
}
} // namespace

// Each text and button is stored with its id, and the lookups below search those pairs. The view
// is still in its own constructor when this runs and has no bar yet, so nothing here may send it a
// command.
CICModelViewBar1::CICModelViewBar1(CICModelView* view) : m_pView(view)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto label = [&](unsigned id) {
        auto* text = new QLabel(this);
        // ShowBastingSetting finds the file label by this name, the decimal form of its id.
        text->setObjectName(QString::number(id));
        m_fields.emplace_back(id, text);
        return text;
    };
    auto field = [&](unsigned id, const QString& caption) {
        QLabel* text = label(id);
        // Without a caption the text takes the whole width of the form.
        if (caption.isEmpty())
            form->addRow(text);
        else
            form->addRow(caption, text);
    };
    field(IDC_BAR_PIECE_NAME, QString());
    field(IDC_BAR_FACE, QString());
    field(IDC_BAR_SIZE, QStringLiteral("Размер"));
    field(IDC_BAR_HEIGHT, QStringLiteral("Рост"));
    field(IDC_BAR_FULLNESS, QStringLiteral("Полнота"));
    field(IDC_BAR_AREA, QStringLiteral("Площадь"));
    field(IDC_BAR_CLASS, QStringLiteral("Класс"));
    // The main and the mirrored multiplicity side by side after one label.
    auto* counts = new QHBoxLayout;
    counts->addWidget(label(IDC_BAR_COUNT));
    counts->addWidget(label(IDC_BAR_COUNT_MIRRORED));
    counts->addStretch();
    form->addRow(QStringLiteral("Кратность"), counts);
    field(IDC_BAR_FILE, QString());
    m_pBasting = new QCheckBox(QStringLiteral("Показать наметочные"), this);
    // Checked before the signal is connected; the other way round, toggled would reach OnCommand
    // while the view's m_pBar is still null.
    m_pBasting->setChecked(true);
    layout->addWidget(m_pBasting);
    connect(m_pBasting, &QCheckBox::toggled, this, [this] { m_pView->OnCommand(ID_MODEL_BASTING); });
    const std::pair<unsigned, const char*> buttons[] = {
        {ID_MODEL_NEXT_PIECE, "Следующая деталь"}, {ID_MODEL_PREV_PIECE, "Предыдущая деталь"},
        {ID_MODEL_GRID, "Сетка"}, {ID_MODEL_PIECE_LIST, "Список деталей"}, {ID_MODEL_EXPORT, "Экспорт"},
    };
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        m_buttons.emplace_back(id, button);
        layout->addWidget(button);
        // The id is copied into the slot, which outlives the loop. The buttons are refreshed after
        // the command because it may have reached the first or the last piece.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            m_pView->OnCommand(id);
            UpdateControls();
        });
    }
    layout->addStretch();
}

// An unknown id gives an empty string, the same as a field that holds no text.
QString CICModelViewBar1::GetText(unsigned id) const
{
    for (const auto& [fieldId, label] : m_fields)
        if (fieldId == id)
            return label->text();
    return QString();
}

void CICModelViewBar1::SetText(unsigned id, const QString& text)
{
    for (const auto& [fieldId, label] : m_fields)
        if (fieldId == id)
            label->setText(text);
}

// Null for an id that has no button.
QPushButton* CICModelViewBar1::GetButton(unsigned id) const
{
    for (const auto& [buttonId, button] : m_buttons)
        if (buttonId == id)
            return button;
    return nullptr;
}

void CICModelViewBar1::UpdateControls()
{
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(m_pView->IsCommandEnabled(id));
}

// The bar is made without a parent so that a frame can dock it. The model is kept as a bare
// pointer and must outlive the view.
CICModelView::CICModelView(CICModelViewSource* model, QWidget* parent) : CICScrollView(parent), m_pModel(model)
{
    m_nDrawSetKind = 1;
    m_pTarget->m_pParams = GetScreenDrawParams();
    m_pBar = new CICModelViewBar1(this);
}

CICModelView::~CICModelView()
{
    // A parent that took the bar over may have destroyed it first. The QPointer is null then, and
    // the delete does nothing.
    delete m_pBar.data();
}

// The order matters: the names come first because every later step looks pieces up by the current
// name, then the trios are enabled, and only then are pieces aligned and fields, area and fit
// computed, since these depend on which trios are enabled.
void CICModelView::OnInitialUpdate()
{
    m_names = m_pModel->GetPieceNames();
    m_nCurrentPiece = 0;
    m_bPieceInfo = 1;
    CICEnvironment* environment = m_pModel->GetEnvironment();
    m_pTarget->m_pEnvironment = environment;
    m_pGlTarget->m_pEnvironment = environment;
    m_pTarget->m_pParams = GetScreenDrawParams();
    if (m_pModel->IsShownByAnotherView(this)) {
        // A further window of the model shows the trios the others show.
        int enabled = 0;
        for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio)
            enabled += m_pModel->IsTrioEnabled(trio) ? 1 : 0;
        // With two or more trios enabled the pieces take their trios' colours; with one or none
        // they keep their own.
        m_bPieceInfo = enabled > 1 ? 0 : 1;
    } else {
        // Only the trio of the current definition, in red.
        const int current = m_pModel->GetCurrentTrio();
        // Every other trio is switched off. When there is no current trio, -1 matches no index and
        // all of them end up disabled.
        for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio) {
            m_pModel->SetTrioEnabled(trio, trio == current ? 1 : 0);
            if (trio == current)
                m_pModel->SetTrioColour(trio, 0x0000FF);
        }
    }
    ShowPieceName();
    m_pBar->SetText(IDC_BAR_FILE, m_pModel->GetFileName());
    m_pModel->AlignPieces(m_pTarget.get());
    FillTrioFields();
    ComputeArea();
    ShowBastingSetting();
    m_pBar->UpdateControls();
    Fit(true);
}

void CICModelView::ShowPieceName()
{
    setWindowTitle(GetCurrentName());
    m_pBar->SetText(IDC_BAR_PIECE_NAME, GetCurrentName());
}

// Throws for an index outside the list, so with an empty list every index throws. The area must
// follow the name, since ComputeArea looks the piece up by it.
void CICModelView::SetCurrentPiece(int index)
{
    if (index < 0 || index >= m_names.size())
        throw CInvalidArgException();
    m_nCurrentPiece = index;
    ShowPieceName();
    ComputeArea();
    m_pBar->UpdateControls();
    Fit(true);
}

// Collects one sign of each enabled trio; sign indexes v and must be 0, 1 or 2. Heights 164, 170
// and 158 with the order 158, 164, 170 give "158-170". Only the two ends are named, so gaps
// between them do not show.
QString CICModelView::GetTrioFieldText(int sign) const
{
    QStringList values;
    for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio) {
        if (!m_pModel->IsTrioEnabled(trio))
            continue;
        QString v[3];
        m_pModel->GetTrioSigns(trio, v[0], v[1], v[2]);
        values << v[sign];
    }
    if (values.isEmpty())
        return QString();
    // If the first value occurs as often as there are values, they are all equal and one is
    // enough.
    if (values.count(values.front()) == values.size())
        return values.front();
    // Values the set does not list keep their place after the listed ones.
    const QStringList order = m_pModel->GetSignOrder(sign);
    auto rank = [&order](const QString& v) {
        const int i = int(order.indexOf(v));
        return i < 0 ? INT_MAX : i;
    };
    // The sort must be stable: values missing from the order share the rank INT_MAX, and with an
    // empty order all of them do, so they stay in the order of the trios.
    std::stable_sort(values.begin(), values.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return values.front() + QStringLiteral("-") + values.back();
}

void CICModelView::FillTrioFields()
{
    m_pBar->SetText(IDC_BAR_SIZE, GetTrioFieldText(0));
    m_pBar->SetText(IDC_BAR_HEIGHT, GetTrioFieldText(1));
    m_pBar->SetText(IDC_BAR_FULLNESS, GetTrioFieldText(2));
}

// Takes the first piece with a border among the enabled trios; a filled m_strArea ends the outer
// loop. With no such piece the field is left empty rather than showing the area of the piece
// before.
void CICModelView::ComputeArea()
{
    m_strArea.clear();
    const CICViewSettings& s = CICViewSettings::Current();
    for (int trio = 0; trio < m_pModel->GetTrioCount() && m_strArea.isEmpty(); ++trio) {
        if (!m_pModel->IsTrioEnabled(trio))
            continue;
        for (const CICModelViewSource::Piece& p : m_pModel->GetPieces(trio, GetCurrentName())) {
            const CICDetal* detal = DetalOf(p);
            const CICDetalContour* border = detal != nullptr ? detal->GetBorder() : nullptr;
            if (border == nullptr)
                continue;
            // The sign of the contour's area is dropped, as only its size is shown.
            const double area = std::fabs(border->GetArea());
            const double u = s.outputUnitFactor;
            // The unit factor is a length, so the area is divided by its square: 12000 with a
            // factor of 10 and one decimal gives "120.0".
            m_strArea = QString::asprintf("%.*lf", s.outputUnitDecimals, area / (u * u));
            break;
        }
    }
    m_pBar->SetText(IDC_BAR_AREA, m_strArea);
}

QString CICModelView::GetCurrentName() const
{
    // value() returns an empty string for an index outside the list, so an empty model gives an
    // empty name and no failure.
    return m_names.value(m_nCurrentPiece);
}

// Sorts the extent's corners and, when flag is 0, adds half a percent of the size on each side.
// Rounding is then made up for by one more unit outwards: 0 to 200 becomes -1 to 201 with the
// margin and -2 to 202 in the result.
void CICModelView::GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (!m_pModel->GetPieceExtent(GetCurrentName(), x1, x2, y1, y2)) {
        // With no piece of that name the rectangle is empty, at the origin.
        left = top = right = bottom = 0;
        return;
    }
    double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (!flag) {
        const double mx = (r - l) * 0.01 / 2, my = (b - t) * 0.01 / 2;
        l -= mx;
        r += mx;
        t -= my;
        b += my;
    }
    left = int(std::lround(l)) - 1;
    top = int(std::lround(t)) - 1;
    right = int(std::lround(r)) + 1;
    bottom = int(std::lround(b)) + 1;
}

// Fits the current piece into the client with a one percent margin, half on each side. With
// setFitted the view is marked as fitted and resizeEvent keeps it so; false leaves the mark as it
// was and does not clear it.
void CICModelView::Fit(bool setFitted)
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (m_pModel->GetPieceExtent(GetCurrentName(), x1, x2, y1, y2)) {
        // The fitted piece needs no scroll bar: the whole window is the client.
        m_totalDev = QSize();
        // The bars are updated before the client is measured, so the size read next already counts
        // without them.
        UpdateBars();
        const QSizeF client = ClientLogicalSize();
        const double w = client.width(), h = client.height();
        const double m = 0.01, k = m_pTarget->m_dYFactor;
        const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
        // Scale at which the extent plus margin fills the client: 100 units in a width of 1010
        // give 1010 / 101 = 10. An extent of zero width or height takes 1.0 instead of dividing by
        // zero. The smaller of the two factors is used below, so neither direction overflows.
        const double sx = dx > 0 ? w / (dx * (1 + m)) : 1.0;
        const double sy = dy > 0 ? h / (dy * k * (1 + m)) : 1.0;
        double scale = 0, ox = 0, oy = 0;
        // The extent centred with half the margin on each side.
        if (sx > sy) {
            scale = sy;
            // The free width is turned into drawing units and halved. With w 2020, dx 100, left
            // edge 20 and scale 10 it is 50.5 + 0.5 - 20 = 31, so the piece runs from 51 to 151 of
            // 202 units, 51 free on either side.
            ox = (w - dx * (1 + m) * sy) / sy * 0.5 + dx * m / 2 - std::min(x1, x2);
            oy = -(std::max(y1, y2) + dy * m / 2);
        } else {
            scale = sx;
            ox = dx * m / 2 - std::min(x1, x2);
            // The same centring for the height, measured from the larger y. The free height is
            // also divided by k, because the vertical scale carries that factor.
            oy = -(std::max(y1, y2) + dy * m / 2) - (h - dy * (1 + m) * k * sx) / sx * 0.5 / k;
        }
        m_pTarget->SetScale(scale);
        m_pTarget->m_offset = CICDPoint(ox, oy);
        // The scroll size equals the client, which leaves a fitted piece nothing to scroll.
        SetScrollSizes(QSize(int(std::lround(w)), -int(std::lround(h))));
        ScrollToDevicePosition(QPoint(0, 0));
    }
    if (setFitted)
        m_bFitted = 1;
    update();
}

// Draws the current piece for every enabled trio. A null dc means drawing into another target: the
// bar is then left alone, but m_nDrawn still counts.
void CICModelView::DrawPieces(QPainter* dc, CICDrawVector* target)
{
    const QString name = GetCurrentName();
    if (dc != nullptr) {
        m_pBar->SetText(IDC_BAR_FACE, kv::LoadStr(m_pModel->IsFaceDown() ? IDS_FACE_DOWN : IDS_FACE_UP));
        m_pBar->SetText(IDC_BAR_PIECE_NAME, name);
    }
    // A nest of several trios shows each in its trio's colour: the view's
    // own parameters, every kind in that colour, and the pens made anew.
    CICDrawParams* const own = target->m_pParams;
    const bool trioColours = !m_bPieceInfo && own != nullptr;
    // Copied at every drawing, so that changes in the window's own parameters are followed; only
    // this copy gets the trio colours.
    if (trioColours)
        m_trioParams = *own;
    for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio) {
        if (!m_pModel->IsTrioEnabled(trio))
            continue;
        if (trioColours) {
            const uint32_t colour = m_pModel->GetTrioColour(trio);
            m_trioParams.SetAllKindColours(colour);
            target->m_pParams = &m_trioParams;
            target->SetColourMode(0, &colour, 0, nullptr, nullptr);
        }
        for (const CICModelViewSource::Piece& p : m_pModel->GetPieces(trio, name)) {
            if (p.piece == nullptr && p.detal == nullptr)
                continue;
            if (const CICDetal* detal = DetalOf(p); detal != nullptr && dc != nullptr) {
                // With several trios or pieces the later ones overwrite these fields, so the bar
                // ends up with the properties of the last one drawn. The area does not change with
                // them, as it comes from m_strArea.
                const CICDetalInfo& info = detal->GetInfo();
                m_pBar->SetText(IDC_BAR_CLASS, info.m_strClass);
                m_pBar->SetText(IDC_BAR_COUNT, QString::asprintf("%d", int(info.m_nMainCount)));
                m_pBar->SetText(IDC_BAR_COUNT_MIRRORED, QString::asprintf("%d", int(info.m_nMirroredCount)));
                m_pBar->SetText(IDC_BAR_AREA, m_strArea);
            }
            // Set for each piece, also when placement is null; otherwise the placement of the
            // piece before would still apply.
            target->SetTransform(p.placement);
            ++m_nDrawn;
            // When both pointers are set the detal is drawn, the same preference as in DetalOf.
            if (p.detal != nullptr)
                p.detal->Draw(dc, target);
            else
                p.piece->Draw(dc, target);
        }
    }
    // Transform, parameters and colour mode are put back, because OnDraw goes on to the base class
    // with the same view and later drawing must not use the last piece's placement or a trio's
    // colour.
    target->SetTransform(nullptr);
    target->m_pParams = own;
    if (trioColours)
        target->SetColourMode(0, nullptr, 0, nullptr, nullptr);
    if (dc != nullptr)
        m_pBar->UpdateControls();
}

void CICModelView::OnDraw(QPainter* dc)
{
    // DrawPieces only adds to the counter, so each of its callers starts it at zero.
    m_nDrawn = 0;
    DrawPieces(dc, m_pTarget.get());
    CICScrollView::OnDraw(dc);
}

void CICModelView::DrawTo(CICDrawVector* target)
{
    m_nDrawn = 0;
    DrawPieces(nullptr, target);
}

void CICModelView::ZoomToRect(QPoint p1, QPoint p2, bool repaint)
{
    // A zoom picked by the user ends the fitted state; left set, the next resize would fit the
    // piece again and lose the zoom.
    m_bFitted = 0;
    CICScrollView::ZoomToRect(p1, p2, repaint);
}

void CICModelView::CentreOnPoint(double x, double y)
{
    m_bFitted = 0;
    CICScrollView::CentreOnPoint(x, y);
}

void CICModelView::ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name)
{
    // The base class runs first and may fill name itself; the piece's name is set afterwards so
    // that it is the one that stays, in name and in the flow.
    CICScrollView::ExportToFlow(flow, params, name);
    name = GetCurrentName();
    flow->SetName(name);
}

// One answer for the bar's buttons and for OnCommand, so a greyed button and a refused command
// agree. With no names both navigation steps are off. Ids not listed count as enabled; OnCommand
// returns false for those it does not know.
bool CICModelView::IsCommandEnabled(unsigned id) const
{
    const CICViewSettings& s = CICViewSettings::Current();
    switch (id) {
    case ID_MODEL_NEXT_PIECE:
        return m_nCurrentPiece + 1 < m_names.size();
    case ID_MODEL_PREV_PIECE:
        return m_nCurrentPiece > 0;
    case ID_MODEL_GRID:
        return !m_pModel->IsIndividual();
    case ID_MODEL_EXPORT:
    case ID_MODEL_EXPORT_AAMA:
        return s.exportDxf != 0;
    case 32785:
    case 32846:
        return GetScale() < s.maxZoom;
    default:
        return true;
    }
}

// False means disabled or unknown. True means the command was taken up, also when the user
// cancelled its dialog.
bool CICModelView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    const double step = CICViewSettings::Current().zoomStep;
    switch (id) {
    case ID_MODEL_NEXT_PIECE:
    case ID_MODEL_PREV_PIECE:
        // The index stays in range because IsCommandEnabled has just tested the step, so
        // SetCurrentPiece does not throw here.
        SetCurrentPiece(m_nCurrentPiece + (id == ID_MODEL_NEXT_PIECE ? 1 : -1));
        return true;
    case 32787:
        Fit(true);
        return true;
    case ID_MODEL_FIT_QUIET:
        Fit(false);
        return true;
    case ID_MODEL_GRID:
        ChooseTrios();
        return true;
    case ID_MODEL_PIECE_LIST:
        ShowPieceList();
        return true;
    case ID_MODEL_EXPORT:
        Export();
        return true;
    case ID_MODEL_EXPORT_AAMA:
        return true;
    case ID_MODEL_PRINT_GROUP:
        PrintGroup();
        return true;
    case ID_EDIT_COPY:
        CopyClient();
        return true;
    case ID_COPY_ALL:
        // The piece comes back fitted the model window's way.
        CopyAll();
        SetPendingFit(0);
        Fit(false);
        return true;
    case ID_FILE_PRINT:
        return OnPrintCommand(id);
    case ID_FILE_PRINT_PREVIEW:
        // After the preview the piece is fitted again.
        OnPrintCommand(id);
        Fit(true);
        return true;
    case 32785:
    case 32786: {
        // The scroll position scales with the drawing.
        const double f = id == 32785 ? step : 1.0 / step;
        m_bFitted = 0;
        // Read before the scale changes, as it belongs to the old one. At a factor of 1.5 a scroll
        // position of 200 becomes 300, and the total size grows by the same factor.
        const QPoint scroll = GetDeviceScrollPosition();
        m_pTarget->SetScale(GetScale() * f);
        SetScrollSizes(QSize(int(std::lround(m_totalLog.width() * f)), int(std::lround(m_totalLog.height() * f))));
        ScrollToDevicePosition(QPoint(int(std::lround(scroll.x() * f)), int(std::lround(scroll.y() * f))));
        update();
        return true;
    }
    case 32846:
        SetViewAction(new CICActionFrameScale(this, m_pStatus, 0));
        return true;
    case 32788:
        SetViewAction(new CICActionFrameScale1to1(this, m_pStatus, 0));
        return true;
    case ID_MODEL_BASTING:
        // The flag sits in the parameters the screen draws with, not in the view, hence the
        // refresh of other windows below.
        if (CICDrawParams* params = GetScreenDrawParams())
            params->SetKindDrawn(5, m_pBar->GetBastingBox()->isChecked());
        // The set is every model window's: all of them show the change.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (CICModelView* view : top->findChildren<CICModelView*>()) {
                view->ShowBastingSetting();
                view->update();
            }
        // findChildren does not include the top widget itself, so this view is repainted
        // separately in case it is a window of its own.
        update();
        return true;
    default:
        return false;
    }
}

void CICModelView::ShowBastingSetting()
{
    if (const CICDrawParams* params = GetScreenDrawParams()) {
        // Without the blocker setChecked would emit toggled, which runs ID_MODEL_BASTING and
        // through it this method again for every view.
        const QSignalBlocker block(m_pBar->GetBastingBox());
        m_pBar->GetBastingBox()->setChecked(params->IsKindDrawn(5));
    }
    // The model's file name goes with the export the settings allow.
    m_pBar->findChild<QLabel*>(QString::number(IDC_BAR_FILE))->setEnabled(CICViewSettings::Current().exportDxf != 0);
}

// Before OnInitialUpdate there are no names, and only parameters and bar are refreshed. Zoom and
// scroll position are kept, since nothing here calls Fit.
void CICModelView::ApplyViewSettings()
{
    m_pTarget->m_pParams = GetScreenDrawParams();
    ShowBastingSetting();
    m_pBar->UpdateControls();
    if (m_names.isEmpty())
        return;
    m_pModel->AlignPieces(m_pTarget.get());
    // The area in the output units as they stand now.
    ComputeArea();
    update();
}

void CICModelView::ChooseTrios()
{
    if (!m_pModel->ChooseTrios())
        return;
    int enabled = 0;
    for (int trio = 0; trio < m_pModel->GetTrioCount(); ++trio)
        enabled += m_pModel->IsTrioEnabled(trio) ? 1 : 0;
    // A choice with no trio falls back to the current one, so the window does not go blank. The
    // count stays 0, which still gives m_bPieceInfo 1, right for a single trio.
    if (enabled == 0 && m_pModel->GetCurrentTrio() >= 0)
        m_pModel->SetTrioEnabled(m_pModel->GetCurrentTrio(), 1);
    // The chosen trios are told apart by the colours they were marked with.
    m_bPieceInfo = enabled > 1 ? 0 : 1;
    m_pModel->AlignPieces(m_pTarget.get());
    // The extent covers the enabled trios and may have changed with them. False keeps the fitted
    // mark as it was.
    Fit(false);
    FillTrioFields();
    ComputeArea();
    update();
}

void CICModelView::ShowPieceList()
{
    QString name;
    if (!m_pModel->ChoosePieceFromList(name))
        return;
    const int index = int(m_names.indexOf(name));
    // A name that is not in the list read at the start is ignored.
    if (index >= 0)
        SetCurrentPiece(index);
}

// Virtual, so that a derived view can supply the path without the file dialog. An empty path
// stands for Cancel.
bool CICModelView::AskExportPath(const QString& folder, QString& path)
{
    path = QFileDialog::getSaveFileName(this, QString(), folder);
    return !path.isEmpty();
}

void CICModelView::Export()
{
    const QString folder = m_pModel->GetDosModelPath();
    QString path;
    if (!AskExportPath(folder, path))
        return;
    // Strips trailing separators so that "/models/" and "/models" compare equal; a lone "/" is
    // kept.
    auto trimmed = [](QString dir) {
        while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
            dir.chop(1);
        return dir;
    };
    const QFileInfo chosen(path);
    const QString fileName = chosen.fileName();
    const bool elsewhere = trimmed(chosen.absolutePath()).compare(trimmed(folder), Qt::CaseInsensitive) != 0;
    // A file outside the model folder keeps its whole path, so that the
    // model built next is written there again.
    const QString chosenName = elsewhere ? path : fileName;
    m_pBar->SetText(IDC_BAR_FILE, chosenName);
    // The model is told only of a name that really differs.
    if (m_pModel->GetFileName() != chosenName)
        m_pModel->SetFileName(chosenName);
    m_pModel->ExportDosModel(path, fileName);
}

// Prints the chosen pieces by making each of them current in turn. The view stays on the last
// piece it reached and does not return to the one shown before.
void CICModelView::PrintGroup()
{
    QStringList chosen;
    if (!m_pModel->ChoosePrintGroup(chosen))
        return;
    // One printer for the group; a job per piece.
    QPrinter* printer = MakePrinter(m_bDirectPrint != 0);
    if (printer == nullptr)
        return;
    try {
        for (int i = 0; i < m_names.size(); ++i) {
            if (!chosen.contains(m_names[i]))
                continue;
            // The bar names the printed piece with its own area.
            m_nCurrentPiece = i;
            // SetCurrentPiece is not used here: it would mark the view as fitted and refresh the
            // buttons for every piece, which is done once at the end.
            Fit(false);
            ShowPieceName();
            ComputeArea();
            printer->setDocName(GetCurrentName());
            // A false result ends the whole group, not just this piece.
            if (!PrintTo(*printer))
                break;
        }
    } catch (...) {
        // The current piece may have changed before the exception, so the view and the buttons are
        // brought in line with it before it goes on to the caller.
        Fit(false);
        m_pBar->UpdateControls();
        throw;
    }
    Fit(false);
    m_pBar->UpdateControls();
}

void CICModelView::resizeEvent(QResizeEvent* event)
{
    CICScrollView::resizeEvent(event);
    // The names are tested because a resize can arrive before OnInitialUpdate has read them.
    if (m_bFitted && !m_names.isEmpty())
        Fit(true);
}

// While a master runs, typed characters and master keys go to its input line and never reach the
// base class; F1 is taken before that, so help works with a master too.
void CICModelView::OnKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        m_pModel->ShowHelp(HELP_MODEL_VIEW);
        return;
    }
    if (IsTypedCharacter(event) && m_pModel->HasMaster()) {
        m_pModel->PassCharToInputLine(event->text());
        return;
    }
    if (IsMasterKey(event) && m_pModel->HasMaster()) {
        m_pModel->PassKeyToInputLine(event->key(), event->modifiers());
        return;
    }
    CICScrollView::OnKeyDown(event);
}
