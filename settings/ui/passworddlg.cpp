#include "settings/ui/passworddlg.h"

#include "platform/strings.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The maker's addresses, as the installation message gives the first.
const char* const kSupportMail = "support@kroveta.example";
const char* const kWebSite = "https://kroveta.example/";

} // namespace

CPasswordDlg::CPasswordDlg(const QString& userName, const QString& password, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kv::LoadStr(IDD));
    m_pName = new QLineEdit(userName, this);
    m_pPassword = new QLineEdit(password, this);
    m_pPassword->setObjectName(QString::number(IDC_PASSWORD));
    m_pPassword->setEchoMode(QLineEdit::Password);
    const auto shown = [this](int id, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::number(id));
        edit->setReadOnly(true);
        // Shown whole, from its start.
        edit->setCursorPosition(0);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(text) + 4 * edit->fontMetrics().averageCharWidth());
        // Read-only texts are no stop on the way to the buttons.
        edit->setFocusPolicy(Qt::ClickFocus);
        return edit;
    };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(shown(IDC_DATE_TIME, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy    HH:mm:ss"))));
    layout->addRow(kv::LoadStr(8605), m_pName);
    layout->addRow(QStringLiteral("Введите пароль:"), m_pPassword);
    layout->addRow(QStringLiteral("Электронная почта:"), shown(IDC_MAIL, QString::fromLatin1(kSupportMail)));
    layout->addRow(QStringLiteral("Наш сайт:"), shown(IDC_SITE, QString::fromLatin1(kWebSite)));
    layout->addRow(buttons);
    // Typing starts in the hidden field: a password typed at once must
    // never show in clear in the name field.
    m_pPassword->setFocus();
    m_pPassword->selectAll();
}

QString CPasswordDlg::GetUserName() const
{
    return m_pName->text();
}

QString CPasswordDlg::GetPassword() const
{
    return m_pPassword->text();
}
