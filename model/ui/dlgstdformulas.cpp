/*
 * Edits a named table of standard formulas in a grid, together with a size-sign set whose base
 * trio supplies values to the table. The draft, interpreter and formulas are wired together once
 * in the constructor; OnInitDialog then binds the view and lets the user choose a file. A change
 * of set or trio ends in UseBaseTrio, which calculates the sign values, inserts them into the
 * table and refreshes the grid through ApplyShowSigns. m_formulas and m_set are reused for the
 * whole life of the dialog, being cleared and loaded in place.
 */
#include "model/ui/dlgstdformulas.h"

#include "geometry/exception.h"
#include "model/stdformulasfile.h"
#include "model/ui/dlgtrio.h"
#include "model/ui/formulaview.h"
#include "model/ui/modeluicommon.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "settings/ui/dlgunits.h"
#include "tabulon/grid/dbgrid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum : unsigned { IDS_NO_BASE_IN_TABLES = 3074, IDS_SET_NOT_LOADED = 3173, IDS_TRIO_MISSING = 16754,
                  IDS_NO_TABLES = 16755 };
constexpr int kEmptyRows = 23;

// The set's grid: the formula window's commands; a table formula is edited
// in the input units of the settings, as they are now.
class CICStdFormulasView : public CICFormulaView
{
public:
    using CICFormulaView::CICFormulaView;

protected:
    int TableEditorUnits() const override
    {
        // Without settings the base view decides the units.
        const CICParamsCommon* params = GetAppParams();
        return params != nullptr ? params->m_nInputUnits : CICFormulaView::TableEditorUnits();
    }
};

// The caption of a units index ("мм", "см", ...).
QString StdFormulasUnitsCaption(int units)
{
    double factor = 1;
    QString caption;
    int decimals = 0;
    // The caption is the one result wanted; factor and decimals are there because the call fills
    // them too.
    CICParamsCommon::GetUnitsInfo(units, &factor, &caption, &decimals);
    return caption;
}

} // namespace

// ---------------------------------------------------------------- choice

CICDlgChoiseStandartFormulas::CICDlgChoiseStandartFormulas(QWidget* parent, bool newEntry)
    : CICDlgChoiseFile(QStringLiteral("Типовые формулы"), newEntry ? kv::LoadStr(IDS_STDFRM_NEW_SET) : QString(),
                       QStringLiteral("stdfrm"), parent)
{
}

// ---------------------------------------------------------------- the sets

CICDlgStandartFormulas::CICDlgStandartFormulas(CICEnvironment& blockCopy, QWidget* parent)
    : QDialog(parent), m_interpreter(&m_noOperators)
{
    // The draft gets its fields before the standard variables are appended as data, and is
    // complete before the interpreter and the table are pointed at it.
    m_draft.CreateFields();
    m_draft.AppendStandardVariables();
    m_interpreter.SetDraft(&m_draft);
    // The table and the interpreter refer to each other: the interpreter reads the formulas, and
    // the table calculates with the interpreter's calculator. Both are members, so neither may be
    // replaced separately.
    m_interpreter.SetFormulas(&m_formulas, m_formulas.GetCalcTrioVariables());
    m_formulas.SetCalculator(&m_interpreter.Calculator());
    m_formulas.SetDraft(&m_draft);

    setWindowTitle(QStringLiteral("Типовые формулы"));
    auto* layout = new QGridLayout(this);
    m_name = new QLineEdit(this);
    m_setName = new QLineEdit(this);
    m_units = new QLineEdit(this);
    for (QLineEdit* e : {m_name, m_setName, m_units})
        e->setReadOnly(true);
    layout->addWidget(m_name, 0, 0, 1, 3);
    layout->addWidget(m_setName, 1, 0, 1, 3);
    const char* labels[3] = {"Размер", "Рост", "Полнота"};
    for (int i = 0; i < 3; ++i) {
        m_param[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        m_trio[i] = new QLineEdit(this);
        m_trio[i]->setReadOnly(true);
        layout->addWidget(m_param[i], 2, i);
        layout->addWidget(m_trio[i], 3, i);
    }
    layout->addWidget(m_units, 4, 0);
    m_showSigns = new QCheckBox(QStringLiteral("Показывать размерные признаки"), this);
    layout->addWidget(m_showSigns, 4, 1, 1, 2);
    m_view = new CICStdFormulasView(blockCopy, this);
    m_view->setMinimumSize(650, 300);
    // The view's own recalculate command and the F4 shortcut below lead to the same method.
    m_view->m_recalculate = [this] { OnRecalculate(); };
    layout->addWidget(m_view, 5, 0, 1, 3);
    auto* recalculate = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // With this context F4 also works while the focus is inside a child, such as the grid.
    recalculate->setContext(Qt::WidgetWithChildrenShortcut);
    connect(recalculate, &QShortcut::activated, this, &CICDlgStandartFormulas::OnRecalculate);
    kvmodelui::AddButtons(this, layout, kvmodelui::NamedFileButtons(this, {
        {"...", [this] {
             QString name;
             if (kvmodelui::ChooseStandardSet(this, name))
                 OnSetChosen(name);
         }},
        {"Размер, рост, полнота", [this] {
             // Without sizes there is no trio to pick, so the labels are just brought up to date.
             if (m_set.GetLadderon().GetSizeCount() < 1) {
                 RefreshLabels();
                 return;
             }
             CICDlgChangeTrioDef dialog(this);
             CICModelTrioDef trio;
             m_set.GetBaseTrioValues(trio);
             dialog.SetLadderon(&m_set);
             dialog.SetTrioDef(trio);
             if (dialog.exec() == QDialog::Accepted)
                 OnTrioChosen(dialog.GetTrioDef());
         }},
        {"Единицы измерения", [this] {
             // The units dialog works on a local copy through the pointer, so a cancel leaves the
             // table's units alone.
             int units = m_formulas.GetUnitsIndex();
             CICDlgUnits dialog(&units, this);
             if (dialog.exec() == QDialog::Accepted)
                 OnUnits(units);
         }},
    }), 6, 0, 3);
    auto* close = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addWidget(close, 8, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The table keeps a pointer to m_set, which is why later code refills that object and does not
    // swap it.
    m_formulas.SetOwnLadderon(&m_set);
    connect(m_showSigns, &QCheckBox::toggled, this, &CICDlgStandartFormulas::ApplyShowSigns);
}

void CICDlgStandartFormulas::ApplyShowSigns()
{
    // A null filter shows every row, size signs included; the preset narrows the grid to the
    // formulas. Callers that insert signs run this afterwards, so that the new rows are filtered
    // and displayed.
    if (m_showSigns->isChecked())
        m_formulas.SetFilter(nullptr);
    else
        m_formulas.SetFilterPreset(CICFormulas::showFormulas);
    m_formulas.FullUpdateControls();
    FitGrid();
}

void CICDlgStandartFormulas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Rows measured before the grid had its shown size are cut short.
    QTimer::singleShot(0, this, [this] { FitGrid(); });
}

void CICDlgStandartFormulas::FitGrid()
{
    CICDbGrid* grid = Grid();
    // Fitting is skipped while the grid is hidden; showEvent makes up for it.
    if (grid == nullptr || !grid->isVisible())
        return;
    // Columns come first, so that rows are measured at their final widths.
    grid->ExpandFloatColumnsToFit();
    grid->AutoSizeRows();
}

CICDbGrid* CICDlgStandartFormulas::Grid() const
{
    return m_view->GetGrid();
}

void CICDlgStandartFormulas::OnRecalculate()
{
    // A cell being typed into counts: its editor ends as it loses the focus.
    if (CICDbGrid* grid = Grid())
        grid->setFocus(Qt::OtherFocusReason);
    // A row still being edited or inserted is posted, so that its contents take part in the
    // calculation.
    if (m_formulas.GetState() == dsEdit || m_formulas.GetState() == dsInsert)
        m_formulas.Post();
    try {
        m_formulas.RecalculateAll();
    } catch (const CException& e) {
        // The error is reported and the method goes on, so the grid is refreshed after a failed
        // calculation as well.
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
    // The values are shown afresh; a formula in error stays current, in view.
    if (CICDbGrid* grid = Grid())
        grid->KeepPlaceOver([this] { m_formulas.FullUpdateControls(); }, true);
    else
        m_formulas.FullUpdateControls();
}

CICDlgStandartFormulas::~CICDlgStandartFormulas()
{
    // The view lets go of the table before the table goes.
    delete m_view;
    m_formulas.SetFilter(nullptr);
}

QString CICDlgStandartFormulas::Folder() const
{
    return CICModelLadderon::GetFolder();
}

// Returns false when the user cancels the file choice.
bool CICDlgStandartFormulas::OnInitDialog()
{
    m_set.Clear();
    // The view is given its table and initialised before Grid() is used, as the next lines use the
    // grid without a null check.
    m_view->SetFormulas(&m_formulas);
    m_view->OnInitialUpdate();
    Grid()->SetMultiLine(false);
    if (!OnOpen())
        return false;
    // OnOpen returns early when a file fails to load, before it has shown the units, so they are
    // shown here too.
    ShowUnits();
    return true;
}

void CICDlgStandartFormulas::EmptyTable()
{
    // Starts from no rows and posts kEmptyRows blank ones, which gives the user 23 rows to type
    // into. The controls are refreshed once after the loop and not for each row.
    m_formulas.RecreateData(0);
    for (int i = 0; i < kEmptyRows; ++i) {
        m_formulas.Append();
        m_formulas.Post();
    }
    m_formulas.FullUpdateControls();
    FitGrid();
}

void CICDlgStandartFormulas::ShowUnits()
{
    m_units->setText(StdFormulasUnitsCaption(m_formulas.GetUnitsIndex()));
}

void CICDlgStandartFormulas::RefreshLabels()
{
    const CICLadderon& set = m_set.GetLadderon();
    // A set without sizes counts as not loaded, and both captions and values are then blank.
    const bool has = set.GetSizeCount() > 0;
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    const QStringList* values[3] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    const int base[3] = {m_set.GetIndex(CICModelLadderon::baseSize), m_set.GetIndex(CICModelLadderon::baseHeight),
                         m_set.GetIndex(CICModelLadderon::baseFullness)};
    for (int i = 0; i < 3; ++i) {
        m_param[i]->setText(has ? names[i] : QString());
        // A base index of -1 or past the end of its list shows an empty value.
        m_trio[i]->setText(has && base[i] >= 0 && base[i] < values[i]->size() ? (*values[i])[base[i]] : QString());
    }
}

void CICDlgStandartFormulas::LoadOwnSet()
{
    m_setName->setText(m_set.m_strName);
    // A table without a set, or with one that does not load, is left without size signs; the name
    // stays on show.
    if (m_set.m_strName.isEmpty() || !m_set.LoadFromFile(1))
        return;
    CICLadderon& set = m_set.GetLadderon();
    // The base indexes already held by m_set are used, unlike in OnSetChosen, which picks a new
    // base. A failed calculation is reported, but the signs are still inserted.
    if (!set.CalcValuesForTrio(m_set.GetIndex(CICModelLadderon::baseSize), m_set.GetIndex(CICModelLadderon::baseHeight),
                               m_set.GetIndex(CICModelLadderon::baseFullness), CICLadderon::findNoPresenceCheck))
        kv::MessageBoxId(IDS_NO_BASE_IN_TABLES);
    m_formulas.InsertSizeSigns();
}

bool CICDlgStandartFormulas::OnOpen()
{
    QString path;
    CICDlgChoiseStandartFormulas choice(this);
    // False stands for a cancelled choice. OnInitDialog passes it on, while OnDelete ignores it
    // and stays with the emptied table.
    if (!kvmodelui::RunFileChoice(choice, path))
        return false;
    // An empty path stands for the entry that starts a new set. Cancelling the name prompt still
    // gives an empty table, just without a name.
    if (path.isEmpty()) {
        QString name;
        if (!kvmodelui::AskText(this, kv::LoadStr(IDS_STDFRM_NAME_CAPTION), kv::LoadStr(IDS_STDFRM_NAME_PROMPT), name))
            name.clear();
        EmptyTable();
        m_set.Clear();
        m_strName = name;
    } else {
        try {
            LoadStandardFormulas(m_formulas, m_set, path);
        } catch (const CException&) {
            return true;   // a missing file: told, the dialog keeps its state
        }
        m_strName = QFileInfo(path).completeBaseName();
        m_formulas.FullUpdateControls();
    }
    m_name->setText(m_strName);
    Grid()->ExpandFloatColumnsToFit();
    // LoadOwnSet inserts the size signs, so it comes before ApplyShowSigns, which filters and
    // redraws them.
    LoadOwnSet();
    RefreshLabels();
    ShowUnits();
    ApplyShowSigns();
    return true;
}

// Builds the file path from m_strName. When the name with its extension is not a plain file name,
// the result is false and path is left as it was; OnSave then throws and OnDelete removes nothing.
bool CICDlgStandartFormulas::SetFilePath(QString& path) const
{
    // The name comes from the user: only a plain file name inside the folder.
    const QString name = m_strName + QStringLiteral(".stdfrm");
    if (!kv::IsPlainName(name))
        return false;
    if (!kv::IsPlainNameInside(Folder(), name, &path))
        path = StandardFormulasPath(Folder(), m_strName);   // a new file
    return true;
}

// The table is emptied even when the name prompt is cancelled; the set is then unnamed.
void CICDlgStandartFormulas::OnNew()
{
    QString name;
    if (!kvmodelui::AskText(this, kv::LoadStr(IDS_STDFRM_NAME_CAPTION), kv::LoadStr(IDS_STDFRM_NAME_PROMPT), name))
        name.clear();
    m_strName = name;
    m_name->setText(name);
    EmptyTable();
    // Cleared before RefreshLabels, which reads m_set and so blanks the captions and the trio.
    m_set.Clear();
    m_setName->clear();
    ShowUnits();
    RefreshLabels();
}

// Changes the name in memory and touches no file: the next save writes under the new name, and the
// file with the old name stays.
void CICDlgStandartFormulas::OnRename()
{
    QString name = m_strName;
    if (!kvmodelui::AskText(this, kv::LoadStr(IDS_STDFRM_NAME_CAPTION), kv::LoadStr(IDS_STDFRM_NAME_PROMPT), name))
        return;
    m_strName = name;
    m_name->setText(name);
}

void CICDlgStandartFormulas::OnSave()
{
    try {
        QString path;
        if (!SetFilePath(path))
            throw CICException(2004u, StandardFormulasPath(Folder(), m_strName));
        SaveStandardFormulas(m_formulas, m_set, path);
    } catch (const CICException& e) {
        e.ReportError();
    }
}

void CICDlgStandartFormulas::OnDelete()
{
    // The second button, No, is the default, so a stray Enter does not delete the file.
    if (kv::MessageBox(kv::FormatStr(IDS_STDFRM_DELETE, m_strName), kv::MsgYesNo | kv::MsgDefButton2) != kv::AnsYes)
        return;
    QString path;
    if (!SetFilePath(path) || !QFile::remove(path))
        kv::MessageBox(QStringLiteral("Невозможно удалить файл \"%1\".").arg(path));
    EmptyTable();
    m_set.Clear();
    // The file choice opens over a table already emptied, so nothing of the deleted set is left on
    // screen if the user cancels.
    OnOpen();
}

void CICDlgStandartFormulas::OnSetChosen(const QString& name)
{
    // The name has to be in place before LoadFromFile, which is not passed one.
    m_set.m_strName = name;
    int loaded = 0;
    try {
        // Loading can fail by exception, which adds its own text to the message, or by returning
        // 0. Either way the set is cleared and no half-loaded data remains.
        loaded = m_set.LoadFromFile(1);
    } catch (const CException& e) {
        kv::MessageBox(kv::FormatStr(IDS_SET_NOT_LOADED, name) + e.GetErrorMessage());
        m_setName->clear();
        m_set.Clear();
        return;
    }
    if (!loaded) {
        kv::MessageBox(kv::FormatStr(IDS_SET_NOT_LOADED, name));
        m_setName->clear();
        m_set.Clear();
        return;
    }
    CICLadderon& set = m_set.GetLadderon();
    int s = 0, h = 0, f = 0;
    // The set's first covered trio becomes the starting base; a set that has none is refused and
    // cleared.
    if (!set.FindFirstCoveredTrio(&s, &h, &f)) {
        kv::MessageBeep();
        kv::MessageBox(kv::FormatStr(IDS_NO_TABLES, name));
        m_set.Clear();
        m_setName->clear();
        RefreshLabels();
        return;
    }
    // The ranges are opened to the full extent of the new set, as the former bounds belonged to
    // other lists.
    m_set.SetIndex(CICModelLadderon::minSize, set.GetMinSizeIndex());
    m_set.SetIndex(CICModelLadderon::maxSize, set.GetMaxSizeIndex());
    m_set.SetIndex(CICModelLadderon::minHeight, set.GetMinHeightIndex());
    m_set.SetIndex(CICModelLadderon::maxHeight, set.GetMaxHeightIndex());
    m_set.SetIndex(CICModelLadderon::minFullness, set.GetMinFullnessIndex());
    m_set.SetIndex(CICModelLadderon::maxFullness, set.GetMaxFullnessIndex());
    m_setName->setText(name);
    UseBaseTrio(s, h, f);
}

// Expects a trio that the caller has found to have a table, so the result of the calculation is
// not checked here. The order matters: indexes first, then the values calculated for them, then
// the signs inserted into the table, and the filter and redraw last.
void CICDlgStandartFormulas::UseBaseTrio(int s, int h, int f)
{
    m_set.SetIndex(CICModelLadderon::baseSize, s);
    m_set.SetIndex(CICModelLadderon::baseHeight, h);
    m_set.SetIndex(CICModelLadderon::baseFullness, f);
    m_set.GetLadderon().CalcValuesForTrio(s, h, f, CICLadderon::findNoPresenceCheck);
    RefreshLabels();
    m_formulas.InsertSizeSigns();
    ApplyShowSigns();
}

bool CICDlgStandartFormulas::OnTrioChosen(const CICModelTrioDef& trio)
{
    CICLadderon& set = m_set.GetLadderon();
    // The trio arrives as texts, and each is looked up in the list of its own parameter; a
    // negative index means the value is not there.
    const int s = set.FindSize(trio.GetValue(0));
    const int h = set.FindHeight(trio.GetValue(1));
    const int f = set.FindFullness(trio.GetValue(2));
    // The index tests stand first, so the table lookup is not reached with a negative index. A
    // refused trio leaves the previous base in force.
    if (s < 0 || h < 0 || f < 0 || !set.FindTableForTrio(s, h, f, nullptr, CICLadderon::findNoPresenceCheck)) {
        kv::MessageBeep();
        kv::MessageBox(kv::FormatStr(IDS_TRIO_MISSING, m_set.m_strName, set.GetParam1Name(), trio.GetValue(0),
                                     set.GetParam2Name(), trio.GetValue(1), set.GetParam3Name(), trio.GetValue(2),
                                     set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()));
        return false;
    }
    UseBaseTrio(s, h, f);
    return true;
}

void CICDlgStandartFormulas::OnUnits(int units)
{
    m_formulas.SetUnitsIndex(units);
    ShowUnits();
    // The signs are inserted again after the change of units, and ApplyShowSigns then redraws the
    // table. The base trio stays the same, so its values are not recalculated here.
    m_formulas.InsertSizeSigns();
    ApplyShowSigns();
}
