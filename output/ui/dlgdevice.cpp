/*
 * Three dialogs for output devices: the port parameters, the settings of one device, and the list
 * of a kit's devices. The settings dialog is driven by a table: Build creates the controls under
 * numeric ids and ties each edited id to a device member, LoadFromDevice copies the device into
 * the controls, and StoreToDevice checks the input and copies it back. A copy taken at
 * construction lets Cancel restore the device. The list dialog runs the settings dialog on a new
 * device or on one already in the kit, and changes the kit as soon as each action is confirmed.
 */
#include "output/ui/dlgdevice.h"

#include "geometry/exception.h"
#include "output/devicekit.h"
#include "output/ui/dialogparts.h"
#include "output/ui/outputpickers.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/listselection.h"
#include "settings/paramscommon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using kv::outputui::NumberText;
using kv::outputui::OkCancel;

// ---------------------------------------------------------------- port

CICDlgPortParams::CICDlgPortParams(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройки вывода на порт"));
    auto* grid = new QGridLayout;
    // The order is part of the data: Initialise, accept and Combo address the boxes by position.
    // Parity and stop bits are kept as list indexes, so reordering their items would change the
    // meaning of stored values, while speed and data bits are kept as the number shown.
    const struct
    {
        int id;
        const char* label;
        QStringList items;
    } combos[4] = {
        {1026, "Скорость", {"19200", "9600", "2400", "1200", "300"}},
        {1027, "Четность", {"None", "Odd", "Even", "Mark", "Space"}},
        {1028, "Биты данных", {"8", "7", "6"}},
        {1029, "Стоповые биты", {"1", "1.5", "2"}},
    };
    for (int i = 0; i < 4; ++i) {
        m_combos[i] = new QComboBox(this);
        m_combos[i]->setObjectName(QString::number(combos[i].id));
        m_combos[i]->addItems(combos[i].items);
        grid->addWidget(new QLabel(QString::fromUtf8(combos[i].label), this), i, 0);
        grid->addWidget(m_combos[i], i, 1);
    }
    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("4770"));
    grid->addWidget(new QLabel(QStringLiteral("Команда вывода"), this), 4, 0);
    grid->addWidget(m_command, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
}

// Maps the four consecutive ids onto the array, so 1028 gives m_combos[2]; another id gives null.
QComboBox* CICDlgPortParams::Combo(int id) const
{
    return id >= 1026 && id <= 1029 ? m_combos[id - 1026] : nullptr;
}

// Speed and data bits are matched by their text, parity and stop bits by index. An index out of
// range is clamped to the list, so a stop bits value of 5 selects the last entry, index 2.
void CICDlgPortParams::Initialise()
{
    auto byText = [](QComboBox* combo, int value) {
        const QString text = QString::number(value);
        int index = combo->findText(text);
        if (index < 0) {   // a value the list lacks stays choosable
            combo->addItem(text);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    };
    byText(m_combos[0], m_nSpeed);
    m_combos[1]->setCurrentIndex(qBound(0, m_nParity, m_combos[1]->count() - 1));
    byText(m_combos[2], m_nDataBits);
    m_combos[3]->setCurrentIndex(qBound(0, m_nStopBits, m_combos[3]->count() - 1));
    m_command->setText(m_strCommand);
}

// The controls are filled here and not in the constructor, because the caller sets the public
// members between constructing the dialog and running it, as OnPort does.
int CICDlgPortParams::exec()
{
    Initialise();
    return QDialog::exec();
}

// The members change only here, so after Cancel the caller still finds the values it put in. The
// boxes are not editable, so toInt sees only the numeric items listed above or a number added by
// Initialise.
void CICDlgPortParams::accept()
{
    m_nSpeed = m_combos[0]->currentText().toInt();
    m_nParity = m_combos[1]->currentIndex();
    m_nDataBits = m_combos[2]->currentText().toInt();
    m_nStopBits = m_combos[3]->currentIndex();
    m_strCommand = m_command->text();
    QDialog::accept();
}

// ---------------------------------------------------------------- device settings

// Named, not anonymous: the dialog's field table keeps it.
namespace devicedlg {
// The kind decides how a value travels. Check is an int member written as 0 or 1, Option is one
// bit behind HasOption and SetOption, Length is shown in the chosen units but stored multiplied by
// the unit factor, Real and Int are stored without unit conversion, and Pattern is the dash
// pattern of one side.
enum class Kind { Check, Option, Length, Real, Int, Text, Pattern };
} // namespace devicedlg
using devicedlg::Kind;

// One row of the table that LoadFromDevice and StoreToDevice walk. At most one of the three
// accessors is set, and it has to suit the kind: i for Check and Int, d for Real and Length, s for
// Text. Calling an empty std::function throws, so a row with the wrong kind fails on the first
// load.
struct CICDlgDeviceParams::Field
{
    int id;
    Kind kind;
    // The accessors take the device as an argument and return a pointer into it, so one accessor
    // serves both reading and writing.
    std::function<int*(CICDevice&)> i;
    std::function<double*(CICDevice&)> d;
    std::function<QString*(CICDevice&)> s;
    // Used by Option rows only.
    int bit = 0;
    // Index into m_dash for Pattern rows; -1 in the others.
    int dash = -1;
};

namespace {

using D = CICDevice;

// The radio groups: the first id, the setting, the number of choices.
struct RadioGroup
{
    int first;
    int count;
    int D::* member;
};
// The button with id first + k stands for the value k, so 4652 means m_nRotateStrips == 2. The
// counts have to agree with the texts given to radios() in Build, because LoadFromDevice uses each
// button without a null test.
const RadioGroup kRadios[] = {{4588, 3, &D::m_nOutputTarget}, {4634, 3, &D::m_nSortByPen}, {4650, 4, &D::m_nRotateStrips}};

} // namespace

CICDlgDeviceParams::CICDlgDeviceParams(CICDevice& device, const QStringList* otherNames, QWidget* parent)
    : QDialog(parent), m_device(device), m_bHasNames(otherNames != nullptr)
{
    // Without a list of names the name edit becomes read-only below and StoreToDevice skips the
    // test for a taken name.
    if (otherNames != nullptr)
        m_otherNames = *otherNames;
    // The copy is taken before anything can write to the device; reject restores from it.
    m_pOriginal = CICDeviceKit::CreateLike(device);
    m_pOriginal->CopySettingsFrom(device);
    // The port values have no controls on the pages. They are held in the dialog, edited through
    // OnPort and written back by StoreToDevice.
    m_nPortSpeed = device.m_nPortSpeed;
    m_nPortParity = device.m_nPortParity;
    m_nPortDataBits = device.m_nPortDataBits;
    m_nPortStopBits = device.m_nPortStopBits;
    m_strPortCommand = device.m_strPortCommand;
    // The controls must exist before the lines below look them up by id and before LoadFromDevice
    // fills them.
    Build();
    // Here the export flag changes only the window title and the caption beside the name; the
    // pages are the same for both kinds.
    const bool exportKind = (device.m_nKindFlags & CICDevice::KindExport) != 0;
    setWindowTitle(exportKind ? QStringLiteral("Настройки экспорта") : QStringLiteral("Настройки устройства вывода"));
    static_cast<QLabel*>(Control(4604))->setText(kv::Sprintf(QStringLiteral("Тип: %s"), device.m_strTypeName));
    static_cast<QLabel*>(Control(4625))->setText(exportKind ? QStringLiteral("Вид экспорта") : QStringLiteral("Имя плоттера"));
    Edit(4605)->setReadOnly(!m_bHasNames);
    LoadFromDevice();
}

// Defined here because Field is a complete type only in this source, and destroying the field
// table needs it complete.
CICDlgDeviceParams::~CICDlgDeviceParams() = default;

// Works in two halves: first the tab pages with their controls, then the table of fields. A
// control that is to be loaded and stored needs an entry in both. The id in the table must belong
// to a line edit or a button as its kind requires, since loading and storing use the looked-up
// control without a null test.
void CICDlgDeviceParams::Build()
{
    auto* tabs = new QTabWidget(this);
    // The grid is installed on the page widget, which is why the helpers below can take
    // grid->parentWidget() as the parent of new controls. FocusOn relies on that parentage to find
    // the page of a control.
    auto page = [&](const char* title) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        grid->setColumnStretch(1, 1);
        tabs->addTab(w, QString::fromUtf8(title));
        return grid;
    };
    // Id 0 makes a plain caption that gets no object name and no entry in m_controls.
    auto label = [&](QGridLayout* grid, int row, int column, int id, const QString& text) {
        auto* l = new QLabel(text, grid->parentWidget());
        if (id != 0) {
            l->setObjectName(QString::number(id));
            m_controls.insert(id, l);
        }
        grid->addWidget(l, row, column);
        return l;
    };
    // A box in column 0 spans the three columns of the grid, in another column just one. With
    // refresh set, a click runs UpdateControls; clicked is not emitted by setChecked, so
    // LoadFromDevice calls UpdateControls itself.
    auto check = [&](QGridLayout* grid, int row, int column, int id, const char* text, bool refresh) {
        auto* box = new QCheckBox(QString::fromUtf8(text), grid->parentWidget());
        box->setObjectName(QString::number(id));
        m_controls.insert(id, box);
        grid->addWidget(box, row, column, 1, column == 0 ? 3 : 1);
        if (refresh)
            connect(box, &QCheckBox::clicked, this, &CICDlgDeviceParams::UpdateControls);
        return box;
    };
    // A labelled edit; lengths get a unit label beside it.
    auto edit = [&](QGridLayout* grid, int row, int id, const char* text, bool unit) {
        QLabel* l = label(grid, row, 0, 0, QString::fromUtf8(text));
        auto* e = new QLineEdit(grid->parentWidget());
        e->setObjectName(QString::number(id));
        m_controls.insert(id, e);
        grid->addWidget(e, row, 1);
        // Companions are shown and hidden together with the edit in UpdateControls. The caption
        // goes in first, and the pen page depends on that when it takes first().
        m_companions[id].append(l);
        if (unit) {
            auto* u = new QLabel(grid->parentWidget());
            // LoadFromDevice finds the labels by this property and writes the current unit name
            // into them, also after the units have changed.
            u->setProperty("unitLabel", true);
            grid->addWidget(u, row, 2);
            m_companions[id].append(u);
        }
        return e;
    };
    auto button = [&](QGridLayout* grid, int row, int column, int id, const char* text, void (CICDlgDeviceParams::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), grid->parentWidget());
        b->setObjectName(QString::number(id));
        m_controls.insert(id, b);
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Numbers the buttons upward from first in the order of the texts; the kRadios table depends
    // on this numbering.
    auto radios = [&](QGridLayout* grid, int row, const char* title, int first, std::initializer_list<const char*> texts,
                      bool refresh) {
        auto* box = new QGroupBox(QString::fromUtf8(title), grid->parentWidget());
        auto* layout = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        int id = first;
        for (const char* text : texts) {
            auto* r = new QRadioButton(QString::fromUtf8(text), box);
            r->setObjectName(QString::number(id));
            m_controls.insert(id, r);
            group->addButton(r, id);
            layout->addWidget(r);
            if (refresh)
                connect(r, &QRadioButton::clicked, this, &CICDlgDeviceParams::UpdateControls);
            ++id;
        }
        grid->addWidget(box, row, 0, 1, 3);
        return box;
    };

    // Output.
    QGridLayout* g = page("Вывод");
    // The row counter moves on only with r++. A call that passes plain r leaves the row open for
    // the next control, which is how a "..." button lands beside its edit.
    int r = 0;
    label(g, r++, 0, 4604, QString());
    label(g, r, 0, 4625, QString());
    {
        auto* e = new QLineEdit(g->parentWidget());
        e->setObjectName(QStringLiteral("4605"));
        m_controls.insert(4605, e);
        g->addWidget(e, r++, 1, 1, 2);
    }
    radios(g, r++, "Вывод", 4588, {"Принтер", "Папка", "Порт"}, true);
    edit(g, r, 4591, "Принтер", false);
    button(g, r++, 2, 4594, "...", &CICDlgDeviceParams::OnPrinter);
    edit(g, r, 4592, "Папка", false);
    button(g, r++, 2, 4595, "...", &CICDlgDeviceParams::OnFolder);
    edit(g, r, 4593, "Порт", false);
    button(g, r++, 2, 4603, "...", &CICDlgDeviceParams::OnPort);
    check(g, r++, 0, 4630, "Оформить файл вывода", true);
    edit(g, r++, 4628, "Заголовок", false);
    edit(g, r++, 4629, "Окончание", false);
    edit(g, r++, 4765, "Расширение", false);
    edit(g, r, 4830, "Программа просмотра файла вывода", false);
    button(g, r++, 2, 4645, "...", &CICDlgDeviceParams::OnViewer);
    check(g, r++, 0, 4771, "Записывать поверх старого", false);
    check(g, r++, 0, 4752, "Переходы на новые строки", false);
    g->setRowStretch(r, 1);

    // Scale.
    g = page("Масштаб");
    r = 0;
    button(g, r, 0, 4582, "Единицы измерения", &CICDlgDeviceParams::OnUnits);
    label(g, r++, 1, 0, QString())->setObjectName(QStringLiteral("unitName"));
    auto* calibration = new QLabel(QStringLiteral("Калибровка масштаба 1:1"), g->parentWidget());
    g->addWidget(calibration, r++, 0, 1, 3);
    edit(g, r++, 4614, "Размерность", false);
    edit(g, r++, 4627, "Промотка", false);
    // The counter has already moved past the edit, so r - 1 puts the unit text on the edit's own
    // row.
    g->addWidget(new QLabel(QStringLiteral("единиц/дмм"), g->parentWidget()), r - 1, 2);
    check(g, r++, 0, 4615, "Калибровать раздельно", true);
    const char* coefficients[4] = {"X1", "X2", "Y1", "Y2"};
    for (int i = 0; i < 4; ++i) {
        // The three id ranges run in step: X2 has i = 1 and so the caption 4617, the edit 4210 and
        // the button 4547. OnCalibrate gets the same index.
        QLabel* l = label(g, r, 0, 4616 + i, QString::fromUtf8(coefficients[i]));
        auto* e = new QLineEdit(g->parentWidget());
        e->setObjectName(QString::number(4209 + i));
        m_controls.insert(4209 + i, e);
        g->addWidget(e, r, 1);
        m_companions[4209 + i].append(l);
        auto* b = new QPushButton(QStringLiteral("..."), g->parentWidget());
        b->setObjectName(QString::number(4546 + i));
        m_controls.insert(4546 + i, b);
        m_companions[4209 + i].append(b);
        g->addWidget(b, r++, 2);
        connect(b, &QPushButton::clicked, this, [this, i] { OnCalibrate(i); });
        // Each axis pair is closed by a row with the length its coefficients refer to: 4622 after
        // X2 and 4623 after Y2.
        if (i == 1 || i == 3) {
            const int id = i == 1 ? 4622 : 4623;
            QLabel* on = label(g, r, 0, i == 1 ? 4620 : 4621, QStringLiteral("На"));
            auto* length = new QLineEdit(g->parentWidget());
            length->setObjectName(QString::number(id));
            m_controls.insert(id, length);
            g->addWidget(length, r, 1);
            auto* u = new QLabel(g->parentWidget());
            u->setProperty("unitLabel", true);
            g->addWidget(u, r++, 2);
            m_companions[id] << on << u;
        }
    }
    g->setRowStretch(r, 1);

    // Strips.
    g = page("Полосы");
    r = 0;
    check(g, r++, 0, 4564, "По ширине", true);
    edit(g, r++, 4566, "Ширина", true);
    check(g, r++, 0, 4568, "По длине", true);
    edit(g, r++, 4570, "Длина", true);
    label(g, r++, 0, 4577, QStringLiteral("Рисовать разделительную линию между полосами"));
    const struct
    {
        int side, dash, pattern;
        const char* text;
    } sides[4] = {{4578, 4655, 4656, "Сверху"}, {4579, 4657, 4660, "Снизу"}, {4580, 4658, 4661, "Слева"},
                  {4581, 4659, 4662, "Справа"}};
    for (const auto& s : sides) {
        // Created in column 1 and then moved to column 0, because check() would let a box made in
        // column 0 span the whole row and cover the dash box and the pattern edit.
        check(g, r, 1, s.side, s.text, false);
        g->removeWidget(Control(s.side));
        g->addWidget(Control(s.side), r, 0);
        check(g, r, 1, s.dash, "Пунктир", true);
        // Built by hand because edit() would put a caption in column 0, where the side's box
        // already stands. The pattern therefore has no companions.
        auto* pattern = new QLineEdit(g->parentWidget());
        pattern->setObjectName(QString::number(s.pattern));
        m_controls.insert(s.pattern, pattern);
        g->addWidget(pattern, r++, 2);
    }
    edit(g, r++, 4643, "Толщина линии между полосами:", true);
    edit(g, r++, 4612, "Полосы слева", true);
    radios(g, r++, "Разворачивать на 180 градусов", 4650,
           {"Не разворачивать", "Все полосы, кроме первой", "Четные полосы", "Нечетные полосы"}, false);
    g->setRowStretch(r, 1);

    // Fragments.
    g = page("Фрагментация");
    r = 0;
    check(g, r++, 0, 4573, "Фрагментация", true);
    edit(g, r++, 4575, "Фрагмент", true);
    edit(g, r++, 4610, "Фрагмента слева", true);
    edit(g, r++, 4611, "Фрагмента снизу", true);
    check(g, r++, 0, 4710, "Промотка", true);
    check(g, r++, 0, 4711, "FL", true);
    edit(g, r++, 4712, "Запас", true);
    check(g, r++, 0, 4767, "Проверка фрагмента", true);
    check(g, r++, 0, 4768, "Не задавать габариты", false);
    check(g, r++, 0, 4772, "Упрощенный HPGL", false);
    g->setRowStretch(r, 1);

    // Pen.
    g = page("Перо");
    r = 0;
    edit(g, r++, 4633, "Замедление", false);
    radios(g, r++, "Сортировка по номеру пера", 4634,
           {"Не сортировать ", "Сортировать по возрастанию", "Сортировать по убыванию"}, false);
    edit(g, r++, 4682, "Скорость пера", false);
    // The caption was made with id 0, so it is given a name here. It can be found by that name but
    // is not in m_controls; it still follows its edit as a companion.
    m_companions[4682].first()->setObjectName(QStringLiteral("4680"));
    edit(g, r++, 4683, "Ускорение пера", false);
    m_companions[4683].first()->setObjectName(QStringLiteral("4681"));
    label(g, r++, 0, 4700, QStringLiteral("После вывода полосы"));
    check(g, r++, 0, 4693, "Переместить перо", true);
    check(g, r++, 0, 4697, "Относительно правого края", false);
    check(g, r++, 0, 4698, "Относительно верхнего края", false);
    edit(g, r++, 4624, "Сдвиг по X", true);
    edit(g, r++, 4626, "Сдвиг по Y", true);
    check(g, r++, 0, 4699, "Новое начало координат", false);
    check(g, r++, 0, 4702, "Фильтр по номеру пера", true);
    edit(g, r++, 4707, "Первое перо", false);
    edit(g, r++, 4709, "Последнее перо", false);
    check(g, r++, 0, 4759, "Монохромное устройство", false);
    g->setRowStretch(r, 1);

    // Knife.
    g = page("Нож");
    r = 0;
    edit(g, r++, 4739, "Ось X, дмм", false);
    edit(g, r++, 4740, "Ось Y, дмм", false);
    check(g, r++, 0, 4741, "Блокировать подъем ножа", false);
    edit(g, r++, 4742, "Угол блок-ки", false);
    edit(g, r++, 4790, "Сдвиг над-ки", true);
    g->setRowStretch(r, 1);

    // Lines.
    g = page("Линии");
    r = 0;
    check(g, r++, 0, 4756, "Удалять совпадающие объекты", true);
    edit(g, r++, 4757, "с точностью", true);
    check(g, r++, 0, 4789, "Объединять подходящие плавные", false);
    check(g, r++, 0, 4760, "Воспринимает плавные линии", false);
    check(g, r++, 0, 4761, "Воспринимает толшину линии", false);
    edit(g, r++, 4637, "Мин. толщина линии", true);
    label(g, r++, 0, 0, QStringLiteral("Вертикальные отрезки"));
    check(g, r++, 0, 4762, "Линия особой толщины", true);
    edit(g, r++, 4638, "Толщина линии", true);
    edit(g, r++, 4639, "Мин. длина отрезка", true);
    label(g, r++, 0, 0, QStringLiteral("Горизонтальные отрезки"));
    check(g, r++, 0, 4763, "Линия особой толщины", true);
    edit(g, r++, 4640, "Толщина линии", true);
    edit(g, r++, 4641, "Мин. длина отрезка", true);
    check(g, r++, 0, 4809, "Отдельные  графические  настройки", false);
    check(g, r++, 0, 4813, "С учетом деталей", false);
    g->setRowStretch(r, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(680);   // every page's tab in sight

    // Fields and the settings they edit.
    auto intField = [&](int id, Kind kind, int D::* member) {
        m_fields.push_back({id, kind, [member](D& d) { return &(d.*member); }, {}, {}, 0, -1});
    };
    // Picks one element of a four-element array member, one per side of a strip.
    auto arrayField = [&](int id, int (D::*member)[4], int index) {
        m_fields.push_back({id, Kind::Check, [member, index](D& d) { return &(d.*member)[index]; }, {}, {}, 0, -1});
    };
    auto realField = [&](int id, Kind kind, double D::* member) {
        m_fields.push_back({id, kind, {}, [member](D& d) { return &(d.*member); }, {}, 0, -1});
    };
    auto textField = [&](int id, QString D::* member) {
        m_fields.push_back({id, Kind::Text, {}, {}, [member](D& d) { return &(d.*member); }, 0, -1});
    };
    // Option rows carry a bit and no accessor, as the device's options are reached through
    // HasOption and SetOption.
    auto optionField = [&](int id, int bit) { m_fields.push_back({id, Kind::Option, {}, {}, {}, bit, -1}); };
    textField(4605, &D::m_strName);
    textField(4591, &D::m_strPrinter);
    textField(4592, &D::m_strFolder);
    textField(4593, &D::m_strPort);
    intField(4630, Kind::Check, &D::m_bHeadTail);
    textField(4628, &D::m_strHeadFile);
    textField(4629, &D::m_strTailFile);
    textField(4765, &D::m_strExtension);
    textField(4830, &D::m_strViewer);
    optionField(4771, D::OptOverwrite);
    optionField(4752, D::OptNewLines);
    realField(4614, Kind::Real, &D::m_dFactor);
    realField(4627, Kind::Real, &D::m_dFeedFactor);
    intField(4615, Kind::Check, &D::m_bSeparateCalibration);
    realField(4209, Kind::Real, &D::m_dX1);
    realField(4210, Kind::Real, &D::m_dX2);
    realField(4211, Kind::Real, &D::m_dY1);
    realField(4212, Kind::Real, &D::m_dY2);
    realField(4622, Kind::Length, &D::m_dXLength);
    realField(4623, Kind::Length, &D::m_dYLength);
    intField(4564, Kind::Check, &D::m_bSplitByWidth);
    realField(4566, Kind::Length, &D::m_dWidth);
    intField(4568, Kind::Check, &D::m_bSplitByLength);
    realField(4570, Kind::Length, &D::m_dLength);
    arrayField(4578, &D::m_bSeparator, D::SideTop);
    arrayField(4579, &D::m_bSeparator, D::SideBottom);
    arrayField(4580, &D::m_bSeparator, D::SideLeft);
    arrayField(4581, &D::m_bSeparator, D::SideRight);
    // Row i serves both m_bDash[i] and m_dash[i], so the pair {4657, 4660} is the box and the
    // pattern of index 1. The pattern ids do not follow the box ids by a fixed step, hence the
    // table.
    const int dashes[4][2] = {{4655, 4656}, {4657, 4660}, {4658, 4661}, {4659, 4662}};
    for (int i = 0; i < 4; ++i) {
        arrayField(dashes[i][0], &D::m_bDash, i);
        m_fields.push_back({dashes[i][1], Kind::Pattern, {}, {}, {}, 0, i});
    }
    realField(4643, Kind::Length, &D::m_dSeparatorWidth);
    realField(4612, Kind::Length, &D::m_dStripLeft);
    intField(4573, Kind::Check, &D::m_bFragmentation);
    realField(4575, Kind::Length, &D::m_dFragment);
    realField(4610, Kind::Length, &D::m_dFragmentLeft);
    realField(4611, Kind::Length, &D::m_dFragmentBottom);
    intField(4710, Kind::Check, &D::m_bPaperFeed);
    intField(4711, Kind::Check, &D::m_bFeedByFL);
    realField(4712, Kind::Length, &D::m_dFeedReserve);
    optionField(4767, D::OptFragmentCheck);
    optionField(4768, D::OptNoExtents);
    optionField(4772, D::OptSimplifiedHpgl);
    intField(4633, Kind::Int, &D::m_nSlowDown);
    intField(4682, Kind::Int, &D::m_nPenSpeed);
    intField(4683, Kind::Int, &D::m_nPenAcceleration);
    intField(4693, Kind::Check, &D::m_bMovePen);
    intField(4697, Kind::Check, &D::m_bRelativeRight);
    intField(4698, Kind::Check, &D::m_bRelativeTop);
    realField(4624, Kind::Length, &D::m_dParkX);
    realField(4626, Kind::Length, &D::m_dParkY);
    intField(4699, Kind::Check, &D::m_bNewOrigin);
    intField(4702, Kind::Check, &D::m_bPenFilter);
    textField(4707, &D::m_strFirstPen);
    textField(4709, &D::m_strLastPen);
    intField(4759, Kind::Check, &D::m_bMonochrome);
    realField(4739, Kind::Real, &D::m_dToolOffsetX);
    realField(4740, Kind::Real, &D::m_dToolOffsetY);
    intField(4741, Kind::Check, &D::m_bBlockKnifeLift);
    realField(4742, Kind::Real, &D::m_dBlockAngle);
    realField(4790, Kind::Length, &D::m_dNotchShift);
    optionField(4756, D::OptRemoveCoincident);
    realField(4757, Kind::Length, &D::m_dTolerance);
    optionField(4789, D::OptJoinSmooth);
    optionField(4760, D::OptSmoothLines);
    optionField(4761, D::OptLineWidth);
    realField(4637, Kind::Length, &D::m_dMinLineWidth);
    optionField(4762, D::OptVerticalWidth);
    realField(4638, Kind::Length, &D::m_dVerticalWidth);
    realField(4639, Kind::Length, &D::m_dVerticalMinLength);
    optionField(4763, D::OptHorizontalWidth);
    realField(4640, Kind::Length, &D::m_dHorizontalWidth);
    realField(4641, Kind::Length, &D::m_dHorizontalMinLength);
    optionField(4809, D::OptSeparateGraphics);
    optionField(4813, D::OptWithPieces);
}

// Gives null both for an unknown id and for a control that is not a line edit.
QLineEdit* CICDlgDeviceParams::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(Control(id));
}

// QAbstractButton covers the check boxes, radio buttons and push buttons alike, so one lookup
// serves them.
QAbstractButton* CICDlgDeviceParams::Button(int id) const
{
    return qobject_cast<QAbstractButton*>(Control(id));
}

// An id without a button counts as unchecked.
bool CICDlgDeviceParams::Checked(int id) const
{
    const QAbstractButton* b = Button(id);
    return b != nullptr && b->isChecked();
}

// Asks isHidden and not isVisible: a control on a tab that is not in front is not visible, yet it
// has not been hidden by UpdateControls.
bool CICDlgDeviceParams::IsShown(int id) const
{
    const QWidget* w = Control(id);
    return w != nullptr && !w->isHidden();
}

// Converts a stored length to the chosen units. With a factor of 10 and one decimal, 125 becomes
// "12.5", which reads back as 125 and is kept. 125.37 would also become "12.5" and read back as
// 125, so NumberText writes it with more decimals. The tolerance is absolute up to 1 and relative
// above it.
QString CICDlgDeviceParams::LengthText(double dmm) const
{
    const double shown = dmm / m_dUnitFactor;
    const QString fixed = kv::Sprintf(QStringLiteral("%.*f"), m_nDecimals, shown);
    // The unit's decimals unless they would lose the value.
    if (std::fabs(kv::ParseDouble(fixed) * m_dUnitFactor - dmm) < 1e-9 * std::max(1.0, std::fabs(dmm)))
        return fixed;
    return NumberText(shown);
}

// Fills the controls from the device, both at construction and after a change of units. The unit
// data must be fetched first, because LengthText and the dash patterns use the factor and the
// decimals.
void CICDlgDeviceParams::LoadFromDevice()
{
    CICParamsCommon::GetUnitsInfo(m_device.m_nUnits, &m_dUnitFactor, &m_strUnitName, &m_nDecimals);
    // The factor divides in LengthText and multiplies in StoreToDevice, so zero or less cannot be
    // used. Written as a negation, the test also catches NaN.
    if (!(m_dUnitFactor > 0.0))
        m_dUnitFactor = 1.0;
    for (QLabel* unit : findChildren<QLabel*>())
        if (unit->property("unitLabel").toBool())
            unit->setText(m_strUnitName);
    if (auto* name = findChild<QLabel*>(QStringLiteral("unitName")))
        name->setText(m_strUnitName);
    for (const Field& f : m_fields) {
        switch (f.kind) {
        case Kind::Check:
            Button(f.id)->setChecked(*f.i(m_device) != 0);
            break;
        case Kind::Option:
            Button(f.id)->setChecked(m_device.HasOption(f.bit));
            break;
        case Kind::Int:
            Edit(f.id)->setText(QString::number(*f.i(m_device)));
            break;
        case Kind::Real:
            Edit(f.id)->setText(NumberText(*f.d(m_device)));
            break;
        case Kind::Length:
            Edit(f.id)->setText(LengthText(*f.d(m_device)));
            break;
        case Kind::Text:
            Edit(f.id)->setText(*f.s(m_device));
            break;
        // The pattern is formatted with the same unit factor that StoreToDevice later passes to
        // ParsePattern.
        case Kind::Pattern: {
            QString text;
            m_device.m_dash[f.dash].FormatPattern(m_dUnitFactor, m_nDecimals, text);
            Edit(f.id)->setText(text.trimmed());
            break;
        }
        }
    }
    // Checking the matching button releases the others of its exclusive group. If a value lies
    // outside the choices at the first load, no button is checked, and StoreToDevice then leaves
    // that member as it was.
    for (const RadioGroup& g : kRadios)
        for (int k = 0; k < g.count; ++k)
            Button(g.first + k)->setChecked(m_device.*g.member == k);
    UpdateControls();
}

// Changes visibility only. Hidden controls keep their contents, and StoreToDevice still reads
// them, so switching an option off and on again brings the old input back.
void CICDlgDeviceParams::UpdateControls()
{
    const bool width = Checked(4564), length = Checked(4568), fragments = Checked(4573);
    const bool feed = Checked(4710);
    const bool separate = Checked(4615), movePen = Checked(4693);
    // Maps a control id to whether it is shown; ids that are not listed keep their state. A dash
    // pattern needs two conditions: 4656 appears only when splitting by width is on and its dash
    // box 4655 is checked. The pen speed and acceleration depend on the kind of device and not on
    // a box.
    QHash<int, bool> shown = {
        {4591, Checked(4588)}, {4594, Checked(4588)}, {4592, Checked(4589)}, {4595, Checked(4589)},
        {4593, Checked(4590)}, {4603, Checked(4590)},
        {4628, Checked(4630)}, {4629, Checked(4630)},
        {4566, width}, {4570, length}, {4578, width}, {4579, width}, {4580, length}, {4581, length},
        {4577, width || length}, {4655, width}, {4657, width}, {4658, length}, {4659, length},
        {4656, width && Checked(4655)}, {4660, width && Checked(4657)},
        {4661, length && Checked(4658)}, {4662, length && Checked(4659)},
        {4575, fragments}, {4610, fragments}, {4710, fragments}, {4711, feed}, {4712, Checked(4711)},
        {4682, (m_device.m_nKindFlags & CICDevice::KindPenSpeed) != 0},
        {4683, (m_device.m_nKindFlags & CICDevice::KindPenSpeed) != 0},
        {4697, movePen}, {4698, movePen}, {4624, movePen}, {4626, movePen}, {4699, movePen},
        {4707, Checked(4702)}, {4709, Checked(4702)},
        {4757, Checked(4756)},
        {4638, Checked(4762)}, {4639, Checked(4762)}, {4640, Checked(4763)}, {4641, Checked(4763)},
    };
    // The calibration controls appear as a block with the box for separate calibration.
    for (int id = 4209; id <= 4212; ++id)
        shown.insert(id, separate);
    for (int id : {4616, 4617, 4618, 4619, 4620, 4621, 4622, 4623, 4546, 4547, 4548, 4549})
        shown.insert(id, separate);
    // QHash has no fixed order. That does no harm for controls that are both listed and
    // companions, such as 4620 beside 4622, because both entries carry the same value.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (QWidget* w = Control(it.key()))
            w->setVisible(it.value());
        for (QWidget* companion : m_companions.value(it.key()))
            companion->setVisible(it.value());
    }
}

// Brings the tab forward before setting the focus, since a widget on a page that is not shown
// cannot take it at once. An unknown id is ignored.
void CICDlgDeviceParams::FocusOn(int id)
{
    QWidget* control = Control(id);
    if (control == nullptr)
        return;
    // The page of a refused value comes to the front.
    if (auto* tabs = findChild<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control))
                tabs->setCurrentIndex(i);
    control->setFocus();
}

// On unreadable text ReadEdit has already shown the message and moved the focus, so callers just
// return.
bool CICDlgDeviceParams::ReadNumber(int id, double& value)
{
    return kv::outputui::ReadEdit(Edit(id), value);
}

// Checks first and writes last: each return of false comes before the first assignment to the
// device, so refused input leaves it unchanged. Both accept and OnUnits rely on this. A new check
// belongs before step 5.
bool CICDlgDeviceParams::StoreToDevice()
{
    // 1. The numbers.
    QHash<int, double> numbers;
    // Hidden edits are read too, so a number on a switched-off option must still parse.
    for (const Field& f : m_fields) {
        if (f.kind != Kind::Real && f.kind != Kind::Length && f.kind != Kind::Int)
            continue;
        double v = 0;
        if (!ReadNumber(f.id, v))
            return false;
        // Lengths are converted here, so the checks below and the stored values share the device's
        // unit: "12.5" with a factor of 10 becomes 125.
        numbers.insert(f.id, f.kind == Kind::Length ? v * m_dUnitFactor : v);
    }
    // 2. The strip offset stays below the fragment while fragments are on.
    const double stripLeft = numbers.value(4612), fragment = numbers.value(4575);
    // Equal values are refused as well: an offset of 100 needs a fragment longer than 100. The
    // test is skipped while fragments are off.
    if (Checked(4573) && stripLeft >= fragment) {
        FocusOn(4612);
        CICException(IDS_STRIP_OFFSET, CICParamsCommon::FormatLength(m_device.m_nUnits, stripLeft),
                     CICParamsCommon::FormatLength(m_device.m_nUnits, fragment))
            .ReportError();
        return false;
    }
    // A strip or fragment too short for any layout, while it is on.
    const struct
    {
        int on, edit;
        CICDevice::Band band;
    } bands[] = {{4564, 4566, CICDevice::BandWidth}, {4568, 4570, CICDevice::BandLength},
                 {4573, 4575, CICDevice::BandFragment}};
    // Only bands that are switched on are tested, and the first one refused ends the check, so the
    // user sees one message at a time.
    for (const auto& b : bands) {
        const double length = numbers.value(b.edit);
        if (Checked(b.on) && !CICDevice::IsBandLengthAllowed(length)) {
            FocusOn(b.edit);
            CICDevice::BandLengthError(b.band, length, m_device.m_nUnits).ReportError();
            return false;
        }
    }
    // 3 and 4. The name.
    const QString name = Edit(4605)->text();
    // On an empty or taken name the edit goes back to the device's present name before the message
    // appears. The comparison with the other names is case-sensitive.
    if (name.isEmpty()) {
        Edit(4605)->setText(m_device.m_strName);
        CICException(IDS_EMPTY_NAME).ReportError();
        return false;
    }
    if (m_bHasNames && m_otherNames.contains(name)) {
        Edit(4605)->setText(m_device.m_strName);
        CICException(IDS_NAME_TAKEN, name).ReportError();
        return false;
    }
    // 5. Every value into the device.
    for (const Field& f : m_fields) {
        switch (f.kind) {
        case Kind::Check:
            *f.i(m_device) = Checked(f.id) ? 1 : 0;
            break;
        case Kind::Option:
            m_device.SetOption(f.bit, Checked(f.id));
            break;
        // The number was read as a double. Clamping keeps the conversion to int defined:
        // 3000000000 is stored as 2147483647, and 2.7 loses its fraction and is stored as 2.
        case Kind::Int:
            *f.i(m_device) = int(std::clamp(numbers.value(f.id), -2147483648.0, 2147483647.0));
            break;
        case Kind::Real:
        case Kind::Length:
            *f.d(m_device) = numbers.value(f.id);
            break;
        case Kind::Text:
            *f.s(m_device) = Edit(f.id)->text();
            break;
        case Kind::Pattern:
            m_device.m_dash[f.dash].ParsePattern(Edit(f.id)->text(), m_dUnitFactor);
            break;
        }
    }
    // Only a checked button writes its value, so a group without a checked button leaves the
    // member alone.
    for (const RadioGroup& g : kRadios)
        for (int k = 0; k < g.count; ++k)
            if (Checked(g.first + k))
                m_device.*g.member = k;
    // These come from the dialog's own copies, which OnPort may have changed since the dialog
    // opened.
    m_device.m_nPortSpeed = m_nPortSpeed;
    m_device.m_nPortParity = m_nPortParity;
    m_device.m_nPortDataBits = m_nPortDataBits;
    m_device.m_nPortStopBits = m_nPortStopBits;
    m_device.m_strPortCommand = m_strPortCommand;
    return true;
}

// When a value is refused the dialog stays open with the input as typed, apart from a refused
// name.
void CICDlgDeviceParams::accept()
{
    if (StoreToDevice())
        QDialog::accept();
}

// Qt also comes here for Esc and for closing the window, so those ways out restore the device too.
void CICDlgDeviceParams::reject()
{
    // The units button stores into the device before it asks: Cancel
    // puts the device back as it was.
    m_device.CopySettingsFrom(*m_pOriginal);
    QDialog::reject();
}

// The edits hold lengths in the old units. They are stored first with the old factor, then the
// units change and LoadFromDevice shows them with the new one: 12.5 at a factor of 10 is stored as
// 125 and comes back as 1.25 at a factor of 100. If the input is refused, the picker does not open
// and the units stay.
void CICDlgDeviceParams::OnUnits()
{
    const auto& picker = kv::CurrentOutputPickers().units;
    if (!picker || !StoreToDevice())
        return;
    // The picker works on a copy, so declining it leaves the device's units alone.
    int units = m_device.m_nUnits;
    if (!picker(this, units))
        return;
    m_device.m_nUnits = units;
    LoadFromDevice();
}

// which runs from 0 to 3 for X1, X2, Y1 and Y2, matching the edits 4209 to 4212. The present
// coefficient is handed to the picker as its starting value, so it has to be readable first.
void CICDlgDeviceParams::OnCalibrate(int which)
{
    const auto& picker = kv::CurrentOutputPickers().calibrate;
    QLineEdit* edit = Edit(4209 + which);
    double factor = 1.0;
    if (!picker || !ReadNumber(4209 + which, factor))
        return;
    // NumberText keeps the full precision, so StoreToDevice reads back exactly the factor the
    // picker gave. The device itself is not touched yet.
    if (picker(this, factor))
        edit->setText(NumberText(factor));
}

// The picker starts from the folder in the edit and changes the local copy; the edit follows only
// when the picker returns true. Without a picker set the button does nothing.
void CICDlgDeviceParams::OnFolder()
{
    const auto& picker = kv::CurrentOutputPickers().folder;
    QString folder = Edit(4592)->text();
    if (picker && picker(this, QStringLiteral("Выберите папку, куда будут копироваться файлы"), folder))
        Edit(4592)->setText(folder);
}

void CICDlgDeviceParams::OnPrinter()
{
    const kv::OutputPickers& pickers = kv::CurrentOutputPickers();
    if (!pickers.choose)
        return;
    // Without a source of printer names the list is empty and the range test below rejects
    // whatever index comes back.
    const QStringList printers = pickers.printers ? pickers.printers() : QStringList();
    const int index = pickers.choose(this, QStringLiteral("Выберите принтер."), QString(), printers);
    if (index >= 0 && index < printers.size())
        Edit(4591)->setText(printers[index]);
}

// Passes the dialog's copies of the port values to the port dialog and takes them back only after
// OK. The device sees them when StoreToDevice runs, so cancelling the settings dialog drops them
// as well.
void CICDlgDeviceParams::OnPort()
{
    CICDlgPortParams dialog(this);
    dialog.m_nSpeed = m_nPortSpeed;
    dialog.m_nParity = m_nPortParity;
    dialog.m_nDataBits = m_nPortDataBits;
    dialog.m_nStopBits = m_nPortStopBits;
    dialog.m_strCommand = m_strPortCommand;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_nPortSpeed = dialog.m_nSpeed;
    m_nPortParity = dialog.m_nParity;
    m_nPortDataBits = dialog.m_nDataBits;
    m_nPortStopBits = dialog.m_nStopBits;
    m_strPortCommand = dialog.m_strCommand;
}

// Works like OnFolder: the path goes in as the starting value and comes back only when the picker
// accepts.
void CICDlgDeviceParams::OnViewer()
{
    const auto& picker = kv::CurrentOutputPickers().program;
    QString path = Edit(4830)->text();
    if (picker && picker(this, path))
        Edit(4830)->setText(path);
}

// ---------------------------------------------------------------- device list

CICDlgDeviceKit::CICDlgDeviceKit(CICDeviceKit& kit, QWidget* parent) : QDialog(parent), m_kit(kit)
{
    setWindowTitle(QStringLiteral("Устройства вывода"));
    m_label = new QLabel(QStringLiteral("Устройства"), this);
    m_label->setObjectName(QStringLiteral("4603"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("4602"));
    // Each button is named by its id, and ButtonById finds it by that name.
    auto make = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        return b;
    };
    m_add = make(4598, "Добавить устройство");
    m_configure = make(4600, "Настроить устройство");
    m_delete = make(4599, "Удалить устройство");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_configure);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_label);
    left->addWidget(m_list, 1);
    row->addLayout(left, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(OkCancel(this));
    connect(m_add, &QPushButton::clicked, this, &CICDlgDeviceKit::OnAdd);
    connect(m_configure, &QPushButton::clicked, this, &CICDlgDeviceKit::OnConfigure);
    connect(m_delete, &QPushButton::clicked, this, &CICDlgDeviceKit::OnDelete);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnConfigure(); });
    resize(520, 320);
    // The list is filled before the first display, then the controls that need a device are shown
    // or hidden to match.
    FillList();
    UpdateButtons();
}

// The lookup goes by object name, so it also finds the buttons made by OkCancel under "1" and "2".
QPushButton* CICDlgDeviceKit::ButtonById(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// Rebuilds the list in the kit's order and keeps the selection by row. After the last of three
// devices is deleted, the old row 2 becomes row 1, so the selection stays on a neighbour. With
// nothing selected before, none is set.
void CICDlgDeviceKit::FillList()
{
    const int selected = SelectedRow();
    m_list->clear();
    for (int i = 0; i < m_kit.GetCount(); ++i)
        m_list->addItem(m_kit.GetAt(i)->m_strName);
    if (selected >= 0 && m_list->count() > 0)
        m_list->setCurrentRow(std::min(selected, m_list->count() - 1));
}

// With an empty kit the list, its caption and the buttons that need a device disappear, leaving
// Add beside OK and Cancel.
void CICDlgDeviceKit::UpdateButtons()
{
    const bool any = m_kit.GetCount() > 0;
    m_label->setVisible(any);
    m_list->setVisible(any);
    m_configure->setVisible(any);
    m_delete->setVisible(any);
}

bool CICDlgDeviceKit::RunParams(CICDlgDeviceParams& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// A name counts as taken when an entry of the list merely starts with it, ignoring case. With
// "Plotter" and "Plotter(02)" listed, a new one becomes "Plotter(03)". The numbers run from 02 to
// 99, and then "(100)" is proposed. The test reads the list widget and not the kit, so FillList
// must have run after the last change.
QString CICDlgDeviceKit::NewDeviceName(const QString& typeName) const
{
    auto taken = [this](const QString& name) {
        return !m_list->findItems(name, Qt::MatchStartsWith).isEmpty();
    };
    if (!taken(typeName))
        return typeName;
    for (int n = 2; n < 100; ++n) {
        const QString name = typeName + kv::Sprintf(QStringLiteral("(%02d)"), n);
        if (!taken(name))
            return name;
    }
    return typeName + QStringLiteral("(100)");
}

void CICDlgDeviceKit::OnAdd()
{
    const auto& choose = kv::CurrentOutputPickers().choose;
    if (!choose)
        return;
    // The type names are listed in the order of the prototypes, so the chosen index serves
    // directly as the prototype's index. The range test below also covers a negative index.
    QStringList types;
    for (const auto& prototype : m_kit.m_prototypes)
        types.append(prototype->m_strTypeName);
    const int index = choose(this, QStringLiteral("Выберите тип добавляемого устройства"), QStringLiteral("Типы устройств"),
                             types);
    if (index < 0 || index >= int(m_kit.m_prototypes.size()))
        return;
    // The device belongs to this method until the dialog is accepted. The dialog keeps a reference
    // to it, which stays valid after the move below because only the pointer moves.
    std::unique_ptr<CICDevice> device = CICDeviceKit::CreateLike(*m_kit.m_prototypes[size_t(index)]);
    device->m_strName = NewDeviceName(device->m_strTypeName);
    // nullptr because the new device is not in the kit yet, so there is no entry to leave out.
    const QStringList names = m_kit.GetOtherNames(nullptr);
    CICDlgDeviceParams dialog(*device, &names, this);
    if (!RunParams(dialog))
        return;   // the new device goes with the dialog
    m_kit.m_devices.push_back(std::move(device));
    FillList();
    UpdateButtons();
}

int CICDlgDeviceKit::SelectedRow() const
{
    return kv::SelectedListRow(m_list);
}

// Goes from the selected row to the device by its name and not by its row number. This depends on
// names being unique, which the name check in StoreToDevice upholds. Gives -1 when nothing is
// selected.
int CICDlgDeviceKit::SelectedDevice() const
{
    const int row = SelectedRow();
    return row >= 0 ? m_kit.FindByName(m_list->item(row)->text()) : -1;
}

// The dialog edits the kit's own device in place, and its reject undoes the edits. After OK the
// name may differ, so the list is rebuilt; the number of devices is the same, so the buttons need
// no update.
void CICDlgDeviceKit::OnConfigure()
{
    const int index = SelectedDevice();
    if (index < 0)
        return;
    CICDevice* device = m_kit.GetAt(index);
    const QStringList names = m_kit.GetOtherNames(device);
    CICDlgDeviceParams dialog(*device, &names, this);
    if (RunParams(dialog))
        FillList();
}

// Removes the device at once, without asking. FillList then moves the selection to a remaining
// row, and UpdateButtons hides the list when the last device is gone.
void CICDlgDeviceKit::OnDelete()
{
    const int index = SelectedDevice();
    if (index < 0)
        return;
    m_kit.m_devices.erase(m_kit.m_devices.begin() + index);
    FillList();
    UpdateButtons();
}
