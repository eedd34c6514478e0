#pragma once
// The page "Пароли": the users table with names, passwords and rights, and
// the backup buttons. Edits stay in the page until Apply copies them into
// the table. Passwords are never shown: a set password shows as a mask and
// a new one is typed in, and is kept hashed from then on.

#include <QStyledItemDelegate>
#include <QStringList>
#include <QWidget>

class CICUserData;
class QPushButton;
class QTableWidget;

class CICPropPageUsers : public QWidget
{
    Q_OBJECT
public:
    enum { IDD = 107, IDC_GRID = 1000, IDC_COPY_OTHER = 4695, IDC_BACKUP_DATA = 4696, IDC_BACKUP_PROGRAM = 4697 };
    // The stored password's role in the password cells.
    static constexpr int StoredRole = Qt::UserRole + 1;
    // The right level's role in the right cells (-1: none).
    static constexpr int LevelRole = Qt::UserRole + 2;
    static const QString& Mask();

    explicit CICPropPageUsers(CICUserData& users, QWidget* parent = nullptr);

    // Writes the page's rows into the users table.
    void Apply();

    // Ctrl+I: an empty row before the current one.
    void OnInsertRow();
    // Ctrl+Y: deletes the current row unless it is the last one.
    void OnDeleteRow();
    // Sets a row's password as if typed in (empty: unchanged).
    void SetPassword(int row, const QString& password);

    QTableWidget* Grid() const { return m_grid; }
    QPushButton* Button(int id) const;

private:
    void FillRow(int row, int record);
    void SetLevel(int row, int column, int level);

    CICUserData& m_users;
    QStringList m_levelNames;
    QTableWidget* m_grid;
    QPushButton* m_buttons[3];
};

// Edits a password cell: an empty masked line in which the new password
// is typed; it is stored hashed.
class CICPasswordDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Edits a right cell with the three level names.
class CICRightDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    CICRightDelegate(const QStringList& names, QObject* parent) : QStyledItemDelegate(parent), m_names(names) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_names;
};
