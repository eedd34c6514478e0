/*
 * Edits the drawing parameter sets on two kinds of pages, one for the graphic of the drawn kinds
 * and one for an inscription block. Their base keeps the category chooser and the index of the
 * shown set. It asks the derived page to fill its controls with ParamsToPage and to store them
 * with PageToParams, whose false keeps the page or the category. The chosen index also lives in
 * the shared parameters, so a page not fixed to one set follows a choice made on another when it
 * is activated. Lengths are divided by m_dUnitFactor for display and multiplied by it on the way
 * back.
 */
#include "settings/ui/proppagedrawparams.h"

#include "geometry/drawparams.h"
#include "geometry/linefont.h"
#include "geometry/linefontlist.h"
#include "geometry/planarmath.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {
enum : unsigned { IDS_BAD_FONT_FILE = 2025 };
} // namespace

// ---------------------------------------------------------------- base

CICPropPageDrawParams::CICPropPageDrawParams(CICParamsCommon& params, unsigned idd, unsigned helpTopic,
                                             QWidget* parent)
    : CICPropPage(idd, helpTopic, parent), m_params(params)
{
}

void CICPropPageDrawParams::SetFixedSet(int index)
{
    // To be called before the page is first shown: OnInitDialog reads both values once, to select
    // the entry and to disable the chooser.
    m_bFixed = true;
    m_nSetIndex = index;
}

void CICPropPageDrawParams::AddChooser(QGridLayout* grid, int row)
{
    grid->addWidget(new QLabel(QStringLiteral("Категория"), this), row, 0);
    // Created empty; OnInitDialog adds the names. A derived page must call AddChooser in its
    // constructor, because the base uses m_chooser without a test.
    m_chooser = new QComboBox(this);
    Register(IDC_SET_CHOOSER, m_chooser);
    grid->addWidget(m_chooser, row, 1, 1, 3);
}

CICDrawParams* CICPropPageDrawParams::Set() const
{
    // Asked for anew at each use, since the index moves with the chooser. Callers check the result
    // for null.
    return m_params.GetDrawParams(m_nSetIndex);
}

void CICPropPageDrawParams::OnInitDialog()
{
    // Entries go in by set index, so the chooser's index and the set's index are the same number.
    for (int i = 0; i < m_params.GetDrawParamsCount(); ++i)
        m_chooser->addItem(m_params.GetDrawParams(i)->m_strName);
    // A fixed page keeps the index given to SetFixedSet and ignores the shared one.
    if (!m_bFixed)
        m_nSetIndex = m_params.m_nDrawParamsType;
    m_chooser->setCurrentIndex(m_nSetIndex);
    m_chooser->setEnabled(!m_bFixed);
    // Connected after the filling: the first addItem already changes the current index, and
    // OnChooserChanged would then store fields that hold nothing yet.
    connect(m_chooser, &QComboBox::currentIndexChanged, this, &CICPropPageDrawParams::OnChooserChanged);
}

void CICPropPageDrawParams::OnSetActive()
{
    // Read before the base call, which creates the page and so turns IsCreated true. On the first
    // activation OnInitDialog has just filled the fields, and a second filling is not needed.
    const bool first = !IsCreated();
    CICPropPage::OnSetActive();
    if (m_bFixed || first)
        return;
    // Another page may have changed the category, or values of the same set, since this one was
    // left. So the fields are refilled even when the index is the same.
    m_nSetIndex = m_params.m_nDrawParamsType;
    const QSignalBlocker block(m_chooser);
    m_chooser->setCurrentIndex(m_nSetIndex);
    ParamsToPage();
}

bool CICPropPageDrawParams::OnKillActive()
{
    // A page that was never shown has controls without values; storing them would overwrite the
    // set, so it agrees without storing.
    return !IsCreated() || PageToParams();
}

void CICPropPageDrawParams::OnChooserChanged(int index)
{
    // Qt reports -1 when the combo box has no current entry.
    if (index < 0 || index == m_nSetIndex)
        return;
    // m_nSetIndex still names the old set here, so the fields go into the set they were filled
    // from. Going from set 0 to set 2 stores into 0, then fills from 2. A malformed field puts the
    // chooser back to 0 and keeps what was typed.
    if (!PageToParams()) {
        const QSignalBlocker block(m_chooser);
        m_chooser->setCurrentIndex(m_nSetIndex);
        return;
    }
    m_nSetIndex = index;
    // Shared with the other pages, which pick it up in OnSetActive.
    m_params.m_nDrawParamsType = index;
    ParamsToPage();
}

bool CICPropPageDrawParams::OnOK()
{
    // The same rule as when leaving: a page not yet created has nothing to store, and a malformed
    // field keeps the sheet open.
    return !IsCreated() || PageToParams();
}

// ---------------------------------------------------------------- graphic page

namespace {

// The position is the kind's index in the set and also the offset added to the row's control ids.
// Rows 8 (slanted notch) and 12 (general annotation) are addressed by number further down, so a
// change of order has to be carried through there.
const char* const kRowNames[CICPropPageGraphic::ROW_COUNT] = {
    "Точка", "Линия", "Промежуточная точка", "Граница детали", "Долевая линия", "Наметочные линии", "Накол детали",
    "Надсечка", "Косая надсечка", "Линии совмещения", "Аннотация детали", "Надписи", "Общая аннотация",
};

} // namespace

CICPropPageGraphic::CICPropPageGraphic(CICParamsCommon& params, QWidget* parent)
    : CICPropPageDrawParams(params, IDD, HELP_TOPIC, parent)
{
    auto* grid = new QGridLayout(this);
    AddChooser(grid, 0);
    // Headers are registered like fields so that ApplyColumnRules can hide them together with
    // their columns.
    auto header = [this, grid](int id, const QString& text, int column) {
        auto* label = new QLabel(text, this);
        Register(id, label);
        grid->addWidget(label, 1, column);
    };
    // A first text only: ParamsToPage replaces it according to whether the set uses pen numbers or
    // colours.
    header(IDC_PEN_HEADER, kv::LoadStr(2039), 1);
    grid->addWidget(new QLabel(QStringLiteral("Размер, мм"), this), 1, 3);
    header(IDC_WIDTH_HEADER, QStringLiteral("Толщина линии, мм"), 4);
    for (int i = 0; i < ROW_COUNT; ++i) {
        // Grid rows 0 and 1 hold the chooser and the headers, so kind 0 is on row 2 and kind 12 on
        // row 14.
        const int row = i + 2;
        auto* draw = new QCheckBox(QString::fromUtf8(kRowNames[i]), this);
        Register(IDC_DRAW + i, draw);
        grid->addWidget(draw, row, 0);
        if (i == 12) {
            // The row's label has an id of its own: it hides with the row.
            Register(IDC_GENERAL_LABEL, draw);
        }
        // One field with two uses: it takes the pen number in a set with pen numbers, otherwise it
        // is read-only and its background shows the colour.
        auto* pen = new QLineEdit(this);
        Register(IDC_PEN + i, pen);
        pen->setAutoFillBackground(true);
        grid->addWidget(pen, row, 1);
        AddButton(grid, row, IDC_COLOUR + i, QStringLiteral("..."), 2);
        auto* size = new QLineEdit(this);
        Register(IDC_SIZE + i, size);
        grid->addWidget(size, row, 3);
        auto* width = new QLineEdit(this);
        Register(IDC_WIDTH + i, width);
        grid->addWidget(width, row, 4);
        for (int id : std::initializer_list<int>{IDC_DRAW + i, IDC_PEN + i, IDC_SIZE + i, IDC_WIDTH + i})
            MarkOnChange(id);
        // i is captured by value, so each button keeps its own row. The colour chosen goes into
        // the page's m_colours and reaches the set in PageToParams.
        connect(ItemAs<QAbstractButton>(IDC_COLOUR + i), &QAbstractButton::clicked, this,
                [this, i] { PickColour(&m_colours[i]); });
    }
    // The first grid row below the kinds; from here the counter moves on with the rows added.
    int row = ROW_COUNT + 2;
    AddCheck(grid, row++, IDC_MONOCHROME, QStringLiteral("Монохромное изображение"));
    AddCheck(grid, row++, IDC_LINE_WIDTHS, QStringLiteral("Толщина линии"));
    {
        auto* label = new QLabel(kv::LoadStr(2039), this);
        Register(IDC_PEN_LABEL, label);
        grid->addWidget(label, row, 0);
        auto* pen = new QLineEdit(this);
        Register(IDC_COMMON_PEN, pen);
        grid->addWidget(pen, row, 1);
        AddButton(grid, row++, IDC_COMMON_COLOUR, QStringLiteral("..."), 2);
    }
    AddEdit(grid, row++, IDC_COMMON_WIDTH, QStringLiteral("Толщина линии, мм"));
    // row is taken by reference, so each call advances the constructor's counter. The click
    // handler inside copies just this and the pointer, because row is gone once the constructor
    // returns.
    auto colourRow = [this, grid, &row](int labelId, const QString& text, int swatchId, int buttonId, uint32_t* colour) {
        auto* label = new QLabel(text, this);
        Register(labelId, label);
        grid->addWidget(label, row, 0);
        auto* swatch = new QLineEdit(this);
        Register(swatchId, swatch);
        grid->addWidget(swatch, row, 1);
        QAbstractButton* button = AddButton(grid, row++, buttonId, QStringLiteral("..."), 2);
        connect(button, &QAbstractButton::clicked, this, [this, colour] { PickColour(colour); });
    };
    colourRow(IDC_BACKGROUND_LABEL, QStringLiteral("Цвет фона"), IDC_BACKGROUND, IDC_BACKGROUND_BUTTON, &m_crBackground);
    colourRow(IDC_DISPLAY_LABEL, QStringLiteral("Цвет показа"), IDC_DISPLAY, IDC_DISPLAY_BUTTON, &m_crDisplay);
    connect(ItemAs<QAbstractButton>(IDC_COMMON_COLOUR), &QAbstractButton::clicked, this,
            [this] { PickColour(&m_crCommon); });
    AddCheck(grid, row++, IDC_BY_PRODUCT, QStringLiteral("Цвет зависит от изделия"));
    AddCheck(grid, row++, IDC_FILL, QStringLiteral("Заливка деталей"));
    MarkOnChange(IDC_BY_PRODUCT);
    MarkOnChange(IDC_FILL);
    // These two boxes also decide which columns are seen. clicked comes from the user and not from
    // SetChecked, so ParamsToPage has to apply the column rules itself.
    for (int id : std::initializer_list<int>{IDC_MONOCHROME, IDC_LINE_WIDTHS})
        connect(ItemAs<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] {
            ApplyColumnRules();
            if (!m_bLoading)
                SetModified();
        });

    auto* scaleBox = new QGroupBox(QStringLiteral("Масштаб"), this);
    Register(IDC_SCALE_GROUP, scaleBox);
    auto* scaleGrid = new QGridLayout(scaleBox);
    // Listed in the order shown, while mode is the value kept in the set: the top button stands
    // for 1, the middle one for 0, the bottom one for 2.
    const struct { int id; const char* text; int mode; } radios[] = {
        {IDC_SCALE_ORIGINAL, "Исходный", 1}, {IDC_SCALE_FIXED, "Фиксированный", 0}, {IDC_SCALE_BY_SIZE, "По размерам", 2}};
    int r = 0;
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(QString::fromUtf8(radio.text), scaleBox);
        Register(radio.id, button);
        scaleGrid->addWidget(button, r++, 0);
        const int mode = radio.mode;
        connect(button, &QRadioButton::clicked, this, [this, mode] { SetScaleMode(mode); });
    }
    auto* scale = new QLineEdit(scaleBox);
    Register(IDC_SCALE, scale);
    // Row 1 is that of the fixed-scale button, so the scale stands beside it; length and width
    // follow in rows 3 and 4, under the by-size button.
    scaleGrid->addWidget(scale, 1, 1);
    auto* lengthLabel = new QLabel(QStringLiteral("Длина, мм"), scaleBox);
    Register(IDC_LENGTH_LABEL, lengthLabel);
    scaleGrid->addWidget(lengthLabel, 3, 0);
    auto* length = new QLineEdit(scaleBox);
    Register(IDC_LENGTH, length);
    scaleGrid->addWidget(length, 3, 1);
    auto* widthLabel = new QLabel(QStringLiteral("Ширина, мм"), scaleBox);
    Register(IDC_WIDTH_LABEL, widthLabel);
    scaleGrid->addWidget(widthLabel, 4, 0);
    auto* width = new QLineEdit(scaleBox);
    Register(IDC_WIDTH_MM, width);
    scaleGrid->addWidget(width, 4, 1);
    grid->addWidget(scaleBox, row++, 0, 1, 3);
    QAbstractButton* more = AddButton(grid, row, IDC_MORE, QStringLiteral("Дополнительно"));
    // The additional graphic parameters dialog belongs to the program shell.
    more->setEnabled(bool(kv::CurrentSettingsPickers().drawParams));
    connect(more, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, as the category may have changed since the page was built. The
        // picker gets the set itself, so its changes are there at once and do not wait for
        // PageToParams.
        CICDrawParams* set = Set();
        if (set != nullptr && kv::CurrentSettingsPickers().drawParams
            && kv::CurrentSettingsPickers().drawParams(*set, m_params.m_dMaxZoom, m_params.m_dZoomStep)) {
            // Kept in the registry at OK, read back by a Cancel.
            m_params.SetMaxStraightStep(set->m_dMaxStraightStep);
            SetModified();
        }
        // The slanted notch's size is typed only while its length is fixed.
        if (set != nullptr)
            SetReadOnly(IDC_SIZE + 8, set->m_cleave.m_bFixedSlantLength == 0);
    });
}

void CICPropPageGraphic::PickColour(uint32_t* colour)
{
    // The pointer leads to a colour held by the page, not by the set. A cancelled picker changes
    // nothing, and a confirmed colour is stored with the other fields.
    uint32_t chosen = *colour;
    if (!kv::CurrentSettingsPickers().colour(chosen))
        return;
    *colour = chosen;
    PaintSwatches();
    if (!m_bLoading)
        SetModified();
}

void CICPropPageGraphic::OnInitDialog()
{
    // The base comes first: it settles m_nSetIndex, from which ParamsToPage finds its set.
    CICPropPageDrawParams::OnInitDialog();
    ParamsToPage();
}

void CICPropPageGraphic::PaintSwatches()
{
    // With pen numbers the style is emptied, which also removes a colour left from a set shown
    // before. Background and display colours are painted in both cases.
    for (int i = 0; i < ROW_COUNT; ++i)
        Item(IDC_PEN + i)->setStyleSheet(m_bPenSet ? QString() : kv::SwatchStyle(m_colours[i]));
    Item(IDC_COMMON_PEN)->setStyleSheet(m_bPenSet ? QString() : kv::SwatchStyle(m_crCommon));
    Item(IDC_BACKGROUND)->setStyleSheet(kv::SwatchStyle(m_crBackground));
    Item(IDC_DISPLAY)->setStyleSheet(kv::SwatchStyle(m_crDisplay));
}

void CICPropPageGraphic::SetScaleMode(int mode)
{
    // PageToParams stores this member and does not ask the radio buttons.
    m_nScaleMode = mode;
    // Qt refuses to uncheck the checked button of an exclusive group, so a false here may have no
    // effect at first. The one call with true then clears the others.
    SetChecked(IDC_SCALE_ORIGINAL, mode == 1);
    SetChecked(IDC_SCALE_FIXED, mode == 0);
    SetChecked(IDC_SCALE_BY_SIZE, mode == 2);
    // Mode 0 opens the scale for typing, mode 2 the length and the width, mode 1 none of the
    // three.
    SetReadOnly(IDC_SCALE, mode != 0);
    SetReadOnly(IDC_LENGTH, mode != 2);
    SetReadOnly(IDC_WIDTH_MM, mode != 2);
}

void CICPropPageGraphic::ApplyColumnRules()
{
    // Reads the check boxes and not the set, so a click shows its effect before anything is
    // stored.
    const bool colours = !IsChecked(IDC_MONOCHROME);
    const bool widths = IsChecked(IDC_LINE_WIDTHS);
    CICDrawParams* set = Set();
    const bool general = set != nullptr && set->m_generalAnnotation.m_bPlacementShown != 0;
    SetShown(IDC_PEN_HEADER, colours);
    SetShown(IDC_WIDTH_HEADER, widths);
    for (int i = 0; i < ROW_COUNT; ++i) {
        // Rows 0 to 11 stay; row 12 depends on the set's general annotation being shown.
        const bool rowShown = i < 12 || general;
        SetShown(IDC_PEN + i, colours && rowShown);
        // The button needs one condition more than the field: with pen numbers the pen is typed
        // and there is no colour to pick.
        SetShown(IDC_COLOUR + i, colours && rowShown && !m_bPenSet);
        SetShown(IDC_WIDTH + i, widths && rowShown);
    }
}

void CICPropPageGraphic::ParamsToPage()
{
    CICDrawParams* set = Set();
    if (set == nullptr)
        return;
    // Kept and restored, since this also runs inside OnInitDialog, where the flag is already set
    // and must stay so.
    const bool loading = m_bLoading;
    m_bLoading = true;
    // Taken first, because much of what follows depends on it: visibility, read-only state, texts
    // and painting.
    m_bPenSet = set->m_bPenNumbers != 0;
    const bool pieceOptions = set->m_bPieceOptionsShown != 0;
    SetShown(IDC_BY_PRODUCT, pieceOptions);
    SetShown(IDC_FILL, pieceOptions);
    SetShown(IDC_COMMON_COLOUR, !m_bPenSet);
    for (int id : std::initializer_list<int>{IDC_BACKGROUND_LABEL, IDC_BACKGROUND, IDC_BACKGROUND_BUTTON})
        SetShown(id, set->m_bBackgroundShown != 0);
    for (int id : std::initializer_list<int>{IDC_DISPLAY_LABEL, IDC_DISPLAY, IDC_DISPLAY_BUTTON})
        SetShown(id, set->m_bDisplayColourShown != 0);
    const bool general = set->m_generalAnnotation.m_bPlacementShown != 0;
    // The row's label and its check box are one widget under two ids. The pen and width fields are
    // decided again by ApplyColumnRules, which adds the column's own condition.
    for (int id : std::initializer_list<int>{IDC_GENERAL_LABEL, IDC_DRAW + 12, IDC_PEN + 12, IDC_SIZE + 12, IDC_WIDTH + 12})
        SetShown(id, general);
    // A set may have fewer kinds than the page has rows; rows beyond them are not filled, and
    // PageToParams does not store them.
    for (int i = 0; i < ROW_COUNT && i < set->GetKindCount(); ++i) {
        const CICDrawObjectParam& kind = set->GetKind(i);
        SetChecked(IDC_DRAW + i, kind.m_bDrawn != 0);
        m_colours[i] = kind.m_crColour;
        SetText(IDC_PEN + i, m_bPenSet ? QString::number(kind.m_nPen) : QString());
        SetReadOnly(IDC_PEN + i, !m_bPenSet);
        // Were the factor 100, a stored 250 would show as 2.5 and a typed 2.5 would be stored as
        // 250.
        SetNumber(IDC_SIZE + i, kind.m_dSize / m_dUnitFactor);
        SetNumber(IDC_WIDTH + i, kind.m_dLineWidth / m_dUnitFactor);
    }
    // The slanted notch's size is open for typing only when the set gives it a fixed length; the
    // button for additional parameters repeats this after its dialog.
    SetReadOnly(IDC_SIZE + 8, set->m_cleave.m_bFixedSlantLength == 0);
    m_crBackground = set->m_crBackground;
    m_crDisplay = set->m_crDisplay;
    m_crCommon = set->m_crCommon;
    // These two fields serve as swatches, so they carry no text and cannot be typed in.
    SetText(IDC_BACKGROUND, QString());
    SetText(IDC_DISPLAY, QString());
    SetReadOnly(IDC_BACKGROUND, true);
    SetReadOnly(IDC_DISPLAY, true);
    SetText(IDC_COMMON_PEN, m_bPenSet ? QString::number(set->m_nCommonPen) : QString());
    SetReadOnly(IDC_COMMON_PEN, !m_bPenSet);
    SetChecked(IDC_BY_PRODUCT, set->m_bColourByProduct != 0);
    SetChecked(IDC_FILL, set->m_bFillPieces != 0);
    SetNumber(IDC_COMMON_WIDTH, set->m_dCommonLineWidth / m_dUnitFactor);
    SetChecked(IDC_MONOCHROME, set->m_bMonochrome != 0);
    SetChecked(IDC_LINE_WIDTHS, set->m_bLineWidths != 0);
    SetNumber(IDC_SCALE, set->m_scale.m_dFixedScale);
    SetNumber(IDC_LENGTH, set->m_scale.m_dLength / m_dUnitFactor);
    SetNumber(IDC_WIDTH_MM, set->m_scale.m_dWidth / m_dUnitFactor);
    const bool scale = set->m_scale.m_bGroupShown != 0;
    // In a set with pen numbers the fixed scale is the one choice left visible; the original and
    // by-size controls below are hidden there.
    for (int id : std::initializer_list<int>{IDC_SCALE_FIXED, IDC_SCALE_GROUP, IDC_SCALE})
        SetShown(id, scale);
    for (int id : std::initializer_list<int>{IDC_SCALE_ORIGINAL, IDC_SCALE_BY_SIZE, IDC_LENGTH_LABEL, IDC_WIDTH_LABEL, IDC_LENGTH, IDC_WIDTH_MM})
        SetShown(id, scale && !m_bPenSet);
    // Comes after the texts and sets the radio buttons and the read-only state for the set's mode.
    SetScaleMode(set->m_scale.m_nMode);
    const QString penText = kv::LoadStr(m_bPenSet ? 2039 : 2040);
    ItemAs<QLabel>(IDC_PEN_HEADER)->setText(penText);
    ItemAs<QLabel>(IDC_PEN_LABEL)->setText(penText);
    // The last two steps need what was copied above: painting uses the page's colours and
    // m_bPenSet, and the column rules read the monochrome and line-width boxes.
    PaintSwatches();
    ApplyColumnRules();
    m_bLoading = loading;
}

bool CICPropPageGraphic::PageToParams()
{
    CICDrawParams* set = Set();
    if (set == nullptr)
        return true;
    // Every field is read before anything is stored.
    double commonWidth = 0, scale = 0, length = 0, width = 0;
    double sizes[ROW_COUNT] = {}, widths[ROW_COUNT] = {};
    int pens[ROW_COUNT] = {};
    // Starts from the stored number. In a set without pen numbers the field is blank and is not
    // read, so the same number is written back.
    int commonPen = set->m_nCommonPen;
    // The scale must lie in 0 to 100, both included. Hidden fields are read as well; they hold
    // what ParamsToPage put there.
    if (!TakeDouble(IDC_COMMON_WIDTH, commonWidth, -1e9, 1e9) || !TakeDouble(IDC_SCALE, scale, 0, 100)
        || !TakeDouble(IDC_LENGTH, length, -1e9, 1e9) || !TakeDouble(IDC_WIDTH_MM, width, -1e9, 1e9))
        return false;
    if (m_bPenSet && !TakeInt(IDC_COMMON_PEN, commonPen, INT_MIN, INT_MAX))
        return false;
    // The same bound as in ParamsToPage, so a row that was not filled is not read either.
    const int rows = std::min<int>(ROW_COUNT, set->GetKindCount());
    for (int i = 0; i < rows; ++i) {
        // As with the common pen, the stored number stands unless the set uses pen numbers.
        pens[i] = set->GetKind(i).m_nPen;
        if (!TakeDouble(IDC_SIZE + i, sizes[i], -1e9, 1e9) || !TakeDouble(IDC_WIDTH + i, widths[i], -1e9, 1e9))
            return false;
        if (m_bPenSet && !TakeInt(IDC_PEN + i, pens[i], INT_MIN, INT_MAX))
            return false;
    }
    // From here nothing can fail: the set takes either the whole page or, after a refusal above,
    // none of it.
    set->m_bFillPieces = IsChecked(IDC_FILL) ? 1 : 0;
    set->m_bColourByProduct = IsChecked(IDC_BY_PRODUCT) ? 1 : 0;
    set->m_dCommonLineWidth = commonWidth * m_dUnitFactor;
    set->m_nCommonPen = commonPen;
    set->m_crBackground = m_crBackground;
    set->m_crDisplay = m_crDisplay;
    set->m_crCommon = m_crCommon;
    set->m_bMonochrome = IsChecked(IDC_MONOCHROME) ? 1 : 0;
    set->m_bLineWidths = IsChecked(IDC_LINE_WIDTHS) ? 1 : 0;
    set->m_scale.m_nMode = m_nScaleMode;
    set->m_scale.m_dFixedScale = scale;
    set->m_scale.m_dLength = length * m_dUnitFactor;
    set->m_scale.m_dWidth = width * m_dUnitFactor;
    for (int i = 0; i < rows; ++i) {
        CICDrawObjectParam& kind = set->GetKind(i);
        kind.m_bDrawn = IsChecked(IDC_DRAW + i) ? 1 : 0;
        // The page's copy, which holds either the loaded colour or the one picked since.
        kind.m_crColour = m_colours[i];
        kind.m_dLineWidth = widths[i] * m_dUnitFactor;
        kind.m_dSize = sizes[i] * m_dUnitFactor;
        kind.m_nPen = pens[i];
    }
    return true;
}

// ---------------------------------------------------------------- inscription pages

CICPropPageAnnotation::CICPropPageAnnotation(CICParamsCommon& params, int blockIndex, QWidget* parent)
    : CICPropPageDrawParams(params, IDD, 10022, parent), m_nBlock(blockIndex)
{
    // The same page serves the three inscription blocks; m_nBlock selects one in Block, and
    // ParamsToPage hides what does not apply to it.
    auto* grid = new QGridLayout(this);
    AddChooser(grid, 0);
    grid->addWidget(new QLabel(QStringLiteral("Выравнивание"), this), 1, 0);
    auto* alignment = new QComboBox(this);
    Register(IDC_ALIGNMENT, alignment);
    grid->addWidget(alignment, 1, 1);
    AddEdit(grid, 2, IDC_FONT, QStringLiteral("Имя шрифта"));
    AddButton(grid, 2, IDC_FONT_BUTTON, QStringLiteral("..."), 2);
    grid->addWidget(new QLabel(QStringLiteral("Формат "), this), 3, 0);
    auto* format = new QPlainTextEdit(this);
    Register(IDC_FORMAT, format);
    grid->addWidget(format, 3, 1, 1, 2);
    AddEdit(grid, 4, IDC_MAX_HEIGHT, QStringLiteral("Максимальная, мм"));
    AddEdit(grid, 5, IDC_MIN_HEIGHT, QStringLiteral("Минимальная, мм"));
    AddEdit(grid, 6, IDC_SLANT, QStringLiteral("Наклон, гр"));
    AddEdit(grid, 7, IDC_RISE, QStringLiteral("Подъем, мм"));
    AddCheck(grid, 8, IDC_IN_PIECE_SCALE, QStringLiteral("Шрифт в масштабе детали"));
    AddCheck(grid, 9, IDC_INDEPENDENT, QStringLiteral("Надпись не зависит от поворота детали"));
    auto* placement = new QGroupBox(QStringLiteral("Расположение общей надписи"), this);
    Register(IDC_PLACEMENT_GROUP, placement);
    auto* pgrid = new QGridLayout(placement);
    auto* places = new QButtonGroup(this);
    const char* const placeNames[] = {"Сверху", "Слева", "Снизу", "Справа"};
    // Button i has the id IDC_TOP + i and stands for m_nPlacement equal to i, so the names, the
    // ids and the stored values must keep one order.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(placeNames[i]), placement);
        Register(IDC_TOP + i, radio);
        places->addButton(radio, i);
        pgrid->addWidget(radio, i, 0);
    }
    auto* upside = new QCheckBox(QStringLiteral("Вверх ногами"), placement);
    Register(IDC_UPSIDE_DOWN, upside);
    pgrid->addWidget(upside, 4, 0);
    grid->addWidget(placement, 10, 0, 1, 3);
    // A group of its own for the three strip buttons, with m_nStripMode as the position: 0 common,
    // 1 on each strip, 2 the name alone.
    auto* strips = new QButtonGroup(this);
    const char* const stripNames[] = {"Общая надпись для всех полос", "Надпись на каждой полосе",
                                      "На каждой полосе только имя"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(stripNames[i]), this);
        Register(IDC_STRIP_COMMON + i, radio);
        strips->addButton(radio, i);
        grid->addWidget(radio, 11 + i, 0, 1, 3);
    }
    for (int id : std::initializer_list<int>{int(IDC_FONT), int(IDC_MAX_HEIGHT), int(IDC_MIN_HEIGHT), int(IDC_SLANT), int(IDC_RISE),
                   int(IDC_IN_PIECE_SCALE), int(IDC_INDEPENDENT), int(IDC_UPSIDE_DOWN), IDC_TOP, IDC_LEFT, IDC_BOTTOM,
                   IDC_RIGHT, IDC_STRIP_COMMON, IDC_STRIP_EACH, IDC_STRIP_NAME})
        MarkOnChange(id);
    // MarkOnChange knows line edits and buttons, so the text box and the combo box are connected
    // by hand. Their signals also fire when code sets a value, hence the test of m_bLoading.
    connect(format, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bLoading)
            SetModified();
    });
    connect(alignment, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bLoading)
            SetModified();
    });
    connect(ItemAs<QAbstractButton>(IDC_FONT_BUTTON), &QAbstractButton::clicked, this, [this] {
        // The keys are read at the moment of the click; both Alt and Ctrl must be held for the
        // export.
        const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
        OnFontButton((mods & Qt::AltModifier) && (mods & Qt::ControlModifier));
    });
}

void CICPropPageAnnotation::OnInitDialog()
{
    CICPropPageDrawParams::OnInitDialog();
    auto* alignment = ItemAs<QComboBox>(IDC_ALIGNMENT);
    // Four entries at positions 0 to 3; the position itself is what is stored as m_nAlignment.
    // Adding the first one changes the current index, which does not mark the page because it is
    // still loading.
    for (unsigned id = 4366; id <= 4369; ++id)
        alignment->addItem(kv::LoadStr(id));
    ParamsToPage();
}

CICDrawInscriptionParams* CICPropPageAnnotation::Block() const
{
    // The result points into the set shown now, so it must be fetched again after a change of
    // category.
    CICDrawParams* set = Set();
    if (set == nullptr)
        return nullptr;
    switch (m_nBlock) {
    case 0: return &set->m_pieceAnnotation;
    case 1: return &set->m_inscriptions;
    // Index 2 and whatever else is not 0 or 1 means the general annotation.
    default: return &set->m_generalAnnotation;
    }
}

void CICPropPageAnnotation::ParamsToPage()
{
    CICDrawInscriptionParams* block = Block();
    if (block == nullptr)
        return;
    const bool loading = m_bLoading;
    m_bLoading = true;
    // Independence of the piece's rotation is offered for the piece annotation alone.
    SetShown(IDC_INDEPENDENT, m_nBlock == 0);
    // The placement group and the strip choices appear together, by the block's own flag.
    const bool placement = block->m_bPlacementShown != 0;
    for (int id : std::initializer_list<int>{IDC_PLACEMENT_GROUP, IDC_STRIP_COMMON, IDC_STRIP_EACH, IDC_STRIP_NAME})
        SetShown(id, placement);
    const CICLineFontParams& font = block->m_fontParams;
    ItemAs<QComboBox>(IDC_ALIGNMENT)->setCurrentIndex(font.m_nAlignment);
    SetText(IDC_FONT, block->m_strFontName);
    ItemAs<QPlainTextEdit>(IDC_FORMAT)->setPlainText(block->m_strTemplate);
    SetNumber(IDC_MAX_HEIGHT, font.m_nMaxHeight / m_dUnitFactor);
    SetNumber(IDC_MIN_HEIGHT, font.m_nMinHeight / m_dUnitFactor);
    // An angle, so the unit factor is not applied to it, here or when storing.
    SetNumber(IDC_SLANT, font.m_dSlant);
    SetNumber(IDC_RISE, font.m_nRise / m_dUnitFactor);
    SetChecked(IDC_IN_PIECE_SCALE, block->m_bFontInPieceScale != 0);
    // Checking the button that matches clears the others through their group.
    for (int i = 0; i < 4; ++i)
        SetChecked(IDC_TOP + i, block->m_nPlacement == i);
    SetChecked(IDC_UPSIDE_DOWN, block->m_bUpsideDown != 0);
    SetChecked(IDC_INDEPENDENT, block->m_bIndependentOfRotation != 0);
    for (int i = 0; i < 3; ++i)
        SetChecked(IDC_STRIP_COMMON + i, block->m_nStripMode == i);
    m_bLoading = loading;
}

bool CICPropPageAnnotation::PageToParams()
{
    CICDrawInscriptionParams* block = Block();
    if (block == nullptr)
        return true;
    double maxHeight = 0, minHeight = 0, slant = 0, rise = 0;
    // The four numbers are checked before the block is touched, so a malformed field leaves it
    // unchanged.
    if (!TakeDouble(IDC_MAX_HEIGHT, maxHeight, -1e8, 1e8) || !TakeDouble(IDC_MIN_HEIGHT, minHeight, -1e8, 1e8)
        || !TakeDouble(IDC_SLANT, slant, -1e8, 1e8) || !TakeDouble(IDC_RISE, rise, -1e8, 1e8))
        return false;
    CICLineFontParams& font = block->m_fontParams;
    font.m_nAlignment = ItemAs<QComboBox>(IDC_ALIGNMENT)->currentIndex();
    const QString fontName = Edit(IDC_FONT)->text();
    // The font is loaded again only when the name differs, so storing an unchanged page does not
    // read the font file.
    if (fontName != block->m_strFontName) {
        // The views draw with the font bound to the block, not its name.
        block->m_strFontName = fontName;
        block->LoadFont(&m_params.GetLineFonts());
    }
    block->m_strTemplate = ItemAs<QPlainTextEdit>(IDC_FORMAT)->toPlainText();
    // Heights and rise are kept as whole numbers: with a factor of 100, a typed 1.237 is 123.7 and
    // is stored as 124.
    font.m_nMaxHeight = RoundToInt(maxHeight * m_dUnitFactor);
    font.m_nMinHeight = RoundToInt(minHeight * m_dUnitFactor);
    font.m_dSlant = slant;
    font.m_nRise = RoundToInt(rise * m_dUnitFactor);
    block->m_bFontInPieceScale = IsChecked(IDC_IN_PIECE_SCALE) ? 1 : 0;
    // Only a checked button writes; if none is checked, the block keeps its placement. The strip
    // mode below works the same way.
    for (int i = 0; i < 4; ++i)
        if (IsChecked(IDC_TOP + i))
            block->m_nPlacement = i;
    block->m_bUpsideDown = IsChecked(IDC_UPSIDE_DOWN) ? 1 : 0;
    block->m_bIndependentOfRotation = IsChecked(IDC_INDEPENDENT) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (IsChecked(IDC_STRIP_COMMON + i))
            block->m_nStripMode = i;
    return true;
}

QString CICPropPageAnnotation::FontsFolder() const
{
    return kv::LocalPath(m_params.GetFontsFolder());
}

void CICPropPageAnnotation::OnFontButton(bool altCtrl)
{
    // Serves as the folder of the export, as the starting place of the file picker and as the
    // target of an imported font.
    const QString folder = FontsFolder();
    if (altCtrl) {
        // The named font to its text form, beside it.
        const QString name = Edit(IDC_FONT)->text();
        // The name becomes part of two file paths, so it is tested before it is joined to the
        // folder.
        if (!kv::IsPlainName(name))
            return;
        CICLineFont font;
        // The text form is written only after the font has loaded. This branch changes neither the
        // field nor the page's mark.
        if (font.Load(kv::JoinPath(folder, name + QStringLiteral(".kvfont"))))
            font.ExportText(kv::JoinPath(folder, name + QStringLiteral(".kvfonttxt")));
        return;
    }
    // In and out: the picker starts in the fonts folder and leaves the chosen file here.
    QString path = folder;
    if (!kv::CurrentSettingsPickers().file(QString(), QStringLiteral("*.kvfont;;*.*"), path))
        return;
    const QFileInfo info(path);
    // Only the last suffix is cut: "plain.bold.kvfont" gives "plain.bold".
    const QString title = info.completeBaseName();
    // Lower case, so that "FONT.SHP" is imported like "font.shp".
    const QString suffix = info.suffix().toLower();
    // The file the block's font will be read from: the chosen one itself,
    // or the font written from it into the fonts folder.
    QString fontPath = path;
    // These two formats are converted; a file with another suffix is taken as the font itself and
    // goes straight to the check below.
    if (suffix == QLatin1String("shp") || suffix == QLatin1String("kvfonttxt")) {
        CICLineFont font;
        const int read = suffix == QLatin1String("shp") ? font.ImportShapeFont(path) : font.ImportText(path);
        if (!read)
            return;
        // Any file reads as a shape font; one without a single shape is
        // not a font and would leave the inscriptions blank.
        if (suffix == QLatin1String("shp") && font.GetGlyphCount() == 0) {
            // Returns before anything is written, so no empty font lands in the fonts folder and
            // the name in the field stays.
            kv::MessageBoxId(IDS_BAD_FONT_FILE);
            return;
        }
        // The converted font takes the base name of the chosen file, the same name that goes into
        // the field.
        fontPath = kv::JoinPath(folder, title + QStringLiteral(".kvfont"));
        if (!font.Store(fontPath))
            return;
    }
    // The chosen font is read now, wherever it lies: a wrong one is told at
    // every choice and its name is not taken.
    if (!m_params.GetLineFonts().CheckChosenFontFile(fontPath))
        return;
    // The block itself is untouched so far: PageToParams sees the new name and loads the font
    // then.
    SetText(IDC_FONT, title);
    // Needed here because setText does not emit textEdited, the signal that marks the page when
    // the user types.
    SetModified();
}
