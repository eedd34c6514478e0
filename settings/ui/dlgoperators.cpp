/*
 * Shows the operator catalogue as a table and writes the edited settings back when the dialog is
 * accepted. The constructor copies the shown records into table widgets; check boxes and combo
 * boxes then hold their own state, while colours live in m_colours and the cells only display
 * them. m_rows and m_colours are indexed by table row, so the table must keep the order in which
 * it was filled.
 */
#include "settings/ui/dlgoperators.h"

#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The lowest byte is red, then come green and blue: 0xFF8000 gives red 0, green 128, blue 255. The
// top byte is dropped, so ICCOLOR_NONE would come out as black; the callers test for it first.
QColor ToQColor(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The inverse of ToQColor. The top byte stays zero, so a chosen black is 0 and remains distinct
// from the 0xFF000000 of no colour.
uint32_t FromQColor(const QColor& colour)
{
    return uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
}

QTableWidgetItem* ReadOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem* CheckItem(bool checked)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

int IntAt(const CICField* field, BYTE* record)
{
    return field->GetIsNull(record) ? 0 : field->GetAsInteger(record);
}

} // namespace

CDlgOperators::CDlgOperators(CICOperatorDefinitions& catalogue, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
{
    setWindowTitle(caption);
    using C = CICOperatorDefinitions;
    m_table = new QTableWidget(this);
    m_table->setColumnCount(COLUMN_COUNT);
    m_table->setHorizontalHeaderLabels({catalogue.GetField(C::colName)->GetDisplayLabel(),
                                        catalogue.GetField(C::colDescription)->GetDisplayLabel(),
                                        catalogue.GetField(C::colIfBasic)->GetDisplayLabel(),
                                        catalogue.GetField(C::colColor)->GetDisplayLabel(),
                                        catalogue.GetField(C::colIfHidden)->GetDisplayLabel(),
                                        catalogue.GetField(C::colIfCycled)->GetDisplayLabel()});
    m_table->verticalHeader()->hide();

    const int shown = catalogue.GetNumShowRecords();
    m_table->setRowCount(shown);
    for (int pos = 0; pos < shown; ++pos) {
        // A position counts the shown records, while the real number addresses the record itself;
        // m_rows keeps the real number for FindTableRow and WriteBack.
        const int row = catalogue.GetRecordRealNumber(pos);
        BYTE* record = catalogue.GetRecordPtr(row);
        m_rows.push_back(row);
        // SetRowColour below ignores rows beyond the end of m_colours and paints the name and
        // colour items, so this entry and both items must exist before it is called.
        m_colours.push_back(ICCOLOR_NONE);
        m_table->setItem(pos, ColName, ReadOnlyItem(catalogue.GetField(C::colName)->GetAsString(record)));
        m_table->setItem(pos, ColDescription, ReadOnlyItem(catalogue.GetField(C::colDescription)->GetAsString(record)));
        m_table->setItem(pos, ColBasic, CheckItem(IntAt(catalogue.GetField(C::colIfBasic), record) > 0));
        m_table->setItem(pos, ColColour, ReadOnlyItem(QString()));
        m_table->setItem(pos, ColHidden, CheckItem(IntAt(catalogue.GetField(C::colIfHidden), record) > 0));
        auto* cycled = new QComboBox(m_table);
        cycled->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        // The list index is the value itself. A stored value outside the list is clamped: 5 shows
        // as 2, and OK then writes 2.
        cycled->setCurrentIndex(std::clamp(IntAt(catalogue.GetField(C::colIfCycled), record), 0, 2));
        m_table->setCellWidget(pos, ColCycled, cycled);
        SetRowColour(pos, catalogue.GetColour(row));
    }
    m_table->setColumnWidth(ColName, catalogue.GetField(C::colName)->GetDisplayWidth());
    m_table->setColumnWidth(ColDescription, 300);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int tableRow, int column) {
        if (column == ColColour)
            ChooseColour(tableRow);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgOperators::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgOperators::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(800, 600);
}

int CDlgOperators::FindTableRow(uint32_t id) const
{
    for (size_t pos = 0; pos < m_rows.size(); ++pos)
        if (m_catalogue.GetId(m_rows[pos]) == id)
            return int(pos);
    return -1;
}

// Keeps the colour and paints the name cell like the colour cell; an empty brush gives both their
// normal background back. A row out of range is ignored.
void CDlgOperators::SetRowColour(int tableRow, uint32_t colour)
{
    if (tableRow < 0 || size_t(tableRow) >= m_colours.size())
        return;
    m_colours[size_t(tableRow)] = colour;
    QTableWidgetItem* item = m_table->item(tableRow, ColColour);
    item->setBackground(colour == ICCOLOR_NONE ? QBrush() : QBrush(ToQColor(colour)));
    m_table->item(tableRow, ColName)->setBackground(item->background());
}

uint32_t CDlgOperators::RowColour(int tableRow) const
{
    return tableRow >= 0 && size_t(tableRow) < m_colours.size() ? m_colours[size_t(tableRow)] : ICCOLOR_NONE;
}

void CDlgOperators::ChooseColour(int tableRow)
{
    const uint32_t current = RowColour(tableRow);
    // White is only where the picker starts for a row without a colour. A cancelled picker returns
    // an invalid colour, and the row keeps what it had.
    const QColor chosen =
        QColorDialog::getColor(current == ICCOLOR_NONE ? QColor(Qt::white) : ToQColor(current), this);
    if (chosen.isValid())
        SetRowColour(tableRow, FromQColor(chosen));
}

void CDlgOperators::accept()
{
    // Runs before the base class closes the dialog with Accepted. Cancel goes to reject() and so
    // bypasses the write.
    WriteBack();
    QDialog::accept();
}

void CDlgOperators::WriteBack()
{
    using C = CICOperatorDefinitions;
    // Each shown record is written, changed or not, under the real number taken in the
    // constructor, so the records must keep their numbers while the dialog is open.
    for (size_t pos = 0; pos < m_rows.size(); ++pos) {
        const int tableRow = int(pos);
        const auto* cycled = qobject_cast<QComboBox*>(m_table->cellWidget(tableRow, ColCycled));
        m_catalogue.GotoRecord(m_rows[pos]);
        m_catalogue.Edit();
        // The comparison gives 1 or 0: a stored 3 was shown ticked and goes back as 1.
        m_catalogue.GetField(C::colIfBasic)->SetAsInteger(m_table->item(tableRow, ColBasic)->checkState() == Qt::Checked);
        m_catalogue.GetField(C::colIfHidden)->SetAsInteger(m_table->item(tableRow, ColHidden)->checkState() == Qt::Checked);
        m_catalogue.GetField(C::colIfCycled)->SetAsInteger(cycled != nullptr ? cycled->currentIndex() : 0);
        uint32_t colour = m_colours[pos];
        m_catalogue.GetField(C::colColor)->SetAsPointer(&colour);
        m_catalogue.Post();
    }
}

void CDlgOperators::Install()
{
    // A new dialog is built for each call; the result is true only after OK, when WriteBack has
    // already run.
    CICOperatorDefinitions::SetEditDialog([](CICOperatorDefinitions& catalogue, const QString& caption) {
        CDlgOperators dialog(catalogue, caption);
        return dialog.exec() == QDialog::Accepted;
    });
}
