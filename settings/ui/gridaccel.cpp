/*
 * Maps key presses to grid commands, runs such commands on a data set and paints the marked block
 * of rows. GridAcceleratorOf looks a key event up in a fixed table and yields a command id.
 * RunGridTableCommand takes such an id, refreshes the grid after a successful command and has
 * RecolourGridBlock put the block colour back.
 */
#include "settings/ui/gridaccel.h"

#include "platform/ui/keyboardkeys.h"
#include "settings/gridcommands.h"
#include "settings/paramscommon.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QKeyEvent>

#include <algorithm>

// Built at the first call and kept until the program ends, so the entry pointers that
// GridAcceleratorOf returns stay valid.
const std::vector<CICGridAccel>& GridAccelerators()
{
    static const std::vector<CICGridAccel> table = {
        {QKeyCombination(Qt::CTRL, Qt::Key_I), GridCmd::Insert},
        {QKeyCombination(Qt::CTRL, Qt::Key_A), GridCmd::Append},
        {QKeyCombination(Qt::CTRL, Qt::Key_Y), GridCmd::Delete},
        {QKeyCombination(Qt::CTRL, Qt::Key_D), GridCmd::MoveDown},
        {QKeyCombination(Qt::CTRL, Qt::Key_U), GridCmd::MoveUp},
        {QKeyCombination(Qt::ALT, Qt::Key_R), GridCmd::Comment},
        {QKeyCombination(Qt::ALT, Qt::Key_S), GridCmd::Select},
        {QKeyCombination(Qt::ALT, Qt::Key_W), GridCmd::Select},
        {QKeyCombination(Qt::Key_F6), GridCmd::BlockStart},
        {QKeyCombination(Qt::Key_F8), GridCmd::BlockEnd},
        {QKeyCombination(Qt::Key_F11), GridCmd::CopyBlock},
        {QKeyCombination(Qt::Key_F12), GridCmd::PasteBlock},
        {QKeyCombination(Qt::CTRL, Qt::Key_W), GridCmd::CopyText},
        {QKeyCombination(Qt::CTRL, Qt::Key_Z), GridCmd::Undo},
        {QKeyCombination(Qt::ALT, Qt::Key_Backspace), GridCmd::Undo},
        {QKeyCombination(Qt::ALT | Qt::SHIFT, Qt::Key_Backspace), GridCmd::Redo},
        {QKeyCombination(Qt::CTRL, Qt::Key_P), GridCmd::Print},
        {QKeyCombination(Qt::CTRL, Qt::Key_X), GridCmd::Cut},
        {QKeyCombination(Qt::Key_F4), GridCmd::Recalculate},
        {QKeyCombination(Qt::CTRL, Qt::Key_Return), GridCmd::Properties},
        {QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Return), GridCmd::Properties},
    };
    return table;
}

// Modifiers must match exactly: Ctrl+Shift+Z finds nothing although Ctrl+Z is undo. The keypad
// flag is removed and Enter becomes Return, so Ctrl with the keypad's Enter finds Properties.
const CICGridAccel* GridAcceleratorOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto key = [](int k) { return k == Qt::Key_Enter ? Qt::Key_Return : Qt::Key(k); };
    const QKeyCombination pressed(modifiers, key(event->key()));
    const QKeyCombination physical(modifiers, key(kv::PhysicalKey(event)));
    for (const CICGridAccel& accel : GridAccelerators())
        if (accel.key == pressed || accel.key == physical)
            return &accel;
    return nullptr;
}

// Without a data set, or when Run answers false, the grid is left as it is.
bool RunGridTableCommand(CICGridCommands& commands, CICDbGrid* grid, unsigned id)
{
    CICDataSet* dataSet = commands.GetDataSet();
    if (dataSet == nullptr || !commands.Run(id))
        return false;
    grid->KeepPlaceOver([dataSet] { dataSet->FullUpdateControls(); }, true);
    // The refresh gave every cell its own colour again; the block's rows
    // take the block colour back.
    RecolourGridBlock(grid, dataSet, commands.IsBlockValid(), true);
    return true;
}

// The block is held in real record numbers, but the grid is painted by shown position. With one
// fixed row and a block of records 6 to 8, record 7 shown at position 4 is coloured in grid row 5.
void RecolourGridBlock(CICDbGrid* grid, CICDataSet* dataSet, bool blockValid, bool blockRowsOnly)
{
    if (dataSet == nullptr)
        return;
    const auto* params = GetAppParams();
    const COLORREF colour = params != nullptr ? params->m_crBlockColour : 0;
    const int first = std::max(0, dataSet->GetCopyRowStart());
    const int last = dataSet->GetCopyRowEnd();
    bool changed = false;
    for (int position = 0; position < dataSet->GetNumShowRecords(); ++position) {
        const int row = dataSet->GetRecordRealNumber(position);
        const bool inBlock = blockValid && row >= first && row <= last;
        // In this mode the other rows keep their colours; otherwise they are reset below, which
        // also clears the colour of a former block.
        if (blockRowsOnly && !inBlock)
            continue;
        const int gridRow = grid->GetFixedRowCount() + position;
        // Column 0 is left out. The |= still calls SetItemBkColour for the remaining cells once
        // changed is true, where || would stop.
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            changed |= grid->SetItemBkColour(gridRow, col, inBlock ? colour : CLR_NONE_SET);
    }
    if (changed)
        grid->update();
}
