/*
 * Asks the user for the parameters of a table, first for its names and then for the rules of its
 * headers. The caller fills public members before the dialog is shown; the first showEvent copies
 * them into the controls through OnInitDialog, so later changes to them do not reach the controls
 * by themselves. The first dialog checks the names and writes them with the dimensions into the
 * caller's table, while the second leaves its answer in its own members for the caller to read
 * after acceptance. In the second dialog a spin click or a box losing focus goes through ReadData,
 * the rule functions and ShowData, so the strings and the edit boxes agree again afterwards.
 */
#include "model/ui/dlgtablevar.h"

#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/tablevar.h"
#include "model/tablevarrules.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Enter and Esc go to the focused control as characters and keep the
// dialog open.
bool IsEnterOrEsc(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
}

} // namespace

CDlgNewTableVar::CDlgNewTableVar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры новой формулы табличного типа"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QGroupBox(QStringLiteral("Стандартные параметры таблицы"), this);
    auto* groupLayout = new QGridLayout(m_group);
    for (int i = 0; i < 6; ++i) {
        m_standard[i] = new QPushButton(m_group);
        // Push buttons inside a QDialog are auto-default, so without this Enter could press one of
        // them and choose a parameter by accident.
        m_standard[i]->setAutoDefault(false);
        // Fills column by column: 0 to 2 are the single-name buttons on the left, 3 to 5 the pairs
        // on the right. Button 4 lands in row 1, column 1.
        groupLayout->addWidget(m_standard[i], i % 3, i / 3);
        connect(m_standard[i], &QPushButton::clicked, this, [this, i] { OnStandard(i); });
    }
    m_swap = new QCheckBox(QStringLiteral("Переставить параметры"), m_group);
    groupLayout->addWidget(m_swap, 3, 0, 1, 2);
    layout->addWidget(m_group);
    auto* free = new QGroupBox(QStringLiteral("Произвольные  параметры"), this);
    auto* freeLayout = new QVBoxLayout(free);
    m_firstLabel = new QLabel(QStringLiteral("Первый параметр таблицы"), free);
    m_first = new QComboBox(free);
    m_first->setEditable(true);
    m_allow = new QCheckBox(QStringLiteral("Разрешить второй параметр таблицы"), free);
    m_secondLabel = new QLabel(QStringLiteral("Второй параметр таблицы"), free);
    m_second = new QComboBox(free);
    m_second->setEditable(true);
    // A name is taken as typed: a completion would turn "П1" into "П10".
    m_first->setCompleter(nullptr);
    m_second->setCompleter(nullptr);
    for (QWidget* w : {static_cast<QWidget*>(m_firstLabel), static_cast<QWidget*>(m_first),
                       static_cast<QWidget*>(m_allow), static_cast<QWidget*>(m_secondLabel),
                       static_cast<QWidget*>(m_second)})
        freeLayout->addWidget(w);
    layout->addWidget(free);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgNewTableVar::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The flag is updated before UpdateControls runs, because that method reads the members and
    // not the check boxes.
    connect(m_allow, &QCheckBox::toggled, this, [this](bool on) {
        m_bAllowSecond = on ? 1 : 0;
        UpdateControls();
    });
    connect(m_swap, &QCheckBox::toggled, this, [this](bool on) {
        m_bSwap = on ? 1 : 0;
        UpdateControls();
    });
}

void CDlgNewTableVar::showEvent(QShowEvent* event)
{
    // Runs before the base handler so the controls are filled when the dialog appears. The guard
    // keeps a second show from wiping what the user typed.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgNewTableVar::keyPressEvent(QKeyEvent* event)
{
    // The base class would press the default button on Enter and reject on Escape, so both keys
    // have to stop here.
    if (IsEnterOrEsc(event))
        return;
    QDialog::keyPressEvent(event);
}

// Fills both lists with the same candidates. With formulas at hand they come from
// TableParamCandidates for the current record, otherwise they are just the standard names that are
// not empty.
void CDlgNewTableVar::OnInitDialog()
{
    m_bInit = true;
    QStringList names;
    if (m_pFormulas != nullptr)
        names = TableParamCandidates(m_arStandardNames, *m_pFormulas, m_pFormulas->GetCurRecord());
    else
        for (const QString& name : m_arStandardNames)
            if (!name.isEmpty())
                names << name;
    m_first->clear();
    m_second->clear();
    m_first->addItems(names);
    m_second->addItems(names);
    // Adding items to an empty combo box selects the first one. Index -1 clears the edit text
    // again, so a name is used only if the user picks or types it.
    m_first->setCurrentIndex(-1);
    m_second->setCurrentIndex(-1);
    // The buttons need exactly three standard names. With another count the whole group is hidden,
    // and the texts that UpdateControls still sets inside it are not seen.
    if (m_arStandardNames.size() == 3) {
        for (int i = 0; i < 3; ++i)
            m_standard[i]->setText(QStringLiteral("Только \"%1\"").arg(Name(i)));
    } else {
        m_group->hide();
    }
    {
        // Keeps the toggled handlers quiet while the boxes take over the members; the single
        // UpdateControls call below then does the work for both.
        const QSignalBlocker a(m_allow), b(m_swap);
        m_allow->setChecked(m_bAllowSecond != 0);
        m_swap->setChecked(m_bSwap != 0);
    }
    UpdateControls();
}

void CDlgNewTableVar::UpdateControls()
{
    m_firstLabel->setText(m_bAllowSecond ? QStringLiteral("Первый параметр таблицы")
                                         : QStringLiteral("Параметр таблицы"));
    m_secondLabel->setVisible(m_bAllowSecond != 0);
    m_second->setVisible(m_bAllowSecond != 0);
    // accept reads the second box whether or not it is visible, so a name typed before the
    // permission was withdrawn must not linger there.
    if (!m_bAllowSecond)
        m_second->setEditText(QString());
    // Row i gives the two names behind button 3 + i. Button 4 uses row 1, names 0 and 2, and shows
    // them as 2 and 0 when the swap is on.
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        QString a = Name(pairs[i][0]), b = Name(pairs[i][1]);
        if (m_bSwap)
            std::swap(a, b);
        m_standard[3 + i]->setText(QStringLiteral("\"%1\" и \"%2\"").arg(a, b));
        m_standard[3 + i]->setVisible(!(a.isEmpty() && b.isEmpty()));
        m_standard[i]->setVisible(!Name(i).isEmpty());
    }
}

// Puts the names of the pressed button into the edit boxes and then calls accept, so a standard
// choice passes the same check as typed names. If the check fails, the dialog stays open with the
// boxes filled.
void CDlgNewTableVar::OnStandard(int button)
{
    if (button < 3) {
        m_first->setEditText(Name(button));
    } else {
        // Must keep the order of the table in UpdateControls, and swap in the same way, or a
        // button would enter other names than its caption shows.
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        QString a = Name(pairs[button - 3][0]), b = Name(pairs[button - 3][1]);
        if (m_bSwap)
            std::swap(a, b);
        m_first->setEditText(a);
        m_second->setEditText(b);
    }
    accept();
}

void CDlgNewTableVar::accept()
{
    // Both pointers are dereferenced below, so without them OK does nothing and the dialog stays
    // open.
    if (m_pCalculator == nullptr || m_pTableVar == nullptr)
        return;
    const QString first = m_first->currentText();
    const QString second = m_second->currentText();
    // The definition of the current record goes into the check of the names. A record index
    // outside the table gives an empty definition instead of a read out of range.
    const QString def = m_pFormulas != nullptr && m_pFormulas->GetCurRecord() >= 0
                            && m_pFormulas->GetCurRecord() < m_pFormulas->GetNumRecords()
                          ? m_pFormulas->GetText(m_pFormulas->GetCurRecord(), CICFormulas::fldDef)
                          : QString();
    const CICTableParamCheck check = CheckNewTableParams(first, second, m_bAllowSecond != 0, def, *m_pCalculator);
    // Nothing has been written to the table yet, so a failed check leaves it as it was. The focus
    // moves to the box that the check names, 0 being the first.
    if (!check.Passed()) {
        kv::MessageBox(check.message);
        (check.box == 0 ? m_first : m_second)->setFocus();
        return;
    }
    m_pTableVar->SetParam2Name(second);
    // Without a second name the table gets a single column: the default 2 by 2 becomes 2 by 1.
    if (second.isEmpty())
        m_nColumns = 1;
    m_pTableVar->SetDimensions(m_nRows, m_nColumns);
    m_pTableVar->SetParam1Name(first);
    QDialog::accept();
}

// ---------------------------------------------------------------- rules

CDlgTableGenerate::CDlgTableGenerate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Правила изменения заголовков таблицы"));
    auto* layout = new QGridLayout(this);
    const char* captions[4] = {"Шаг изменения:", "Минимальное значение:", "Максимальное значение:",
                               "Ширина диапазона:"};
    // Each parameter takes three grid columns, for captions, values and spin buttons, so the
    // second one starts at column 3. Rows 2 to 5 follow the order of the Box enumeration.
    for (int p = 0; p < 2; ++p) {
        const int col = p * 3;
        m_nameCaption[p] = new QLabel(p == 0 ? QStringLiteral("Первый параметр таблицы:")
                                             : QStringLiteral("Второй параметр таблицы:"), this);
        layout->addWidget(m_nameCaption[p], 0, col);
        m_nameLabel[p] = new QLabel(this);
        layout->addWidget(m_nameLabel[p], 0, col + 1);
        m_valueCaption[p] = new QLabel(QStringLiteral("Текущее значение:"), this);
        layout->addWidget(m_valueCaption[p], 1, col);
        m_valueLabel[p] = new QLabel(this);
        layout->addWidget(m_valueLabel[p], 1, col + 1);
        for (int b = 0; b < 4; ++b) {
            m_boxCaption[p][b] = new QLabel(QString::fromUtf8(captions[b]), this);
            layout->addWidget(m_boxCaption[p][b], 2 + b, col);
            m_edit[p][b] = new QLineEdit(this);
            // Leaving an edit box is noticed only through this filter; see eventFilter.
            m_edit[p][b]->installEventFilter(this);
            layout->addWidget(m_edit[p][b], 2 + b, col + 1);
            auto* spins = new QVBoxLayout;
            for (int d = 0; d < 2; ++d) {
                m_spin[p][b][d] = new QToolButton(this);
                m_spin[p][b][d]->setArrowType(d == 0 ? Qt::UpArrow : Qt::DownArrow);
                spins->addWidget(m_spin[p][b][d]);
                // The indexes are captured by value, since the loop variables are gone when a
                // click arrives. The upper arrow, d == 0, passes +1 and the lower one -1.
                connect(m_spin[p][b][d], &QToolButton::clicked, this, [this, p, b, d] { OnChange(p, b, d == 0 ? 1 : -1); });
            }
            layout->addLayout(spins, 2 + b, col + 2);
        }
        // The list-mode bounds take the places of the minimum and maximum.
        m_from[p] = new QComboBox(this);
        m_to[p] = new QComboBox(this);
        layout->addWidget(m_from[p], 2 + boxMin, col + 1);
        layout->addWidget(m_to[p], 2 + boxMax, col + 1);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    layout->addWidget(ok, 9, 0);
    layout->addWidget(cancel, 9, 1);
    connect(ok, &QPushButton::clicked, this, &CDlgTableGenerate::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgTableGenerate::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgTableGenerate::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEsc(event))
        return;
    QDialog::keyPressEvent(event);
}

// A box that loses the focus is treated as a change by zero, which puts a typed value through the
// same limits as a spin click. The event is not consumed, so the edit box still handles its own
// loss of focus.
bool CDlgTableGenerate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (int p = 0; p < 2; ++p)
            for (int b = 0; b < 4; ++b)
                if (object == m_edit[p][b])
                    OnChange(p, b, 0);
    return QDialog::eventFilter(object, event);
}

void CDlgTableGenerate::OnInitDialog()
{
    m_bInit = true;
    // Replaces whatever m_dSpin held before; the increment depends on the units alone.
    m_dSpin = RuleSpinIncrement(m_nUnits);
    for (int p = 0; p < 2; ++p) {
        const bool present = m_bPresent[p] != 0;
        const bool numeric = present && !m_bList[p];
        m_nameLabel[p]->setText(m_strName[p]);
        m_valueLabel[p]->setText(m_strCurrent[p]);
        m_nameLabel[p]->setVisible(present);
        m_valueLabel[p]->setVisible(present);
        m_nameCaption[p]->setVisible(present);
        m_valueCaption[p]->setVisible(present);
        for (int b = 0; b < 4; ++b) {
            // The minimum and maximum captions serve the edit boxes as well as the list combos, so
            // they show for either kind of parameter. Step and width have a meaning only for
            // numbers.
            m_boxCaption[p][b]->setVisible(b == boxMin || b == boxMax ? present : numeric);
            m_edit[p][b]->setVisible(numeric);
            m_spin[p][b][0]->setVisible(numeric);
            m_spin[p][b][1]->setVisible(numeric);
        }
        const bool list = present && m_bList[p];
        m_from[p]->setVisible(list);
        m_to[p]->setVisible(list);
        if (list) {
            // An unknown current index (-1) becomes 0, and an empty list also gives 0, so the
            // bounds passed to clamp stay in order. The lower combo offers the values up to the
            // current one and the upper combo those from it on, which keeps the current value
            // inside the range. With five values and cur = 2 they hold 0 to 2 and 2 to 4.
            const int cur = std::clamp(m_nCur[p], 0, std::max(0, int(m_arValues[p].size()) - 1));
            m_from[p]->clear();
            m_from[p]->addItems(m_arValues[p].mid(0, cur + 1));
            m_from[p]->setCurrentIndex(m_nLow[p] < 0 ? cur : m_nLow[p]);
            m_to[p]->clear();
            m_to[p]->addItems(m_arValues[p].mid(cur));
            // The upper combo starts at cur, so the list index is shifted: a high index of 4 with
            // cur = 2 selects entry 2. A negative index selects the current value.
            m_to[p]->setCurrentIndex(m_nHigh[p] < 0 ? 0 : m_nHigh[p] - cur);
        }
    }
    ShowData();
    // As small as what is shown.
    adjustSize();
}

// Takes over all the boxes and not just the changed one, because the ShowData that follows in
// OnChange rewrites all of them and would discard text not yet read.
void CDlgTableGenerate::ReadData()
{
    for (int p = 0; p < 2; ++p) {
        m_strStep[p] = m_edit[p][boxStep]->text();
        m_strMin[p] = m_edit[p][boxMin]->text();
        m_strMax[p] = m_edit[p][boxMax]->text();
        m_strWidth[p] = m_edit[p][boxWidth]->text();
    }
}

void CDlgTableGenerate::ShowData()
{
    for (int p = 0; p < 2; ++p) {
        m_edit[p][boxStep]->setText(m_strStep[p]);
        m_edit[p][boxMin]->setText(m_strMin[p]);
        m_edit[p][boxMax]->setText(m_strMax[p]);
        m_edit[p][boxWidth]->setText(m_strWidth[p]);
    }
}

// Chooses the string, the change and the limits for one box, applies them and then adjusts the
// bounds as a whole. Minimum and maximum move by the step entered for that parameter, step and
// width by m_dSpin. With a step of 2 and a current value of 10, an up click on the minimum passes
// a change of +2 and an upper limit of 10.
void CDlgTableGenerate::OnChange(int p, int box, int direction)
{
    ReadData();
    const double step = ReadUserNumber(m_strStep[p]);
    QString* text = nullptr;
    double change = 0;
    QString lower, upper;
    switch (box) {
    case boxStep:
        text = &m_strStep[p];
        change = direction * m_dSpin;
        lower = QStringLiteral("0");
        break;
    case boxMin:
        text = &m_strMin[p];
        change = direction * step;
        upper = m_strCurrent[p];
        break;
    case boxMax:
        text = &m_strMax[p];
        change = direction * step;
        lower = m_strCurrent[p];
        break;
    // The width may grow only as far as the step.
    default:
        text = &m_strWidth[p];
        change = direction * m_dSpin;
        lower = QStringLiteral("0");
        upper = m_strStep[p];
        break;
    }
    *text = ApplySpinRule(*text, change, lower, upper, m_nDecimals);
    // Runs after a change of any box, because the bounds are set in relation to the step, the
    // current value and the width.
    SnapRuleBounds(m_strStep[p], m_strCurrent[p], m_strWidth[p], m_strMin[p], m_strMax[p], m_nDecimals);
    ShowData();
}

// For list parameters the combo choices are turned back into indexes of m_arValues and into the
// minimum and maximum texts. Numeric parameters keep the strings that ReadData took from the
// boxes.
void CDlgTableGenerate::accept()
{
    ReadData();
    for (int p = 0; p < 2; ++p) {
        if (!m_bList[p])
            continue;
        m_nLow[p] = m_from[p]->currentIndex();
        if (m_nLow[p] >= 0 && m_nLow[p] < m_arValues[p].size())
            m_strMin[p] = m_arValues[p][m_nLow[p]];
        // Undoes the shift made in OnInitDialog: with m_nCur = 2, entry 1 of the upper combo is
        // value 3. An empty combo has index -1 and leaves the maximum text unchanged.
        m_nHigh[p] = m_to[p]->currentIndex() + std::max(m_nCur[p], 0);
        if (m_to[p]->currentIndex() >= 0 && m_nHigh[p] < m_arValues[p].size())
            m_strMax[p] = m_arValues[p][m_nHigh[p]];
    }
    QDialog::accept();
}
