/*
 * Gives the settings pages their common behaviour and keeps the one shared set of pickers they
 * call. A derived page adds its controls, each registered under a number, and the first activation
 * runs OnInitDialog with m_bLoading set, so that values copied in do not mark the page. Later
 * edits by the user end in SetModified, which signals a change of state. Bound fields run through
 * one table: LoadBound copies members to controls, StoreBound checks the numbers and then writes
 * everything back. Pickers are looked up at the click, so one installed later serves pages already
 * built.
 */
#include "settings/ui/proppage.h"

#include "geometry/helpers.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/ui/dlgcommongraphic.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kv {

namespace {

// Red sits in the lowest byte: 0x000000FF gives QColor(255, 0, 0). The top byte is ignored.
QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

SettingsPickers SystemPickers()
{
    // Members not set below stay empty functions. Calling an empty std::function throws, so such a
    // picker has to be tested before use.
    SettingsPickers p;
    p.colour = [](uint32_t& colour) {
        const QColor chosen = QColorDialog::getColor(ToQColor(colour));
        // Cancel comes back as an invalid colour; the caller's value is then left as it was.
        if (!chosen.isValid())
            return false;
        // The inverse of ToQColor: red 0x12, green 0x34, blue 0x56 give 0x00563412. Alpha is
        // dropped, so the top byte is 0.
        colour = uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
        return true;
    };
    p.folder = [](const QString& title, QString& folder) {
        // The folder passed in is where the dialog starts; an empty answer means Cancel.
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, folder);
        if (chosen.isEmpty())
            return false;
        folder = chosen;
        return true;
    };
    p.file = [](const QString& title, const QString& filter, QString& path) {
        // Programs here have no ".exe": the program pattern lists every file.
        const bool programs = filter.compare(QLatin1String("*.exe"), Qt::CaseInsensitive) == 0;
        // Just a filter that is "*.exe" as a whole, in either case, is replaced. A longer one such
        // as "*.exe;;*.*" goes to the dialog unchanged.
        const QString chosen = QFileDialog::getOpenFileName(nullptr, title, path, programs ? QStringLiteral("*") : filter);
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    };
    p.font = [](QString& face, double& points) {
        bool ok = false;
        QFont initial(face);
        // Qt wants a point size above 0; for 0 or less the font keeps its default size.
        if (points > 0)
            initial.setPointSizeF(points);
        // On Cancel getFont returns the initial font, a valid one, so ok is what tells the two
        // outcomes apart.
        const QFont chosen = QFontDialog::getFont(&ok, initial);
        if (!ok)
            return false;
        face = chosen.family();
        points = chosen.pointSizeF();
        return true;
    };
    p.commonGraphic = [](CICParams& params) {
        return CICDlgCommonGraphicParams::EditSettings(params, QApplication::activeModalWidget());
    };
    return p;
}

} // namespace

SettingsPickers& CurrentSettingsPickers()
{
    // Built on the first call and handed out by reference, so an assignment through it is seen by
    // later callers.
    static SettingsPickers pickers = SystemPickers();
    return pickers;
}

SettingsPickers InstallSettingsPickers(const SettingsPickers& pickers)
{
    // Copied before the overwrite: the caller gets the earlier pickers and can install them again
    // when done.
    SettingsPickers old = CurrentSettingsPickers();
    CurrentSettingsPickers() = pickers;
    return old;
}

QString SwatchStyle(uint32_t colour)
{
    // QColor::name() writes #rrggbb, so 0x000000FF becomes "background-color: #ff0000;".
    return QStringLiteral("background-color: %1;").arg(ToQColor(colour).name());
}

void ShowPageHelp(QWidget* sheet, QWidget* page)
{
    if (sheet == nullptr || page == nullptr)
        return;
    // The page may sit in a scroll area: the first widget down from the
    // tab's that has a topic.
    unsigned context = page->property("helpContext").toUInt();
    // A widget without the property reads as 0. The search goes through children at every depth
    // and stops at the first topic that is not 0.
    if (context == 0)
        for (const QWidget* child : page->findChildren<QWidget*>())
            if ((context = child->property("helpContext").toUInt()) != 0)
                break;
    // When neither the page nor a child has a topic, 0 is passed on, so the topic of the page
    // shown before does not linger.
    SetHelpContext(sheet, context);
}

} // namespace kv

CICPropPage::CICPropPage(unsigned idd, unsigned helpTopic, QWidget* parent)
    : QWidget(parent), m_nIDD(idd), m_nHelpTopic(helpTopic)
{
    kv::SetHelpContext(this, helpTopic);
}

void CICPropPage::EnsureCreated()
{
    if (m_bCreated)
        return;
    // Set before OnInitDialog runs, so a call that comes back here from inside it returns at once
    // instead of filling the page twice.
    m_bCreated = true;
    m_bLoading = true;
    OnInitDialog();
    // Cleared outright, not restored. Code called from OnInitDialog that sets the flag for itself
    // must put the old value back, as LoadBound does, or the rest of the filling would mark the
    // page.
    m_bLoading = false;
}

void CICPropPage::OnSetActive()
{
    // The fields are filled before the signal goes out, so a receiver finds a complete page.
    EnsureCreated();
    emit activated(this);
}

void CICPropPage::SetModified(bool modified)
{
    if (m_bModified == modified)
        return;
    // Stored before the signal, so a slot that asks IsModified gets the new state. A second edit
    // of a marked page returns above without a signal.
    m_bModified = modified;
    emit modifiedChanged(modified);
}

QLineEdit* CICPropPage::Edit(int id) const
{
    // Null also when the id belongs to a control of another class, such as a check box.
    return ItemAs<QLineEdit>(id);
}

QCheckBox* CICPropPage::Check(int id) const
{
    return ItemAs<QCheckBox>(id);
}

bool CICPropPage::IsChecked(int id) const
{
    // Asking for the base class lets one method serve check boxes, radio buttons and push buttons.
    // An unknown id counts as not checked.
    auto* button = ItemAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

// setChecked emits toggled when the state changes, just as a click does, so code that fills a page
// must hold m_bLoading meanwhile.
void CICPropPage::SetChecked(int id, bool on)
{
    if (auto* button = ItemAs<QAbstractButton>(id))
        button->setChecked(on);
}

QWidget* CICPropPage::Register(int id, QWidget* widget)
{
    // A widget may be registered under two ids: both find it in m_items, while its object name is
    // the id given last.
    widget->setObjectName(QString::number(id));
    m_items.insert(id, widget);
    return widget;
}

QLineEdit* CICPropPage::AddEdit(QGridLayout* grid, int row, int id, const QString& label, int column)
{
    auto* edit = new QLineEdit(this);
    Register(id, edit);
    // With an empty label the cell left of the field stays free.
    if (!label.isEmpty())
        grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QCheckBox* CICPropPage::AddCheck(QGridLayout* grid, int row, int id, const QString& label, int column)
{
    auto* check = new QCheckBox(label, this);
    Register(id, check);
    // Spans two columns, the width of AddEdit's label and field together.
    grid->addWidget(check, row, column, 1, 2);
    return check;
}

QAbstractButton* CICPropPage::AddButton(QGridLayout* grid, int row, int id, const QString& text, int column)
{
    auto* button = new QPushButton(text, this);
    Register(id, button);
    grid->addWidget(button, row, column);
    return button;
}

QAbstractButton* CICPropPage::AddCommonGraphicButton(QGridLayout* grid, int row, CICParams& params)
{
    QAbstractButton* button = AddButton(grid, row, 4694, QStringLiteral("Графические данные"));
    // Decided once, while the page is built: a picker installed afterwards does not enable the
    // button.
    button->setEnabled(bool(kv::CurrentSettingsPickers().commonGraphic));
    // params is captured by reference and must live as long as the button can be clicked.
    connect(button, &QAbstractButton::clicked, this, [this, &params] {
        const auto& dialog = kv::CurrentSettingsPickers().commonGraphic;
        if (dialog && dialog(params))
            SetModified();
    });
    return button;
}

void CICPropPage::AddColour(QGridLayout* grid, int row, int swatchId, int buttonId, const QString& label,
                            uint32_t* colour, int column)
{
    // Takes three columns: with column 0 the label is in 0, the swatch in 1 and the button in 2.
    grid->addWidget(new QLabel(label, this), row, column);
    AddSwatch(grid, row, swatchId, buttonId, colour, column + 1);
}

void CICPropPage::AddSwatch(QGridLayout* grid, int row, int swatchId, int buttonId, uint32_t* colour, int column)
{
    // The swatch is not painted here; the page calls PaintSwatch when it copies its values in. The
    // colour pointer is kept for later clicks, so its target must outlive them.
    auto* swatch = new QLabel(this);
    swatch->setMinimumWidth(40);
    swatch->setAutoFillBackground(true);
    Register(swatchId, swatch);
    grid->addWidget(swatch, row, column);
    QAbstractButton* button = AddButton(grid, row, buttonId, QStringLiteral("..."), column + 1);
    connect(button, &QAbstractButton::clicked, this, [this, swatchId, colour] {
        // The picker works on a copy, so the target changes only after a confirmed choice.
        uint32_t chosen = *colour;
        if (!kv::CurrentSettingsPickers().colour(chosen))
            return;
        *colour = chosen;
        PaintSwatch(swatchId, chosen);
        SetModified();
    });
}

void CICPropPage::PaintSwatch(int swatchId, uint32_t colour)
{
    if (QWidget* swatch = Item(swatchId))
        swatch->setStyleSheet(kv::SwatchStyle(colour));
}

bool CICPropPage::TakeInt(int id, int& value, int min, int max)
{
    QLineEdit* edit = Edit(id);
    // A page without this field counts as success and leaves value untouched; so does TakeDouble.
    if (edit == nullptr)
        return true;
    bool ok = false;
    const long long number = kv::ParseLong(edit->text().trimmed(), &ok);
    if (!ok) {
        kv::MessageBoxId(61712, kv::MsgOk | kv::MsgIconError);
        edit->setFocus();
        return false;
    }
    // Both limits are allowed values. The test comes before the narrowing to int, and value is
    // written only after it.
    if (number < min || number > max) {
        kv::MessageBox(kv::FormatStr(61713, min, max), kv::MsgOk | kv::MsgIconError);
        edit->setFocus();
        return false;
    }
    value = int(number);
    return true;
}

bool CICPropPage::TakeDouble(int id, double& value, double min, double max)
{
    QLineEdit* edit = Edit(id);
    if (edit == nullptr)
        return true;
    bool ok = false;
    const double number = kv::ParseDouble(edit->text().trimmed(), &ok);
    if (!ok) {
        kv::MessageBoxId(61715, kv::MsgOk | kv::MsgIconError);
        edit->setFocus();
        return false;
    }
    if (number < min || number > max) {
        // The limits are turned to text first, in the same %g form SetNumber uses: 1e9 reads
        // "1e+09".
        kv::MessageBox(kv::FormatStr(61716, kv::Sprintf(QStringLiteral("%g"), min), kv::Sprintf(QStringLiteral("%g"), max)),
                       kv::MsgOk | kv::MsgIconError);
        edit->setFocus();
        return false;
    }
    value = number;
    return true;
}

void CICPropPage::SetText(int id, const QString& text)
{
    if (QLineEdit* edit = Edit(id))
        edit->setText(text);
}

void CICPropPage::SetNumber(int id, double value)
{
    // %g keeps six significant digits and drops trailing zeros: 2.50 shows as 2.5 and 1234.5678 as
    // 1234.57.
    SetText(id, kv::Sprintf(QStringLiteral("%g"), value));
}

void CICPropPage::SetReadOnly(int id, bool readOnly)
{
    if (QLineEdit* edit = Edit(id))
        edit->setReadOnly(readOnly);
}

void CICPropPage::SetShown(int id, bool shown)
{
    if (QWidget* item = Item(id))
        item->setVisible(shown);
}

void CICPropPage::MarkOnChange(int id)
{
    QWidget* item = Item(id);
    // The flag is read when the signal arrives, not when it is connected. Buttons need this, as
    // toggled also fires for SetChecked; textEdited fires for typing alone.
    auto mark = [this] {
        if (!m_bLoading)
            SetModified();
    };
    // Controls that are neither line edits nor buttons get no connection here; a page connects
    // those itself.
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        connect(edit, &QLineEdit::textEdited, this, mark);
    // A radio button marks when it is chosen, not when choosing another of
    // its group clears it.
    else if (auto* radio = qobject_cast<QRadioButton*>(item))
        connect(radio, &QAbstractButton::clicked, this, mark);
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        connect(button, &QAbstractButton::toggled, this, mark);
}

void CICPropPage::Bind(const Bound& bound, bool marks)
{
    // The member pointer is kept without its type. It must outlive the page and fit the kind: int
    // for Flag and Int, uint32_t for Bit, double for Double, QString for String.
    m_bound.push_back(bound);
    if (marks)
        MarkOnChange(bound.id);
}

QCheckBox* CICPropPage::AddFlag(QGridLayout* grid, int row, int id, const QString& label, int* member, bool marks,
                                int column)
{
    QCheckBox* check = AddCheck(grid, row, id, label, column);
    Bind({Bound::Flag, id, member}, marks);
    return check;
}

QCheckBox* CICPropPage::AddBit(QGridLayout* grid, int row, int id, const QString& label, uint32_t* word,
                               uint32_t mask, bool marks, bool inverted, int column)
{
    QCheckBox* check = AddCheck(grid, row, id, label, column);
    // The control has to be registered before Bind, because MarkOnChange finds it by its id.
    Bind({Bound::Bit, id, word, mask, inverted}, marks);
    return check;
}

QLineEdit* CICPropPage::AddInt(QGridLayout* grid, int row, int id, const QString& label, int* member, int min,
                               int max, bool marks, int column)
{
    QLineEdit* edit = AddEdit(grid, row, id, label, column);
    // A double holds each 32-bit int exactly, so StoreBound gets the same limits back.
    Bind({Bound::Int, id, member, 0, false, double(min), double(max)}, marks);
    return edit;
}

QLineEdit* CICPropPage::AddDouble(QGridLayout* grid, int row, int id, const QString& label, double* member,
                                  double min, double max, bool marks, int column)
{
    QLineEdit* edit = AddEdit(grid, row, id, label, column);
    Bind({Bound::Double, id, member, 0, false, min, max}, marks);
    return edit;
}

QLineEdit* CICPropPage::AddString(QGridLayout* grid, int row, int id, const QString& label, QString* member,
                                  bool marks, int column)
{
    QLineEdit* edit = AddEdit(grid, row, id, label, column);
    Bind({Bound::String, id, member}, marks);
    return edit;
}

void CICPropPage::LoadBound()
{
    // Restored at the end instead of cleared, so a call from within OnInitDialog does not end the
    // loading early.
    const bool loading = m_bLoading;
    m_bLoading = true;
    for (const Bound& b : m_bound) {
        switch (b.kind) {
        case Bound::Flag: SetChecked(b.id, *static_cast<int*>(b.member) != 0); break;
        case Bound::Bit:
            // With mask 0x4 and word 0x6 the box is checked, or unchecked when inverted. In a mask
            // of several bits one set bit is enough.
            SetChecked(b.id, ((*static_cast<uint32_t*>(b.member) & b.mask) != 0) != b.inverted);
            break;
        case Bound::Int: SetText(b.id, QString::number(*static_cast<int*>(b.member))); break;
        case Bound::Double: SetNumber(b.id, *static_cast<double*>(b.member)); break;
        case Bound::String: SetText(b.id, *static_cast<QString*>(b.member)); break;
        }
    }
    m_bLoading = loading;
}

bool CICPropPage::StoreBound()
{
    // One slot for each bound field, at the same index. The first pass fills them and may stop at
    // a bad field while no member has changed yet; the second pass only writes.
    std::vector<double> numbers(m_bound.size());
    for (size_t i = 0; i < m_bound.size(); ++i) {
        const Bound& b = m_bound[i];
        if (b.kind == Bound::Int) {
            int value = 0;
            if (!TakeInt(b.id, value, int(b.min), int(b.max)))
                return false;
            numbers[i] = value;
        } else if (b.kind == Bound::Double) {
            if (!TakeDouble(b.id, numbers[i], b.min, b.max))
                return false;
        }
    }
    for (size_t i = 0; i < m_bound.size(); ++i) {
        const Bound& b = m_bound[i];
        switch (b.kind) {
        case Bound::Flag: *static_cast<int*>(b.member) = IsChecked(b.id) ? 1 : 0; break;
        case Bound::Bit: {
            // The same comparison as in LoadBound, so an inverted box hands over true when it is
            // unchecked.
            SetFlagBits(static_cast<uint32_t*>(b.member), b.mask, IsChecked(b.id) != b.inverted);
            break;
        }
        case Bound::Int: *static_cast<int*>(b.member) = int(numbers[i]); break;
        case Bound::Double: *static_cast<double*>(b.member) = numbers[i]; break;
        case Bound::String: *static_cast<QString*>(b.member) = Edit(b.id)->text(); break;
        }
    }
    return true;
}
