/*
 * Two grid dialogs over accessory records: one shows the catalogue, to edit or to pick an entry
 * from, the other lists the accessories held in a kit. Both load their table in OnInitDialog,
 * which the base runs once before the dialog shows, and write it back in EndCellEdit, reached from
 * OK and from row changes. Adding a row to a kit runs the catalogue as a chooser and copies the
 * picked entry into the new record.
 */
#include "settings/ui/dlggear.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/strings.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

// ---------------------------------------------------------------- catalogue

namespace {

// The catalogue's source as the settings name it, for every command that
// shows the catalogue.
CICDatabaseIB* AccessoriesDatabase()
{
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr ? params->GetAccessoriesDatabase() : nullptr;
}

} // namespace

// Nothing is read until OnInitDialog, so a caller may still change the folder, the database or
// m_bEditable between construction and exec.
CICDlgGearDictionary::CICDlgGearDictionary(CICGear* target, QWidget* parent)
    : CDlgGrid(parent), m_pDatabase(AccessoriesDatabase()), m_pTarget(target)
{
    if (CICParamsCommon* params = GetAppParams())
        m_strSizeSignPath = params->m_strSizeSignPath;
}

void CICDlgGearDictionary::OnInitDialog()
{
    m_table.CreateFields();
    SetDataSet(&m_table);
    SetGridWidth(690);
    // With a target, OK or a double click takes the row and closes; without one, OK runs
    // EndCellEdit and the dialog stays open.
    SetChooseMode(m_pTarget != nullptr);
    SetOkEnds(m_pTarget != nullptr);
    SetMultiLine(false);
    SetFitScreenHeight(true);
    setWindowTitle(kv::LoadStr(2250));
    CICGearKit kit;
    const bool read = LoadGearCatalogue(kit, m_strSizeSignPath, m_pDatabase, &m_bFileDamaged) != 0;
    if (m_pDatabase != nullptr) {
        m_bDatabaseRead = read;
        m_bEditable = 0;
    }
    if (!m_bEditable)
        for (int column : {CICDataSetGearDictionary::colKind, CICDataSetGearDictionary::colCode,
                           CICDataSetGearDictionary::colInfo})
            m_table.GetField(column)->SetReadOnly(1);
    m_table.FillFromKit(kit);
    m_table.SetRowsFixed(!m_bEditable);
}

bool CICDlgGearDictionary::EndCellEdit()
{
    if (!CDlgGrid::EndCellEdit())
        return false;
    // A chooser returns before the save below, so picking an entry does not rewrite the catalogue
    // file.
    if (m_pTarget != nullptr) {
        m_table.RecordToGear(*m_pTarget);
        return true;
    }
    // An unreachable dispatcher leaves the grid empty: that is no catalogue
    // to copy over the file's.
    if (m_pDatabase != nullptr && !m_bDatabaseRead)
        return true;
    // Entries read from the database are written to the file as well. A failed save returns false,
    // which stops accept from closing the dialog.
    try {
        CICGearKit kit;
        m_table.ExportGearKit(kit);
        SaveGearCatalogue(kit, m_strSizeSignPath);
    } catch (const CICException& e) {
        e.ReportError();
        return false;
    }
    // The file has just been written in full, so later edits save at once again instead of waiting
    // for OK.
    m_bFileDamaged = false;
    return true;
}

void CICDlgGearDictionary::OnCellEditEnded()
{
    // A damaged file is written over at the user's OK only.
    if (m_bFileDamaged && m_pTarget == nullptr)
        return;
    const int current = m_table.GetCurRecord();
    if (current >= 0
        && m_table.GetField(CICDataSetGearDictionary::colCode)->GetAsString(m_table.GetRecordPtr(current)).isEmpty())
        return;
    EndCellEdit();
}

void CICDlgGearDictionary::OnRowsChanged()
{
    // The file is written after every edit: a row deleted, moved or pasted
    // by its key as well as a cell typed.
    if (m_pTarget == nullptr && !m_bFileDamaged)
        EndCellEdit();
}

// ---------------------------------------------------------------- a model's accessories

CICDlgGearInfo::CICDlgGearInfo(CICGearKit* kit, QWidget* parent)
    : CDlgGrid(parent), m_pDatabase(AccessoriesDatabase()), m_pKit(kit)
{
}

void CICDlgGearInfo::OnInitDialog()
{
    m_table.CreateFields();
    if (m_pKit != nullptr)
        m_table.FillFromKit(*m_pKit);
    SetDataSet(&m_table);
    SetGridWidth(820);
    SetChooseMode(false);
    SetOkEnds(false);
    SetMultiLine(true);
    SetFitScreenHeight(true);
    setWindowTitle(kv::LoadStr(2249));
}

bool CICDlgGearInfo::EndCellEdit()
{
    if (!CDlgGrid::EndCellEdit())
        return false;
    if (m_pKit != nullptr) {
        try {
            m_table.ExportGearKit(*m_pKit);
        } catch (const CICException& e) {
            e.ReportError();
            return false;
        }
    }
    return true;
}

int CICDlgGearInfo::ChooseGear(CICGear& result)
{
    // The flags must be set before exec, which runs OnInitDialog. On OK, accept calls EndCellEdit,
    // and that fills result from the current row.
    CICDlgGearDictionary dialog(&result, this);
    dialog.m_bEditable = 0;
    dialog.m_pDatabase = m_pDatabase;
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void CICDlgGearInfo::AppendRecord()
{
    AddChosenRecord(true);
}

void CICDlgGearInfo::InsertRecord()
{
    AddChosenRecord(false);
}

void CICDlgGearInfo::AddChosenRecord(bool append)
{
    // The entry is chosen before the table is touched, so a cancelled chooser adds no row.
    CICGear gear;
    if (!ChooseGear(gear))
        return;
    if (append)
        m_table.Append();
    else
        m_table.Insert();
    m_table.GearToRecord(gear);
    m_table.Post();
    if (append)
        m_table.Last();
    m_table.ShowActiveRecord();
    // The base's OnCommand calls OnRowsChanged after a delete but not after an insert or append;
    // without this call the kit would miss the new row.
    OnRowsChanged();
}

void CICDlgGearInfo::OnRowsChanged()
{
    // The model's kit follows every edit, not only the cells typed.
    EndCellEdit();
}
