/*
 * Two grid dialogs over a module parameter table: one fills in or defines a module's parameters,
 * the other edits the operands of one operator. Both tie the focused row to the draft by redrawing
 * and highlighting the objects its text names, and undo that highlight in done. The operator
 * editor also feeds the operands to the document's interpreter, writes the error text into the
 * value column as a note and repeats this after a posted row. Its own writes to the table take the
 * table's callback off first, otherwise they would start another check. OnInitDialog saves the
 * initial rows before OnInitDone runs the first check.
 */
#include "vuredaruzaz/ui/paramtabledlgs.h"

#include "draft/draft.h"
#include "draft/sheet.h"
#include "interpreter/interpreter.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/auxtables.h"
#include "settings/operatordefinition.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/allvarslist.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
const QString& ParamTablePositionSection()
{
    static const QString section = QStringLiteral("DlgGridModuleParamTable");
    return section;
}

const QString& EditOperatorPositionSection()
{
    static const QString section = QStringLiteral("DlgGridEditOperator");
    return section;
}

// The dialog's own widgets go below (or beside) the base's grid.
QGridLayout* ParamTableExtraArea(QDialog* dialog)
{
    // Adding the grid to the box layout gives it a parent, so it is freed together with the
    // dialog's layout.
    auto* area = new QGridLayout;
    if (QLayout* layout = dialog->layout())
        if (auto* box = qobject_cast<QBoxLayout*>(layout))
            box->addLayout(area);
    return area;
}
} // namespace

// ------------------------------------------------------------ module parameters

CICDlgGridModuleParamTable::CICDlgGridModuleParamTable(QWidget* parent) : CDlgGrid(parent)
{
    m_nHelpContext = HELP_CONTEXT;
    QGridLayout* area = ParamTableExtraArea(this);
    m_explanationEdit = new QPlainTextEdit(this);
    m_explanationEdit->setObjectName(QStringLiteral("1380"));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("4002"));
    m_picture->setMinimumSize(215, 227);
    m_copy = new QPushButton(QStringLiteral("Копировать значения"), this);
    m_copy->setObjectName(QStringLiteral("1408"));
    area->addWidget(m_explanationEdit, 0, 0);
    area->addWidget(m_picture, 0, 1);
    area->addWidget(m_copy, 1, 0);
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyValues(); });
}

void CICDlgGridModuleParamTable::OnInitDialog()
{
    m_bMultiLine = true;
    m_bCloseOnEnter = false;
    m_bGridStartSelect = true;
    m_bGridEditable = true;
    m_grid->SetMultiLine(true);
    m_grid->SetStartSelect(true);
    m_grid->SetEditable(true);
    RestorePosition(ParamTablePositionSection());
    m_grid->AutoSizeColumn(0);
    m_bAutoSizeRowsShown = true;

    // The picture named after the module, in its folder or else in the
    // picture folder of the settings.
    QString name = m_strModuleName;
    // Quotes are stripped from both ends, however many there are, since the name becomes part of a
    // file path: "Sleeve" in quotes turns into Sleeve. The bare name also replaces the member.
    while (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    m_strModuleName = name;
    m_strPicturePath.clear();
    // The module's own folder is tried first. A picture that is absent or cannot be read gives a
    // null pixmap, and the search goes on to the next folder; when both fail, the path stays
    // empty.
    for (const QString& folder : {m_strFolder, m_strPictureFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = ModuleParamRules::PicturePath(folder, name);
        const QPixmap picture(path);
        if (!picture.isNull()) {
            m_picture->setPixmap(picture);
            m_strPicturePath = path;
            break;
        }
    }

    // A parameter with a value list takes its value from the list.
    CICDSModuleParamTable* table = Table();
    // Applies to a call alone: when the parameters are being defined, these rows stay editable.
    if (m_bCallMode && table != nullptr)
        for (int row = 0; row < table->GetNumRecords(); ++row)
            if (table->GetIsSelected(row))
                m_grid->SetReadOnlyRow(row, true);
    m_copy->setEnabled(m_bCallMode);
    m_explanationEdit->setPlainText(m_strExplanation);
}

// Closes the dialog after two different passes. In a call each parameter needs a value, and a
// missing one keeps the dialog open with a message. That test is skipped when PickValue has set a
// pick row, because the dialog then closes precisely to obtain a value that is still absent.
void CICDlgGridModuleParamTable::accept()
{
    CICDSModuleParamTable* table = Table();
    if (m_bCallMode && m_nPickRow < 0 && table != nullptr) {
        // The open cell and the edited record are committed before the test, or a value just typed
        // would count as missing.
        EndCellEdit();
        if (table->GetState() != dsBrowse)
            table->Post();
        const int missing = ModuleParamRules::FirstMissingValue(*table);
        if (missing >= 0) {
            kv::MessageBox(ModuleParamRules::MissingValueText(*table, missing), kv::MsgOk);
            return;
        }
    }
    StorePosition(ParamTablePositionSection());
    m_strExplanation = m_explanationEdit->toPlainText();
    // Needed here as well, since the block above runs neither when parameters are defined nor when
    // a value is to be picked in the draft.
    EndCellEdit();
    // The caller reads the table: the row being edited is posted.
    if (table != nullptr && table->GetState() != dsBrowse)
        table->Post();
    QDialog::accept();
}

void CICDlgGridModuleParamTable::CopyValues()
{
    if (m_bCallMode && Table() != nullptr)
        ModuleParamRules::CopyNamesToValues(*Table());
}

// The rule depends on the mode, the current record and the first deletable row; without a data set
// nothing can be deleted.
bool CICDlgGridModuleParamTable::IsDeleteEnabled() const
{
    return m_pDataSet != nullptr
        && ModuleParamRules::CanDelete(m_bCallMode, m_pDataSet->GetCurRecord(), m_nFirstDeletableRow);
}

// Chooses among three sources. In a call, Shift or the lack of a current record opens the list of
// all variables; without Shift, a row with a value list offers that list, and a row without one
// closes the dialog for a pick in the draft. Outside a call the value list itself is opened for
// editing.
void CICDlgGridModuleParamTable::PickValue(bool shift)
{
    CICDSModuleParamTable* table = Table();
    if (table == nullptr)
        return;
    const int row = table->GetCurRecord();
    const bool hasRecord = row >= 0 && row < table->GetNumRecords();
    if (m_bCallMode && (shift || !hasRecord)) {
        CDlgAllVars list(this);
        list.SetDocument(m_pDocument);
        // Without a current record the list can still be looked through, but the choice has
        // nowhere to go and is dropped.
        if (list.exec() == QDialog::Accepted && hasRecord) {
            table->Edit();
            table->GetField(CICDSModuleParamTable::colValue)->SetAsString(list.GetSelectedName());
            table->Post();
        }
        return;
    }
    if (!hasRecord)
        return;
    // A null field and an empty text both count as having no list.
    const bool hasList = !table->GetField(CICDSModuleParamTable::colDefaultValues)->GetIsNull(table->GetRecordPtr(row))
                         && !table->GetField(CICDSModuleParamTable::colDefaultValues)
                                 ->GetAsString(table->GetRecordPtr(row))
                                 .isEmpty();
    if (m_bCallMode && !hasList) {
        // The caller lets the user pick the value in the draft.
        m_nPickRow = row;
        accept();
        return;
    }
    CICDataSetStringArray values;
    values.CreateFields(1, {kv::LoadStr(IDS_VALUES_CAPTION)});
    table->GetDefaultValues(values, row);
    values.First();
    const bool editable = !m_bCallMode;
    // The same list serves both modes: its texts can be changed while the parameters are defined,
    // and can just be chosen in a call.
    values.GetField(0)->SetReadOnly(editable ? 0 : 1);
    CICDlgGrid list(this);
    list.SetCaption(IDS_VALUES_CAPTION);
    list.SetCaption(table->GetField(CICDSModuleParamTable::colExplanation)->GetAsString(table->GetRecordPtr(row)));
    list.SetDataSet(&values);
    list.SetLocateField(values.GetField(0));
    list.m_bGridEditable = editable;
    if (list.exec() != QDialog::Accepted)
        return;
    if (editable) {
        // The edited list goes back to the row it was read from; the row's value is not touched.
        table->SetDefaultValues(values, row);
        return;
    }
    // An accepted but empty list has no valid record, and the value then stays as it was.
    const int chosen = values.GetCurRecord();
    if (chosen < 0 || chosen >= values.GetNumRecords())
        return;
    // Returns to the row remembered at the start, so the value lands there wherever the table
    // stands by now. Of the chosen text the first word alone is stored.
    table->GotoRecord(row);
    table->Edit();
    table->GetField(CICDSModuleParamTable::colValue)
        ->SetAsString(ModuleParamRules::FirstWord(values.GetField(0)->GetAsString(values.GetRecordPtr(chosen))));
    table->Post();
}

// Goes from a grid row to a shown position, from there to the real record, and from its value to
// an object of the current draft. With one fixed row, grid row 3 is position 2. Header rows, rows
// past the end, empty values and names the draft does not know are passed over.
void CICDlgGridModuleParamTable::ShowRowObject(int gridRow, bool highlight)
{
    CICDSModuleParamTable* table = Table();
    CICDraft* draft = m_pDocument != nullptr ? m_pDocument->GetCurrentDraft() : nullptr;
    if (table == nullptr || draft == nullptr)
        return;
    const int position = gridRow - m_grid->GetFixedRowCount();
    if (position < 0 || position >= table->GetNumShowRecords())
        return;
    // The position counts shown records, which need not match the record numbers, hence the
    // translation before the read.
    const QString value = table->GetField(CICDSModuleParamTable::colValue)
                              ->GetAsString(table->GetRecordPtr(table->GetRecordRealNumber(position)));
    if (value.isEmpty())
        return;
    // Only an object of the draft the views show has a row there (the
    // search leaves the draft on it).
    const CICDraftObject* object = draft->FindObject(value);
    const int objectRow = draft->GetCurRecord();
    // Compares the object in the row with the one found, so that a match lying elsewhere does not
    // mark an unrelated row.
    if (object != nullptr && draft->GetObjectAt(objectRow) == object)
        ShowDraftRowInViews(*m_pDocument, *draft, objectRow, highlight);
}

void CICDlgGridModuleParamTable::OnGridNotify(int code, int row, int col)
{
    // The object the focused row names is highlighted in the draft; the
    // row left gives its object back its own look.
    if (code == GVN_SELCHANGING || code == GVN_SELCHANGED)
        ShowRowObject(row, code == GVN_SELCHANGED);
    CDlgGrid::OnGridNotify(code, row, col);
}

// The focused row has had no change of selection that would take its highlight off, so it is done
// here, while the grid and the table are still at hand. Accepting and rejecting both end up here.
void CICDlgGridModuleParamTable::done(int result)
{
    ShowRowObject(m_grid->GetFocusCell().row, false);
    CDlgGrid::done(result);
}

bool CICDlgGridModuleParamTable::IsCommandEnabled(unsigned id) const
{
    switch (id) {
    case GridCmd::Append: return IsAppendEnabled();
    // Both rules must agree: the one for module parameters and the base's own.
    case GridCmd::Delete: return IsDeleteEnabled() && CDlgGrid::IsCommandEnabled(id);
    default: return CDlgGrid::IsCommandEnabled(id);
    }
}

bool CICDlgGridModuleParamTable::OnCommand(unsigned id)
{
    if (id == GridCmd::Properties) {
        PickValue(CommandWithShift());
        return true;
    }
    return CDlgGrid::OnCommand(id);
}

// ------------------------------------------------------------ operator editor

CICDlgGridEditOperator::CICDlgGridEditOperator(QWidget* parent) : CDlgGrid(parent)
{
    m_nHelpContext = HELP_CONTEXT;
    m_ok->setText(QStringLiteral("Сохранить"));
    m_cancel->setText(QStringLiteral("Отменить (F9)"));
    QGridLayout* area = ParamTableExtraArea(this);
    m_restore = new QPushButton(QStringLiteral("Вернуть исходные значения"), this);
    m_restore->setObjectName(QStringLiteral("1408"));
    m_run = new QPushButton(QStringLiteral("Выполнить (F10)"), this);
    m_run->setObjectName(QStringLiteral("1440"));
    area->addWidget(m_restore, 0, 0);
    area->addWidget(m_run, 0, 1);
    connect(m_restore, &QPushButton::clicked, this, [this] { RestoreInitialRows(); });
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
}

// The callback holds a pointer to this dialog. A table that outlives the dialog would otherwise
// call into a destroyed object at its next post.
CICDlgGridEditOperator::~CICDlgGridEditOperator()
{
    if (CICDSModuleParamTable* table = Table())
        table->m_notifyParent = nullptr;
}

QString CICDlgGridEditOperator::Note(int row) const
{
    CICDSModuleParamTable* table = Table();
    if (table == nullptr || row < 0 || row >= table->GetNumRecords())
        return QString();
    return table->GetField(CICDSModuleParamTable::colValue)->GetAsString(table->GetRecordPtr(row));
}

// Writes a note, or clears it when the text is null, and leaves the current record, the field's
// read-only state and the callback as they were. The caller must have checked that the table
// exists and that the row is in range.
void CICDlgGridEditOperator::SetNote(int row, const QString& text)
{
    CICDSModuleParamTable* table = Table();
    const int current = table->GetCurRecord();
    // With the callback in place the Post below would enter OnRowPosted, which writes notes
    // itself.
    auto notify = std::exchange(table->m_notifyParent, nullptr);
    table->GotoRecord(row);
    table->Edit();
    CICField* note = table->GetField(CICDSModuleParamTable::colValue);
    const int readOnly = note->GetReadOnly();
    // OnInitDialog locks the note column against typing, so the lock is lifted for this one write.
    note->SetReadOnly(0);
    if (text.isNull())
        note->Clear();
    else
        note->SetAsString(text);
    note->SetReadOnly(readOnly);
    table->Post();
    table->GotoRecord(current);
    table->m_notifyParent = std::move(notify);
}

// Resolves the first count operands in order and returns the row of the first wrong one. The
// result is -1 when no operand error turned up, and also when the table, the document or the
// definition is absent. With onlyChangedNote an unchanged message is not written again, which
// spares a post when the focus merely moves.
int CICDlgGridEditOperator::CheckOperands(int count, bool onlyChangedNote)
{
    CICDSModuleParamTable* table = Table();
    if (table == nullptr || m_pDocument == nullptr || m_pDefinition == nullptr)
        return -1;
    CICInterpretator& interpreter = m_pDocument->m_interpreter;
    // The draft objects and the base draft are rebuilt first, so that names are resolved against a
    // fresh state and not against leftovers of the previous check.
    m_pDocument->ClearDraftObjects();
    m_pDocument->GetCurrentDraft()->RecreateBaseDraft();
    const int rows = std::min(count, table->GetNumRecords());
    int wrong = -1;
    QString message;
    try {
        CICOperand working;
        // Operands of an earlier check would otherwise mix with the ones resolved below.
        interpreter.ClearOperands();
        for (int i = 0; i < rows; ++i) {
            const CICOperandDefinition* node = m_pDefinition->GetOperandDefinition(i);
            // The definition can describe fewer operands than the table has rows; the check ends
            // there.
            if (node == nullptr)
                break;
            const QString item =
                table->GetField(CICDSModuleParamTable::colName)->GetAsString(table->GetRecordPtr(i)).trimmed();
            QString name, qualifier;
            CICInterpretator::SplitOperandName(node->GetType(), item, &name, &qualifier);
            interpreter.ResolveOperand(working, name, node, i, qualifier, 1);
        }
        // The row's result as it would be built, for the draft views.
        const auto* definition = dynamic_cast<const CICOperatorDefinitionEx*>(m_pDefinition);
        // Reached when no operand threw. The objects go to the interpreter's preview list, which
        // gives the draft views something to show before the operator is saved.
        if (definition != nullptr && definition->m_build && interpreter.GetOperandCount() > 0)
            definition->m_build(interpreter, &interpreter.GetPreviewObjects());
    } catch (const CICParseException& e) {
        // The exception counts operands from one and the table counts rows from zero: operand 3 is
        // row 2.
        wrong = e.GetNumber() - 1;
        message = e.GetText();
    } catch (const CException&) {
        // Only operand errors are shown.
    }
    // Runs after a failure too, because the draft was rebuilt in either case.
    m_pDocument->InvalidateDraftViews();
    if (wrong >= 0 && wrong < table->GetNumRecords()) {
        if (!onlyChangedNote || Note(wrong) != message)
            SetNote(wrong, message);
    }
    return wrong;
}

void CICDlgGridEditOperator::OnInitDialog()
{
    m_ok->setEnabled(m_bEditable);
    m_run->setEnabled(m_bEditable);
    m_restore->setEnabled(m_bEditable);
    m_bMultiLine = true;
    m_bCloseOnEnter = false;
    m_grid->SetMultiLine(true);
    m_grid->SetStartSelect(true);
    m_grid->SetEditable(true);
    CICDSModuleParamTable* table = Table();
    if (table == nullptr)
        return;
    // The value column carries the error notes here and is not for typing. Without editing rights
    // the operand column is locked as well.
    table->GetField(CICDSModuleParamTable::colValue)->SetReadOnly(1);
    if (!m_bEditable)
        table->GetField(CICDSModuleParamTable::colName)->SetReadOnly(1);
    // Taken before OnInitDone runs its check, so these rows hold the notes as they came and not
    // the ones of this session. A null field is kept as a null string, which RestoreInitialRows
    // tells apart from an empty one.
    m_initialRows.clear();
    for (int row = 0; row < table->GetNumRecords(); ++row) {
        QStringList texts;
        for (int f = 0; f < 4; ++f) {
            CICField* field = table->GetField(f);
            texts << (field->GetIsNull(table->GetRecordPtr(row)) ? QString() : field->GetAsString(table->GetRecordPtr(row)));
        }
        m_initialRows.push_back(texts);
    }
    RestorePosition(EditOperatorPositionSection());
    m_grid->AutoSizeColumn(0);
    m_bAutoSizeRowsShown = true;
}

void CICDlgGridEditOperator::OnInitDone()
{
    // The last row's operand, ready for typing; the note of the first
    // wrong operand when there is one.
    CICDSModuleParamTable* table = Table();
    if (table == nullptr)
        return;
    int focusRow = table->GetNumRecords() - 1;
    int focusColumn = 2;
    if (m_bEditable) {
        const int wrong = CheckOperands(table->GetNumRecords());
        if (wrong >= 0) {
            focusRow = wrong;
            focusColumn = 3;
        }
    }
    // With four records and no error the focus goes to record 3, which is grid row 4 under one
    // fixed row.
    table->GotoRecord(focusRow);
    m_grid->SetFocusCell(CCellID(focusRow + m_grid->GetFixedRowCount(), focusColumn));
    // Installed after the first check, so that writing its note does not start a second one.
    table->m_notifyParent = [this](unsigned message) {
        if (message == CICDSModuleParamTable::MSG_REFRESH)
            OnRowPosted();
    };
    // Set last: until now, moves of the window were not stored and changes of the focus did not
    // run a check.
    m_bTrackPosition = true;
}

void CICDlgGridEditOperator::OnGridNotify(int code, int row, int col)
{
    CDlgGrid::OnGridNotify(code, row, col);
    CICDSModuleParamTable* table = Table();
    if ((code != GVN_SELCHANGING && code != GVN_SELCHANGED) || table == nullptr || m_pDocument == nullptr)
        return;
    const int record = row - m_grid->GetFixedRowCount();
    // A record in the middle of an edit or a locked update is left alone, since a check could post
    // a note into it.
    if (table->GetState() == dsInsert || table->GetState() == dsEdit || table->IsLockUpdate() || record < 0
        || record >= table->GetNumRecords())
        return;
    const QString text = table->GetField(CICDSModuleParamTable::colName)->GetAsString(table->GetRecordPtr(record));
    if (text.isEmpty())
        return;
    // Checks up to the focused row and no further: at record 2 the rows 0 to 2 are resolved, so an
    // unfinished operand below raises no message yet.
    if (m_bEditable && m_bTrackPosition && !m_bChecking)
        CheckOperands(record + 1, true);
    // Comes after the check, which rebuilds the draft and would wipe out a highlight drawn
    // earlier.
    ShowNamedObjects(text, code == GVN_SELCHANGED);
}

void CICDlgGridEditOperator::done(int result)
{
    if (CICDSModuleParamTable* table = Table(); table != nullptr && m_pDocument != nullptr) {
        QStringList texts;
        for (int row = 0; row < table->GetNumRecords(); ++row)
            texts << table->GetField(CICDSModuleParamTable::colName)->GetAsString(table->GetRecordPtr(row));
        // The initial operands are added because an object whose name was edited away may still be
        // highlighted.
        for (const QStringList& initial : m_initialRows)
            texts << initial.value(CICDSModuleParamTable::colName);
        ShowNamedObjects(texts.join(QLatin1Char(' ')), false);
    }
    CDlgGrid::done(result);
}

// Splits an operand into words and redraws the objects they name, highlighted on request. The text
// A1+B2*0.5 gives A1, B2, 0 and 5; words that match no object are skipped. Callers must make sure
// that the document is set.
void CICDlgGridEditOperator::ShowNamedObjects(const QString& text, bool highlight)
{
    enum : unsigned { WM_DRAW_OBJECT = 1037, WM_HIGHLIGHT_OBJECT = 1041 };
    CICDraft* draft = m_pDocument->GetCurrentDraft();
    if (draft == nullptr || draft->GetCurrentSheet() == nullptr)
        return;
    static const QRegularExpression separators(QStringLiteral("[ ,.+\\-*/()^|\\\\]"));
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        const CICDraftObject* object = draft->FindObject(word.trimmed());
        int row = -1;
        // The messages to the views carry a row number, so the object found is looked up once more
        // by its address.
        for (int r = 0; object != nullptr && r < draft->GetNumRecords() && row < 0; ++r)
            if (draft->GetObjectAt(r) == object)
                row = r;
        const CICSheet* sheet = row >= 0 ? draft->GetSheetOfRow(row) : nullptr;
        if (sheet == nullptr || sheet->IsRound())
            continue;
        // The plain drawing is sent in both cases, so without the highlight it is what gives the
        // object its normal look back.
        m_pDocument->SendMessageToViews(WM_DRAW_OBJECT, row, QStringLiteral("CICDraftView"), 1);
        if (highlight)
            m_pDocument->SendMessageToViews(WM_HIGHLIGHT_OBJECT, row, QStringLiteral("CICDraftView"), 1);
    }
}

// Rechecks the whole operator after a change in one row, since a corrected operand may settle or
// cause errors in others. Old notes are removed first, because the check writes at most one new
// note and clears none.
void CICDlgGridEditOperator::OnRowPosted()
{
    CICDSModuleParamTable* table = Table();
    if (m_bChecking || !m_bTrackPosition || table == nullptr)
        return;
    // Stops a nested entry and keeps OnGridNotify from starting its own check while the records
    // move below.
    m_bChecking = true;
    const int current = table->GetCurRecord();
    for (int row = 0; row < table->GetNumRecords(); ++row)
        if (!Note(row).isEmpty())
            SetNote(row, QString());
    table->GotoRecord(current);
    CheckOperands(table->GetNumRecords());
    // The user stays on the row that was current before the check.
    table->GotoRecord(current);
    m_grid->InvalidateControl();
    m_bChecking = false;
}

// Empties the table and refills it from the rows saved at the start, notes included. No check runs
// here; a later post or change of the focus brings it.
void CICDlgGridEditOperator::RestoreInitialRows()
{
    CICDSModuleParamTable* table = Table();
    if (table == nullptr || !m_bEditable)
        return;
    // Posting the rows one by one would otherwise check a half-filled operator each time.
    auto notify = std::exchange(table->m_notifyParent, nullptr);
    const int structure = table->GetStructureEdit();
    // Structure editing is switched on for the refill and then set back to what it was.
    table->SetStructureEdit(1);
    table->RecreateData(0);
    for (const QStringList& texts : m_initialRows) {
        table->Append();
        for (int f = 0; f < texts.size(); ++f) {
            CICField* field = table->GetField(f);
            const int readOnly = field->GetReadOnly();
            field->SetReadOnly(0);
            // A null text leaves the field as Append made it, so a null value does not come back
            // as an empty one.
            if (!texts[f].isNull())
                field->SetAsString(texts[f]);
            field->SetReadOnly(readOnly);
        }
        table->Post();
    }
    table->SetStructureEdit(structure);
    table->First();
    table->m_notifyParent = std::move(notify);
    m_grid->InvalidateControl();
}

void CICDlgGridEditOperator::accept()
{
    if (!m_bEditable)
        return;
    StorePosition(EditOperatorPositionSection());
    CDlgGrid::accept();
}

void CICDlgGridEditOperator::Run()
{
    if (!m_bEditable)
        return;
    // Set before the dialog closes, so that the request is already there when exec returns.
    m_bRunRequested = true;
    accept();
}

bool CICDlgGridEditOperator::OnCommand(unsigned id)
{
    if (id == GridCmd::Properties)
        return false;   // no table editing here
    if (id == GridCmd::Delete) {
        CICDSModuleParamTable* table = Table();
        // An operator keeps at least one row. IsCommandEnabled uses the same condition and has to
        // stay in step with it.
        if (table == nullptr || table->GetNumRecords() <= 1)
            return false;
        // A marked copy range refers to row numbers that the deletion shifts, so it is dropped
        // first.
        table->SetCopyRowStart(-1);
        table->SetCopyRowEnd(-1);
        table->Delete();
        return true;
    }
    return CDlgGrid::OnCommand(id);
}

bool CICDlgGridEditOperator::IsCommandEnabled(unsigned id) const
{
    // Ctrl+Y in an operand being typed deletes its row as it does elsewhere.
    if (id == GridCmd::Delete)
        return Table() != nullptr && Table()->GetNumRecords() > 1;
    return CDlgGrid::IsCommandEnabled(id);
}

void CICDlgGridEditOperator::keyPressEvent(QKeyEvent* event)
{
    // Returning without the base keeps it from acting on the press, and the event stays accepted.
    if (event->key() == Qt::Key_F9 || event->key() == Qt::Key_F10)
        return;   // taken on release
    CDlgGrid::keyPressEvent(event);
}

void CICDlgGridEditOperator::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10) {
        Run();
        return;
    }
    if (event->key() == Qt::Key_F9) {
        reject();
        return;
    }
    CDlgGrid::keyReleaseEvent(event);
}

void CICDlgGridEditOperator::moveEvent(QMoveEvent* event)
{
    CDlgGrid::moveEvent(event);
    // Moves made while the dialog is still being set up are not stored.
    if (m_bTrackPosition)
        StorePosition(EditOperatorPositionSection());
}
