/*
 * Edits the general properties of the document's set through a working copy. OnInitDialog loads
 * m_props from the set and fills the widgets, and OnButtonOk reads the widgets back into m_props
 * and hands them to the document with Apply. The unit takes another way: SetUnits writes it to
 * m_props at once and the edit shows its name. Until Apply runs the set is left as it was, so
 * Cancel has nothing to undo.
 */
#include "ladderon/ui/dlgparmval.h"

#include "geometry/units.h"
#include "ladderon/ladderondoc.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/ladderonhelp.h"
#include "platform/ui/application.h"
#include "settings/ui/dlgunits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgParmVal::CDlgParmVal(CLadderonDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Свойства типового набора размерных признаков"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Описание"), this));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QString::number(IDC_DESCRIPTION));
    m_description->setMaximumHeight(70);
    layout->addWidget(m_description);

    auto* group = new QGroupBox(QStringLiteral("Параметры размножения"), this);
    auto* columns = new QGridLayout(group);
    const char16_t* headings[3] = {u"Первый параметр", u"Второй параметр", u"Третий параметр"};
    // One grid column per parameter, with the headings in rows 0, 2 and 4 and the edits in rows 1,
    // 3 and 5. Object names count up from the first id of each kind: for the third parameter, p =
    // 2, they are 1002, 1009 and 1045.
    for (int p = 0; p < 3; ++p) {
        columns->addWidget(new QLabel(QString::fromUtf16(headings[p]), group), 0, p);
        m_names[p] = new QLineEdit(group);
        m_names[p]->setObjectName(QString::number(IDC_NAME1 + p));
        columns->addWidget(m_names[p], 1, p);
        columns->addWidget(new QLabel(QStringLiteral("Значения"), group), 2, p);
        m_values[p] = new QPlainTextEdit(group);
        m_values[p]->setObjectName(QString::number(IDC_VALUES1 + p));
        columns->addWidget(m_values[p], 3, p);
        columns->addWidget(new QLabel(QStringLiteral("Базовое значение"), group), 4, p);
        m_bases[p] = new QLineEdit(group);
        m_bases[p]->setObjectName(QString::number(IDC_BASE1 + p));
        columns->addWidget(m_bases[p], 5, p);
    }
    layout->addWidget(group, 1);

    auto* unitsRow = new QHBoxLayout;
    unitsRow->addWidget(new QLabel(QStringLiteral("Единицы измерения"), this));
    m_units = new QLineEdit(this);
    m_units->setObjectName(QString::number(IDC_UNITS));
    // The text is just the unit's name; the number to apply lives in m_props.units, so typing here
    // could not change it.
    m_units->setReadOnly(true);
    unitsRow->addWidget(m_units);
    auto* change = new QPushButton(QStringLiteral("Изменить"), this);
    change->setObjectName(QString::number(IDC_CHANGE_UNITS));
    change->setAutoDefault(false);
    unitsRow->addWidget(change);
    unitsRow->addStretch(1);
    layout->addLayout(unitsRow);
    connect(change, &QPushButton::clicked, this, &CDlgParmVal::OnChangeUnits);

    const ladderon::OkCancel buttons = ladderon::MakeOkCancel(this, IDC_OK, IDC_CANCEL, QStringLiteral("Отмена"), false);
    m_ok = buttons.ok;
    // Enter belongs to the value lists: no button is the default.
    m_ok->setAutoDefault(false);
    buttons.cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CDlgParmVal::OnButtonOk);
    layout->addLayout(buttons.row);
    ladderon::AddHelpKey(this, kHelpContext);
    resize(640, 480);
}

void CDlgParmVal::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgParmVal::OnInitDialog()
{
    m_bInit = true;
    m_props.LoadFrom(m_doc.GetSet());
    m_description->setPlainText(m_props.description);
    for (int p = 0; p < 3; ++p) {
        m_names[p]->setText(m_props.names[p]);
        m_values[p]->setPlainText(m_props.values[p]);
        m_bases[p]->setText(m_props.bases[p]);
    }
    SetUnits(m_props.units);
}

void CDlgParmVal::SetUnits(int units)
{
    m_props.units = units;
    QString name;
    GetUnitInfo(units, nullptr, &name, nullptr);
    m_units->setText(name);
}

void CDlgParmVal::OnChangeUnits()
{
    // The unit dialog gets this local copy, and its value reaches m_props through SetUnits after
    // OK alone, so Cancel keeps the old unit.
    int units = m_props.units;
    CICDlgUnits dialog(&units, this);
    if (dialog.exec() == QDialog::Accepted)
        SetUnits(units);
}

void CDlgParmVal::OnButtonOk()
{
    // OK may be triggered on a dialog that was not shown yet; without the load, empty widgets
    // would be applied as the set's properties.
    if (!m_bInit)
        OnInitDialog();
    m_props.description = m_description->toPlainText();
    for (int p = 0; p < 3; ++p) {
        m_props.names[p] = m_names[p]->text();
        m_props.values[p] = m_values[p]->toPlainText();
        m_props.bases[p] = m_bases[p]->text();
    }
    // Stays false unless Apply reports success, so a failed check leaves the dialog open with the
    // texts as typed; the next OK reads all of them again.
    bool applied = false;
    kv::RunReported([&] { applied = m_props.Apply(m_doc); });
    if (applied)
        accept();
}
