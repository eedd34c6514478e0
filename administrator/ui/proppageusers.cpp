#include "administrator/ui/proppageusers.h"

#include "platform/strings.h"
#include "settings/passwordhash.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 150;

void SetPasswordCell(QAbstractItemModel* model, const QModelIndex& index, const QString& stored)
{
    model->setData(index, stored, CICPropPageUsers::StoredRole);
    model->setData(index, stored.isEmpty() ? QString() : CICPropPageUsers::Mask(), Qt::DisplayRole);
}

} // namespace

const QString& CICPropPageUsers::Mask()
{
    static const QString mask = QStringLiteral("********");
    return mask;
}

CICPropPageUsers::CICPropPageUsers(CICUserData& users, QWidget* parent)
    : QWidget(parent), m_users(users), m_grid(new QTableWidget(this))
{
    setWindowTitle(kv::LoadStr(IDD));
    CICPrivUser& levels = m_users.GetPrivUser();
    for (int row = 0; row < levels.GetNumRecords(); ++row)
        m_levelNames << levels.GetField(CICPrivUser::colPriv)->GetAsString(levels.GetRecordPtr(row));

    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setColumnCount(CICUserData::numColumns);
    QStringList captions;
    for (int column = 0; column < CICUserData::numColumns; ++column)
        captions << m_users.GetField(column)->GetFieldName();
    m_grid->setHorizontalHeaderLabels(captions);
    for (int column = 0; column < CICUserData::numColumns; ++column)
        m_grid->setColumnWidth(column, kColumnWidth);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setItemDelegateForColumn(CICUserData::colPassword, new CICPasswordDelegate(m_grid));
    auto* rights = new CICRightDelegate(m_levelNames, m_grid);
    for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
        m_grid->setItemDelegateForColumn(column, rights);
    m_grid->setRowCount(m_users.GetNumRecords());
    for (int row = 0; row < m_users.GetNumRecords(); ++row)
        FillRow(row, row);
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);

    auto shortcut = [this](const QKeySequence& keys, void (CICPropPageUsers::*handler)()) {
        auto* sc = new QShortcut(keys, m_grid);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, handler);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_I), &CICPropPageUsers::OnInsertRow);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &CICPropPageUsers::OnDeleteRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    const int ids[3] = {IDC_COPY_OTHER, IDC_BACKUP_DATA, IDC_BACKUP_PROGRAM};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(kv::LoadStr(unsigned(ids[i])), this);
        // The copy and backup commands are not part of this program yet.
        m_buttons[i]->setEnabled(false);
        row->addWidget(m_buttons[i]);
    }
    layout->addLayout(row);
}

QPushButton* CICPropPageUsers::Button(int id) const
{
    switch (id) {
    case IDC_COPY_OTHER: return m_buttons[0];
    case IDC_BACKUP_DATA: return m_buttons[1];
    case IDC_BACKUP_PROGRAM: return m_buttons[2];
    default: return nullptr;
    }
}

void CICPropPageUsers::SetLevel(int row, int column, int level)
{
    auto* item = new QTableWidgetItem(level >= 0 && level < m_levelNames.size() ? m_levelNames[level] : QString());
    item->setData(LevelRole, level);
    m_grid->setItem(row, column, item);
}

void CICPropPageUsers::FillRow(int row, int record)
{
    auto* name = new QTableWidgetItem;
    auto* password = new QTableWidgetItem;
    m_grid->setItem(row, CICUserData::colName, name);
    m_grid->setItem(row, CICUserData::colPassword, password);
    if (record < 0) {
        SetPasswordCell(m_grid->model(), m_grid->model()->index(row, CICUserData::colPassword), QString());
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
            SetLevel(row, column, -1);
        return;
    }
    BYTE* data = m_users.GetRecordPtr(record);
    name->setText(m_users.GetField(CICUserData::colName)->GetAsString(data));
    SetPasswordCell(m_grid->model(), m_grid->model()->index(row, CICUserData::colPassword),
                    m_users.GetField(CICUserData::colPassword)->GetAsString(data));
    for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column) {
        const CICField* field = m_users.GetField(column);
        SetLevel(row, column, field->GetIsNull(data) ? -1 : field->GetAsInteger(data));
    }
}

void CICPropPageUsers::SetPassword(int row, const QString& password)
{
    if (password.isEmpty())
        return;
    SetPasswordCell(m_grid->model(), m_grid->model()->index(row, CICUserData::colPassword),
                    kv::HashPassword(password));
}

void CICPropPageUsers::OnInsertRow()
{
    const int row = qMax(0, m_grid->currentRow());
    m_grid->insertRow(row);
    FillRow(row, -1);
    m_grid->setCurrentCell(row, 0);
}

void CICPropPageUsers::OnDeleteRow()
{
    const int row = m_grid->currentRow();
    if (m_grid->rowCount() <= 1 || row < 0)
        return;   // the last user stays
    m_grid->removeRow(row);
}

void CICPropPageUsers::Apply()
{
    m_users.RecreateData(0);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        m_users.Append();
        const QTableWidgetItem* name = m_grid->item(row, CICUserData::colName);
        const QTableWidgetItem* password = m_grid->item(row, CICUserData::colPassword);
        const QString nameText = name ? name->text() : QString();
        const QString stored = password ? password->data(StoredRole).toString() : QString();
        if (!nameText.isEmpty())
            m_users.GetField(CICUserData::colName)->SetAsString(nameText);
        if (!stored.isEmpty())
            m_users.GetField(CICUserData::colPassword)->SetAsString(stored);
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column) {
            const QTableWidgetItem* item = m_grid->item(row, column);
            const int level = item ? item->data(LevelRole).toInt() : -1;
            if (level >= 0)
                m_users.GetField(column)->SetAsInteger(level);
        }
        m_users.Post();
    }
}

QWidget* CICPasswordDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void CICPasswordDelegate::setEditorData(QWidget* editor, const QModelIndex&) const
{
    static_cast<QLineEdit*>(editor)->clear();
}

void CICPasswordDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString typed = static_cast<QLineEdit*>(editor)->text();
    if (!typed.isEmpty())   // leaving the line empty keeps the password
        SetPasswordCell(model, index, kv::HashPassword(typed));
}

QWidget* CICRightDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->addItems(m_names);
    return combo;
}

void CICRightDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(CICPropPageUsers::LevelRole).toInt());
}

void CICRightDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const int level = static_cast<QComboBox*>(editor)->currentIndex();
    model->setData(index, level, CICPropPageUsers::LevelRole);
    model->setData(index, level >= 0 ? m_names[level] : QString(), Qt::DisplayRole);
}
