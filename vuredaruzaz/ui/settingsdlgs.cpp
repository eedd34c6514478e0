/*
 * Runs five settings dialogs: model colours, additional drawing parameters, seam corner types,
 * standard size-sign sets and basting line styles. The colour, parameter and style dialogs get
 * pointers to the caller's data, work on a copy or on the widgets, and write back in accept(), so
 * a cancel leaves that data as it was. The other two leave the choice in a member for the caller
 * to read. Where exec() is overridden it fills the widgets first, so the caller's members must be
 * set before it.
 */
#include "vuredaruzaz/ui/settingsdlgs.h"

#include "geometry/drawparams.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/fileinfoarray.h"
#include "settings/ui/dialogparts.h"
#include "vuredaruzaz/dialogrules.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Red is in the lowest byte, then green, then blue, as in a Windows COLORREF and the reverse of
// Qt's QRgb, so the number can't be handed to QColor whole. 0x0080FF gives red 255, green 128,
// blue 0.
QColor SettingsToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The inverse of SettingsToQColor. The top byte stays 0 and alpha is dropped, so an unchanged
// colour compares equal in accept() as long as its own top byte is 0.
uint32_t SettingsFromQColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
} // namespace

// ------------------------------------------------------------ model colours

CICDlgColors::CICDlgColors(std::vector<uint32_t>* colours, QWidget* parent) : QDialog(parent), m_pColours(colours)
{
    setWindowTitle(QStringLiteral("Настройка цветов моделей"));
    m_shown = *colours;
    // A shorter list is filled up with white and a longer one cut, so each button has an entry to
    // index.
    m_shown.resize(COLOUR_COUNT, 0xFFFFFF);
    auto* grid = new QGridLayout;
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        auto* edit = kv::DialogEdit(this, 1000 + i);
        edit->setReadOnly(true);
        m_edits.push_back(edit);
        auto* button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QString::number(1148 + i));
        // Eight colours go below one another, and each block takes three grid columns: number,
        // colour field, button. Index 10 lands in row 2 from column 3 on, with the label 11.
        const int column = (i / 8) * 3;
        grid->addWidget(new QLabel(QString::number(i + 1), this), i % 8, column);
        grid->addWidget(edit, i % 8, column + 1);
        grid->addWidget(button, i % 8, column + 2);
        connect(button, &QPushButton::clicked, this, [this, i] { PickColour(i); });
        Paint(i);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(kv::DialogOkCancel(this));
}

void CICDlgColors::Paint(int index)
{
    QPalette palette = m_edits[size_t(index)]->palette();
    palette.setColor(QPalette::Base, SettingsToQColor(m_shown[size_t(index)]));
    m_edits[size_t(index)]->setPalette(palette);
}

// A non-null chosen is taken as the colour without opening the colour dialog. Either way the
// change stays in m_shown until accept().
void CICDlgColors::PickColour(int index, const uint32_t* chosen)
{
    uint32_t colour = 0;
    if (chosen != nullptr) {
        colour = *chosen;
    } else {
        const QColor c = QColorDialog::getColor(SettingsToQColor(m_shown[size_t(index)]), this);
        // An invalid colour is how QColorDialog reports a cancel; the old colour stays.
        if (!c.isValid())
            return;
        colour = SettingsFromQColor(c);
    }
    m_shown[size_t(index)] = colour;
    Paint(index);
}

void CICDlgColors::accept()
{
    // The old list is brought to the same length before the comparison, so that filling it up with
    // white does not count as a change by itself.
    std::vector<uint32_t> stored = *m_pColours;
    stored.resize(COLOUR_COUNT, 0xFFFFFF);
    m_bChanged = stored != m_shown;
    *m_pColours = m_shown;
    QDialog::accept();
}

// ------------------------------------------------------------ additional drawing parameters

namespace {
// What an edit of the additional drawing parameters holds.
enum AddGraphicKind { AddLength, AddPercent, AddDegrees, AddMaxZoom, AddZoomStep };

// One number field. The id selects the stored value in AddGraphicValue, and the kind decides the
// unit conversion and the limits that accept() applies.
struct AddGraphicEditRow
{
    int id;
    const char* text;
    AddGraphicKind kind;
};

// The order here is the order of the rows on the dialog. A new length, percent or degree row also
// needs a case in AddGraphicValue, otherwise its field shows 0 and its input is dropped. The two
// zoom rows have no case there, because they go through m_pMaxZoom and m_pZoomStep.
const AddGraphicEditRow kAddGraphicEdits[] = {
    {4509, "Перекладина надсечки, мм", AddLength},
    {4510, "Перекладина косой надсечки, мм", AddLength},
    {4721, "Ширина в основании, мм", AddLength},
    {4722, "Ширина в конце, мм", AddLength},
    {4381, "Отступ от границы, %", AddPercent},
    {4725, "Длина, % от долевой", AddPercent},
    {4372, "Шаг рисования кривых, мм", AddLength},
    {4747, "Максимальный шаг, мм", AddLength},
    {4812, "Максимальный шаг прямой, мм", AddLength},
    {4748, "Угол плавности, градусы", AddDegrees},
    {4751, "Удалять слип. надсечки, мм", AddLength},
    {2052, "Максимальный масштаб", AddMaxZoom},
    {2053, "Шаг изменения масштаба", AddZoomStep},
};

// One check box, kept either as a bit of m_dwFlags or, with flag 0, as an int member found by
// AddGraphicMember.
struct AddGraphicBoxRow
{
    int id;
    const char* text;
    uint32_t flag;   // 0: a member of its own
};

// A new row with flag 0 needs a case in AddGraphicMember, otherwise its box starts unchecked and
// its state is not stored.
const AddGraphicBoxRow kAddGraphicBoxes[] = {
    {4371, "Фиксированная длина косой надсечки", 0},
    {4720, "Широкая надсечка", 0},
    {4745, "Надсечка в контуре детали", CICDrawParams::FLAG_NOTCH_IN_CONTOUR},
    {4746, "Косая надсечка в контуре детали", CICDrawParams::FLAG_SLANT_NOTCH_IN_CONTOUR},
    {4793, "Широкая косая надсечка", CICDrawParams::FLAG_WIDE_SLANT_NOTCH},
    {4759, "Двойное рисование надсечки", CICDrawParams::FLAG_NOTCH_TWICE},
    {4380, "Продлевать до границы детали", 0},
    {4724, "Рисовать отклонение", 0},
    {4511, "Размер объектов зависит от масштаба", 0},
    {4508, "Кривые Безье", 0},
    {4723, "Номер точки в детали", CICDrawParams::FLAG_POINT_NUMBER},
    {4738, "Рисовать образующие в поверхностях", 0},
    {4743, "Равномерное распределение", CICDrawParams::FLAG_UNIFORM_CURVE_STEP},
    {4744, "Пропорционально кривизне", CICDrawParams::FLAG_STEP_BY_CURVATURE},
    {4750, "Удалять слип. надсечки", CICDrawParams::FLAG_CLOSE_NOTCH_REMOVAL},
    {4772, "Переводить надписи", CICDrawParams::FLAG_TRANSLATE_INSCRIPTIONS},
    {4788, "Делить на фрагменты при экспорте в BMP", CICDrawParams::FLAG_BMP_EXPORT_SPLIT},
    {4789, "Не выводить детали, целиком лежащие внутри других", CICDrawParams::FLAG_SKIP_NESTED_PIECES},
    {4792, "Не выводить раскладку с пересекающимися деталями", CICDrawParams::FLAG_REFUSE_OVERLAPPING_LAYOUT},
};

// The stored value of an edit of the set (lengths in 0.1 mm).
double* AddGraphicValue(CICDrawParams& p, int id)
{
    switch (id) {
    case 4509: return &p.m_cleave.m_dNotchCrossbar;
    case 4510: return &p.m_cleave.m_dSlantNotchCrossbar;
    case 4721: return &p.m_cleave.m_dBaseWidth;
    case 4722: return &p.m_cleave.m_dEndWidth;
    case 4381: return &p.m_baseLine.m_dIndent;
    case 4725: return &p.m_baseLine.m_dDeviationLength;
    case 4372: return &p.m_dCurveStep;
    case 4747: return &p.m_dMaxStep;
    case 4812: return &p.m_dMaxStraightStep;
    case 4748: return &p.m_dSmoothnessAngle;
    case 4751: return &p.m_dCloseNotchDistance;
    default: return nullptr;
    }
}

// Gives the int member behind a box of flag 0; null for the ids that are kept as bits.
int* AddGraphicMember(CICDrawParams& p, int id)
{
    switch (id) {
    case 4371: return &p.m_cleave.m_bFixedSlantLength;
    case 4720: return &p.m_cleave.m_bWideNotch;
    case 4380: return &p.m_baseLine.m_bExtendToBorder;
    case 4724: return &p.m_baseLine.m_bDrawDeviation;
    case 4511: return &p.m_bSizeFollowsScale;
    case 4508: return &p.m_bBezier;
    case 4738: return &p.m_bDrawGeneratrices;
    default: return nullptr;
    }
}
} // namespace

CDlgAddGraphicParams::CDlgAddGraphicParams(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Дополнителные настройки"));
    auto* grid = new QGridLayout;
    int row = 0;
    for (const AddGraphicEditRow& r : kAddGraphicEdits) {
        auto* edit = kv::DialogEdit(this, r.id);
        grid->addWidget(new QLabel(QString::fromUtf8(r.text), this), row, 0);
        grid->addWidget(edit, row++, 1);
        m_edits.emplace_back(r.id, edit);
    }
    row = 0;
    for (const AddGraphicBoxRow& r : kAddGraphicBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(r.text), this);
        box->setObjectName(QString::number(r.id));
        grid->addWidget(box, row++, 2);
        m_boxes.emplace_back(r.id, box);
    }
    auto* translation = new QPushButton(QStringLiteral("Настройки перевода"), this);
    translation->setObjectName(QStringLiteral("4787"));
    translation->setAutoDefault(false);
    // The 13 number fields fill rows 0 to 12, so the button comes in row 13 under them, across
    // both columns.
    grid->addWidget(translation, int(std::size(kAddGraphicEdits)), 0, 1, 2);
    connect(translation, &QPushButton::clicked, this, [this] {
        // Read at the click, so the handler may be set after the constructor has run.
        if (m_onTranslation)
            m_onTranslation(this);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(kv::DialogOkCancel(this));
}

// Null for an id without a field. The loops over kAddGraphicEdits use the result unchecked, which
// holds because the constructor makes a field for each row of that table.
QLineEdit* CDlgAddGraphicParams::Edit(int id) const
{
    for (const auto& [i, edit] : m_edits)
        if (i == id)
            return edit;
    return nullptr;
}

QCheckBox* CDlgAddGraphicParams::Box(int id) const
{
    for (const auto& [i, box] : m_boxes)
        if (i == id)
            return box;
    return nullptr;
}

void CDlgAddGraphicParams::Initialise()
{
    // Done before the test for m_pDrawParams, so the button follows its handler even when there
    // are no parameters to show.
    if (auto* translation = findChild<QPushButton*>(QStringLiteral("4787")))
        translation->setEnabled(bool(m_onTranslation));
    if (m_pDrawParams == nullptr)
        return;
    CICDrawParams& p = *m_pDrawParams;
    for (const AddGraphicEditRow& r : kAddGraphicEdits) {
        double value = 0;
        // The zoom values live outside the parameter set and show 0 without their pointer. Lengths
        // are divided by m_dLengthFactor, which must not be 0: with a factor of 10, a stored 25 is
        // shown as 2.5.
        if (r.kind == AddMaxZoom)
            value = m_pMaxZoom != nullptr ? *m_pMaxZoom : 0;
        else if (r.kind == AddZoomStep)
            value = m_pZoomStep != nullptr ? *m_pZoomStep : 0;
        else if (double* stored = AddGraphicValue(p, r.id))
            value = r.kind == AddLength ? *stored / m_dLengthFactor : *stored;
        Edit(r.id)->setText(kv::NumberBoxText(value));
    }
    for (const AddGraphicBoxRow& r : kAddGraphicBoxes) {
        const int* member = AddGraphicMember(p, r.id);
        Box(r.id)->setChecked(r.flag != 0 ? (p.m_dwFlags & r.flag) != 0 : (member != nullptr && *member != 0));
    }
}

int CDlgAddGraphicParams::exec()
{
    Initialise();
    return QDialog::exec();
}

void CDlgAddGraphicParams::accept()
{
    if (m_pDrawParams == nullptr) {
        QDialog::accept();
        return;
    }
    // Every number is read and checked before anything is written.
    std::vector<double> values;
    for (const AddGraphicEditRow& r : kAddGraphicEdits) {
        double v = 0;
        // Lengths and degrees keep these bounds, which in practice set no limit.
        double min = -1e300, max = 1e300;
        if (r.kind == AddPercent)
            min = 0, max = 100;
        else if (r.kind == AddMaxZoom)
            min = 1, max = 10000;
        else if (r.kind == AddZoomStep)
            min = 1, max = 2;
        // A refused number ends accept() here with the dialog still open and no parameter changed,
        // even if the fields before it were right.
        if (!kv::TakeNumberBox(Edit(r.id), &v, min, max))
            return;
        values.push_back(v);
    }
    CICDrawParams& p = *m_pDrawParams;
    size_t i = 0;
    for (const AddGraphicEditRow& r : kAddGraphicEdits) {
        // Values are matched by position, so this loop must walk the same table in the same order
        // as the reading loop, with one value pushed for each row.
        const double v = values[i++];
        if (r.kind == AddMaxZoom) {
            if (m_pMaxZoom != nullptr)
                *m_pMaxZoom = v;
        } else if (r.kind == AddZoomStep) {
            if (m_pZoomStep != nullptr)
                *m_pZoomStep = v;
        } else if (double* stored = AddGraphicValue(p, r.id)) {
            *stored = r.kind == AddLength ? SettingsRules::StoredLength(v, m_dLengthFactor) : v;
        }
    }
    for (const AddGraphicBoxRow& r : kAddGraphicBoxes) {
        const bool on = Box(r.id)->isChecked();
        // Changes the bit of this box alone; bits of m_dwFlags that have no box keep their value.
        if (r.flag != 0)
            p.m_dwFlags = on ? (p.m_dwFlags | r.flag) : (p.m_dwFlags & ~r.flag);
        else if (int* member = AddGraphicMember(p, r.id))
            *member = on ? 1 : 0;
    }
    QDialog::accept();
}

// ------------------------------------------------------------ seam corner types

CDlgSeamAngles::CDlgSeamAngles(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Типы оформления срезов"));
    auto* grid = new QGridLayout(this);
    // Seven columns of four, filled column by column; the last one is the
    // place without a picture.
    for (int i = 0; i < 27; ++i) {
        auto* button = new QPushButton(this);
        // The ids run from 1148 to 1174. Button 5 lands in row 1, column 1; the last one, index
        // 26, in row 2, column 6.
        const int id = 1148 + i;
        button->setObjectName(QString::number(id));
        button->setFixedSize(96, 96);
        button->setIconSize(QSize(88, 88));
        if (id == 1174) {
            // The text wraps inside the square button.
            auto* label = new QLabel(QStringLiteral("Место для Вашей идеи"), button);
            label->setObjectName(QStringLiteral("1174text"));
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            // Lets a click on the text through to the button under it, which would otherwise not
            // get it.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* inside = new QVBoxLayout(button);
            inside->addWidget(label);
        }
        grid->addWidget(button, i % 4, i / 4);
        m_buttons.push_back(button);
        // One click both chooses and closes; the dialog has no OK button. The id is captured by
        // value, since the loop variable is gone by then.
        connect(button, &QPushButton::clicked, this, [this, id] {
            m_nType = SettingsRules::SeamCornerType(id);
            QDialog::accept();
        });
    }
}

// The folder is put directly before the file name, so it must end with a separator. Pictures
// angle0.bmp to angle25.bmp go to the first 26 buttons; the last keeps its label. Icon and text
// are both set each time, so a second call with another folder leaves nothing of the first.
void CDlgSeamAngles::SetPictureFolder(const QString& folder)
{
    for (int i = 0; i < 26; ++i) {
        const QPixmap picture(kv::Sprintf(QStringLiteral("%sangle%d.bmp"), folder, i));
        // Without its picture a button shows the type number the qualifier
        // will carry, so that the choice is still a known one.
        m_buttons[size_t(i)]->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
        m_buttons[size_t(i)]->setText(picture.isNull() ? QString::number(i) : QString());
    }
}

// ------------------------------------------------------------ standard size-sign set

CDlgChoiseStandart::CDlgChoiseStandart(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Типовые наборы размерных признаков"));
    kv::SetHelpContext(this, HELP_CONTEXT);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1048"));
    layout->addWidget(m_list);
    layout->addLayout(kv::DialogOkCancel(this));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Cleared first, so a repeated exec() does not list the sets twice. Without a folder the list
// stays empty, and accept() then has nothing to take.
void CDlgChoiseStandart::Fill()
{
    m_list->clear();
    if (m_strFolder.isEmpty())
        return;
    QString folder = QDir::fromNativeSeparators(m_strFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    CFileInfoArray files;
    files.AddDir(folder, QStringLiteral("*.grd"), false, 0, false);
    for (const CFileInfo& info : files)
        m_list->addItem(info.GetFileTitle());
}

int CDlgChoiseStandart::exec()
{
    Fill();
    return QDialog::exec();
}

void CDlgChoiseStandart::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // A Qt list can have a current item that is not selected, so both are tested. Without a
    // selection OK does nothing: the dialog stays open and m_strSetName keeps its value.
    if (item == nullptr || !item->isSelected())
        return;
    m_strSetName = item->text();
    QDialog::accept();
}

// ------------------------------------------------------------ basting line styles

CICDlgLineStyles::CICDlgLineStyles(std::vector<CICLineStyleNamed>* styles, QWidget* parent)
    : CICDlgGrid(parent), m_pStyles(styles)
{
    m_table.CreateFields();
    m_table.FillFromStyles(*styles);
    m_table.First();
    // The grid edits the dialog's own table. The caller's list is read here and written in
    // accept(), so it must outlive the dialog.
    SetDataSet(&m_table);
    SetCaption(IDS_CAPTION);
    m_nGridWidth = 620;
    m_bCloseOnEnter = false;
    m_bMultiLine = true;
    m_bFitScreenHeight = true;
    m_bGridEditable = true;
    m_nHelpContext = HELP_CONTEXT;
}

void CICDlgLineStyles::InsertRecord()
{
    const int row = m_table.GetCurRecord();
    // Without a valid current record, as in an empty table, there is no place to insert at, and
    // the new record goes to the end.
    if (row >= 0 && row < m_table.GetNumRecords()) {
        m_table.Insert();
        // Posted at once, so the new row is a finished record and not a pending edit.
        m_table.Post();
    } else {
        AppendRecord();
    }
}

void CICDlgLineStyles::AppendRecord()
{
    m_table.Append();
    m_table.Post();
    m_table.Last();
}

void CICDlgLineStyles::accept()
{
    // The cell being edited must be closed before the table is stored, or its text could be
    // missing from the styles. If it can't be closed, the dialog stays open and the caller's list
    // is untouched.
    if (!EndCellEdit())
        return;
    m_table.StoreToStyles(*m_pStyles);
    QDialog::accept();
}
