/*
 * Lets the user pick combinations of size, height and fullness, either one by typing or choosing
 * three values, or on a grid of heights by sizes with one page per fullness. Both dialogs read
 * their inputs on the first show, so the caller must fill the members before that, and hand back
 * the choice in accept. In the grid dialog clicks go to m_state, which holds the marks, and the
 * cells are then recoloured from it. Column widths are refitted on every resize, and the width
 * settings go to the profile as soon as they are applied.
 */
#include "model/ui/dlgtrio.h"

#include "model/ladderon.h"
#include "model/model.h"
#include "model/ui/modeluicommon.h"
#include "platform/profile.h"
#include "platform/ui/helpwindow.h"
#include "platform/strings.h"
#include "settings/ui/dlggrid.h"
#include "tabulon/grid/gridctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The spelling is part of the key of the stored settings: changing it would lose the widths users
// have saved.
const QString kSection = QStringLiteral("DlgChoiseTrio");
enum : unsigned { IDS_WIDTH_PROMPT = 18525, IDS_WIDTH_BUTTON = 18526 };

} // namespace

// ---------------------------------------------------------------- one trio

CICDlgChangeTrioDef::CICDlgChangeTrioDef(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Задание размера, роста и полноты"));
    kv::SetHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    // Placeholder captions, replaced by the set's own parameter names in OnInitDialog when there
    // is a set with sizes.
    const char* texts[] = {"Параметр1", "Параметр2", "Параметр3"};
    for (int i = 0; i < 3; ++i) {
        m_label[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        m_combo[i] = new QComboBox(this);
        m_combo[i]->setEditable(true);
        m_combo[i]->setInsertPolicy(QComboBox::NoInsert);
        m_combo[i]->setCompleter(nullptr);   // the value as typed
        layout->addWidget(m_label[i], 0, i);
        layout->addWidget(m_combo[i], 1, i);
    }
    layout->addWidget(kvmodelui::OkCancel(this), 2, 0, 1, 3);
}

void CICDlgChangeTrioDef::showEvent(QShowEvent* event)
{
    // A dialog hidden and shown again keeps what was typed; a second initialisation would
    // overwrite it.
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgChangeTrioDef::OnInitDialog()
{
    m_bInit = true;
    // With no set the boxes stay empty but editable, and accept still stores whatever is typed.
    if (m_pLadderon == nullptr || m_pLadderon->GetLadderon().GetSizeCount() < 1)
        return;
    const CICLadderon& set = m_pLadderon->GetLadderon();
    m_label[0]->setText(set.GetParam1Name());
    m_label[1]->setText(set.GetParam2Name());
    m_label[2]->setText(set.GetParam3Name());
    const QStringList* lists[] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    // Both ends of each range are inclusive indices into the matching list.
    const int range[3][2] = {{m_pLadderon->GetIndex(CICModelLadderon::minSize), m_pLadderon->GetIndex(CICModelLadderon::maxSize)},
                             {m_pLadderon->GetIndex(CICModelLadderon::minHeight), m_pLadderon->GetIndex(CICModelLadderon::maxHeight)},
                             {m_pLadderon->GetIndex(CICModelLadderon::minFullness), m_pLadderon->GetIndex(CICModelLadderon::maxFullness)}};
    for (int p = 0; p < 3; ++p) {
        QStringList values;
        // The range is clamped to the list: for -1..2 the values 0, 1 and 2 are taken, a maximum
        // past the end stops at the last value, and a negative maximum leaves the box empty.
        for (int i = std::max(range[p][0], 0); i <= range[p][1] && i < lists[p]->size(); ++i)
            values << (*lists[p])[i];
        // Size keeps the set's order; height and fullness are sorted.
        if (p > 0)
            values.sort();
        m_combo[p]->clear();
        m_combo[p]->addItems(values);
        // Searched in the finished list, because sorting and the range's start have shifted the
        // values from their indices in the set.
        int selected = -1;
        for (int i = 0; i < values.size(); ++i)
            if (values[i].compare(m_TrioDef.GetValue(p), Qt::CaseInsensitive) == 0) {
                selected = i;
                break;
            }
        // Filling an empty box makes its first item current. Setting -1 undoes that, so a value
        // outside the range shows as blank and not as some other value.
        m_combo[p]->setCurrentIndex(selected);
        if (selected < 0)
            m_combo[p]->setEditText(QString());
    }
}

void CICDlgChangeTrioDef::accept()
{
    // The texts are stored as typed, without a check against the lists. On Cancel m_TrioDef stays
    // as the caller set it.
    m_TrioDef.Set(m_combo[0]->currentText(), m_combo[1]->currentText(), m_combo[2]->currentText());
    QDialog::accept();
}

// ---------------------------------------------------------------- trio grid

CICDlgChoiseTrio::CICDlgChoiseTrio(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор размеров"));
    setSizeGripEnabled(true);
    auto* layout = new QGridLayout(this);
    m_grid = new CGridCtrl(0, 0, 0, 0, this);
    m_pageLabel = new QLabel(this);
    m_pages = new QListWidget(this);
    m_fixed = new QCheckBox(QStringLiteral("Фиксированная ширина колонки"), this);
    m_width = new QPushButton(QStringLiteral("Ширина"), this);
    auto* base = new QPushButton(QStringLiteral("Базовый"), this);
    layout->addWidget(m_grid, 0, 0, 4, 1);
    layout->addWidget(m_pageLabel, 0, 1);
    layout->addWidget(m_pages, 1, 1);
    layout->addWidget(base, 2, 1);
    layout->addWidget(m_fixed, 4, 0);
    layout->addWidget(m_width, 4, 1);
    layout->addWidget(kvmodelui::OkCancel(this), 5, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The grid takes every key: Escape still closes the dialog.
    new CGridDialogKeys(this, m_grid);
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int row, int column) {
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        if (code == GVN_LCLICK)
            OnGridClick(row, column, false, ctrl);
        else if (code == GVN_RCLICK)
            OnGridClick(row, column, true, ctrl);
    });
    connect(m_pages, &QListWidget::currentRowChanged, this, &CICDlgChoiseTrio::OnPageChanged);
    connect(base, &QPushButton::clicked, this, &CICDlgChoiseTrio::OnBase);
    connect(m_fixed, &QCheckBox::toggled, this, &CICDlgChoiseTrio::OnFixedWidth);
    connect(m_width, &QPushButton::clicked, this, &CICDlgChoiseTrio::OnWidthButton);
    // The viewport also changes size without the dialog doing so, when a scroll bar comes or goes;
    // resizeEvent does not see that, eventFilter does.
    m_grid->viewport()->installEventFilter(this);
}

void CICDlgChoiseTrio::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CICDlgChoiseTrio::OnInitDialog()
{
    m_bInit = true;
    m_bFixedWidth = kv::GetProfileInt(kSection, QStringLiteral("GradColWidthFixed"), 0);
    m_nColumnWidth = kv::GetProfileInt(kSection, QStringLiteral("GradColWidth"), 50);
    // The grid then keeps zero columns, which is what resizeEvent and eventFilter test before
    // fitting.
    if (m_pLadderon == nullptr)
        return;
    m_state.Init(*m_pLadderon, m_arTrios, m_TrioDef, m_nBaseSize, m_nBaseHeight, m_nBaseFullness, m_bMultiChoise);
    {
        // Keeps OnPageChanged from running while the grid has no rows or columns yet.
        const QSignalBlocker block(m_pages);
        m_pages->clear();
        m_pages->addItems(m_pLadderon->GetFullnesses());
        m_pages->setCurrentRow(m_state.GetPage());
    }
    m_pageLabel->setText(m_pLadderon->GetParam3Name());
    // The fullness list as wide as its values and the buttons beside it:
    // the room goes to the grid.
    int listWidth = m_pageLabel->sizeHint().width();
    for (const QString& value : m_pLadderon->GetFullnesses())
        listWidth = std::max(listWidth, m_pages->fontMetrics().horizontalAdvance(value));
    listWidth += 2 * m_pages->frameWidth() + m_pages->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // findChildren also descends into nested widgets; indexOf keeps just the buttons laid out
    // directly in this dialog. m_width is left out, as ApplyColumnWidth changes its caption later.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != m_width && layout()->indexOf(button) >= 0)
            listWidth = std::max(listWidth, button->sizeHint().width());
    m_pages->setMaximumWidth(listWidth);
    {
        // Without the blocker a saved check mark would run OnFixedWidth, and so ApplyColumnWidth,
        // before the columns exist.
        const QSignalBlocker block(m_fixed);
        m_fixed->setChecked(m_bFixedWidth != 0);
    }
    m_grid->InitTipsAndDrop();
    m_grid->SetGridColor(0);
    m_grid->SetEditable(false);
    m_grid->EnableTitleTips(false);
    // Row 0 and column 0 hold the headings, so cell (row, column) stands for height row - 1 and
    // size column - 1. m_state is given the grid's numbers, not the list indices.
    m_grid->SetRowCount(m_state.GetHeightCount() + 1);
    m_grid->SetColumnCount(m_state.GetSizeCount() + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetSingleRowSelection(false);
    m_grid->EnableSelection(false);
    m_grid->SetMouseClickNotify(true);
    for (int i = 0; i < m_state.GetSizeCount(); ++i)
        m_grid->SetItemText(0, i + 1, m_pLadderon->GetSizes()[i]);
    for (int j = 0; j < m_state.GetHeightCount(); ++j)
        m_grid->SetItemText(j + 1, 0, m_pLadderon->GetHeights()[j]);
    // The order matters: FitToGrid measures the widths the texts need, and ApplyColumnWidth then
    // stretches the columns over the size the dialog got.
    m_grid->AutoSizeColumns();
    FitToGrid();
    ApplyColumnWidth();
    ShowPage();
}

void CICDlgChoiseTrio::FitToGrid()
{
    // The dialog opens large enough to show every size and height whole, as
    // far as the screen allows.
    int width = 2 * m_grid->frameWidth();
    for (int column = 0; column < m_grid->GetColumnCount(); ++column)
        width += m_grid->GetColumnWidth(column);
    int height = 2 * m_grid->frameWidth();
    for (int row = 0; row < m_grid->GetRowCount(); ++row)
        height += m_grid->GetRowHeight(row);
    QSize limit(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    if (const QScreen* screen = this->screen())
        limit = screen->availableGeometry().size() * 9 / 10;
    // The layout gives the grid its share only once the dialog has its size.
    for (int pass = 0; pass < 2; ++pass) {
        if (QLayout* grid = layout())
            grid->activate();
        const QSize missing(std::max(0, width - m_grid->width()), std::max(0, height - m_grid->height()));
        // isEmpty is true when just one side is zero, so a shortage of 200 by 0 must still go on
        // to the resize.
        if (missing.isEmpty() && missing.width() == 0 && missing.height() == 0)
            return;
        resize((size() + missing).boundedTo(limit).expandedTo(size()));
    }
}

void CICDlgChoiseTrio::FitColumns()
{
    // Stretched to the grid's width from their texts' widths, never below
    // them: stretching widths a fixed width left would keep its excess.
    m_grid->AutoSizeColumns();
    m_grid->ExpandColumnsToFit();
    for (int column = 0; column < m_grid->GetColumnCount(); ++column) {
        int text = 0;
        for (int row = 0; row < m_grid->GetRowCount(); ++row)
            if (row == 0 || column == 0)
                text = std::max(text, m_grid->GetCellExtent(row, column).width());
        // If fitting leaves 40 for a heading that needs 48, the column goes back to 48, even if
        // the grid then has to scroll.
        if (m_grid->GetColumnWidth(column) < text)
            m_grid->SetColumnWidth(column, text);
    }
}

void CICDlgChoiseTrio::ShowPage()
{
    for (int row = 1; row <= m_state.GetHeightCount(); ++row)
        for (int column = 1; column <= m_state.GetSizeCount(); ++column)
            m_grid->SetItemBkColour(row, column, m_state.GetCellColour(row, column));
    m_grid->viewport()->update();
}

void CICDlgChoiseTrio::OnGridClick(int row, int column, bool right, bool ctrl)
{
    // The cell is passed on as the grid reports it, headings included; nothing here limits it to
    // data cells.
    if (right)
        m_state.RightClick(row, column, ctrl);
    else
        m_state.LeftClick(row, column, ctrl);
    ShowPage();
}

void CICDlgChoiseTrio::OnBase()
{
    m_state.MarkBase();
    // The page is read back after MarkBase so that the list follows the state. ShowPage is called
    // directly, since the marks need redrawing even when the page stays the same.
    const QSignalBlocker block(m_pages);
    m_pages->setCurrentRow(m_state.GetPage());
    ShowPage();
}

void CICDlgChoiseTrio::OnPageChanged(int page)
{
    // The list reports -1 when it has no current row, which is not a page.
    if (page < 0 || page == m_state.GetPage())
        return;
    m_state.SetPage(page);
    ShowPage();
}

void CICDlgChoiseTrio::ApplyColumnWidth()
{
    // Zero means no fixed width; resizeEvent and eventFilter go by this value, not by the check
    // box.
    m_nFixedWidth = m_bFixedWidth ? m_nColumnWidth : 0;
    FitColumns();
    // The fixed width works as a lower bound judged by column 0. With 50 set, a fitted 62 stays,
    // while a fitted 41 puts all columns at 50. FitColumns has to come first, or going from 80 to
    // 50 would still find the old 80.
    if (m_nFixedWidth > 0 && m_grid->GetColumnWidth(0) < m_nFixedWidth) {
        for (int column = 0; column <= m_state.GetSizeCount() && column < m_grid->GetColumnCount(); ++column)
            m_grid->SetColumnWidth(column, m_nFixedWidth);
        m_grid->viewport()->update();
    }
    m_width->setText(kv::FormatStr(IDS_WIDTH_BUTTON, m_nColumnWidth));
    m_width->setVisible(m_bFixedWidth != 0);
    // Saved at once, so Cancel does not take it back. The number is kept while the fixed width is
    // off and returns when it is switched on again.
    kv::WriteProfileInt(kSection, QStringLiteral("GradColWidth"), m_nColumnWidth);
    kv::WriteProfileInt(kSection, QStringLiteral("GradColWidthFixed"), m_bFixedWidth);
}

void CICDlgChoiseTrio::OnFixedWidth(bool on)
{
    m_bFixedWidth = on ? 1 : 0;
    ApplyColumnWidth();
}

void CICDlgChoiseTrio::OnWidthButton()
{
    double value = m_nColumnWidth;
    const QString text = kv::LoadStr(IDS_WIDTH_PROMPT);
    if (!kvmodelui::AskNumber(this, text, text, value))
        return;
    // Rounded to whole pixels, halves away from zero: 52.5 gives 53.
    m_nColumnWidth = int(std::lround(value));
    ApplyColumnWidth();
}

void CICDlgChoiseTrio::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Qt can deliver a resize before the first showEvent, when the grid is not filled yet.
    if (!m_bInit || m_grid->GetColumnCount() == 0)
        return;
    FitColumns();
    m_grid->AutoSizeRows();
    // FitColumns has just discarded the fixed width, so it is applied again by the same test as in
    // ApplyColumnWidth.
    if (m_nFixedWidth > 0 && m_grid->GetColumnWidth(0) < m_nFixedWidth)
        for (int column = 0; column < m_grid->GetColumnCount(); ++column)
            m_grid->SetColumnWidth(column, m_nFixedWidth);
}

bool CICDlgChoiseTrio::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll bar that wider columns needed goes only after they are
    // stretched: the width it frees is shared out then.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize && m_bInit && m_nFixedWidth == 0
        && m_grid->GetColumnCount() > 0)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void CICDlgChoiseTrio::accept()
{
    m_state.Apply();
    const int chosen = m_state.GetChosenTrioIndex();
    // Null after OK is a normal result: in multiple choice, or when no trio is chosen. Otherwise
    // it is the entry of m_arTrios itself, so the index must be read after Apply and match that
    // array.
    m_pChosenTrio = m_bMultiChoise || chosen < 0 ? nullptr : m_arTrios[size_t(chosen)];
    QDialog::accept();
}
