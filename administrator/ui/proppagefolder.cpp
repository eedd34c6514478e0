/*
 * Builds a form of line edits from a list that pairs a label with a string member of the settings
 * object, and writes the texts back on Apply. The two derived pages supply only their lists. Until
 * Apply runs, edits live in the widgets alone.
 */
#include "administrator/ui/proppagefolder.h"

#include "settings/params.h"

#include <QFormLayout>
#include <QLineEdit>

// The page keeps a reference to params, which must outlive it. The loop reads m_entries, since the
// entries parameter has been moved from.
CICPropPageFolder::CICPropPageFolder(CICParams& params, std::vector<Entry> entries, QWidget* parent)
    : QWidget(parent), m_params(params), m_entries(std::move(entries))
{
    auto* layout = new QFormLayout(this);
    for (const Entry& entry : m_entries) {
        auto* edit = new QLineEdit(m_params.*entry.member, this);
        edit->setObjectName(QString::fromLatin1(entry.valueName));
        layout->addRow(QString::fromLatin1(entry.valueName), edit);
        // One edit is added for each entry in the same order, so m_edits[i] belongs to
        // m_entries[i]; Apply and Edit rely on this.
        m_edits.push_back(edit);
    }
}

void CICPropPageFolder::Apply()
{
    // Every value is written, changed or not, exactly as it stands in its edit.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_params.*m_entries[i].member = m_edits[i]->text();
}

QLineEdit* CICPropPageFolder::Edit(const char* valueName) const
{
    // qstrcmp compares the characters, not the pointers, and minds case. On the first folder page
    // "TmpPath" matches entry 5 and gives m_edits[5]; an unknown name gives null.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (qstrcmp(m_entries[i].valueName, valueName) == 0)
            return m_edits[i];
    return nullptr;
}

// A row here is all a new value needs: the edit, its label and the copy back follow from it. The
// names are string literals, so the stored pointers stay valid.
CICPropPageFolder1::CICPropPageFolder1(CICParams& params, QWidget* parent)
    : CICPropPageFolder(params,
                        {
                            {"CfgPath", &CICParams::m_strCfgPath},
                            {"PasswordPath", &CICParams::m_strPasswordPath},
                            {"ProgramPath", &CICParams::m_strProgramPath},
                            {"ManualPath", &CICParams::m_strManualPath},
                            {"ProblemPath", &CICParams::m_strProblemPath},
                            {"TmpPath", &CICParams::m_strTmpPath},
                            {"DocumentPath", &CICParams::m_strDocumentPath},
                            {"DocOutPath", &CICParams::m_strDocOutPath},
                            {"GraphEditor", &CICParams::m_strGraphEditor},
                            {"TextEditor", &CICParams::m_strTextEditor},
                        },
                        parent)
{
}

CICPropPageFolder2::CICPropPageFolder2(CICParams& params, QWidget* parent)
    : CICPropPageFolder(params,
                        {
                            {"AlgorithmPath", &CICParams::m_strAlgorithmPath},
                            {"MarkerPath", &CICParams::m_strMarkerPath},
                            {"SizeSignPath", &CICParams::m_strSizeSignPath},
                            {"SeamsPath", &CICParams::m_strSeamsPath},
                            {"PicturePath", &CICParams::m_strPicturePath},
                            {"ImportPath", &CICParams::m_strImportPath},
                            {"ExportPath", &CICParams::m_strExportPath},
                            {"ModelTaskPath", &CICParams::m_strModelTaskPath},
                            {"UserDBName", &CICParams::m_strUserDBName},
                            {"TechDBName", &CICParams::m_strTechDBName},
                            {"PelmaroDBName", &CICParams::m_strPelmaroDBName},
                            {"SaleDBName", &CICParams::m_strSaleDBName},
                        },
                        parent)
{
}
