/*
 * Edits a user name and password through references to the caller's strings. The constructor fills
 * the boxes from them, and accept copies the two edited texts back before it closes the dialog, so
 * they are in place when exec returns.
 */
#include "settings/ui/dlgdb.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

// The dialog keeps references to the password and user strings, so both must outlive it. The path
// is only read here and no reference to it is kept.
CICDlgDB::CICDlgDB(QString& path, QString& password, QString& user, QWidget* parent)
    : QDialog(parent), m_rPassword(password), m_rUser(user), m_path(new QLineEdit(path, this)),
      m_user(new QLineEdit(user, this)), m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Подключение к базе данных диспетчера"));
    m_path->setObjectName(QString::number(IDC_PATH));
    m_user->setObjectName(QString::number(IDC_USER));
    m_password->setObjectName(QString::number(IDC_PASSWORD));
    m_path->setEnabled(false);
    // Masked in every state, never copied out as text.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_password->setText(password);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Путь к базе данных"), m_path);
    layout->addRow(QStringLiteral("Пользователь"), m_user);
    layout->addRow(QStringLiteral("Пароль"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CICDlgDB::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

void CICDlgDB::accept()
{
    m_rPassword = m_password->text();
    m_rUser = m_user->text();
    QDialog::accept();
}
