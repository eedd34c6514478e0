/*
 * Shows a data set in a dialog with a grid, a line for locating records and a shared set of table
 * commands, and lets variants turn that into a chooser of one string. A caller sets the data set
 * and options first; Initialise then applies them once, before the dialog is first seen, and calls
 * the variant's hooks at fixed points. Shortcuts, and keys caught from an open cell editor, meet
 * in RunKeyCommand, which ends the cell edit before OnCommand acts. Enter and double clicks go
 * through OnOK, the OK button straight to accept. The string variants copy a clicked record into
 * the locating line and take their result from that line.
 */
#include "vuredaruzaz/ui/dlggridbase.h"

#include "geometry/exception.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/auxtables.h"
#include "settings/ui/dlggrid.h"
#include "settings/ui/gridaccel.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <vector>

// ------------------------------------------------------------ grid dialog

namespace vuredaruzaz {


CDlgGrid::CDlgGrid(QWidget* parent) : QDialog(parent), m_grid(new CICDbGrid(this)), m_locateEdit(new CICLocateEdit(this))
{
    setWindowTitle(QStringLiteral("Показ"));
    m_grid->setObjectName(QStringLiteral("1071"));
    m_locateEdit->m_bIgnoreCase = true;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_locateEdit);
    top->addStretch(1);
    // All three buttons are made here whatever the variant needs, because its options are not
    // known yet; Initialise later shows the first m_nExtraButtons of them.
    for (int i = 0; i < 3; ++i) {
        m_extra[i] = new QPushButton(this);
        m_extra[i]->setObjectName(QString::number(1293 + i));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them instead of reaching the grid or OnOK.
        m_extra[i]->setAutoDefault(false);
        top->addWidget(m_extra[i]);
    }
    connect(m_extra[0], &QPushButton::clicked, this, [this] { OnExtraButton1(); });
    connect(m_extra[1], &QPushButton::clicked, this, [this] { OnExtraButton2(); });
    connect(m_extra[2], &QPushButton::clicked, this, [this] { OnExtraButton3(); });
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    connect(m_ok, &QPushButton::clicked, this, &CDlgGrid::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int row, int col) { OnGridNotify(code, row, col); });
    // Qt takes a shortcut's key before any keyPressEvent: every key of the
    // table reaches the dialog as its command, and the variants act on the
    // command, never on the key.
    for (const CICGridAccel& accel : GridAccelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(accel.key), this);
        // The shortcut works while the focus is on the dialog or any of its children, so the
        // command runs from the locating line as well as from the grid.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const unsigned id = accel.id;
        const bool shift = accel.key.keyboardModifiers() & Qt::ShiftModifier;
        connect(shortcut, &QShortcut::activated, this, [this, id, shift] { RunKeyCommand(id, shift); });
    }
    // The cell editor would keep some of the table's keys for itself.
    qApp->installEventFilter(this);
    m_commands.m_onBlockChanged = [this] { RecolourBlock(); };
    // Without m_bCloseOnEnter the grid takes Enter as its character.
    new CGridDialogKeys(this, m_grid, [this] {
        // The flag is read at each key press, not when the dialog is built, so a variant may still
        // change it in OnInitDialog.
        if (!m_bCloseOnEnter)
            return false;
        OnOK();
        return true;
    });
}

CDlgGrid::~CDlgGrid()
{
    // The grid is a child widget and is deleted only by the QObject base, after this class's
    // members are gone. Cutting its signals first means that detaching the data set cannot call
    // back into a half-destroyed dialog. The data set itself is not deleted here.
    disconnect(m_grid, nullptr, this, nullptr);
    m_grid->SetDataSet(nullptr);
}

void CDlgGrid::SetDataSet(CICDataSet* dataSet)
{
    // Only stores the pointer. The grid, the commands and the locating line receive it in
    // Initialise, so it has to be set before the dialog is first run or shown.
    m_pDataSet = dataSet;
}

void CDlgGrid::Initialise()
{
    // Both exec and showEvent call this, and showEvent comes again with each show; the flag keeps
    // the set-up to a single run.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // F1 and the context help find the topic the variant gave.
    if (m_nHelpContext != 0)
        kv::SetHelpContext(this, m_nHelpContext);
    m_commands.SetDataSet(m_pDataSet);
    // Clicks and double clicks reach the variants (and close on Enter's
    // terms).
    m_grid->SetMouseClickNotify(true);
    m_grid->EnableTitleTips(false);
    m_grid->SetMultiLine(m_bMultiLine);
    m_grid->SetListMode(true);
    m_grid->SetDataSet(m_pDataSet);
    m_grid->SetEditable(m_bGridEditable);
    m_grid->SetStartSelect(m_bGridStartSelect);

    m_extra[2]->setVisible(m_nExtraButtons >= 3);
    m_extra[1]->setVisible(m_nExtraButtons >= 2);
    m_extra[0]->setVisible(m_nExtraButtons >= 1);
    m_extra[0]->setText(m_strButton1);
    m_extra[1]->setText(m_strButton2);
    m_extra[2]->setText(m_strButton3);
    m_cancel->setVisible(m_bShowCancel);
    m_ok->setVisible(m_bShowOk);

    // The variant may replace the data set here, but must then hand it to the grid and m_commands
    // itself, as both were served above. The same goes for the extra buttons' texts and
    // visibility. The caption, sizes and placement are read below, so changing those fields is
    // enough.
    OnInitDialog();

    // A width of 0 leaves the grid to the layout, -1 asks for the full width of its columns, and
    // another value is used as it is.
    if (m_nGridWidth != 0) {
        const int wanted = m_nGridWidth == -1 ? m_grid->GetVirtualWidth() : m_nGridWidth;
        m_grid->setMinimumWidth(wanted);
        m_grid->AutoSizeColumn(0);
    }
    m_grid->ExpandFloatColumnsToFit();
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);

    adjustSize();
    const QScreen* scr = screen();
    const int screenHeight = scr != nullptr ? scr->availableGeometry().height() : 768;
    int rowsHeight = 0;
    for (int row = 0; row < m_grid->GetRowCount(); ++row)
        rowsHeight += m_grid->GetRowHeight(row);
    // The result is a difference, not a height: with a dialog 400 high, a change of 120 makes it
    // 520. It is worked out after adjustSize, since it depends on the current heights of grid and
    // dialog.
    const int change = GridHeightChange(m_bFitRowsHeight, m_bFitScreenHeight, rowsHeight, m_grid->height(), height(),
                                        screenHeight);
    if (change != 0) {
        resize(width(), height() + change);
        m_grid->AutoSizeColumn(0);
    }
    if (m_nDialogWidth > 0) {
        resize(m_nDialogWidth, height());
        m_grid->ExpandFloatColumnsToFit();
        m_grid->AutoSizeColumn(0);
    }
    if (m_bPlaceAtCursor) {
        // Example: a dialog 300 wide around a cursor at x = 100 would start near -50 and is moved
        // to 7. With the main window's right edge at 999, a dialog reaching 1100 is moved back to
        // end at 992. The right and bottom limits come last, so they win when both sides cannot be
        // kept.
        QRect frame = geometry();
        frame.moveCenter(QCursor::pos());
        frame.moveLeft(std::max(frame.left(), 7));
        frame.moveTop(std::max(frame.top(), 7));
        if (const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr) {
            const QRect limits = main->geometry();
            if (frame.right() > limits.right() - 7)
                frame.moveRight(limits.right() - 7);
            if (frame.bottom() > limits.bottom() - 7)
                frame.moveBottom(limits.bottom() - 7);
        }
        move(frame.topLeft());
    }

    // Bound only now because OnInitDialog may have replaced the data set that Initialise started
    // with.
    m_locateEdit->Bind(m_grid, m_pDataSet, m_pLocateField);
    m_locateEdit->ClearLastText();
    if (m_pDataSet != nullptr) {
        if (OpenRecordShown())
            m_pDataSet->GotoRecord(m_nOpenRecord);
        else
            m_pDataSet->First();
    }
    OnInitDone();
}

int CDlgGrid::exec()
{
    // Run before QDialog::exec shows the window, so that contents, size and place are settled by
    // then; the call from showEvent then returns at once.
    Initialise();
    return QDialog::exec();
}

void CDlgGrid::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
    // Only now has the grid the width its layout gives it: the float
    // columns take what the others leave of it. A row is never made
    // higher than the grid, which is its real height only now too.
    m_grid->ExpandFloatColumnsToFit();
    if (m_bAutoSizeRowsShown)
        m_grid->AutoSizeRows();
    // The record to open on is brought into sight at the grid's own size.
    if (OpenRecordShown() && m_pDataSet->GetCurRecord() == m_nOpenRecord)
        m_pDataSet->ShowActiveRecord();
}

bool CDlgGrid::OpenRecordShown() const
{
    // m_nOpenRecord is a real record number, and a negative one means no wish. With 5 records, 0
    // to 4 pass the range test, but a record the filter hides has no show number and is refused
    // too, so Initialise falls back to the first record.
    return m_pDataSet != nullptr && m_nOpenRecord >= 0 && m_nOpenRecord < m_pDataSet->GetNumRecords()
        && m_pDataSet->GetRecordShowNumber(m_nOpenRecord) >= 0;
}

bool CDlgGrid::EndCellEdit()
{
    // Wherever the focus went, the cell's text is stored; the grid keeps
    // the keyboard: what is typed next reaches it.
    if (m_grid->GetInPlaceControl() != nullptr) {
        m_grid->EndInPlaceEdit();
        m_grid->setFocus(Qt::OtherFocusReason);
    }
    // The plain dialog has nothing to refuse. A variant's false keeps the dialog open, as both
    // OnOK and accept ask before closing.
    return true;
}

void CDlgGrid::InsertRecord()
{
    m_commands.Run(GridCmd::Insert);
}

void CDlgGrid::AppendRecord()
{
    m_commands.Run(GridCmd::Append);
}

void CDlgGrid::OnOK()
{
    // Ending the edit comes first even when the dialog is to stay open: without m_bCloseOnEnter,
    // Enter or a double click only stores the cell's text.
    if (!EndCellEdit())
        return;
    // The variant's OK: what it takes from the dialog is taken here too.
    if (m_bCloseOnEnter)
        accept();
}

void CDlgGrid::accept()
{
    if (EndCellEdit())
        QDialog::accept();
}

void CDlgGrid::OnGridNotify(int code, int row, int col)
{
    // Fixed rows and columns are headings: with one fixed row, a double click on row 0 does
    // nothing, and on row 1 it counts as OK.
    if (code == GVN_DBLCLICK && row >= m_grid->GetFixedRowCount() && col >= m_grid->GetFixedColumnCount())
        OnOK();
}

void CDlgGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_bCloseOnEnter && event->modifiers() == Qt::NoModifier)
            OnOK();
        // Enter stops here even when it closes nothing, so QDialog never gets it to press a
        // default button.
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgGrid::RunKeyCommand(unsigned id, bool shift)
{
    // A command that can act ends the cell being edited first, so that its
    // text stays in its own row; one that cannot leaves the typing going on.
    // The table's rows are checked by OK only: a row still being filled in
    // does not stop the command.
    if (m_grid->GetInPlaceControl() != nullptr && (!IsCommandEnabled(id) || !CDlgGrid::EndCellEdit()))
        return;
    // Holds only while OnCommand runs, so a command started in another way does not see a stale
    // Shift.
    m_bCommandShift = shift;
    OnCommand(id);
    m_bCommandShift = false;
}

bool CDlgGrid::eventFilter(QObject* watched, QEvent* event)
{
    // In a cell being edited the table's keys are the dialog's all the same:
    // the editor would take Ctrl+A, Ctrl+Y and Ctrl+Z for its own text.
    // Cut stays the editor's, the clipboard keys being its own everywhere.
    const QKeyEvent* key = m_grid->KeyForInPlaceEditor(watched, event);
    if (key == nullptr)
        return QDialog::eventFilter(watched, event);
    const CICGridAccel* accel = GridAcceleratorOf(key);
    if (accel == nullptr || accel->id == GridCmd::Cut)
        return QDialog::eventFilter(watched, event);
    // Qt sends this event first to ask whether the focused widget wants the key for itself.
    // Returning true keeps it from the editor, and leaving it ignored lets the shortcut fire;
    // accepting it would turn the key into an ordinary key press.
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();   // the shortcut runs it
        return true;
    }
    // A letter of another layout that no shortcut matched.
    RunKeyCommand(accel->id, accel->key.keyboardModifiers() & Qt::ShiftModifier);
    return true;
}

bool CDlgGrid::IsCommandEnabled(unsigned id) const
{
    return m_commands.IsEnabled(id);
}

bool CDlgGrid::OnCommand(unsigned id)
{
    if (m_pDataSet == nullptr || !IsCommandEnabled(id))
        return false;
    switch (id) {
    case GridCmd::Insert:
        InsertRecord();
        return true;
    case GridCmd::Append:
        AppendRecord();
        return true;
    case GridCmd::FitRow: {
        // Grid rows follow the shown order, not the record numbers: the record shown at position 3
        // under one fixed row is grid row 4. A hidden current record gives a negative position and
        // no row is resized.
        const int position = m_pDataSet->GetRecordShowNumber(m_pDataSet->GetCurRecord());
        if (position >= 0)
            m_grid->AutoSizeRow(m_grid->GetFixedRowCount() + position);
        m_grid->update();
        return true;
    }
    case GridCmd::CopyText:
        m_pDataSet->CopyAsTextToClipboard();
        return true;
    case GridCmd::Print:
        if (m_bPrintEnabled)
            m_grid->Print();
        // False tells the caller that the command was not carried out.
        return m_bPrintEnabled;
    case GridCmd::Button1: OnExtraButton1(); return true;
    case GridCmd::Button2: OnExtraButton2(); return true;
    case GridCmd::Button3: OnExtraButton3(); return true;
    default:
        break;
    }
    return RunGridTableCommand(m_commands, m_grid, id);
}

void CDlgGrid::RecolourBlock(bool blockRowsOnly)
{
    RecolourGridBlock(m_grid, m_pDataSet, m_commands.IsBlockValid(), blockRowsOnly);
}

void CDlgGrid::RestorePosition(const QString& section)
{
    // -1 stands for a value not stored. Unless both coordinates are there, the dialog stays where
    // it is.
    const int x = kv::GetProfileInt(section, QStringLiteral("XTop"), -1);
    const int y = kv::GetProfileInt(section, QStringLiteral("YTop"), -1);
    if (x != -1 && y != -1)
        move(x, y);
}

void CDlgGrid::StorePosition(const QString& section)
{
    kv::WriteProfileInt(section, QStringLiteral("XTop"), pos().x());
    kv::WriteProfileInt(section, QStringLiteral("YTop"), pos().y());
}

} // namespace vuredaruzaz

// ------------------------------------------------------------ variants

CICDlgGrid::CICDlgGrid(QWidget* parent) : vuredaruzaz::CDlgGrid(parent)
{
    // Records are edited in this grid, so Enter and double clicks must not close it; the OK button
    // still does. A variant that only chooses sets the flag again.
    m_bCloseOnEnter = false;
    m_nDialogWidth = 0;
}

void CICDlgGrid::SetCaption(unsigned stringId)
{
    m_strCaption = kv::LoadStr(stringId);
}

bool CICDlgGrid::EndCellEdit()
{
    // The open cell is stored first, so that the check below sees its new text as well. Tables not
    // derived from CICDataSetCommon pass unchecked.
    vuredaruzaz::CDlgGrid::EndCellEdit();
    auto* table = dynamic_cast<CICDataSetCommon*>(m_pDataSet);
    if (table == nullptr)
        return true;
    try {
        table->CheckRecords();
    } catch (const CICException& e) {
        e.ReportError();
        // The user has seen the error by now; false leaves the dialog open to correct the record.
        return false;
    }
    return true;
}

CICDlgGridEdit::CICDlgGridEdit(int mode, const QString& valueName, unsigned captionId, QWidget* parent)
    : CICDlgGrid(parent), m_nMode(mode), m_strValueName(valueName)
{
    SetCaption(captionId);
}

CICDlgGridEdit::~CICDlgGridEdit()
{
    // m_ownData is destroyed before the base destructor runs, so the grid must let go of it here;
    // the base class would do so too late.
    disconnect(m_grid, nullptr, this, nullptr);
    m_grid->SetDataSet(nullptr);
}

void CICDlgGridEdit::OnInitDialog()
{
    // The history is read into a data set of the dialog's own, one record per entry, and only
    // once. The field is read-only: new text is typed in the locating line, not in the grid.
    if (!m_ownData) {
        m_ownData = std::make_unique<CICDataSet>();
        CICField* field = m_ownData->AddField(new CICFieldVarChar(QStringLiteral("Value")));
        field->SetDisplayLabel(IDS_VALUE);
        field->SetReadOnly(1);
        m_ownData->CreateData(0);
        for (const QString& entry : GridEdit::ReadHistory(m_strValueName)) {
            m_ownData->Append();
            field->SetAsString(entry);
            m_ownData->Post();
        }
        m_ownData->SetStateBrowse();
        m_ownData->DisableRollback();
        m_pFilter = new CICGridSortFilter;
        m_ownData->AddFilter(m_pFilter);
        m_ownData->SetFilter(m_pFilter);
    }
    m_pDataSet = m_ownData.get();
    m_commands.SetDataSet(m_pDataSet);
    m_grid->SetDataSet(m_pDataSet);
    // At least 400 wide, and wide enough for the longest entry with 80 to spare: an entry
    // measuring 500 gives 580.
    int width = std::max(400, QFontMetrics(font()).horizontalAdvance(windowTitle()) + 80);
    for (const QString& entry : History())
        width = std::max(width, QFontMetrics(font()).horizontalAdvance(entry) + 80);
    m_nDialogWidth = width;
    // Initialise has already set the buttons' visibility from the old count, hence the explicit
    // setVisible below.
    m_nExtraButtons = 1;
    m_extra[0]->setText(kv::LoadStr(IDS_DELETE));
    m_extra[0]->setVisible(true);
    m_bFitRowsHeight = true;
    m_bCloseOnEnter = true;
    RestorePosition(m_strValueName);
    m_grid->setFocus();
}

QStringList CICDlgGridEdit::History() const
{
    QStringList list;
    if (!m_ownData)
        return list;
    // Goes by real record numbers, so entries come in record order and include those the filter
    // hides, whatever the grid shows.
    for (int row = 0; row < m_ownData->GetNumRecords(); ++row)
        list << m_ownData->GetField(0)->GetAsString(m_ownData->GetRecordPtr(row));
    return list;
}

void CICDlgGridEdit::OnGridNotify(int code, int row, int col)
{
    if ((code == GVN_LCLICK || code == GVN_DBLCLICK) && m_pDataSet != nullptr && row >= m_grid->GetFixedRowCount()) {
        // A click gives a grid row: row 3 under one fixed row is shown position 2, which
        // GetRecordRealNumber turns into the record's own number, as sorting may have moved it.
        // The text is set before the base class handles a double click, because that may close the
        // dialog and accept reads the line.
        const int position = row - m_grid->GetFixedRowCount();
        if (position < m_pDataSet->GetNumShowRecords())
            m_locateEdit->setText(
                m_pDataSet->GetField(0)->GetAsString(m_pDataSet->GetRecordPtr(m_pDataSet->GetRecordRealNumber(position))));
    }
    CICDlgGrid::OnGridNotify(code, row, col);
}

void CICDlgGridEdit::OnExtraButton1()
{
    // The last entry cannot be deleted. The deletion stays in the dialog's own data set until
    // accept writes the history, so Cancel leaves the stored list as it was.
    if (m_pDataSet == nullptr || m_pDataSet->GetNumRecords() < 2 || m_pDataSet->GetCurRecord() < 0)
        return;
    m_pDataSet->Delete();
    m_pDataSet->FullUpdateControls();
    // Otherwise the deleted text could remain in the line and accept would put it back into the
    // history.
    m_locateEdit->clear();
}

void CICDlgGridEdit::accept()
{
    StorePosition(m_strValueName);
    // The mode is applied before the history is updated, so the list remembers the same text the
    // caller receives.
    m_strResult = GridEdit::ApplyMode(m_locateEdit->text(), m_nMode);
    QStringList history = History();
    GridEdit::AddToHistory(history, m_strResult);
    GridEdit::WriteHistory(m_strValueName, history);
    QDialog::accept();
}

CICDlgGridOneString::CICDlgGridOneString(QWidget* parent) : CICDlgGrid(parent) {}

void CICDlgGridOneString::OnInitDialog()
{
    // Widened only when the caption needs it: a caption measuring 300 asks for 380, and a larger
    // width set by the caller stays.
    m_nDialogWidth = std::max(m_nDialogWidth, QFontMetrics(font()).horizontalAdvance(m_strCaption) + 80);
    m_grid->setFocus();
    if (m_pDataSet != nullptr && m_pDataSet->GetNumRecords() > 0 && m_nField < m_pDataSet->GetNumFields()) {
        m_pDataSet->First();
        // The first record's text is the starting value; with no records or no such field the line
        // is left alone.
        if (BYTE* record = m_pDataSet->GetCurRecordPtr())
            m_locateEdit->setText(m_pDataSet->GetField(m_nField)->GetAsString(record));
    }
}

void CICDlgGridOneString::OnGridNotify(int code, int row, int col)
{
    if ((code == GVN_LCLICK || code == GVN_DBLCLICK) && m_pDataSet != nullptr && row >= m_grid->GetFixedRowCount()
        && m_nField < m_pDataSet->GetNumFields()) {
        const int position = row - m_grid->GetFixedRowCount();
        if (position < m_pDataSet->GetNumShowRecords())
            m_locateEdit->setText(m_pDataSet->GetField(m_nField)->GetAsString(
                m_pDataSet->GetRecordPtr(m_pDataSet->GetRecordRealNumber(position))));
    }
    CICDlgGrid::OnGridNotify(code, row, col);
}

void CICDlgGridOneString::accept()
{
    // Taken before the base class closes the dialog. If the record check refuses, the dialog stays
    // open and the next OK overwrites the result, so it counts only after acceptance.
    m_strResult = m_locateEdit->text();
    CICDlgGrid::accept();
}
