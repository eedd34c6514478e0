/*
 * Edits the presence codes of the set one fullness at a time. m_codes holds a copy for every
 * fullness, while the grid shows the one numbered m_nShown. ExchangeGrid moves that one's codes
 * between the two, and OnFullnessChanged swaps the shown fullness by reading the grid back,
 * changing m_nShown and filling the grid anew. The document's set is written when OnButtonOk calls
 * Store, so leaving the dialog any other way drops the edits.
 */
#include "ladderon/ui/dlgpars.h"

#include "ladderon/ladderondoc.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/ladderonhelp.h"
#include "platform/strings.h"
#include "tabulon/grid/gridctrl.h"
#include "tabulon/grid/inplaceedit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPars::CDlgPars(CLadderonDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("130"));
    setWindowTitle(QStringLiteral("Допустимые сочетания параметров размножения"));
    auto* layout = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(QString::number(IDC_FULLNESS_NAME));
    side->addWidget(m_label);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_FULLNESS));
    m_list->setMaximumWidth(120);
    side->addWidget(m_list, 1);
    layout->addLayout(side);

    auto* main = new QVBoxLayout;
    m_grid = new CGridCtrl(0, 0, 0, 0, this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    main->addWidget(m_grid, 1);
    auto* autos = new QHBoxLayout;
    auto* autoX = new QPushButton(QStringLiteral("Автомат по X"), this);
    autoX->setObjectName(QString::number(IDC_AUTO_X));
    auto* autoY = new QPushButton(QStringLiteral("Автомат по Y"), this);
    autoY->setObjectName(QString::number(IDC_AUTO_Y));
    autos->addWidget(autoX);
    autos->addWidget(autoY);
    autos->addStretch(1);
    main->addLayout(autos);
    const ladderon::OkCancel buttons = ladderon::MakeOkCancel(this, IDC_OK, 2, QStringLiteral("Отмена"), false);
    for (QPushButton* button : {autoX, autoY, buttons.ok, buttons.cancel})
        button->setAutoDefault(false);
    main->addLayout(buttons.row);
    layout->addLayout(main, 1);

    connect(autoX, &QPushButton::clicked, this, &CDlgPars::OnAutoX);
    connect(autoY, &QPushButton::clicked, this, &CDlgPars::OnAutoY);
    connect(buttons.ok, &QPushButton::clicked, this, &CDlgPars::OnButtonOk);
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgPars::OnFullnessChanged);
    ladderon::AddHelpKey(this, kHelpContext);
    resize(640, 420);
}

void CDlgPars::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgPars::OnInitDialog()
{
    m_bInit = true;
    const CICLadderon& set = m_doc.GetSet();
    m_codes.Load(set);
    m_nShown = 0;
    // The list is filled silently: a row change now would reach OnFullnessChanged before the grid
    // has its rows and columns.
    m_list->blockSignals(true);
    m_list->clear();
    m_list->addItems(set.GetFullnesses());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->blockSignals(false);
    m_label->setText(set.GetParam3Name());

    const int sizes = m_codes.Sizes();
    const int heights = m_codes.Heights();
    m_grid->EnableTitleTips(false);
    m_grid->SetEditable(true);
    m_grid->SetMultiLine(false);
    // One extra row and column hold the headings. With 5 heights and 8 sizes the grid is 6 rows by
    // 9 columns, and the code of size 2 at height 0 stands in row 1, column 3.
    m_grid->SetRowCount(heights + 1);
    m_grid->SetColumnCount(sizes + 1);
    for (int c = 0; c <= sizes; ++c)
        m_grid->SetColumnWidth(c, 60);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetSingleRowSelection(false);
    m_grid->SetEnableSelection(false);
    for (int j = 0; j < heights; ++j)
        m_grid->SetItemText(j + 1, 0, set.GetHeights().value(j));
    for (int i = 0; i < sizes; ++i)
        m_grid->SetItemText(0, i + 1, set.GetSizes().value(i));
    ExchangeGrid(0);
}

void CDlgPars::ExchangeGrid(int direction)
{
    // A set without fullnesses has no codes to move, so nothing is read or written.
    if (m_nShown < 0 || m_nShown >= m_codes.Fullnesses())
        return;
    for (int j = 0; j < m_codes.Heights(); ++j)
        for (int i = 0; i < m_codes.Sizes(); ++i) {
            if (direction == 0)
                m_grid->SetItemText(j + 1, i + 1, kv::Sprintf(QStringLiteral("%ld"), m_codes.Code(i, j, m_nShown)));
            else
                m_codes.SetCode(i, j, m_nShown, CLadderonPresenceCodes::ParseCode(m_grid->GetItemText(j + 1, i + 1)));
        }
    if (direction == 0)
        m_grid->viewport()->repaint();
}

void CDlgPars::OnFullnessChanged(int row)
{
    // Row -1 means that the list has no current row; the shown fullness needs no exchange with
    // itself.
    if (row < 0 || row == m_nShown)
        return;
    GridKillInPlaceEdit();
    // m_nShown must still name the fullness being left here: changed a line earlier, its cells
    // would be stored under the new one.
    ExchangeGrid(1);
    m_nShown = row;
    ExchangeGrid(0);
}

void CDlgPars::OnAutoX()
{
    // The codes are worked out in m_codes, not in the cells, so the grid is refilled afterwards.
    if (m_nShown < m_codes.Fullnesses())
        m_codes.AutoX(m_nShown);
    ExchangeGrid(0);
}

void CDlgPars::OnAutoY()
{
    if (m_nShown < m_codes.Fullnesses())
        m_codes.AutoY(m_nShown);
    ExchangeGrid(0);
}

void CDlgPars::OnButtonOk()
{
    if (!m_bInit)
        OnInitDialog();
    GridKillInPlaceEdit();
    // Reading back the shown fullness is enough, as OnFullnessChanged has read each other one when
    // it was left.
    ExchangeGrid(1);
    m_codes.Store(m_doc.GetSet());
    accept();
}

void CDlgPars::keyPressEvent(QKeyEvent* event)
{
    // What the focused window left of Enter and Esc ends here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Passed on to QDialog, Esc would reject the dialog and Enter could click a default
        // button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
