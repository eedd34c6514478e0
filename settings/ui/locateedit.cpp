/*
 * Turns a line edit into a search box that moves a data set while the focus stays in the text. Key
 * presses that mean movement go to the data set or the grid, the rest edit the text, and each key
 * release ends with a search. Bind supplies the grid, data set and field for this.
 */
#include "settings/ui/locateedit.h"

#include "settings/gridlocate.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

CICLocateEdit::CICLocateEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("1126"));
}

void CICLocateEdit::Bind(CICDbGrid* grid, CICDataSet* dataSet, CICField* field)
{
    m_pGrid = grid;
    m_pDataSet = dataSet;
    m_pField = field;
}

bool CICLocateEdit::Search()
{
    return LocateInDataSet(m_pDataSet, m_pField, text(), m_bIgnoreCase, m_strLastText);
}

void CICLocateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m_pDataSet != nullptr) {
        // The cases that return keep the key from the line edit. Home and End without Ctrl break
        // out instead and move the text cursor as usual.
        switch (event->key()) {
        case Qt::Key_Up: m_pDataSet->Prior(); m_pDataSet->ShowActiveRecord(); return;
        case Qt::Key_Down: m_pDataSet->Next(); m_pDataSet->ShowActiveRecord(); return;
        case Qt::Key_Home:
            if (ctrl) { m_pDataSet->First(); m_pDataSet->ShowActiveRecord(); return; }
            break;
        case Qt::Key_End:
            if (ctrl) { m_pDataSet->Last(); m_pDataSet->ShowActiveRecord(); return; }
            break;
        default: break;
        }
    }
    if (m_pGrid != nullptr) {
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            m_pGrid->OnKeyDown(unsigned(event->key()), event->modifiers());
            return;
        }
        if (ctrl && event->key() == Qt::Key_Space) {
            m_pGrid->OnChar(32, event->modifiers());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CICLocateEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    static const int moving[] = {Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    // The filter is applied before the search, so that the search follows the narrowing. The keys
    // listed do not change the text and skip the filter, but the search still runs after them.
    if (m_bFilterMode && std::find(std::begin(moving), std::end(moving), event->key()) == std::end(moving))
        ApplyLocateFilter(m_pDataSet, text());
    Search();
}
