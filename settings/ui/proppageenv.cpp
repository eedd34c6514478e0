/*
 * Builds five settings pages over one CICParamsVuredaruzaz and moves values between its fields and
 * the controls. Each constructor lays out the controls and binds most of them to fields;
 * OnInitDialog then loads the bound controls and fills the rest by hand. OnOK goes the other way:
 * it accepts a page that was never created, gives up when StoreBound returns false, and then
 * stores what has no bound control. Some values wait in page members until OK, while others, such
 * as the folder colours, the edited default tables and the voice choice, reach the settings at
 * once. Several dialogs are supplied from outside, through CurrentSettingsPickers or
 * SetDxfExportDialog.
 */
#include "settings/ui/proppageenv.h"

#include "platform/messages.h"
#include "platform/readaside.h"
#include "platform/speech.h"
#include "platform/strings.h"
#include "settings/auxtables.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/ui/dlgdb.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/ui/dlggrid.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace opt = kv::opt;

namespace {

// The index is the stored unit number, so the order must not change. Decimetres come last, as
// number 5, and their buttons have ids outside the run of the first five.
const char* const kUnitNames[6] = {"Децимиллиметры", "Миллиметры", "Сантиметры", "Метры", "Дюймы", "Дециметры"};

// A group of the six units buttons; ids first..first+4, then the decimetre id.
QGroupBox* UnitsGroup(CICPropPage* page, const QString& caption, int first, int decimetres,
                      const std::function<void(int, QRadioButton*)>& add)
{
    // The six radio buttons share this box as parent, and Qt makes sibling radio buttons exclude
    // each other. Several unit groups on one page therefore stay independent.
    auto* box = new QGroupBox(caption, page);
    auto* layout = new QVBoxLayout(box);
    for (int units = 0; units < 6; ++units) {
        auto* radio = new QRadioButton(QString::fromUtf8(kUnitNames[units]), box);
        layout->addWidget(radio);
        // The callback lets each caller decide what happens to a button besides showing it. With
        // first = 100 and decimetres = 200, units 0 to 4 get ids 100 to 104 and unit 5 gets 200.
        add(units == 5 ? decimetres : first + units, radio);
    }
    // The box is not yet in a layout; the caller has to place it.
    return box;
}

// A titled group across the page's three columns; its controls go into the
// grid returned.
QGridLayout* GroupGrid(QWidget* page, QGridLayout* grid, int row, const QString& caption)
{
    auto* box = new QGroupBox(caption, page);
    grid->addWidget(box, row, 0, 1, 3);
    // A layout constructed with the box as its parent is installed in the box and owned by it, so
    // callers fill it and never delete it.
    return new QGridLayout(box);
}

// Reads back the choice made in a UnitsGroup. The old value is returned when no button is checked,
// which happens when the stored number is outside 0 to 5: loading then leaves all six clear, and
// OK keeps that number unchanged.
int CheckedUnits(const CICPropPage& page, int first, int decimetres, int old)
{
    for (int units = 0; units < 6; ++units)
        if (page.IsChecked(units == 5 ? decimetres : first + units))
            return units;
    return old;
}

} // namespace

// ---------------------------------------------------------------- environment


namespace {

// One slot shared by all pages and the setter. Being a function-local static, it is constructed on
// first use, so SetDxfExportDialog works even when called during the start-up of another source
// file.
CICPropPageMode::DxfExportDialog& DxfExportDialogSlot()
{
    static CICPropPageMode::DxfExportDialog dialog;
    return dialog;
}

// The stored DXF flags in the order of the dialog's values.
const int kDxfValueFlags[13] = {
    CICParamsVuredaruzaz::DxfDivideByLek,      CICParamsVuredaruzaz::DxfDivideBySize,
    CICParamsVuredaruzaz::DxfSmoothLines,      CICParamsVuredaruzaz::DxfCleavesInContour,
    CICParamsVuredaruzaz::DxfNoAddPoints,      CICParamsVuredaruzaz::DxfNamesByNumber,
    CICParamsVuredaruzaz::DxfSimpleTranslate,  CICParamsVuredaruzaz::DxfComplexDetalName,
    CICParamsVuredaruzaz::DxfModelInDetalName, CICParamsVuredaruzaz::DxfClassInDetalName,
    CICParamsVuredaruzaz::DxfNumberInDetalName, CICParamsVuredaruzaz::DxfNameInDetalName,
    CICParamsVuredaruzaz::DxfAddNormFile,
};

} // namespace

// A page that is already open uses the new dialog at the next click, because the slot is read
// then. The enabled state of its button follows when EnableDxfExport next runs, from OnInitDialog
// or OnOK.
void CICPropPageMode::SetDxfExportDialog(DxfExportDialog dialog)
{
    DxfExportDialogSlot() = std::move(dialog);
}

// Most Add calls receive addresses of fields inside p, so p has to outlive the page. The running
// row counter sets the order on screen: moving a call moves its control.
CICPropPageMode::CICPropPageMode(CICParamsVuredaruzaz& p, QWidget* parent)
    : CICPropPage(IDD, 10013, parent), m_params(p)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    QGridLayout* defaults = GroupGrid(this, grid, row++, QStringLiteral("Режим по умолчанию"));
    AddFlag(defaults, 0, 1009, QStringLiteral("Вставка"), &p.m_bInsertMode1, true);
    AddFlag(defaults, 1, 1010, QStringLiteral("Идентификация"), &p.m_bIdentifyMode1, true);
    QGridLayout* reset = GroupGrid(this, grid, row++, QStringLiteral("Сброс при выполнении"));
    AddFlag(reset, 0, 1012, QStringLiteral("Вставка"), &p.m_bInsertMode2, true);
    AddFlag(reset, 1, 1011, QStringLiteral("Идентификация"), &p.m_bIdentifyMode2, true);
    QGridLayout* colourGroup = GroupGrid(this, grid, row++, QStringLiteral("Цвет"));
    AddColour(colourGroup, 0, IDC_SHOW_COLOUR, IDC_SHOW_COLOUR_BUTTON, QStringLiteral("Показ"), &p.m_crShowColour);
    AddColour(colourGroup, 1, IDC_SHOW_TEXT, IDC_SHOW_TEXT_BUTTON, QStringLiteral("Текст показа"), &p.m_crShowTextColour);
    AddColour(colourGroup, 2, IDC_IMPORT, IDC_IMPORT_BUTTON, QStringLiteral("Импорт модели"), &p.m_crModelImportColour);
    grid->addWidget(UnitsGroup(this, QStringLiteral("Единицы вывода"), IDC_UNITS_FIRST, IDC_UNITS_DM,
                               [this](int id, QRadioButton* radio) {
                                   // Registering ties the button to its id; SetChecked in
                                   // OnInitDialog and CheckedUnits in OnOK reach it by that id
                                   // alone.
                                   Register(id, radio);
                                   if (id != IDC_UNITS_DM)
                                       MarkOnChange(id);
                               }),
                    row++, 0, 1, 3);
    QGridLayout* newAlgorithm = GroupGrid(this, grid, row++, QStringLiteral("Новый алгоритм"));
    // Both fields only display text. The values are numbers kept in m_nInputUnits and
    // m_nGrainDirection, changed through the button below and turned into words by
    // ShowNewAlgorithm.
    AddEdit(newAlgorithm, 0, IDC_INPUT_UNITS, QStringLiteral("Единицы ввода"))->setReadOnly(true);
    AddEdit(newAlgorithm, 1, IDC_GRAIN, QStringLiteral("Долевая по умолчанию"))->setReadOnly(true);
    // The new-algorithm defaults dialog belongs to the program shell.
    QAbstractButton* change = AddButton(newAlgorithm, 2, IDC_NEW_ALGORITHM, QStringLiteral("Изменить"));
    // Decided once, while the page is being built, so the picker must be installed before that for
    // the button to become usable.
    change->setEnabled(bool(kv::CurrentSettingsPickers().newAlgorithm));
    connect(change, &QAbstractButton::clicked, this, &CICPropPageMode::EditNewAlgorithm);
    AddFlag(grid, row++, IDC_OLD_MODEL_EXPORT, QStringLiteral("Возможность экспорта в модель старого формата"),
            &p.m_bAllowOldModelExport, false);
    AddBit(grid, row++, 1403, QStringLiteral("Блокировать стили линий"), &p.m_dwOptions1, opt::BLOCK_LINE_STYLES, false);
    AddFlag(grid, row++, 1075, QStringLiteral("Крестообразный курсок мыши"), &p.m_bCrossCursor, true);
    AddFlag(grid, row++, 1187, QStringLiteral("Блокировка мигания"), &p.m_bBlinkLock, true);
    AddFlag(grid, row++, 1160, QStringLiteral("Автосохранение модели"), &p.m_bModelAutosave, true);
    AddFlag(grid, row++, 1150, QStringLiteral("Автозапуск мастера"), &p.m_bAutoStartMaster, true);
    AddFlag(grid, row++, 1076, QStringLiteral("Вертикальная подпись листов "), &p.m_bVerticalSheetLabels, true);
    AddFlag(grid, row++, IDC_AUTOSAVE, QStringLiteral("Автосохранение, сек."), &p.m_bAutosaveEnabled, false);
    // The label is empty because the switch in the row above already names the value. INT_MIN and
    // INT_MAX mean that no narrower range than that of int is set.
    AddInt(grid, row++, IDC_AUTOSAVE_PERIOD, QString(), &p.m_nAutosavePeriod, INT_MIN, INT_MAX, true);
    AddDouble(grid, row++, IDC_RATIO, QStringLiteral("Отношение размеров окон"), &p.m_dWindowSizeRatio, 0.1, 10, true);
    AddFlag(grid, row++, 1288, QStringLiteral("Мастер запуска"), &p.m_bStartWizard, true);
    AddFlag(grid, row++, 1289, QStringLiteral("Мастер создания нового алгоритма"), &p.m_bNewAlgorithmWizard, true);
    AddFlag(grid, row++, 1290, QStringLiteral("Немедленное выполнение алгоритма после его открытия"), &p.m_bRunAfterOpen, true);
    // One row for each option bit, in screen order. A mask has a meaning only within its own
    // options word, so word and mask must be changed together.
    const struct { int id; const char* label; uint32_t* word; uint32_t mask; bool marks; } bits[] = {
        {1370, "Справочник фурнитуры из диспетчера", &p.m_dwOptions1, opt::ACCESSORIES_FROM_DISPATCHER, true},
        {1389, "Автоматический запуск мастера измерений", &p.m_dwOptions1, opt::AUTO_START_MEASURE_MASTER, true},
        {1390, "Копировать текст идентификации в буфер обмена", &p.m_dwOptions1, opt::COPY_IDENTIFICATION_TO_CLIPBOARD, true},
        {IDC_FORMULA_FOLDERS, "Показывать папки в окне формул", &p.m_dwOptions1, opt::SHOW_FORMULA_FOLDERS, false},
        {1399, "Сразу вставлять в папку пустую строку", &p.m_dwOptions1, opt::INSERT_EMPTY_ROW_INTO_FOLDER, true},
        {1400, "Выделять папки разными цветами", &p.m_dwOptions1, opt::COLOUR_FOLDERS, true},
        {1406, "Сортировать записи в окнах по клику мышки", &p.m_dwOptions1, opt::SORT_BY_CLICK, false},
        {1407, "Сохранять тип сортировки после закрытия окна", &p.m_dwOptions1, opt::KEEP_SORT_AFTER_CLOSE, false},
        {IDC_SINGLE_WINDOW, "Единое окно", &p.m_dwOptions1, opt::SINGLE_WINDOW, false},
        {1077, "Мастер сразу запускается циклично", &p.m_dwOptions1, opt::MASTER_STARTS_CYCLED, false},
        {IDC_TABLE_FORMULAS, "Выделять цветом табличные формулы", &p.m_dwOptions1, opt::COLOUR_TABLE_FORMULAS, false},
        {1438, "Задавать тип угла таблично", &p.m_dwOptions1, opt::TABLE_ANGLE_TYPE, false},
        {1113, "Табличное редактирование операторов", &p.m_dwOptions1, opt::TABLE_OPERATOR_EDITING, false},
        {1125, "Табличное редактирование операндов", &p.m_dwOptions2, opt::TABLE_OPERAND_EDITING, false},
        {1126, "Табличное редактирование оператора после F7", &p.m_dwOptions2, opt::TABLE_OPERATOR_EDITING_AFTER_F7, false},
        {1441, "Возврат к моменту изменения точки или линии", &p.m_dwOptions2, opt::BACK_TO_POINT_OR_LINE_CHANGE, false},
        {1442, "Возврат к моменту изменения детали", &p.m_dwOptions2, opt::BACK_TO_DETAL_CHANGE, false},
        {1443, "\"Шов\" - показывать промежуточные результаты", &p.m_dwOptions2, opt::SEAM_SHOWS_STEPS, false},
        {1444, "Левой кнопкой мыши указывать и точки, и линии", &p.m_dwOptions2, opt::LEFT_BUTTON_POINTS_AND_LINES, false},
        {1445, "Задавать припуски на шов отдельным окном", &p.m_dwOptions2, opt::SEAM_ALLOWANCES_IN_WINDOW, false},
        {1446, "Задавать имя новой детали отдельным окном", &p.m_dwOptions2, opt::NEW_DETAL_NAME_IN_WINDOW, false},
        {1447, "Задавать имя новой точки или линии отдельным окном", &p.m_dwOptions2, opt::NEW_OBJECT_NAME_IN_WINDOW, false},
        {1448, "При измерении расстояния линию указывать первой", &p.m_dwOptions2, opt::MEASURE_LINE_FIRST, false},
    };
    for (const auto& bit : bits) {
        // The table formulas' colour beside its switch.
        if (bit.id == IDC_TABLE_FORMULAS)
            AddSwatch(grid, row, IDC_TABLE_FORMULA_COLOUR, IDC_TABLE_FORMULA_COLOUR_BUTTON, &p.m_crTableFormulaColour, 2);
        // The row advances here and not at the swatch, which is how the swatch in column 2 ends up
        // on the same row as its switch.
        AddBit(grid, row++, bit.id, QString::fromUtf8(bit.label), bit.word, bit.mask, bit.marks);
    }
    // Qt emits clicked for user actions and not for setChecked, so loading the page does not bring
    // up the message. The handler marks the page itself; the table rows of these two switches pass
    // false for marks.
    for (int id : std::initializer_list<int>{int(IDC_FORMULA_FOLDERS), int(IDC_SINGLE_WINDOW)})
        connect(ItemAs<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] {
            SetModified();
            kv::MessageBoxId(IDS_RESTART);
        });
    // toggled, unlike clicked, is also emitted when code changes the box, so the period field
    // follows the switch however it was changed.
    connect(ItemAs<QAbstractButton>(IDC_AUTOSAVE), &QAbstractButton::toggled, this,
            [this](bool on) { SetReadOnly(IDC_AUTOSAVE_PERIOD, !on); });
    connect(AddButton(grid, row++, IDC_OPERATORS, QStringLiteral("Операторы")), &QAbstractButton::clicked, this, [this] {
        // The operators are edited through the settings object itself, outside the bound controls,
        // so the result of the call is the only sign that the page has to be marked.
        if (m_params.EditBaseOperators())
            SetModified();
    });
    // The export dialog comes from the output subsystem, the folder-colour
    // dialog from the program shell.
    QAbstractButton* dxf = AddButton(grid, row++, IDC_DXF, QStringLiteral("Экспорт в dxf"));
    // The slot may be empty and is tested before the call. The dialog works on m_dxfValues, and
    // OnOK copies these into the settings. Whether the button is enabled is left to
    // EnableDxfExport.
    connect(dxf, &QAbstractButton::clicked, this, [this] {
        if (DxfExportDialogSlot() && DxfExportDialogSlot()(m_dxfValues, this))
            SetModified();
    });
    QAbstractButton* tablet = AddButton(grid, row++, 1422, QStringLiteral("Планшет"));
    tablet->setEnabled(bool(kv::CurrentSettingsPickers().digitizer));
    // The dialog changes four page members, not the settings, so leaving the page without OK drops
    // the tablet values.
    connect(tablet, &QAbstractButton::clicked, this, [this] {
        const auto& digitizer = kv::CurrentSettingsPickers().digitizer;
        if (digitizer && digitizer(m_nTabletWidth, m_nTabletHeight, m_dTabletInputScale, m_dTabletYCorrection))
            SetModified();
    });
    AddCommonGraphicButton(grid, row++, m_params);
    QAbstractButton* colours = AddButton(grid, row++, IDC_FOLDER_COLOURS, QStringLiteral("Задать цвета"));
    colours->setEnabled(bool(kv::CurrentSettingsPickers().folderColours));
    connect(colours, &QAbstractButton::clicked, this, [this] {
        const auto& dialog = kv::CurrentSettingsPickers().folderColours;
        // The dialog gets a copy, so refusing it leaves the stored colours untouched.
        std::vector<uint32_t> list(std::begin(m_params.m_arFolderColours), std::end(m_params.m_arFolderColours));
        if (!dialog || !dialog(list))
            return;
        // The dialog may return a list of another length. Copying the smaller of the two counts
        // never writes past the fixed array, and a shorter list leaves the remaining colours as
        // they were. The colours go into the settings here, without waiting for OK.
        std::copy_n(list.begin(), std::min(list.size(), std::size(m_params.m_arFolderColours)), m_params.m_arFolderColours);
        SetModified();
    });
    connect(AddButton(grid, row++, IDC_TRANSLATION, QStringLiteral("Настройки перевода")), &QAbstractButton::clicked,
            this, [this] {
                // The dialog receives the settings object directly, so the page holds no copy of
                // the translation values and OnOK has nothing to store for them.
                if (CICDlgTranslationParams::EditSettings(m_params, this))
                    SetModified();
            });
    connect(AddButton(grid, row++, IDC_DISPATCHER, QStringLiteral("Диспетчер")), &QAbstractButton::clicked, this, [this] {
        // The password comes before the user name in this call. Both are passed next to each other
        // as text, so a swap is easy to overlook.
        CICDlgDB dialog(m_params.m_strPelmaroDBName, m_params.m_strDBPassword, m_params.m_strDBUser, this);
        if (dialog.exec() == QDialog::Accepted)
            SetModified();
    });
}

// Whatever is copied into a page member here must be copied back in OnOK. A value added to one
// side alone would be lost, or would overwrite the setting with an unloaded member.
void CICPropPageMode::OnInitDialog()
{
    LoadBound();
    m_nTabletWidth = m_params.m_nTabletWidth;
    m_nTabletHeight = m_params.m_nTabletHeight;
    m_dTabletInputScale = m_params.m_dTabletInputScale;
    m_dTabletYCorrection = m_params.m_dTabletYCorrection;
    // A stored number from 0 to 5 checks exactly one button; another number checks none, the case
    // CheckedUnits covers with its old value.
    for (int units = 0; units < 6; ++units)
        SetChecked(UnitsButton(units), m_params.m_nOutputUnits == units);
    PaintSwatch(IDC_SHOW_COLOUR, m_params.m_crShowColour);
    PaintSwatch(IDC_SHOW_TEXT, m_params.m_crShowTextColour);
    PaintSwatch(IDC_IMPORT, m_params.m_crModelImportColour);
    PaintSwatch(IDC_TABLE_FORMULA_COLOUR, m_params.m_crTableFormulaColour);
    // toggled is not emitted when loading leaves the box in the state it already had. Without this
    // line, a switch that starts and stays off would leave the period editable.
    SetReadOnly(IDC_AUTOSAVE_PERIOD, m_params.m_bAutosaveEnabled == 0);
    EnableDxfExport();
    m_nInputUnits = m_params.m_nInputUnits;
    m_nGrainDirection = m_params.m_nNewAlgorithmGrainDirection;
    ShowNewAlgorithm();
    // The dialog's order differs from the stored order, and the table translates between them:
    // position 2 of m_dxfValues takes the flag stored at index DxfSmoothLines. OnOK uses the same
    // table in reverse.
    for (int i = 0; i < 13; ++i)
        m_dxfValues[size_t(i)] = m_params.m_arDxfFlags[kDxfValueFlags[i]];
}

void CICPropPageMode::ShowNewAlgorithm()
{
    // The number is limited for display only. A stored 7 shows the name at index 5 and a stored -1
    // the name at index 0, while the member keeps its value and OK writes it back unchanged.
    SetText(IDC_INPUT_UNITS, QString::fromUtf8(kUnitNames[qBound(0, m_nInputUnits, 5)]));
    // The four text ids are not in sequence, so the grain direction picks its text by position in
    // this table.
    static const unsigned grain[4] = {2219, 2083, 2220, 2084};
    SetText(IDC_GRAIN, kv::LoadStr(grain[qBound(0, m_nGrainDirection, 3)]));
}

// The dialog works on local copies, so a refusal leaves both the page and the settings as they
// were.
void CICPropPageMode::EditNewAlgorithm()
{
    const auto& dialog = kv::CurrentSettingsPickers().newAlgorithm;
    int units = m_nInputUnits, grain = m_nGrainDirection;
    int faceDown = m_params.m_bNewAlgorithmPiecesFaceDown, strict = m_params.m_bNewAlgorithmStrictInequalities;
    int firstBase = m_params.m_bNewAlgorithmFirstPointBase;
    if (!dialog || !dialog(units, grain, faceDown, strict, firstBase))
        return;
    // Units and grain wait for OK; the three switches go to the settings
    // at once.
    const std::pair<int*, int> changes[] = {{&m_nInputUnits, units},
                                            {&m_nGrainDirection, grain},
                                            {&m_params.m_bNewAlgorithmPiecesFaceDown, faceDown},
                                            {&m_params.m_bNewAlgorithmStrictInequalities, strict},
                                            {&m_params.m_bNewAlgorithmFirstPointBase, firstBase}};
    // Values are compared before writing, so accepting the dialog without a change does not mark
    // the page as modified.
    for (const auto& [member, value] : changes)
        if (*member != value) {
            *member = value;
            SetModified();
        }
    // The two read-only fields are not bound to the members, so their text has to be renewed by
    // hand.
    ShowNewAlgorithm();
}

// A page that was never created has not run OnInitDialog, so its members hold nothing loaded.
// Storing them would overwrite good settings; the page reports success instead.
bool CICPropPageMode::OnOK()
{
    if (!IsCreated())
        return true;
    // This comes first because a refusal must stop OK before the values kept by hand are stored
    // below.
    if (!StoreBound())
        return false;
    // The stored value goes in as the fallback, so a group with no button checked changes nothing.
    m_params.m_nOutputUnits = CheckedUnits(*this, IDC_UNITS_FIRST, IDC_UNITS_DM, m_params.m_nOutputUnits);
    m_params.m_nInputUnits = m_nInputUnits;
    m_params.m_nNewAlgorithmGrainDirection = m_nGrainDirection;
    for (int i = 0; i < 13; ++i)
        m_params.m_arDxfFlags[kDxfValueFlags[i]] = m_dxfValues[size_t(i)];
    m_params.m_nTabletWidth = m_nTabletWidth;
    m_params.m_nTabletHeight = m_nTabletHeight;
    m_params.m_dTabletInputScale = m_dTabletInputScale;
    m_params.m_dTabletYCorrection = m_dTabletYCorrection;
    // Apply leaves the page open: the export button follows the setting
    // just stored.
    EnableDxfExport();
    return true;
}

// Needs both an installed dialog and the stored setting. Ticking the export box does not enable
// the button by itself; the tick counts once OnOK has stored it. The button must already exist, so
// this cannot be called before the constructor has added it.
void CICPropPageMode::EnableDxfExport()
{
    // The one setting that allows the program's exports: the old-format
    // model and AAMA DXF.
    Item(IDC_DXF)->setEnabled(DxfExportDialogSlot() && m_params.m_bAllowOldModelExport != 0);
}

// ---------------------------------------------------------------- masters

CICPropPagePattern::CICPropPagePattern(CICParamsVuredaruzaz& p, QWidget* parent)
    : CICPropPage(IDD, 10016, parent), m_params(p)
{
    // Controls are bound to fields of p as on the mode page, except for the marker sizes, which
    // are bound to a page array first.
    auto* grid = new QGridLayout(this);
    int row = 0;
    QGridLayout* templates = GroupGrid(this, grid, row++, QStringLiteral("Шаблоны"));
    AddString(templates, 0, 1072, QStringLiteral("Новые точки"), &p.m_strPointPrefix, true);
    AddString(templates, 1, 1073, QStringLiteral("Новые линии"), &p.m_strLinePrefix, true);
    AddString(templates, 2, 1074, QStringLiteral("Новые листы"), &p.m_strSheetPrefix, true);
    AddString(templates, 3, 1075, QStringLiteral("Новые поверхности"), &p.m_strSurfacePrefix, true);
    // Sizes are read as they stand and raised to their minimum at OK.
    using M = CICParamsVuredaruzaz;
    // A row with a group name opens a new titled box, and a row with nullptr continues the
    // previous one. The first row must name a group, since there is no box to add to before that.
    const struct { const char* group; int id; const char* label; int index; } sizes[] = {
        {"Стрелка угла", IDC_ANGLE_RADIUS, "Радиус, пикселей", M::MarkerAngleRadius},
        {nullptr, IDC_ANGLE_WIDTH, "Ширина, пикселей", M::MarkerAngleWidth},
        {"Стрелка направления", IDC_ARROW_LENGTH, "Длина, пикселей", M::MarkerArrowLength},
        {nullptr, IDC_ARROW_WIDTH, "Ширина, пикселей", M::MarkerArrowWidth},
        {"Звездочка", IDC_STAR_RADIUS, "Радиус, пикселей", M::MarkerStarRadius},
        {nullptr, IDC_STAR_RADIUS2, "Радиус2, пикселей", M::MarkerStarRadius2},
        {nullptr, IDC_STAR_RAYS, "Число лучей", M::MarkerStarRays},
    };
    QGridLayout* group = nullptr;
    int groupRow = 0;
    for (const auto& size : sizes) {
        if (size.group != nullptr) {
            group = GroupGrid(this, grid, row++, QString::fromUtf8(size.group));
            // Rows are counted from zero inside each box, apart from the page's own row counter.
            groupRow = 0;
        }
        // Bound to m_sizes and not to the settings, with no limit on the range, so a too small
        // number passes StoreBound and can be raised in OnOK before it reaches the settings.
        AddInt(group, groupRow++, size.id, QString::fromUtf8(size.label), &m_sizes[size.index], INT_MIN, INT_MAX, false);
    }
    QGridLayout* colourGroup = GroupGrid(this, grid, row++, QStringLiteral("Цвет"));
    AddColour(colourGroup, 0, 4422, 4442, QStringLiteral("Линия"), &p.m_crMasterLineColour);
    AddColour(colourGroup, 1, 1356, 1358, QStringLiteral("Фиксированные ручки"), &p.m_crFixedHandleColour);
    AddColour(colourGroup, 2, 1357, 1359, QStringLiteral("Свободные ручки"), &p.m_crFreeHandleColour);
    AddString(grid, row++, 1354, QStringLiteral("Замена недостающих параметров модуля"), &p.m_strMissingModuleParamText, true);
    AddInt(grid, row++, IDC_DIRECTIONS, QStringLiteral("Количество направлений для угла линии"), &p.m_nLineAngleDirections, 1, 100, true);
    AddFlag(grid, row++, 1161, QStringLiteral("Пропускать имя в мастере"), &p.m_bSkipNameInMaster, true);
    AddFlag(grid, row++, 1251, QStringLiteral("Выводить текущий оператор    "), &p.m_bShowCurrentOperator, true);
    AddFlag(grid, row++, 1353, QStringLiteral("Шаблоны на панели"), &p.m_bTemplatesOnPanel, false);
    AddFlag(grid, row++, 1355, QStringLiteral("Табличное задание параметров модуля при вызове"), &p.m_bTableModuleParams, true);
    AddFlag(grid, row++, 1365, QStringLiteral("Пропускать добавочные шаблоны"), &p.m_bSkipExtraTemplates, true);
    AddFlag(grid, row++, 1366, QStringLiteral("Пропускать углы касательных"), &p.m_bSkipTangentAngles, true);
    // The inverted column is for a box that says the opposite of its bit: ticking the "finish with
    // a line" switch means that POSTPONE_MASTER_WITHOUT_LINE is clear.
    const struct { int id; const char* label; uint32_t* word; uint32_t mask; bool marks; bool inverted; } bits[] = {
        {1372, "Блокирование недопустимых имен деталей", &p.m_dwOptions1, opt::BLOCK_INVALID_DETAL_NAMES, true, false},
        {1371, "Блокирование недопустимых имен объектов", &p.m_dwOptions1, opt::BLOCK_INVALID_OBJECT_NAMES, true, false},
        {1373, "DOS-стиль имен новых объектов", &p.m_dwOptions1, opt::DOS_STYLE_NEW_NAMES, true, false},
        {1379, "Оставлять линии измерения на экране", &p.m_dwOptions1, opt::KEEP_MEASURE_LINES, true, false},
        {1381, "Добавлять часть плавной линии в линию без Ctrl", &p.m_dwOptions1, opt::ADD_SMOOTH_PART_WITHOUT_CTRL, true, false},
        {1404, "Выход из циклического оператора по Enter", &p.m_dwOptions1, opt::EXIT_CYCLE_BY_ENTER, true, false},
        {1405, "Подробные запросы в модулях", &p.m_dwOptions1, opt::DETAILED_MODULE_QUERIES, false, false},
        {IDC_POSTPONE_WITH_LINE, "Мастер \"Отложить\" завершать линией ", &p.m_dwOptions1, opt::POSTPONE_MASTER_WITHOUT_LINE, true, true},
        {1406, "При задании направления запрашивать точку", &p.m_dwOptions1, opt::ASK_POINT_FOR_DIRECTION, false, false},
        {1407, "Толковать щелчок мыши по ожиданию мастера", &p.m_dwOptions2, opt::CLICK_WHILE_MASTER_WAITS, true, false},
    };
    for (const auto& bit : bits)
        AddBit(grid, row++, bit.id, QString::fromUtf8(bit.label), bit.word, bit.mask, bit.marks, bit.inverted);
    connect(AddButton(grid, row++, IDC_POSSIBLE_VALUES, kv::LoadStr(16835)), &QAbstractButton::clicked, this, [this] {
        // The filter is dropped before the snapshot and the grid, so both start from the whole
        // table and not from the records of one operand.
        m_params.m_defaultValues.ClearOperandFilter();
        const QByteArray before = kv::StoreSnapshot(m_params.m_defaultValues);
        CDlgGrid dialog(this);
        dialog.setWindowTitle(kv::LoadStr(16835));
        // The grid edits the settings' table in place. Accepting it therefore needs no copying
        // back, and cancelling needs an explicit undo.
        dialog.SetDataSet(&m_params.m_defaultValues);
        dialog.SetGridWidth(900);
        dialog.SetHelpTopic(10016);
        if (dialog.exec() == QDialog::Accepted) {
            m_bDefaultValuesEdited = true;
            SetModified();
        } else {
            ReadDefaultValuesBack(before);
        }
    });
    // Works like the button above, but a cancelled edit is undone straight from the snapshot, with
    // no attempt to read a file.
    connect(AddButton(grid, row++, IDC_AUTO_SUBSTITUTION, kv::LoadStr(16836)), &QAbstractButton::clicked, this, [this] {
        // The grid edits the table itself: Cancel puts it back.
        const QByteArray before = kv::StoreSnapshot(m_params.m_defaultBehaviour);
        CDlgGrid dialog(this);
        dialog.setWindowTitle(kv::LoadStr(16836));
        dialog.SetDataSet(&m_params.m_defaultBehaviour);
        dialog.SetGridWidth(650);
        dialog.SetHelpTopic(10016);
        if (dialog.exec() == QDialog::Accepted)
            SetModified();
        else
            kv::RestoreSnapshot(m_params.m_defaultBehaviour, before);
    });
}

// Undoes a cancelled edit of the default values. Loading is tried first, and the snapshot taken
// before the grid opened is used only when loading reports failure.
void CICPropPagePattern::ReadDefaultValuesBack(const QByteArray& before)
{
    // Without a file to read (none saved yet) the table goes back as it was.
    if (!m_params.LoadDefaultValues())
        kv::RestoreSnapshot(m_params.m_defaultValues, before);
}

void CICPropPagePattern::OnInitDialog()
{
    // Must come before LoadBound: the size fields are bound to m_sizes, and loading them first
    // would show what the array held before.
    std::copy(std::begin(m_params.m_arMarkerSizes), std::end(m_params.m_arMarkerSizes), m_sizes);
    LoadBound();
    PaintSwatch(4422, m_params.m_crMasterLineColour);
    PaintSwatch(1356, m_params.m_crFixedHandleColour);
    PaintSwatch(1357, m_params.m_crFreeHandleColour);
}

bool CICPropPagePattern::OnOK()
{
    if (!IsCreated())
        return true;
    if (!StoreBound())
        return false;
    // StoreBound has just put the typed sizes into m_sizes. A star with 2 rays is stored with 3, a
    // radius of 0 becomes 1, and a radius of 5 stays 5. The limit is applied on the way to the
    // settings, so m_sizes keeps the typed number.
    for (int i = 0; i < CICParamsVuredaruzaz::MARKER_SIZE_COUNT; ++i) {
        const int min = i == CICParamsVuredaruzaz::MarkerStarRays ? 3 : 1;
        m_params.m_arMarkerSizes[i] = std::max(m_sizes[i], min);
    }
    // The masters read which operands have a list of values, and how they
    // take it, from the operator catalogue: it follows the tables now.
    m_params.ApplyDefaultOperandTables();
    return true;
}

// ---------------------------------------------------------------- text

CICPropPageGrid::CICPropPageGrid(CICParamsVuredaruzaz& p, QWidget* parent)
    : CICPropPage(IDD, 10017, parent), m_params(p)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    QGridLayout* algorithm = GroupGrid(this, grid, row++, QStringLiteral("Окно алгоритма"));
    // The font name and size are bound like ordinary fields but cannot be typed into. The font
    // button writes their text, and StoreBound carries it to the settings.
    AddString(algorithm, 0, IDC_ALG_FONT, QStringLiteral("Имя"), &p.m_strAlgorithmFontName, false)->setReadOnly(true);
    // Column 2 of row 0 puts the button beside the font name.
    AddButton(algorithm, 0, IDC_ALG_FONT_BUTTON, QStringLiteral("..."), 2);
    AddInt(algorithm, 1, IDC_ALG_SIZE, QStringLiteral("Размер"), &p.m_nAlgorithmFontSize, INT_MIN, INT_MAX, false)->setReadOnly(true);
    AddFlag(algorithm, 2, 1112, QStringLiteral("Использовать системный"), &p.m_bUseSystemColour, true);
    QGridLayout* output = GroupGrid(this, grid, row++, QStringLiteral("Окно вывода"));
    AddString(output, 0, IDC_OUT_FONT, QStringLiteral("Имя"), &p.m_strOutputFontName, false)->setReadOnly(true);
    AddButton(output, 0, IDC_OUT_FONT_BUTTON, QStringLiteral("..."), 2);
    AddInt(output, 1, IDC_OUT_SIZE, QStringLiteral("Размер"), &p.m_nOutputFontSize, INT_MIN, INT_MAX, false)->setReadOnly(true);
    // Each colour has a swatch id and a button id. The swatch ids appear again in OnInitDialog,
    // once in the clearing loop and once in the painting calls, so a new colour has to be added
    // there as well.
    const struct { int swatch, button; const char* label; uint32_t* colour; } colours[] = {
        {IDC_BACK, IDC_BACK_BUTTON, "Фон", &p.m_crAlgorithmBackColour},
        {1102, 1104, "Шрифт", &p.m_crAlgorithmTextColour},
        {1109, 1110, "Оператор", &p.m_crOperatorColour},
        {1114, 1115, "Мастер", &p.m_crMasterColour},
        {1111, 1123, "Блок", &p.m_crBlockColour},
        {1119, 1120, "Комментарий", &p.m_crCommentColour},
        {1121, 4456, "Выделение", &p.m_crSelectionColour},
        {1122, 4457, "Ограничение", &p.m_crLimitColour},
        {1124, 4458, "Приложить", &p.m_crColorForAttached},
    };
    QGridLayout* colourGroup = GroupGrid(this, grid, row++, QStringLiteral("Цвет"));
    int colourRow = 0;
    for (const auto& c : colours)
        AddColour(colourGroup, colourRow++, c.swatch, c.button, QString::fromUtf8(c.label), c.colour);
    AddBit(grid, row++, IDC_LIMIT_HEIGHT, QStringLiteral("Ограничить высоту строки "), &p.m_dwOptions1, opt::LIMIT_ROW_HEIGHT, true);
    // The row is not advanced here, so the unit label added next shares it in column 2.
    AddInt(grid, row, IDC_HEIGHT, QString(), &p.m_nRowHeightLimit, INT_MIN, INT_MAX, true);
    auto* unit = new QLabel(QStringLiteral("Пикселей"), this);
    // The label is registered so that SetShown can hide it together with the height field.
    Register(IDC_HEIGHT_UNIT, unit);
    grid->addWidget(unit, row++, 2);
    AddFlag(grid, row++, 1107, QStringLiteral("Показывать номера строк"), &p.m_bShowLineNumbers, true);
    // The switch and the number beside it share a row; the number goes into column 2 and advances
    // the counter.
    AddBit(grid, row, 1513, QStringLiteral("Показывать вложенность скобок"), &p.m_dwOptions2, opt::SHOW_BRACKET_LEVELS, true);
    AddInt(grid, row++, IDC_BRACKETS_ON_DRAFT, QStringLiteral("на чертеже"), &p.m_nBracketLevelsOnDraft, INT_MIN, INT_MAX,
           false, 2);
    // The limits 1 to 4 here, and 100 to 300 for the width below, are repeated in ClampColumns and
    // ClampColumnWidth; both places must change together.
    AddInt(grid, row++, IDC_COLUMNS, QStringLiteral("Количество столбцов в окне основных операторов"),
           &p.m_nMainOperatorColumns, 1, 4, true);
    AddInt(grid, row++, IDC_COLUMN_WIDTH, QStringLiteral("Ширина столбца в окне основных операторов"),
           &p.m_nMainOperatorColumnWidth, 100, 300, true);
    // Qt emits editingFinished on Enter or when the field loses focus, so a number out of range is
    // corrected in view of the user and not in the middle of typing.
    connect(Edit(IDC_COLUMNS), &QLineEdit::editingFinished, this, &CICPropPageGrid::ClampColumns);
    connect(Edit(IDC_COLUMN_WIDTH), &QLineEdit::editingFinished, this, &CICPropPageGrid::ClampColumnWidth);
    connect(ItemAs<QAbstractButton>(IDC_LIMIT_HEIGHT), &QAbstractButton::toggled, this, [this](bool on) {
        SetShown(IDC_HEIGHT, on);
        SetShown(IDC_HEIGHT_UNIT, on);
    });
    // Serves both font buttons. It starts from the text on the page and not from the settings, so
    // a font chosen earlier but not yet stored is the starting point of the next choice.
    auto font = [this](int faceId, int sizeId) {
        QString face = Edit(faceId)->text();
        double points = kv::ParseDouble(Edit(sizeId)->text());
        // The face and size go in as the current choice and come back changed. On refusal neither
        // field is touched.
        if (!kv::CurrentSettingsPickers().font(face, points))
            return;
        SetText(faceId, face);
        // Tenths of a point to whole points, as the font dialog reports them.
        SetText(sizeId, QString::number(int(points * 10) / 10));
        SetModified();
    };
    // The lambda is captured by value, because the local variable is gone once the constructor
    // returns while the button still needs it.
    connect(ItemAs<QAbstractButton>(IDC_ALG_FONT_BUTTON), &QAbstractButton::clicked, this,
            [font] { font(IDC_ALG_FONT, IDC_ALG_SIZE); });
    connect(ItemAs<QAbstractButton>(IDC_OUT_FONT_BUTTON), &QAbstractButton::clicked, this,
            [font] { font(IDC_OUT_FONT, IDC_OUT_SIZE); });
}

void CICPropPageGrid::OnInitDialog()
{
    LoadBound();
    // Earlier style sheets are cleared before the swatches are painted. The element type is
    // spelled out because the list mixes an enumerator with plain numbers.
    for (int id : std::initializer_list<int>{int(IDC_BACK), 1102, 1109, 1114, 1111, 1119, 1121, 1122, 1124})
        Item(id)->setStyleSheet(QString());
    PaintSwatch(IDC_BACK, m_params.m_crAlgorithmBackColour);
    PaintSwatch(1102, m_params.m_crAlgorithmTextColour);
    PaintSwatch(1109, m_params.m_crOperatorColour);
    PaintSwatch(1114, m_params.m_crMasterColour);
    PaintSwatch(1111, m_params.m_crBlockColour);
    PaintSwatch(1119, m_params.m_crCommentColour);
    PaintSwatch(1121, m_params.m_crSelectionColour);
    PaintSwatch(1122, m_params.m_crLimitColour);
    PaintSwatch(1124, m_params.m_crColorForAttached);
    // Sets the starting state by hand, since toggled reports changes only: a box that stays clear
    // during loading would leave the height and its unit visible.
    const bool limit = IsChecked(IDC_LIMIT_HEIGHT);
    SetShown(IDC_HEIGHT, limit);
    SetShown(IDC_HEIGHT_UNIT, limit);
}

// Text that is not a number, or a number of 0 or less, becomes 1, and anything above 4 becomes 4.
// So "0" turns into 1 and "7" into 4, while "3" is left as typed.
void CICPropPageGrid::ClampColumns()
{
    bool ok = false;
    const long long n = kv::ParseLong(Edit(IDC_COLUMNS)->text().trimmed(), &ok);
    if (!ok || n <= 0)
        SetText(IDC_COLUMNS, QStringLiteral("1"));
    else if (n > 4)
        SetText(IDC_COLUMNS, QStringLiteral("4"));
}

// Same rule with the limits 100 and 300: "abc" and "99" become 100, "350" becomes 300, and "250"
// stays.
void CICPropPageGrid::ClampColumnWidth()
{
    bool ok = false;
    const long long n = kv::ParseLong(Edit(IDC_COLUMN_WIDTH)->text().trimmed(), &ok);
    if (!ok || n < 100)
        SetText(IDC_COLUMN_WIDTH, QStringLiteral("100"));
    else if (n > 300)
        SetText(IDC_COLUMN_WIDTH, QStringLiteral("300"));
}

// Nothing on this page is kept by hand, so StoreBound is the whole of storing.
bool CICPropPageGrid::OnOK()
{
    return !IsCreated() || StoreBound();
}

// ---------------------------------------------------------------- documents

int CICPropPageDocument::UnitsButton(int group, int units)
{
    // The group runs from 0 to 2 and the units from 0 to 5. Units 0 to 4 are counted from the
    // group's first id, and 5 is looked up separately because the decimetre ids stand apart.
    static const int first[3] = {IDC_UNITS_TABLE, IDC_UNITS_SPEC, IDC_UNITS_NORM};
    static const int dm[3] = {IDC_UNITS_TABLE_DM, IDC_UNITS_SPEC_DM, IDC_UNITS_NORM_DM};
    return units == 5 ? dm[group] : first[group] + units;
}

CICPropPageDocument::CICPropPageDocument(CICParamsVuredaruzaz& p, QWidget* parent)
    : CICPropPage(IDD, 10018, parent), m_params(p)
{
    auto* grid = new QGridLayout(this);
    const char* const captions[3] = {"Контрольные измерения", "Спецификации", "Экспорт норм"};
    const int gridIds[3] = {IDC_GRID_TABLE, IDC_GRID_SPEC, IDC_GRID_NORM};
    // The index g links the caption, the grid, the name list and the units of one document kind.
    // The arrays in OnInitDialog and OnOK use the same order: tables, specifications, norms.
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(captions[g]), this);
        auto* layout = new QGridLayout(box);
        // The page owns the data sets, while the grids belong to their boxes through Qt
        // parenthood. The destructor depends on this difference.
        m_names[g] = std::make_unique<CICDataSetOneString>();
        m_names[g]->SetColumnText(QStringLiteral("Name"));
        m_names[g]->CreateFields();
        m_grids[g] = new CICDbGrid(box);
        Register(gridIds[g], m_grids[g]);
        layout->addWidget(m_grids[g], 0, 0, 1, 2);
        // The names are not bound controls, so the end of a cell edit has to mark the page here.
        connect(m_grids[g], &CGridCtrl::gridNotify, this, [this](int code, int, int) {
            if (code == GVN_ENDLABELEDIT)
                SetModified();
        });
        layout->addWidget(UnitsGroup(this, QString(), UnitsButton(g, 0), UnitsButton(g, 5),
                                     [this](int id, QRadioButton* radio) { Register(id, radio); }),
                          1, 0);
        grid->addWidget(box, 0, g);
        // Each kind's own values stand in its group.
        if (g == 0)
            AddInt(layout, 2, IDC_WIDTH, QStringLiteral("Ширина страницы"), &p.m_nDocumentWidth, INT_MIN, INT_MAX, true);
        if (g == 1) {
            // These two checks are given no field to bind to. OnInitDialog and OnOK move them
            // through the get and set methods of the settings.
            AddCheck(layout, 2, IDC_ONE_DIMENSIONAL, QStringLiteral("Одномерная таблица"));
            AddCheck(layout, 3, IDC_ADD_TYPE, QStringLiteral("Добавить тип документа в его название"));
        }
        if (g == 2)
            AddInt(layout, 2, IDC_NORM_WIDTH, QStringLiteral("Ширина страницы"), &p.m_nDocumentNormWidth, INT_MIN, INT_MAX,
                   true);
    }
    MarkOnChange(IDC_ONE_DIMENSIONAL);
    MarkOnChange(IDC_ADD_TYPE);
}

CICPropPageDocument::~CICPropPageDocument()
{
    // The data sets are members and are destroyed before the base widget deletes its child grids.
    // Detaching them first keeps a grid from reaching a data set that no longer exists.
    for (CICDbGrid* g : m_grids)
        if (g != nullptr)
            g->SetDataSet(nullptr);
}

void CICPropPageDocument::OnInitDialog()
{
    const QStringList* lists[3] = {&m_params.m_arTableNames, &m_params.m_arSpecNames, &m_params.m_arNormNames};
    for (int g = 0; g < 3; ++g) {
        CICDataSetOneString& names = *m_names[g];
        // Records are appended to what the data set already holds, so this must run once on an
        // empty set; a second run would show each name twice.
        for (const QString& name : *lists[g]) {
            names.Append();
            names.GetField(0)->SetAsString(name);
            names.Post();
        }
        m_grids[g]->InitTipsAndDrop();
        m_grids[g]->SetMultiLine(false);
        // The set is attached after it has been filled, so the grid takes over the finished list.
        m_grids[g]->SetDataSet(&names);
        // The names take what the row marker column leaves of the grid.
        m_grids[g]->ExpandFloatColumnsToFit();
    }
    LoadBound();
    // Units are stored separately for each document kind, in the order of the groups.
    const int units[3] = {m_params.m_nDocumentUnits, m_params.m_nDocumentSpecUnits, m_params.m_nDocumentNormUnits};
    for (int g = 0; g < 3; ++g)
        for (int u = 0; u < 6; ++u)
            SetChecked(UnitsButton(g, u), units[g] == u);
    SetChecked(IDC_ONE_DIMENSIONAL, m_params.GetOneDimensionalTable() != 0);
    SetChecked(IDC_ADD_TYPE, m_params.GetAddDocumentTypeToName() != 0);
}

bool CICPropPageDocument::OnOK()
{
    if (!IsCreated())
        return true;
    if (!StoreBound())
        return false;
    // All three lists go back, the norm-export names too.
    QStringList* lists[3] = {&m_params.m_arTableNames, &m_params.m_arSpecNames, &m_params.m_arNormNames};
    for (int g = 0; g < 3; ++g) {
        CICDataSetOneString& names = *m_names[g];
        QStringList list;
        // Each record is read through its pointer, in the order of the data set. Empty names are
        // kept, since nothing is filtered here.
        for (int r = 0; r < names.GetNumRecords(); ++r)
            list << names.GetField(0)->GetAsString(names.GetRecordPtr(r));
        *lists[g] = list;
    }
    int* units[3] = {&m_params.m_nDocumentUnits, &m_params.m_nDocumentSpecUnits, &m_params.m_nDocumentNormUnits};
    // Each group falls back to its own old value when none of its buttons is checked.
    for (int g = 0; g < 3; ++g)
        *units[g] = CheckedUnits(*this, UnitsButton(g, 0), UnitsButton(g, 5), *units[g]);
    m_params.SetOneDimensionalTable(IsChecked(IDC_ONE_DIMENSIONAL) ? 1 : 0);
    m_params.SetAddDocumentTypeToName(IsChecked(IDC_ADD_TYPE) ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------- sound

CICPropPageSound::CICPropPageSound(CICParamsVuredaruzaz& p, QWidget* parent)
    : CICPropPage(IDD, HELP_TOPIC, parent), m_params(p)
{
    auto* grid = new QGridLayout(this);
    AddCheck(grid, 0, IDC_VOICE_ON, QStringLiteral("Проговаривать сообщения"));
    grid->addWidget(new QLabel(QStringLiteral("Чтец"), this), 1, 0);
    auto* voices = new QComboBox(this);
    Register(IDC_VOICE, voices);
    grid->addWidget(voices, 1, 1);
    const struct { int id; const char* label; } sliders[] = {{IDC_PITCH, "Высота"}, {IDC_SPEED, "Скорость"}};
    // Rows 0 and 1 are taken by the switch and the voice list.
    int row = 2;
    for (const auto& s : sliders) {
        grid->addWidget(new QLabel(QString::fromUtf8(s.label), this), row, 0);
        auto* slider = new QSlider(Qt::Horizontal, this);
        Register(s.id, slider);
        // Positions from 0 to 100 are what the settings keep. Convert turns them into the engine's
        // own range when they are sent to it, so stored values do not depend on the limits of one
        // engine.
        slider->setRange(0, 100);
        grid->addWidget(slider, row++, 1);
        // The id is copied for the lambda, because the loop's array is gone by the time the slider
        // moves.
        const int id = s.id;
        connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnSlider(id, position); });
    }
    AddEdit(grid, row++, IDC_TEST, QStringLiteral("Тест"));
    auto* note = new QLabel(kv::LoadStr(IDS_NO_SPEECH), this);
    // Registered so that Refresh can show the note when no speech is available and hide it
    // otherwise.
    Register(IDC_UNAVAILABLE, note);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 0, 1, 2);
    connect(AddButton(grid, row++, IDC_SPEAK, QStringLiteral("Озвучить")), &QAbstractButton::clicked, this, [this] {
        // Nothing is spoken while the switch is off, even though Refresh leaves the button enabled
        // whenever the engine is available.
        if (m_params.m_bSpeakMessages)
            kv::CurrentSpeechEngine()->Speak(Edit(IDC_TEST)->text());
    });
    connect(ItemAs<QAbstractButton>(IDC_VOICE_ON), &QAbstractButton::clicked, this, [this](bool on) {
        // The setting is changed before Refresh, which reads it to decide whether to fill the
        // voice list. Refresh sets the box by code, which does not emit clicked, so this handler
        // is not entered again.
        m_params.m_bSpeakMessages = on ? 1 : 0;
        Refresh();
        SetModified();
    });
    connect(voices, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and refilling the list also emits this signal, with index -1 for an empty list.
        // Without the test, Refresh would overwrite the stored voice.
        if (m_bLoading || index < 0)
            return;
        if (m_params.m_bSpeakMessages) {
            m_params.m_nSpeechVoice = index;
            // The list and the setting count voices from 0 and the engine from 1, so the first
            // entry is voice 1.
            kv::CurrentSpeechEngine()->SelectVoice(index + 1);
        }
        SetModified();
    });
}

QSlider* CICPropPageSound::Slider(int id) const
{
    return ItemAs<QSlider>(id);
}

void CICPropPageSound::OnInitDialog()
{
    Refresh();
}

void CICPropPageSound::Refresh()
{
    // The earlier state is kept and put back at the end, so a call made while loading is already
    // under way does not end it too soon.
    const bool loading = m_bLoading;
    m_bLoading = true;
    // The engine pointer is used without a null test throughout this page. An object is expected
    // even when speech is missing, and IsAvailable tells the two cases apart.
    kv::SpeechEngine* engine = kv::CurrentSpeechEngine();
    const bool available = engine->IsAvailable();
    SetShown(IDC_UNAVAILABLE, !available);
    auto* voices = ItemAs<QComboBox>(IDC_VOICE);
    SetChecked(IDC_VOICE_ON, m_params.m_bSpeakMessages != 0);
    if (m_params.m_bSpeakMessages && available) {
        voices->clear();
        // The engine is not asked for a count: names are read from voice 1 upwards until an empty
        // one, so the first empty name ends the list.
        for (int n = 1;; ++n) {
            const QString name = engine->VoiceName(n);
            if (name.isEmpty())
                break;
            voices->addItem(name);
        }
        // Fewer voices may be present than when the choice was stored. With three voices, a stored
        // 9 becomes index 2, which is engine voice 3. The count is tested first so that an empty
        // list does not turn the setting into -1.
        if (voices->count() > 0 && m_params.m_nSpeechVoice > voices->count() - 1) {
            m_params.m_nSpeechVoice = voices->count() - 1;
            engine->SelectVoice(m_params.m_nSpeechVoice + 1);
        }
        voices->setCurrentIndex(m_params.m_nSpeechVoice);
        Slider(IDC_PITCH)->setValue(m_params.m_nSpeechPitch);
        Slider(IDC_SPEED)->setValue(m_params.m_nSpeechSpeed);
    }
    // These follow the engine and not the switch: without speech even the switch is disabled, and
    // with speech they all stay enabled while it is off.
    for (int id : std::initializer_list<int>{int(IDC_VOICE_ON), int(IDC_VOICE), int(IDC_PITCH), int(IDC_SPEED), int(IDC_SPEAK)})
        Item(id)->setEnabled(available);
    m_bLoading = loading;
}

void CICPropPageSound::OnSlider(int id, int position)
{
    // Refresh moves the sliders itself, and those moves must not be written back or mark the page.
    if (m_bLoading)
        return;
    // With the switch off, a move only marks the page: neither the settings nor the engine change.
    if (m_params.m_bSpeakMessages) {
        kv::SpeechEngine* engine = kv::CurrentSpeechEngine();
        if (id == IDC_PITCH) {
            // The setting keeps the slider position, while the engine gets the converted value.
            // Storing the converted one would put the slider in the wrong place at the next
            // Refresh.
            m_params.m_nSpeechPitch = position;
            engine->SetPitch(Convert(position, engine->PitchMin(), engine->PitchMax()));
        } else {
            m_params.m_nSpeechSpeed = position;
            engine->SetSpeed(Convert(position, engine->SpeedMin(), engine->SpeedMax()));
        }
    }
    SetModified();
}

bool CICPropPageSound::OnOK()
{
    if (!IsCreated())
        return true;
    // Most values were already written as the user changed them; this reads the controls once
    // more, so moves made while the switch was off are also taken if it is on now. With the switch
    // off, voice, pitch and speed keep their stored values.
    m_params.m_bSpeakMessages = IsChecked(IDC_VOICE_ON) ? 1 : 0;
    if (m_params.m_bSpeakMessages) {
        const int index = ItemAs<QComboBox>(IDC_VOICE)->currentIndex();
        // An empty list has index -1, and then the stored voice is kept.
        if (index >= 0)
            m_params.m_nSpeechVoice = index;
        kv::SpeechEngine* engine = kv::CurrentSpeechEngine();
        m_params.m_nSpeechPitch = Slider(IDC_PITCH)->value();
        m_params.m_nSpeechSpeed = Slider(IDC_SPEED)->value();
        // The engine is brought in line with what was just stored, in case a slider was moved
        // while the switch was off and the engine was not told.
        engine->SetPitch(Convert(m_params.m_nSpeechPitch, engine->PitchMin(), engine->PitchMax()));
        engine->SetSpeed(Convert(m_params.m_nSpeechSpeed, engine->SpeedMin(), engine->SpeedMax()));
    }
    return true;
}
