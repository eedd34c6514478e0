/*
 * Runs the small dialogs that ask for one, two or three texts or for an entry of a list. A
 * constructor builds and connects the widgets, the caller fills in the fields, and Initialise then
 * copies them into the widgets once, before the dialog is shown. Arrow and apply clicks in the
 * one- and two-value dialogs go through virtual methods, so a derived class decides whether a step
 * is applied at once. On OK the edits or the chosen row are copied back into the fields.
 */
#include "vuredaruzaz/ui/valuedialogs.h"

#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "vuredaruzaz/dialogrules.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The spun signal carries a direction alone, so Shift is read here, when the click is handled.
bool ShiftHeld()
{
    return QApplication::keyboardModifiers() & Qt::ShiftModifier;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel, const QString& okId = QStringLiteral("1"),
                         const QString& cancelId = QStringLiteral("2"))
{
    // The row is returned without a parent and its buttons without connections: the caller must
    // add it to a layout and connect both.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    (*ok)->setObjectName(okId);
    *cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    (*cancel)->setObjectName(cancelId);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}
} // namespace

CICUpDown::CICUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { emit spun(1); });
    connect(down, &QToolButton::clicked, this, [this] { emit spun(-1); });
}

// ------------------------------------------------------------ one value

CICDlgStrValue::CICDlgStrValue(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Редактирование имени"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("4090"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("4080"));
    m_upDown = new CICUpDown(this);
    m_upDown->setObjectName(QStringLiteral("4802"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_upDown);
    layout->addLayout(row);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = OkCancelRow(this, &ok, &cancel);
    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    m_apply->setObjectName(QStringLiteral("4801"));
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    ok->setDefault(true);
    // accept is virtual, so this pointer still reaches the override below that stores the text.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_upDown, &CICUpDown::spun, this, [this](int direction) { Spin(direction, ShiftHeld()); });
}

CICDlgStrValue::CICDlgStrValue(const QString& prompt, const QString& caption, const QString& value, QWidget* parent)
    : CICDlgStrValue(parent)
{
    m_strPrompt = prompt;
    m_strCaption = caption;
    m_strValue = value;
}

void CICDlgStrValue::Initialise()
{
    // The guard keeps showEvent, which follows exec's own call, from putting the caller's text
    // over what is in the edit.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    if (!m_strPrompt.isEmpty())
        m_label->setText(m_strPrompt);
    // An empty value leaves the edit alone, so a text set by a derived constructor stays.
    if (!m_strValue.isEmpty())
        m_edit->setText(m_strValue);
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    // Derived constructors set these flags after the base constructor has run, so visibility can
    // be settled only now.
    m_apply->setVisible(m_bApply);
    m_upDown->setVisible(m_bSpin);
}

int CICDlgStrValue::exec()
{
    Initialise();
    return QDialog::exec();
}

void CICDlgStrValue::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CICDlgStrValue::accept()
{
    // Cancel skips this, so m_strValue keeps what it held before. Apply is not called on OK here;
    // the caller takes the text from GetValue.
    m_strValue = m_edit->text();
    QDialog::accept();
}

void CICDlgStrValue::Spin(int direction, bool)
{
    m_edit->setText(ValueRules::IntegerSpin(m_edit->text(), direction));
}

CICDlgStrValueDraftObjSign::CICDlgStrValueDraftObjSign(QWidget* parent) : CICDlgStrValue(parent)
{
    m_bApply = true;
    m_bSpin = true;
    m_edit->setText(ValueRules::DraftSignInitialText());
}

void CICDlgStrValueDraftObjSign::Spin(int direction, bool shift)
{
    // Apply reads the edit, so the new text must be set first.
    m_edit->setText(ValueRules::DraftSignSpin(m_edit->text(), direction, shift, m_nScale));
    Apply();
}

void CICDlgStrValueDraftObjSign::Apply()
{
    // The stored value changes as well, so Cancel after an applied step still leaves the applied
    // text in GetValue.
    m_strValue = m_edit->text();
    if (m_apply)
        m_apply(m_strValue);
}

// ------------------------------------------------------------ two values

CICDlgStr2Value::CICDlgStr2Value(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Редактирование имени"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const int labels[2] = {4808, 4805}, edits[2] = {4806, 4803}, upDowns[2] = {4807, 4804}, picks[2] = {4810, 4811};
    for (int i = 0; i < 2; ++i) {
        m_label[i] = new QLabel(this);
        m_label[i]->setObjectName(QString::number(labels[i]));
        m_edit[i] = new QLineEdit(this);
        m_edit[i]->setObjectName(QString::number(edits[i]));
        m_upDown[i] = new CICUpDown(this);
        m_upDown[i]->setObjectName(QString::number(upDowns[i]));
        m_pick[i] = new QPushButton(QStringLiteral("Указать"), this);
        m_pick[i]->setObjectName(QString::number(picks[i]));
        // Buttons in a dialog are auto-default otherwise, and Enter on a focused pick button would
        // press it instead of OK.
        m_pick[i]->setAutoDefault(false);
        // Each value takes two grid rows, the label above its controls: for i = 1 these are rows 2
        // and 3.
        grid->addWidget(m_label[i], 2 * i, 0, 1, 3);
        grid->addWidget(m_edit[i], 2 * i + 1, 0);
        grid->addWidget(m_upDown[i], 2 * i + 1, 1);
        grid->addWidget(m_pick[i], 2 * i + 1, 2);
        connect(m_upDown[i], &CICUpDown::spun, this, [this, i](int direction) {
            if (i == 0)
                SpinFirst(direction, ShiftHeld());
            else
                SpinSecond(direction, ShiftHeld());
        });
        connect(m_pick[i], &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                PickFirst();
            else
                PickSecond();
        });
    }
    layout->addLayout(grid);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = OkCancelRow(this, &ok, &cancel);
    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    m_apply->setObjectName(QStringLiteral("4230"));
    m_apply->setAutoDefault(false);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Apply has no parameters, so the texts are stored first for an override to read. The dialog
    // stays open.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 2; ++i)
            m_strValue[i] = m_edit[i]->text();
        Apply();
    });
}

void CICDlgStr2Value::Initialise()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    const bool rows[2] = {m_bFirstRow, m_bSecondRow};
    for (int i = 0; i < 2; ++i) {
        if (!m_strPrompt[i].isEmpty())
            m_label[i]->setText(m_strPrompt[i]);
        if (!m_strValue[i].isEmpty())
            m_edit[i]->setText(m_strValue[i]);
        m_label[i]->setVisible(rows[i]);
        m_edit[i]->setVisible(rows[i]);
        m_upDown[i]->setVisible(rows[i] && m_bSpin);
        m_pick[i]->setVisible(rows[i] && m_bPick);
    }
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    m_apply->setVisible(m_bApply);
    (m_bFirstRow ? m_edit[0] : m_edit[1])->setFocus();
    // Last, because an override may apply the values at once and needs the edits filled.
    OnInitDialog();
}

int CICDlgStr2Value::exec()
{
    Initialise();
    return QDialog::exec();
}

void CICDlgStr2Value::showEvent(QShowEvent* event)
{
    Initialise();
    QDialog::showEvent(event);
}

void CICDlgStr2Value::accept()
{
    // A hidden row is copied too, with whatever its edit holds. Storing comes before Apply, which
    // runs while the dialog is still open.
    for (int i = 0; i < 2; ++i)
        m_strValue[i] = m_edit[i]->text();
    Apply();
    QDialog::accept();
}

void CICDlgStr2Value::SpinFirst(int direction, bool)
{
    m_edit[0]->setText(ValueRules::IntegerSpin(m_edit[0]->text(), direction));
}

void CICDlgStr2Value::SpinSecond(int direction, bool)
{
    m_edit[1]->setText(ValueRules::IntegerSpin(m_edit[1]->text(), direction));
}

// ------------------------------------------------------------ three values

CICDlgStr3Value::CICDlgStr3Value(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_label[i] = new QLabel(this);
        m_label[i]->setObjectName(QString::number(4830 + i));
        m_edit[i] = new QLineEdit(this);
        m_edit[i]->setObjectName(QString::number(4833 + i));
        m_edit[i]->installEventFilter(this);
        m_upDown[i] = new CICUpDown(this);
        m_upDown[i]->setObjectName(QString::number(4836 + i));
        grid->addWidget(m_label[i], i, 0);
        grid->addWidget(m_edit[i], i, 1);
        grid->addWidget(m_upDown[i], i, 2);
        connect(m_upDown[i], &CICUpDown::spun, this, [this, i](int direction) {
            m_edit[i]->setText(ValueRules::StepDecimalBox(m_edit[i]->text(), m_dStep, direction));
        });
    }
    layout->addLayout(grid);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(OkCancelRow(this, &ok, &cancel, QStringLiteral("4839"), QStringLiteral("4840")));
    // With auto-default off, Enter on a focused button does not press it but passes on to
    // keyPressEvent, which drops it.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // This class does not override accept, so the texts are taken here alone; calling accept()
    // from code would leave m_strValue unchanged.
    connect(ok, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 3; ++i)
            m_strValue[i] = m_edit[i]->text();
        QDialog::accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

void CICDlgStr3Value::Initialise()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    // An empty prompt hides its whole row. The text is set even then, so OK returns the caller's
    // own value for a hidden row.
    for (int i = 0; i < 3; ++i) {
        const bool shown = !m_strPrompt[i].isEmpty();
        m_label[i]->setText(m_strPrompt[i]);
        m_edit[i]->setText(m_strValue[i]);
        m_label[i]->setVisible(shown);
        m_edit[i]->setVisible(shown);
        // A step of 0.0001 or less counts as none: the default 0.0 hides the arrows, 0.001 shows
        // them.
        m_upDown[i]->setVisible(shown && m_dStep > 0.0001);
    }
}

int CICDlgStr3Value::exec()
{
    Initialise();
    return QDialog::exec();
}

void CICDlgStr3Value::Reformat(int i)
{
    m_edit[i]->setText(ValueRules::ReformatDecimalBox(m_edit[i]->text()));
}

void CICDlgStr3Value::keyPressEvent(QKeyEvent* event)
{
    // Neither Enter nor Esc closes this dialog: only its buttons do.
    switch (event->key()) {
    // QDialog's own handler would reject on Esc and press the default button on Enter, so these
    // keys never reach it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool CICDlgStr3Value::eventFilter(QObject* watched, QEvent* event)
{
    // Focus is also lost when another window becomes active, so the box is reformatted then too.
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 3; ++i)
            if (watched == m_edit[i])
                Reformat(i);
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ lists

CICDlgStrListValue::CICDlgStrListValue(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор из списка"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("4090"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4129"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(OkCancelRow(this, &ok, &cancel));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

CICDlgStrListValue::CICDlgStrListValue(unsigned promptId, unsigned captionId, const QStringList& choices, QWidget* parent)
    : CICDlgStrListValue(parent)
{
    // An id of 0 leaves the prompt or caption empty, and Initialise then keeps the constructor's
    // default title.
    if (promptId != 0)
        m_strPrompt = kv::LoadStr(promptId);
    if (captionId != 0)
        m_strCaption = kv::LoadStr(captionId);
    m_arChoices = choices;
}

void CICDlgStrListValue::Initialise()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    if (!m_strPrompt.isEmpty())
        m_label->setText(m_strPrompt);
    m_list->addItems(m_arChoices);
    // The first entry is preselected, so OK without touching the list returns entry 0.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (!m_strCaption.isEmpty())
        setWindowTitle(m_strCaption);
    // F1 and the context help find the topic the caller gave.
    if (m_nHelpContext > 0)
        kv::SetHelpContext(this, unsigned(m_nHelpContext));
    // adjustSize comes first so that the extras add to the size that fits the contents: a fitted
    // width of 300 and an extra of 50 give 350.
    if (m_nExtraWidth != 0 || m_nExtraHeight != 0) {
        adjustSize();
        resize(width() + m_nExtraWidth, height() + m_nExtraHeight);
    }
    OnInitDialog();
}

int CICDlgStrListValue::exec()
{
    Initialise();
    return QDialog::exec();
}

void CICDlgStrListValue::accept()
{
    // An empty list still closes with OK and leaves the result fields as they were, by default -1
    // and an empty text, so callers must test them too.
    if (m_list->count() > 0) {
        m_nResult = m_list->currentRow();
        m_strResult = m_nResult >= 0 ? m_list->item(m_nResult)->text() : QString();
    }
    QDialog::accept();
}

CICDlgStrListValueMultiSelect::CICDlgStrListValueMultiSelect(QWidget* parent) : CICDlgStrListValue(parent)
{
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
}

void CICDlgStrListValueMultiSelect::AppendChoices(const QStringList& choices)
{
    CICDlgStrListValue::AppendChoices(choices);
    // All flags start again at 0 on each append: two choices with the first marked, then three
    // more, give five zeros. Set the flags after the last append.
    m_arFlags.assign(size_t(m_arChoices.size()), 0);
}

void CICDlgStrListValueMultiSelect::OnInitDialog()
{
    // Making row 0 current in Initialise also selected it; that is undone before the caller's
    // flags are applied.
    m_list->clearSelection();
    // Extra flags are ignored and entries without one stay unselected: with flags {0, 1} and three
    // entries, only the second is selected.
    for (int i = 0; i < m_list->count() && size_t(i) < m_arFlags.size(); ++i)
        m_list->item(i)->setSelected(m_arFlags[size_t(i)] != 0);
}

void CICDlgStrListValueMultiSelect::accept()
{
    // Rebuilt to one flag per entry, whatever size the caller left. Cancel does not come here, so
    // the incoming flags stay.
    m_arFlags.assign(size_t(m_list->count()), 0);
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            m_arFlags[size_t(i)] = 1;
    // The base stores the current row, which need not be a selected one, and closes the dialog.
    CICDlgStrListValue::accept();
}
