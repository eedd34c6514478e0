/*
 * Fills the common settings from the registry, the profile and the files of the settings folders,
 * and passes them on to the draw-parameter sets, the line fonts, the database connections and the
 * file dialogs. Start-up runs in a fixed order: the base level reads the folder paths,
 * LoadModuleSettings uses them to find lists, styles and side values, and LoadConfig then reads
 * the archive. ReloadSettings repeats the registry and archive reads to undo edits, with a
 * ConfigSnapshot to fall back on when no archive exists. One global pointer gives the program its
 * settings object, which clears that pointer when destroyed.
 */
#include "settings/paramscommon.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "geometry/units.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/readaside.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/filedialog.h"
#include "settings/registry.h"

#include <QDir>
#include <QFileInfo>

KV_IMPLEMENT_DYNCREATE(CICParamsCommon, CICParams)

namespace {

// Not owned: whoever installs the object also deletes it, and the destructor resets this pointer
// if it still refers to that object.
CICParamsCommon* g_pAppParams = nullptr;

double ProfileDecimal(const QString& section, const QString& entry, const char* missing)
{
    // The default is passed as text, so a missing entry goes through the same parsing as a stored
    // one.
    return kv::ParseDouble(kv::GetProfileString(section, entry, QString::fromLatin1(missing)));
}

// Any non-zero DWORD is on; missing is off.
int ReadSwitch(const CRegistry& reg, const QString& key, const QString& name)
{
    uint32_t value = 0;
    // The result is normalised to 0 or 1: a stored 5 gives 1, a stored 0 or a missing value gives
    // 0.
    return reg.ReadDword(key, name, value) && value != 0 ? 1 : 0;
}

// Titles of the entries without extension (files and folders) of a folder,
// in name order; none when the folder is missing.
QStringList DocumentTitles(const QString& storedFolder)
{
    QStringList titles;
    // A QDir built on an empty path stands for the working directory, whose entries must not turn
    // up as document titles.
    if (storedFolder.isEmpty())
        return titles;
    const QDir dir(kv::LocalPath(storedFolder));
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    // A dot anywhere in the name excludes the entry: "Coat" is kept, while "Coat.txt" and the
    // hidden ".coat" are dropped.
    for (const QString& name : names)
        if (!name.contains(QLatin1Char('.')))
            titles.append(name);
    return titles;
}

} // namespace

CICParamsCommon* GetAppParams()
{
    return g_pAppParams;
}

CICParamsCommon* SetAppParams(CICParamsCommon* params)
{
    CICParamsCommon* previous = g_pAppParams;
    g_pAppParams = params;
    return previous;
}

QString CICParamsCommon::DefaultDBPassword()
{
    return QStringLiteral("quillbarn");
}

CICParamsCommon::CICParamsCommon()
{
    // The inscription blocks of the sets the program makes take their first
    // font from the current list.
    CICLineFontList::SetCurrent(&m_fontList);
}

CICParamsCommon::~CICParamsCommon()
{
    // The sets go first, while the font list they were bound to is still alive and current.
    m_arDrawParams.clear();
    // Another settings object may have made its own list current since this one was constructed;
    // that list must stay current.
    if (&CICLineFontList::Current() == &m_fontList)
        CICLineFontList::SetCurrent(nullptr);
    if (g_pAppParams == this)
        g_pAppParams = nullptr;
}

CICDrawParams* CICParamsCommon::GetDrawParams(int index) const
{
    // Callers may pass any index and must expect null: with ten sets, 0 to 9 give a set, -1 and 10
    // give null.
    if (index < 0 || index >= int(m_arDrawParams.size()))
        return nullptr;
    return m_arDrawParams[size_t(index)].get();
}

void CICParamsCommon::NameDrawParams()
{
    // The stored count and the number of sets made can differ, so the smaller one bounds the loop:
    // a count of 12 with ten sets names ten, a count of 0 names none.
    const int count = qMin(m_nDrawSetCount, GetDrawParamsCount());
    for (int i = 0; i < count; ++i) {
        CICDrawParams& set = *m_arDrawParams[size_t(i)];
        set.m_nNameId = int(CICDrawParams::SET_NAME_FIRST_ID) + i;
        set.m_strName = kv::LoadStr(CICDrawParams::SET_NAME_FIRST_ID + unsigned(i));
    }
}

void CICParamsCommon::SetMaxStraightStep(double step)
{
    m_dMaxStepStraightLength = step;
    // Every existing set takes the step, also those beyond DrawSetCount, so raising the count
    // later needs no second pass.
    for (const auto& set : m_arDrawParams)
        set->m_dMaxStraightStep = step;
}

void CICParamsCommon::LoadDrawParamsFonts()
{
    // The list gets its folder before the sets load from it. Without a program path the folder is
    // empty, not a bare "fonts" relative to the working directory.
    m_fontList.SetFontsFolder(m_strProgramPath.isEmpty() ? QString()
                                                         : kv::JoinPath(kv::LocalPath(m_strProgramPath),
                                                                        QStringLiteral("fonts")));
    const int count = qMin(m_nDrawSetCount, GetDrawParamsCount());
    for (int i = 0; i < count; ++i)
        m_arDrawParams[size_t(i)]->LoadFonts(&m_fontList);
}

// ---------------------------------------------------------------- start-up values

void CICParamsCommon::LoadModuleSettings()
{
    // DocumentPath, SizeSignPath and the common key must already be set here, because the steps
    // below build their paths and registry reads on them.
    NameDrawParams();
    m_strAllClasses = kv::LoadStr(IDS_ALL_CLASSES);
    // An empty DocumentPath is passed on as empty text: with "\Table" appended it would no longer
    // be empty and would get past the check in DocumentTitles.
    m_arTableNames = DocumentTitles(m_strDocumentPath.isEmpty() ? QString() : m_strDocumentPath + QStringLiteral("\\Table"));
    m_arSpecNames = DocumentTitles(m_strDocumentPath.isEmpty() ? QString() : m_strDocumentPath + QStringLiteral("\\Spec"));
    m_arNormNames = DocumentTitles(m_strDocumentPath.isEmpty() ? QString() : m_strDocumentPath + QStringLiteral("\\Norms"));
    LoadModelTypes();
    ReadCommonRegistryValues();
    LoadStandardLineStyles();
    LoadDictionary();
    ReadDictionaryRegistryValues();
}

CICConfigResult CICParamsCommon::ReloadSettings(const QByteArray& opened)
{
    LoadFromRegistry();
    ReadSideValues();
    const CICConfigResult result = LoadConfig();
    // No file to read back (nothing was stored yet): the members go back to
    // what they were, not kept as the pages left them.
    if (result == CICConfigResult::Missing && !opened.isEmpty() && kv::RestoreSnapshot(*this, opened)) {
        // LoadConfig normally binds the fonts after reading; on this path it read nothing, so the
        // restored sets have to be bound here and given the straight step again.
        LoadDrawParamsFonts();
        SetMaxStraightStep(m_dMaxStepStraightLength);
    }
    // Stays Missing even after the snapshot was restored, so the caller still learns that there is
    // no file.
    return result;
}

QByteArray CICParamsCommon::ConfigSnapshot()
{
    const bool sideValues = m_bWriteSideValues;
    // Storing runs Serialize, which would otherwise write the edited values to the registry and
    // the profile. Afterwards the former flag is put back, not simply true, so a caller that had
    // switched the writes off keeps them off.
    m_bWriteSideValues = false;
    const QByteArray snapshot = kv::StoreSnapshot(*this);
    m_bWriteSideValues = sideValues;
    return snapshot;
}

void CICParamsCommon::ReadSideValues()
{
    // A value never stored reads as the fresh object has it.
    m_strDBUser = QStringLiteral("SYSDBA");
    // The string reads leave their member alone when the value is missing, so without these resets
    // an edited but never stored user, password or language would survive a cancelled sheet. The
    // numbers read below bring their own defaults.
    m_strDBPassword = DefaultDBPassword();
    m_strInLang.clear();
    m_strOutLang.clear();
    ReadCommonRegistryValues();
    ReadDictionaryRegistryValues();
}

void CICParamsCommon::ReadCommonRegistryValues()
{
    const CRegistry reg(kv::RegHive::LocalMachine);
    const QString& key = m_strCommonKey;
    reg.ReadString(key, QStringLiteral("DBPassword"), m_strDBPassword);
    reg.ReadString(key, QStringLiteral("DBUser"), m_strDBUser);
    // Kept apart from the base level's m_strPelmaroDBName; SetUpDatabaseConnections prefers this
    // one when it is not empty.
    reg.ReadString(key, QStringLiteral("PelmaroDBName"), m_strPelmaroDBName2);
    const QString printer = QStringLiteral("PrinterParams");
    m_nPrinterCalibrate = kv::GetProfileInt(printer, QStringLiteral("PrinterCalibrate"), 0);
    m_dPrinterCalibrateX1 = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateX1"), "1.0");
    m_dPrinterCalibrateX2 = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateX2"), "1.0");
    m_dPrinterCalibrateY1 = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateY1"), "1.0");
    m_dPrinterCalibrateY2 = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateY2"), "1.0");
    m_dPrinterCalibrateXBase = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateXBase"), "1000.0");
    m_dPrinterCalibrateYBase = ProfileDecimal(printer, QStringLiteral("PrinterCalibrateYBase"), "1000.0");
    m_bAskBeforePlotterOutput = ReadSwitch(reg, key, QStringLiteral("AskBeforePlotterOutput"));
}

void CICParamsCommon::ReadDictionaryRegistryValues()
{
    const CRegistry reg(kv::RegHive::LocalMachine);
    const QString& key = m_strCommonKey;
    reg.ReadString(key, QStringLiteral("InLang"), m_strInLang);
    reg.ReadString(key, QStringLiteral("OutLang"), m_strOutLang);
    m_crColorForAttached =
        uint32_t(kv::GetProfileInt(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), 0xFFFF00));
    // Without a dictionary the three values below are not read and keep what the object already
    // holds, 0.5, 0 and 0 in a fresh one.
    if (!m_bHasDictionary)
        return;
    QString factor = kv::GetProfileString(QStringLiteral("Paint"), QStringLiteral("CleavesNearLineInContourFactor"),
                                          QStringLiteral("0.5"));
    // The factor may be stored with a decimal comma: "0,5" becomes "0.5" before parsing.
    factor.replace(QLatin1Char(','), QLatin1Char('.'));
    m_dCleavesNearLineInContourFactor = kv::ParseDouble(factor);
    m_bUseBadNegativePleat = ReadSwitch(reg, key, QStringLiteral("UseBadNegativePleat"));
    m_bNoAddGabaritsToHPGLFile = ReadSwitch(reg, key, QStringLiteral("NoAddGabaritsToHPGLFile"));
}

// ---------------------------------------------------------------- database connections

void CICParamsCommon::SetUpDatabaseConnections()
{
    const auto setUp = [this](CICDatabaseIB& connection, const QString& path) {
        // Leaving here also skips the client library, so a program with no database names never
        // loads it.
        if (path.isEmpty())
            return;
        connection.SetDatabasePath(path);
        connection.SetPassword(m_strDBPassword);
        connection.SetUser(m_strDBUser);
        CICDatabaseIB::LoadClientLibrary();
    };
    setUp(m_dbClients, m_strUserDBName);
    // The name from the common key wins; the base level's name serves only when that one is empty.
    setUp(m_dbPelmaro, m_strPelmaroDBName2.isEmpty() ? m_strPelmaroDBName : m_strPelmaroDBName2);
}

void CICParamsCommon::DisconnectDatabases()
{
    for (CICDatabaseIB* connection : {&m_dbPelmaro, &m_dbClients, &m_dbReserved})
        if (connection->IsConnected())
            connection->Disconnect();
}

// ---------------------------------------------------------------- units and names

void CICParamsCommon::GetUnitsInfo(int units, double* factor, QString* caption, int* decimals)
{
    GetUnitInfo(units, factor, caption, decimals);
}

void CICParamsCommon::GetOutputUnitsInfo(double* factor, QString* caption, int* decimals) const
{
    GetUnitInfo(m_nOutputUnits, factor, caption, decimals);
}

void CICParamsCommon::GetInputUnitsInfo(double* factor, QString* caption, int* decimals) const
{
    GetUnitInfo(m_nInputUnits, factor, caption, decimals);
}

QString CICParamsCommon::FormatLength(int units, double value)
{
    return FormatLengthInUnit(units, value);
}

void CICParamsCommon::NextColour(uint32_t& colour)
{
    // Red is in the low byte, so 0x0000FF is red and 0xFF0000 blue. Each colour appears once; a
    // duplicate would make the search stop at its first place and cut the cycle short.
    static const uint32_t cycle[] = {
        0x0000FF, 0x008000, 0x800000, 0x808000, 0x800080, 0x008080,
        0x000080, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
    };
    constexpr int count = int(sizeof cycle / sizeof cycle[0]);
    for (int i = 0; i < count; ++i) {
        if (cycle[i] == colour) {
            // The remainder closes the cycle: magenta, 0xFF00FF, is at index 10 of 11, and (10 +
            // 1) % 11 = 0 gives red.
            colour = cycle[(i + 1) % count];
            return;
        }
    }
    colour = 0x00FF00;
}

QString CICParamsCommon::GetAlgorithmFilePath(const QString& name) const
{
    QString path = name;
    if (GetPathExtension(path) != QStringLiteral(".cnstr"))
        path += QStringLiteral(".cnstr");
    // Runs after the extension was added: "\Coat" becomes "\Coat.cnstr" and then AlgorithmPath +
    // "\Coat.cnstr". Two leading backslashes mark a network path, which is already complete, as is
    // a name with a drive letter.
    if (path.size() >= 1 && path[0] == QLatin1Char('\\') && (path.size() < 2 || path[1] != QLatin1Char('\\')))
        path = m_strAlgorithmPath + path;
    return path;
}

int CICParamsCommon::DoFileDialog(CICFileDialog* dialog, const QString& defaultFolder, const QString& valueName,
                                  unsigned titleId, unsigned filterId, const QString& mask)
{
    if (dialog == nullptr)
        return 0;
    const QString pattern = mask.isEmpty() ? kv::Sprintf(QStringLiteral("*.%s"), dialog->GetDefaultExtension()) : mask;
    const QString title = kv::LoadStr(titleId);
    if (!title.isEmpty())
        dialog->SetTitle(title);
    const QChar zero(0);
    // Builds label and pattern, each ended by a zero character, with one more zero to close the
    // list. The label "Drawings" and the mask "*.abc" give "Drawings(*.abc)", zero, "*.abc", zero,
    // zero.
    dialog->SetFilter(kv::LoadStr(filterId) + QLatin1Char('(') + pattern + QLatin1Char(')') + zero + pattern + zero
                      + zero);

    const CRegistry reg(kv::RegHive::CurrentUser);
    QString folder;
    // An empty stored folder counts as none. With an empty valueName the registry is neither read
    // here nor written after the dialog.
    if (valueName.isEmpty() || !reg.ReadString(GetModuleKey(), valueName, folder) || folder.isEmpty())
        folder = defaultFolder;
    dialog->SetInitialFolder(folder);

    const int result = dialog->DoModal();
    if (result == kv::AnsOk && !valueName.isEmpty()) {
        const QString chosen = dialog->GetPathName();
        const QFileInfo info(chosen);
        // Only an existing path is remembered; a typed name of a file not yet created leaves the
        // stored folder as it was.
        if (!chosen.isEmpty() && info.exists()) {
            // A folder dialog returns the folder itself, a file dialog a file whose folder is
            // wanted.
            const QString remembered = info.isDir() ? chosen : GetPathFolderNoSlash(chosen);
            reg.WriteString(GetModuleKey(), valueName, remembered);
        }
    }
    return result;
}

// ---------------------------------------------------------------- standard line styles and further settings files

void CICParamsCommon::LoadStandardLineStyles()
{
    m_standardLineStyles.Load(CICStandardLineStyles::FilePath(m_strSizeSignPath));
}

void CICParamsCommon::SaveStandardLineStyles()
{
    const QString path = CICStandardLineStyles::FilePath(m_strSizeSignPath);
    // Without SizeSignPath there is nowhere to write, and returning quietly would lose the user's
    // edits unnoticed.
    if (path.isEmpty())
        throw CICException(IDS_CANNOT_WRITE_FILE, CICStandardLineStyles::FILE_NAME);
    m_standardLineStyles.Save(path);
}

void CICParamsCommon::EditStandardLineStyles()
{
    // An exception from saving passes through to the caller, who has to report it.
    if (m_standardLineStyles.Edit())
        SaveStandardLineStyles();
}

void CICParamsCommon::LoadModelTypes()
{
    // Cleared before the path is checked, so a reload without SizeSignPath leaves no types from an
    // earlier folder.
    m_arModelTypes.clear();
    if (!m_strSizeSignPath.isEmpty())
        ReadTextLines(kv::JoinPath(kv::LocalPath(m_strSizeSignPath), QStringLiteral("ModelTypes.txt")), m_arModelTypes, 0);
}
