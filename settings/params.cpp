/*
 * Moves the common settings between the members of this object and the local machine hive of the
 * registry. The version text determines the key paths, which BuildKeys must derive again whenever
 * that text changes. LoadFromRegistry fills the members and supplies defaults for numbers, flags
 * and a few texts. SaveToRegistry writes back only part of what was loaded, so the two lists have
 * to be compared before a setting is added or moved.
 */
#include "settings/params.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/registry.h"

#include <QDir>
#include <QFileInfo>

KV_IMPLEMENT_SERIAL(CICParams, CObject, 1)

namespace {

// A flag of the machine's settings: on only for the DWORD 1 (a stored 2 is
// off); missing, or stored with another type, it takes `missing`.
int ReadFlag(const CRegistry& reg, const QString& key, const QString& name, int missing)
{
    uint32_t value = 0;
    return reg.ReadDword(key, name, value) ? (value == 1 ? 1 : 0) : missing;
}

int ReadNumber(const CRegistry& reg, const QString& key, const QString& name, int missing)
{
    // The DWORD is taken as signed, so 0xFFFFFFFF becomes -1. A stored 0 counts as present and
    // does not give way to the default.
    uint32_t value = 0;
    return reg.ReadDword(key, name, value) ? int(value) : missing;
}

// A number kept as text: missing or empty gives `missing`.
double ReadDecimal(const CRegistry& reg, const QString& key, const QString& name, double missing)
{
    QString text;
    // Only missing or empty text takes the default; other text goes to kv::ParseDouble as it
    // stands.
    if (!reg.ReadString(key, name, text) || text.isEmpty())
        return missing;
    return kv::ParseDouble(text);
}

// Makes the last folder of a path when its parent exists.
void CreateOneLevel(const QString& storedPath)
{
    if (storedPath.isEmpty())
        return;
    const QString local = kv::LocalPath(storedPath);
    // mkdir does not create missing parents, and its result is not checked, so a path with an
    // absent parent simply stays without a folder.
    if (!QFileInfo(local).isDir())
        QDir().mkdir(local);
}

} // namespace

// Starts with the program's own version, so the keys are usable at once. No stored value is read
// until LoadFromRegistry is called.
CICParams::CICParams()
    : m_strVersion(kv::VersionText())
{
    BuildKeys();
}

CICParams::~CICParams() = default;

QString CICParams::CommonKeyFor(const QString& version)
{
    // The name of the last key depends on the major number: version "19" gives a path ending in
    // \19\Global, and version "20" one ending in \20\Common.
    const bool old = kv::ParseLong(version) < 20;
    return QStringLiteral("Software\\Kroveta\\") + version + (old ? QStringLiteral("\\Global") : QStringLiteral("\\Common"));
}

void CICParams::BuildKeys()
{
    // The keys are stored as finished strings and do not follow m_strVersion by themselves. The
    // common key goes through CommonKeyFor, so static callers and this object apply the same rule
    // for older versions.
    const QString root = QStringLiteral("Software\\Kroveta\\") + m_strVersion;
    m_strCommonKey = CommonKeyFor(m_strVersion);
    m_strVuredaruzazKey = root + QStringLiteral("\\Devirevorav");
    m_strLadderonKey = root + QStringLiteral("\\Ladderon");
    m_strRaroreKey = root + QStringLiteral("\\Rarore");
    m_strAdminKey = root + QStringLiteral("\\Admin");
    m_strConnectKey = root + QStringLiteral("\\Connect");
    m_strTechnolKey = root + QStringLiteral("\\Technol");
    m_strLauncherKey = root + QStringLiteral("\\KrovetaMain");
}

void CICParams::SetVersionText(const QString& version)
{
    // Only the keys change here. The members keep the values of the former version until the next
    // LoadFromRegistry, and a save before that would write them under the new version's key.
    m_strVersion = version;
    BuildKeys();
}

// Does nothing here; SaveToRegistry calls it before it reads the members, so changes to them made
// at this point would still be written.
void CICParams::OnBeforeSaveToRegistry() {}

QString CICParams::GetModuleKey() const
{
    // LoadFromRegistry reads two of its flags from this key instead of the common one.
    return m_strLauncherKey;
}

QString CICParams::GetFontsFolder() const
{
    // The result has backslashes and does not pass through kv::LocalPath, so it is a path in
    // stored form, like the other path members.
    return m_strProgramPath + QStringLiteral("\\fonts");
}

void CICParams::LoadFromRegistry()
{
    const CRegistry reg(kv::RegHive::LocalMachine);
    const QString& key = m_strCommonKey;
    // Reads from the common key and returns whether the value was found, which the two texts with
    // a fallback below rely on.
    const auto text = [&](const char* name, QString& member) {
        return reg.ReadString(key, QString::fromLatin1(name), member);
    };

    // The value names are the stored format, spelling included. A name changed here but not in
    // SaveToRegistry would split one setting into two values.
    text("CfgPath", m_strCfgPath);
    text("PasswordPath", m_strPasswordPath);
    text("ProgramPath", m_strProgramPath);
    text("AddInfoPath", m_strAddInfoPath);
    text("SizeSignPath", m_strSizeSignPath);
    text("DosModelPath", m_strDosModelPath);
    text("DosMarkerPath", m_strDosMarkerPath);
    text("DosOrderPath", m_strDosOrderPath);
    text("AlgorithmPath", m_strAlgorithmPath);
    text("Kroveta2Path", m_strKroveta2Path);
    text("PicturePath", m_strPicturePath);
    text("GraphEditor", m_strGraphEditor);
    text("ProblemPath", m_strProblemPath);
    text("InstallType", m_strInstallType);
    text("TextEditor", m_strTextEditor);
    text("DocumentPath", m_strDocumentPath);
    text("TmpPath", m_strTmpPath);
    // TmpPath must be read before this line, because it is the fallback: with DocOutPath missing
    // and TmpPath "C:\Tmp", documents also get "C:\Tmp". SaveToRegistry does not write DocOutPath,
    // so the fallback is not stored and follows TmpPath at the next load.
    if (!text("DocOutPath", m_strDocOutPath))
        m_strDocOutPath = m_strTmpPath;
    text("MarkerPath", m_strMarkerPath);
    // The point is used only when ReadString reports no value; an empty text that it reports as
    // found would stay empty.
    if (!text("StringAfterSix", m_strStringAfterSix))
        m_strStringAfterSix = QStringLiteral(".");
    text("SeamsPath", m_strSeamsPath);
    text("DosAlgoritmPath", m_strDosAlgoritmPath);
    text("ImportPath", m_strImportPath);
    text("ExportPath", m_strExportPath);
    text("PelmaroDBName", m_strPelmaroDBName);
    text("SaleDBName", m_strSaleDBName);
    text("TechDBName", m_strTechDBName);
    text("UserDBName", m_strUserDBName);
    text("DosSetPath", m_strDosSetPath);
    text("ModelTaskPath", m_strModelTaskPath);
    text("ManualPath", m_strManualPath);

    // The next two flags come from the module's key, while the rest of this method reads the
    // common key. SaveToRegistry writes neither of them.
    const QString moduleKey = GetModuleKey();
    m_bSaveInfoToPelmaro = ReadFlag(reg, moduleKey, QStringLiteral("SaveInfoToPelmaro"), 0);
    m_bReportInfoToPelmaro = ReadFlag(reg, moduleKey, QStringLiteral("ReportInfoToPelmaro"), 0);
    m_bOpenGL = ReadFlag(reg, key, QStringLiteral("OpenGL"), 0);
    m_bModelDescriptionShow = ReadFlag(reg, key, QStringLiteral("ModelDescriptionShow"), 0);
    m_bIdleFlowLengthShow = ReadFlag(reg, key, QStringLiteral("IdleFlowLengthShow"), 0);
    m_bIdleFlowLinesPaint = ReadFlag(reg, key, QStringLiteral("IdleFlowLinesPaint"), 0);
    // Missing, it keeps the value it has (on after construction).
    m_bIdleOrderLengthShow = ReadFlag(reg, key, QStringLiteral("IdleOrderLengthShow"), m_bIdleOrderLengthShow);
    m_bIdleOrderLinesPaint = ReadFlag(reg, key, QStringLiteral("IdleOrderLinesPaint"), 0);
    m_bCutterFileFolderChoise = ReadFlag(reg, key, QStringLiteral("CutterFileFolderChoise"), 0);
    m_bCutterDirectionChoise = ReadFlag(reg, key, QStringLiteral("CutterDirectionChoise"), 0);
    m_bDataBackupEnable = ReadFlag(reg, key, QStringLiteral("DataBackupEnable"), 0);
    m_bDosMarkerFaceDown = ReadFlag(reg, key, QStringLiteral("DosMarkerFaceDown"), 0);
    m_bDosModelFaceDown = ReadFlag(reg, key, QStringLiteral("DosModelFaceDown"), 0);
    m_bBlockingInMarkerNotReadyModels = ReadFlag(reg, key, QStringLiteral("BlockingInMarkerNotReadyModels"), 0);
    // A stored zero is kept for these three decimals; only missing or empty text gives the
    // defaults 1.0, 1.0 and 0.0.
    m_dScaleCorrection = ReadDecimal(reg, key, QStringLiteral("ScaleCorrection"), 1.0);
    m_dYScaleFactor = ReadDecimal(reg, key, QStringLiteral("YScaleFactor"), 1.0);
    m_dMaxStepStraightLength = ReadDecimal(reg, key, QStringLiteral("MaxStepStraightLength"), 0.0);
    // Needs m_strTmpPath, so it has to follow the reading of the texts above.
    CreateOneLevel(m_strTmpPath);
    // Both options are always on; the stored values are read for nothing.
    ReadFlag(reg, key, QStringLiteral("NSI"), 1);
    ReadFlag(reg, key, QStringLiteral("UseDosBox"), 1);
    m_bNSI = 1;
    m_bUseDosBox = 1;
    m_nDosBoxShiftScale = ReadNumber(reg, key, QStringLiteral("DosBoxShiftScale"), 4);
    // Zero is treated like a missing value, so both a stored 0 and no value at all end as 4, while
    // a stored 3 stays 3.
    if (m_nDosBoxShiftScale == 0)
        m_nDosBoxShiftScale = 4;
    // These four flags are on when missing, unlike most flags above. A stored value other than 1
    // still turns them off.
    m_bReadWriteAlgFromAnotherPath = ReadFlag(reg, key, QStringLiteral("ReadWriteAlgFromAnotherPath"), 1);
    m_bReadWriteMrkFromAnotherPath = ReadFlag(reg, key, QStringLiteral("ReadWriteMrkFromAnotherPath"), 1);
    m_bSaveLastFolderFromAnotherPath = ReadFlag(reg, key, QStringLiteral("SaveLastFolderFromAnotherPath"), 1);
    m_bRecalcCommentDocument = ReadFlag(reg, key, QStringLiteral("RecalcCommentDocument"), 1);
    // The defaults apply only to missing values; a stored 0 reaches the members unchanged, as
    // there is no check like the one for DosBoxShiftScale.
    m_nDocumentWidth = ReadNumber(reg, key, QStringLiteral("DocumentWidth"), 75);
    m_nDocumentNormWidth = ReadNumber(reg, key, QStringLiteral("DocumentNormWidth"), 75);
    m_nDocumentUnits = ReadNumber(reg, key, QStringLiteral("DocumentUnits"), 2);
    m_nDocumentSpecUnits = ReadNumber(reg, key, QStringLiteral("DocumentSpecUnits"), 2);
    m_nDocumentNormUnits = ReadNumber(reg, key, QStringLiteral("DocumentNormUnits"), 2);
    m_bIsoMoveKnifeToKrest = ReadFlag(reg, key, QStringLiteral("IsoMoveKnifeToKrest"), 0);
}

void CICParams::SaveToRegistry()
{
    // Has to come before the writes below, which take the members as they are at that moment.
    OnBeforeSaveToRegistry();
    const CRegistry reg(kv::RegHive::LocalMachine);
    const QString& key = m_strCommonKey;
    const auto text = [&](const char* name, const QString& value) {
        reg.WriteString(key, QString::fromLatin1(name), value);
    };
    // Writes any non-zero value as 1, because ReadFlag accepts only 1 as on; a member holding 2
    // would otherwise come back as off.
    const auto flag = [&](const char* name, int value) {
        reg.WriteDword(key, QString::fromLatin1(name), value != 0 ? 1u : 0u);
    };
    // The cast mirrors the one in ReadNumber, so -1 is stored as 0xFFFFFFFF and loads as -1 again.
    const auto number = [&](const char* name, int value) {
        reg.WriteDword(key, QString::fromLatin1(name), uint32_t(value));
    };
    // Stored as text, the form ReadDecimal expects, with six digits after the point: 1.23456789 is
    // written as 1.234568, so finer digits are lost after a save and a load.
    const auto decimal = [&](const char* name, double value) {
        text(name, kv::Sprintf(QStringLiteral("%lf"), value));
    };

    // InstallType, DocOutPath and StringAfterSix are loaded but not written here, so changes to
    // those members do not reach the registry through this method.
    text("CfgPath", m_strCfgPath);
    text("PasswordPath", m_strPasswordPath);
    text("ProgramPath", m_strProgramPath);
    text("SizeSignPath", m_strSizeSignPath);
    text("DosModelPath", m_strDosModelPath);
    text("DosMarkerPath", m_strDosMarkerPath);
    text("DosOrderPath", m_strDosOrderPath);
    text("AddInfoPath", m_strAddInfoPath);
    text("AlgorithmPath", m_strAlgorithmPath);
    text("Kroveta2Path", m_strKroveta2Path);
    text("PicturePath", m_strPicturePath);
    text("GraphEditor", m_strGraphEditor);
    text("ProblemPath", m_strProblemPath);
    text("TextEditor", m_strTextEditor);
    text("DocumentPath", m_strDocumentPath);
    text("TmpPath", m_strTmpPath);
    text("MarkerPath", m_strMarkerPath);
    text("SeamsPath", m_strSeamsPath);
    text("DosAlgoritmPath", m_strDosAlgoritmPath);
    text("ImportPath", m_strImportPath);
    text("ExportPath", m_strExportPath);
    text("PelmaroDBName", m_strPelmaroDBName);
    text("SaleDBName", m_strSaleDBName);
    text("TechDBName", m_strTechDBName);
    text("UserDBName", m_strUserDBName);
    text("DosSetPath", m_strDosSetPath);
    text("ModelTaskPath", m_strModelTaskPath);
    text("ManualPath", m_strManualPath);
    // Only some of the loaded flags are written. The idle, cutter, backup and other-path options,
    // for example, are left as the registry has them.
    flag("OpenGL", m_bOpenGL);
    flag("ModelDescriptionShow", m_bModelDescriptionShow);
    flag("DosMarkerFaceDown", m_bDosMarkerFaceDown);
    flag("DosModelFaceDown", m_bDosModelFaceDown);
    flag("BlockingInMarkerNotReadyModels", m_bBlockingInMarkerNotReadyModels);
    decimal("ScaleCorrection", m_dScaleCorrection);
    decimal("YScaleFactor", m_dYScaleFactor);
    decimal("MaxStepStraightLength", m_dMaxStepStraightLength);
    // The temporary path may have changed since the load, so its folder is created here as well.
    CreateOneLevel(m_strTmpPath);
    flag("RecalcCommentDocument", m_bRecalcCommentDocument);
    number("DocumentWidth", m_nDocumentWidth);
    number("DocumentNormWidth", m_nDocumentNormWidth);
    number("DocumentUnits", m_nDocumentUnits);
    number("DocumentSpecUnits", m_nDocumentSpecUnits);
    number("DocumentNormUnits", m_nDocumentNormUnits);
}
