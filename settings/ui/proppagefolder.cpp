/*
 * Turns a table of entries into a page of rows, each a labelled text field tied by a pointer to
 * member to one string of the settings object, with an optional button that picks a folder or a
 * file. The constructor builds the widgets, OnInitDialog fills them from the settings and OnOK
 * copies them back; in between, a typed or picked value lives only in its field. The two concrete
 * pages supply their tables and put one more button under the last row. Fields are found by
 * number, so a new entry needs numbers not yet used on its page.
 */
#include "settings/ui/proppagefolder.h"

#include "geometry/processfunctions.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/params.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>

// The table is moved into m_entries before the body runs, so the loop must read m_entries: the
// parameter is empty by then. Table order is row order, the first entry being row 0.
CICPropPageFolder::CICPropPageFolder(CICParams& params, unsigned idd, std::vector<Entry> entries, QWidget* parent)
    : CICPropPage(idd, 10015, parent), m_params(params), m_entries(std::move(entries))
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const Entry& e : m_entries) {
        QLineEdit* edit = AddEdit(grid, row, e.id, QString::fromUtf8(e.label));
        edit->setReadOnly(e.id == CICPropPageFolder1::IDC_PROGRAM);
        // Where marks is false, as for the import folder, typing leaves the page unmarked while a
        // picked folder still marks it. OnOK stores the field either way.
        if (e.marks)
            MarkOnChange(e.id);
        if (e.button != 0) {
            QAbstractButton* button = AddButton(grid, row, e.button, QStringLiteral("..."), 2);
            // The click handler runs long after this loop, so it keeps its own copy of the entry
            // instead of a reference into the vector.
            const Entry entry = e;
            connect(button, &QAbstractButton::clicked, this, [this, entry] {
                QString value = Edit(entry.id)->text();
                const QString title = kv::LoadStr(entry.titleId);
                // A filter such as *.exe selects the file picker, a null filter the folder picker.
                // Either one gets the field's present text in value and hands the choice back
                // through it.
                const bool ok = entry.filter != nullptr
                    ? kv::CurrentSettingsPickers().file(title, QString::fromLatin1(entry.filter), value)
                    : kv::CurrentSettingsPickers().folder(title, value);
                // A cancelled picker leaves both the field and the modified mark as they were.
                if (!ok)
                    return;
                SetText(entry.id, value);
                SetModified();
            });
        }
        ++row;
    }
}

// Each field shows its setting as it stands at this moment; a later change to the settings object
// does not reach the field by itself.
void CICPropPageFolder::OnInitDialog()
{
    for (const Entry& e : m_entries)
        SetText(e.id, m_params.*e.member);
}

bool CICPropPageFolder::OnOK()
{
    // The fields stay empty until OnInitDialog fills them, so storing a page that was never shown
    // would blank its settings.
    if (!IsCreated())
        return true;
    // No field of the second page has the number of the program path, so there the test excludes
    // nothing and every field is stored.
    for (const Entry& e : m_entries)
        if (e.id != CICPropPageFolder1::IDC_PROGRAM)
            m_params.*e.member = Edit(e.id)->text();
    return true;
}

// The match is exact and case-sensitive: "TmpPath" gives field 4279 on the first page. A name from
// the other page's table gives null, which the caller has to check for.
QLineEdit* CICPropPageFolder::Edit(const char* valueName) const
{
    for (const Entry& e : m_entries)
        if (qstrcmp(e.valueName, valueName) == 0)
            return Edit(e.id);
    return nullptr;
}

CICPropPageFolder1::CICPropPageFolder1(CICParams& params, QWidget* parent)
    : CICPropPageFolder(params, IDD,
                        {
                            {IDC_PROGRAM, "Программа", "ProgramPath", &CICParams::m_strProgramPath, 0, 0, nullptr, false},
                            {4256, "Типовые фигуры", "SizeSignPath", &CICParams::m_strSizeSignPath, 4257, 4290, nullptr, true},
                            {4261, "Алгоритмы", "AlgorithmPath", &CICParams::m_strAlgorithmPath, 4262, 4291, nullptr, true},
                            {4281, "Раскладки", "MarkerPath", &CICParams::m_strMarkerPath, 4282, 4373, nullptr, true},
                            {4265, "Рисунки", "PicturePath", &CICParams::m_strPicturePath, 4266, 4284, nullptr, true},
                            {4267, "Граф. редактор", "GraphEditor", &CICParams::m_strGraphEditor, 4268, 4390, "*.exe", true},
                            {4269, "Документы", "DocumentPath", &CICParams::m_strDocumentPath, 4270, 4285, nullptr, true},
                            {4271, "Пароли", "PasswordPath", &CICParams::m_strPasswordPath, 4272, 4286, nullptr, true},
                            {4289, "Настройки", "CfgPath", &CICParams::m_strCfgPath, 4290, 4230, nullptr, true},
                            {4273, "Проблемы", "ProblemPath", &CICParams::m_strProblemPath, 4274, 4288, nullptr, true},
                            {4275, "Текст. редактор", "TextEditor", &CICParams::m_strTextEditor, 4276, 4391, "*.exe", true},
                            {4279, "Временные файлы", "TmpPath", &CICParams::m_strTmpPath, 4280, 4289, nullptr, true},
                            {4727, "Импорт", "ImportPath", &CICParams::m_strImportPath, 4288, 4384, nullptr, false},
                            {4728, "Экспорт", "ExportPath", &CICParams::m_strExportPath, 4292, 4385, nullptr, true},
                        },
                        parent)
{
    // The cast holds because the base constructor has already installed a QGridLayout. The
    // fourteen entries take rows 0 to 13, so rowCount gives 14 and the button lands below them.
    auto* grid = static_cast<QGridLayout*>(layout());
    connect(AddButton(grid, grid->rowCount(), IDC_SHORTCUTS, QStringLiteral("Ярлыки")), &QAbstractButton::clicked, this,
            &CICPropPageFolder1::CreateShortcuts);
}

void CICPropPageFolder1::CreateShortcuts()
{
    // The targets are references to the settings' strings, so the list must not outlive this call.
    // The pictures folder is linked twice under one name, once in each shell folder. A path just
    // typed on the page counts only after OnOK.
    const struct { int folder; unsigned name; const QString& target; } links[] = {
        {ShellFolderDocuments, 2276, m_params.m_strAlgorithmPath},
        {ShellFolderDocuments, 2277, m_params.m_strMarkerPath},
        {ShellFolderDocuments, 2278, m_params.m_strPicturePath},
        {ShellFolderPictures, 2278, m_params.m_strPicturePath},
    };
    // A folder that is not set is missing too: the user hears of it.
    for (const auto& link : links)
        CreateShortcut(link.folder, link.name, kv::LocalPath(link.target));
}

CICPropPageFolder2::CICPropPageFolder2(CICParams& params, QWidget* parent)
    : CICPropPageFolder(params, IDD,
                        {
                            {4283, "Срезы", "SeamsPath", &CICParams::m_strSeamsPath, 4284, 4375, nullptr, true},
                            {4293, "Диспетчер", "PelmaroDBName", &CICParams::m_strPelmaroDBName, 4294, 4386, "*.gdb", true},
                            {4295, "Учет", "SaleDBName", &CICParams::m_strSaleDBName, 4296, 4387, "*.gdb", true},
                            {4297, "Технология", "TechDBName", &CICParams::m_strTechDBName, 4298, 4388, "*.gdb", true},
                            {4299, "Клиенты", "UserDBName", &CICParams::m_strUserDBName, 4300, 4389, "*.gdb", true},
                            {4263, "Кровета DOS", "Kroveta2Path", &CICParams::m_strKroveta2Path, 4264, 4283, nullptr, true},
                            {4277, "Алгоритмы DOS", "DosAlgoritmPath", &CICParams::m_strDosAlgoritmPath, 4278, 4287, nullptr, true},
                            {4258, "Модели DOS", "DosModelPath", &CICParams::m_strDosModelPath, 4259, 4282, nullptr, true},
                            {4260, "Раскладки DOS", "DosMarkerPath", &CICParams::m_strDosMarkerPath, 4285, 4376, nullptr, true},
                            {4286, "Заказы DOS", "DosOrderPath", &CICParams::m_strDosOrderPath, 4287, 4393, nullptr, true},
                            {4301, "Сеты DOS", "DosSetPath", &CICParams::m_strDosSetPath, 4302, 4392, nullptr, true},
                            {4303, "Тех задания", "ModelTaskPath", &CICParams::m_strModelTaskPath, 4304, 4394, nullptr, false},
                            {4305, "Пояснения", "AddInfoPath", &CICParams::m_strAddInfoPath, 4306, 4783, nullptr, false},
                        },
                        parent)
{
    // The base constructor's layout is extended here too: thirteen entries take rows 0 to 12, so
    // the button goes into row 13.
    auto* grid = static_cast<QGridLayout*>(layout());
    AddCommonGraphicButton(grid, grid->rowCount(), m_params);
}
