/*
 * Each dialog builds its widgets in its constructor, and the caller reads the outcome from public
 * members once exec returns. The document properties dialog works on the document itself: it shows
 * the file's data, writes the lock and ready marks back on OK, and opens the nested dialog of
 * additional properties. That nested dialog works on five plain values, copied in by SetValues
 * before exec and out by GetValues after it, and only its template button touches the document
 * directly. The start, stop, password and export dialogs know no document and leave their caller
 * to act on the answer.
 */
#include "vuredaruzaz/ui/docpropdlgs.h"

#include "platform/filestatus.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/nametemplet.h"
#include "settings/ui/dialogparts.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Two numberings run side by side: the id in the group counts from 0 and is the stored value,
// while the object name counts from firstId. In the units group the fifth text has id 4 and the
// object name 1033. The order of the texts is therefore part of the stored data. Box and group are
// children of the dialog, which deletes them.
QButtonGroup* RadioGroup(QDialog* dialog, QVBoxLayout* into, const QString& title, const QStringList& texts,
                         int firstId)
{
    auto* box = new QGroupBox(title, dialog);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(dialog);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], box);
        radio->setObjectName(QString::number(firstId + i));
        // The id is given explicitly because QButtonGroup otherwise hands out negative ids of its
        // own, and neither button(value) nor checkedId() would then match the stored values.
        group->addButton(radio, i);
        column->addWidget(radio);
    }
    into->addWidget(box);
    return group;
}
} // namespace

// ------------------------------------------------------------ additional properties

CICDlgDocPropertiesCreatorAdd::CICDlgDocPropertiesCreatorAdd(CVuredaruzazDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document)
{
    setWindowTitle(QStringLiteral("Дополнительные свойства алгоритма"));
    auto* layout = new QVBoxLayout(this);
    m_units = RadioGroup(this, layout, QStringLiteral("Единицы измерения"),
                         {QStringLiteral("Децимиллиметры"), QStringLiteral("Миллиметры"), QStringLiteral("Сантиметры"),
                          QStringLiteral("Метры"), QStringLiteral("Дюймы"), QStringLiteral("Дециметры")},
                         1029);
    m_grain = RadioGroup(this, layout, QStringLiteral("Долевая по умолчанию"),
                         {QStringLiteral("Вверх"), QStringLiteral("Вправо"), QStringLiteral("Вниз"), QStringLiteral("Влево")},
                         1315);
    m_faceDown = new QCheckBox(QStringLiteral("Детали создаются лицом вниз"), this);
    m_strict = new QCheckBox(QStringLiteral("Строгие неравенства"), this);
    m_firstBase = new QCheckBox(QStringLiteral("Делать первую точку контура базовой"), this);
    m_clear = new QPushButton(QStringLiteral("Очистить все шаблоны"), this);
    m_clear->setObjectName(QStringLiteral("1348"));
    for (QWidget* w : std::initializer_list<QWidget*> {m_faceDown, m_strict, m_firstBase, m_clear})
        layout->addWidget(w);
    layout->addLayout(kv::DialogOkCancel(this));
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearTemplates(); });
}

// Carries the members into the widgets; accept goes the other way.
void CICDlgDocPropertiesCreatorAdd::Initialise()
{
    // A value without a button, such as the initial -1, finds null here and leaves the group with
    // nothing checked. checkedId() then gives -1 again in accept, so an unset value stays unset.
    if (QAbstractButton* b = m_units->button(m_nUnits))
        b->setChecked(true);
    if (QAbstractButton* b = m_grain->button(m_nGrainDirection))
        b->setChecked(true);
    m_faceDown->setChecked(m_bFaceDown != 0);
    m_strict->setChecked(m_bStrictInequalities != 0);
    m_firstBase->setChecked(m_bFirstPointBase != 0);
    // Without a document there are no templates to clear, so the button is hidden.
    m_clear->setVisible(m_pDocument != nullptr);
}

// The widgets are filled on every run and not in the constructor, so values given by SetValues
// after construction still reach them. Showing the dialog by another way than exec would need its
// own call of Initialise.
int CICDlgDocPropertiesCreatorAdd::exec()
{
    Initialise();
    return QDialog::exec();
}

// The members change only here. After a cancel GetValues still returns what SetValues put in.
void CICDlgDocPropertiesCreatorAdd::accept()
{
    m_nUnits = m_units->checkedId();
    m_nGrainDirection = m_grain->checkedId();
    m_bFaceDown = m_faceDown->isChecked() ? 1 : 0;
    m_bStrictInequalities = m_strict->isChecked() ? 1 : 0;
    m_bFirstPointBase = m_firstBase->isChecked() ? 1 : 0;
    QDialog::accept();
}

// Sets the members alone; the widgets follow at the next Initialise. A call while the dialog is
// open changes nothing on screen and is overwritten by OK.
void CICDlgDocPropertiesCreatorAdd::SetValues(const CICDocAddProperties& values)
{
    m_nUnits = values.units;
    m_nGrainDirection = values.grainDirection;
    m_bFaceDown = values.faceDown;
    m_bStrictInequalities = values.strictInequalities;
    m_bFirstPointBase = values.firstPointBase;
}

CICDocAddProperties CICDlgDocPropertiesCreatorAdd::GetValues() const
{
    // The values are matched by position, so their order must stay that of the members of
    // CICDocAddProperties.
    return {m_nUnits, m_nGrainDirection, m_bFaceDown, m_bStrictInequalities, m_bFirstPointBase};
}

// Works on the document at once and marks it modified; cancelling the dialog afterwards does not
// bring the templates back.
void CICDlgDocPropertiesCreatorAdd::ClearTemplates()
{
    if (m_pDocument == nullptr)
        return;
    m_pDocument->GetCurrentDraft()->GetNameTemplet().Reset();
    m_pDocument->SetModifiedFlag();
}

// ------------------------------------------------------------ properties

CDlgDocPropertiesCreator::CDlgDocPropertiesCreator(CVuredaruzazDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document)
{
    setWindowTitle(QStringLiteral("Свойства документа"));
    // The document is used from the first lines on, so it must not be null, and it must live as
    // long as the dialog because accept writes to it.
    const QString path = document->GetPathName();
    m_strAuthor = document->m_strAuthor;
    m_strFolder = DocPropertyRules::PathFolder(path);
    m_strName = DocPropertyRules::PathTitle(path);
    // Size and times are the file's own; its creation time is the one it
    // keeps across the saves that replace it.
    kv::ReadOnlyFile file;
    // A document that was never saved has an empty path and no file is opened for it. Size and
    // both times are then formatted from 0, as they are when the file cannot be opened.
    const bool opened = !path.isEmpty() && file.Open(kv::LocalPath(path));
    m_strSize = DocPropertyRules::SizeText(opened ? file.Size() : 0);
    m_strCreated = DocPropertyRules::TimeText(opened ? file.BornSecs() : 0);
    m_strSaved = DocPropertyRules::TimeText(opened ? file.ModifiedSecs() : 0);
    auto* form = new QFormLayout;
    const std::pair<const char*, QString> rows[] = {
        {"Папка", m_strFolder}, {"Имя", m_strName}, {"Размер", m_strSize},
        {"Создан", m_strCreated}, {"Сохранен", m_strSaved}, {"Автор", m_strAuthor},
    };
    // The labels are narrow literals in UTF-8, hence fromUtf8. The fields are read-only and
    // nothing reads them back, so the strings are purely for display.
    for (const auto& [label, text] : rows) {
        auto* edit = new QLineEdit(text, this);
        edit->setReadOnly(true);
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    m_lock = new QCheckBox(QStringLiteral("Блокировка   "), this);
    m_lock->setObjectName(QStringLiteral("1250"));
    m_lock->setChecked(document->m_bLocked != 0);
    m_ready = new QCheckBox(kv::LoadStr(IDS_READY), this);
    m_ready->setObjectName(QStringLiteral("4544"));
    m_ready->setChecked(document->m_bReady != 0);
    layout->addWidget(m_lock);
    layout->addWidget(m_ready);
    auto* more = new QPushButton(QStringLiteral("Дополнительно"), this);
    more->setObjectName(QStringLiteral("4654"));
    layout->addWidget(more);
    layout->addLayout(kv::DialogOkCancel(this));
    // The ready mark is a change at once.
    connect(m_ready, &QCheckBox::clicked, this, [this] { m_pDocument->SetModifiedFlag(); });
    // The nested dialog applies its values when it is accepted itself; cancelling this dialog
    // later does not undo them.
    connect(more, &QPushButton::clicked, this, [this] { ShowAdditionalProperties(); });
}

// The lock marks the document modified only when it really changes. The ready value is written
// without a mark, because the click on its box has already set one.
void CDlgDocPropertiesCreator::accept()
{
    const int locked = m_lock->isChecked() ? 1 : 0;
    if (locked != m_pDocument->m_bLocked) {
        m_pDocument->m_bLocked = locked;
        m_pDocument->SetModifiedFlag();
    }
    const int ready = m_ready->isChecked() ? 1 : 0;
    if (ready != m_pDocument->m_bReady)
        m_pDocument->m_bReady = ready;
    QDialog::accept();
}

void CDlgDocPropertiesCreator::ShowAdditionalProperties()
{
    // The values are read before the dialog opens, since Apply takes the old and the new set
    // together to see what has changed. A cancel returns before Apply, so neither the document nor
    // the model windows are touched.
    const CICDocAddProperties before = DocPropertyRules::Read(*m_pDocument);
    CICDlgDocPropertiesCreatorAdd dialog(m_pDocument, this);
    dialog.SetValues(before);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DocPropertyRules::Apply(*m_pDocument, before, dialog.GetValues(), m_closeModelWindows);
}

// ------------------------------------------------------------ start choice

CICDlgCreatorLaunch::CICDlgCreatorLaunch(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выберите действие"));
    kv::SetHelpContext(this, HELP_CONTEXT);
    auto* layout = new QVBoxLayout(this);
    const char* texts[4] = {"Создать новый алгоритм \"с нуля\"", "Продолжить работу с алгоритмом",
                            "Внести изменения в готовый алгоритм", "Создать новый алгоритм на базе старого"};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        m_buttons[i]->setObjectName(QString::number(1257 + i));
        layout->addWidget(m_buttons[i]);
        // A copy per button, captured by value, because the loop variable is gone when the click
        // comes. The third button has i = 2, so its action is 3 and its object name 1259.
        const int action = i + 1;
        connect(m_buttons[i], &QPushButton::clicked, this, [this, action] {
            m_nAction = action;
            // The action is stored before the dialog ends, so it is ready when exec returns.
            // Cancel goes to reject and leaves the initial 0.
            QDialog::accept();
        });
    }
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("2"));
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ------------------------------------------------------------ stop question

CICDlgStopModelCreation::CICDlgStopModelCreation(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Вопрос"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Прервать создание модели?"), this));
    m_box = new QCheckBox(QStringLiteral("Больше не выводить это сообщение"), this);
    m_box->setObjectName(QStringLiteral("1383"));
    layout->addWidget(m_box);
    auto* row = new QHBoxLayout;
    auto* stop = new QPushButton(QStringLiteral("Прервать"), this);
    auto* go = new QPushButton(QStringLiteral("Продолжить"), this);
    // Enter continues the building, so a stray key does not stop it.
    go->setDefault(true);
    row->addWidget(stop);
    row->addWidget(go);
    layout->addLayout(row);
    // Accepted means stop and Rejected means go on; callers must not read Rejected as a cancelled
    // question.
    connect(stop, &QPushButton::clicked, this, &QDialog::accept);
    connect(go, &QPushButton::clicked, this, &QDialog::reject);
}

void CICDlgStopModelCreation::accept()
{
    m_bDontAskAgain = m_box->isChecked() ? 1 : 0;
    QDialog::accept();
}

// The box counts for both answers, so it is read here too. Escape and the close box also end in
// reject and keep the tick.
void CICDlgStopModelCreation::reject()
{
    m_bDontAskAgain = m_box->isChecked() ? 1 : 0;
    QDialog::reject();
}

// ------------------------------------------------------------ password

CDlgAlgPassword::CDlgAlgPassword(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Защита алгоритма паролем"));
    kv::SetHelpContext(this, HELP_CONTEXT);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Укажите пароль:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("2092"));
    m_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_edit);
    layout->addLayout(kv::DialogOkCancel(this));
}

// Member and field are set together, so a cancelled dialog still holds the password it was given.
void CDlgAlgPassword::SetPassword(const QString& text)
{
    m_strPassword = text;
    m_edit->setText(text);
}

void CDlgAlgPassword::accept()
{
    // The text is taken as typed, without trimming, and an empty one is accepted.
    m_strPassword = m_edit->text();
    QDialog::accept();
}

// ------------------------------------------------------------ export for older versions

CICDlgExportAlgoritm212::CICDlgExportAlgoritm212(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Экспорт для САПР \"Кровета\" версий 212-220, 330"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("1467"));
    m_text->setReadOnly(true);
    layout->addWidget(m_text);
    const char* texts[2] = {"Экспорт алгоритма с защитой паролем", "Экспорт алгоритма без защиты паролем"};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(texts[i]), this);
        m_buttons[i]->setObjectName(QString::number(1464 + i));
        row->addWidget(m_buttons[i]);
        // Choice 1 is the button named 1464 and choice 2 the one named 1465; 0 remains after a
        // cancel.
        const int choice = i + 1;
        connect(m_buttons[i], &QPushButton::clicked, this, [this, choice] {
            m_nChoice = choice;
            QDialog::accept();
        });
    }
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(row);
    // The explanation quotes the captions of both buttons, so it can be filled only after the loop
    // has made them.
    m_text->setPlainText(kv::FormatStr(IDS_EXPLANATION, m_buttons[0]->text(), m_buttons[1]->text()));
}

QString CICDlgExportAlgoritm212::ExplanationText() const
{
    return m_text->toPlainText();
}
