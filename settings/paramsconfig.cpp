// The settings archive: the common level of CICParamsCommon followed by the
// construction program's level, the values written to the registry while
// it is stored, loading with fallback, saving through a temporary file and
// the daily copy of the old file.

#include "settings/paramsconfig.h"

#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/readaside.h"
#include "platform/strings.h"
#include "settings/nametemplet.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "platform/storedcounts.h"
#include "platform/textfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Smallest stored draw-parameter set (its version word alone).
constexpr long long kMinDrawParamsBytes = 2;

// Reads one 32-bit value as an expression, for fields that need a version test or a clamp before
// they are kept, and for fields dropped just to move the stream on.
int32_t ReadInt(CArchive& ar)
{
    int32_t value = 0;
    ar >> value;
    return value;
}

} // namespace

QString CICConfigFormatException::GetErrorMessage() const
{
    return kv::FormatStr(m_nMessageId, m_strPath);
}

namespace kv {

void StoreDwordList(CArchive& ar, const std::vector<uint32_t>& items)
{
    ar.WriteCount(items.size());
    for (uint32_t item : items)
        ar << item;
}

std::vector<uint32_t> LoadDwordList(CArchive& ar)
{
    std::vector<uint32_t> items(size_t(ar.ReadCount(4)));
    for (uint32_t& item : items)
        ar >> item;
    return items;
}

bool WriteArchiveFile(const QString& path, const std::function<void(CArchive&)>& write)
{
    if (path.isEmpty())
        return false;
    return WriteFileAtomically(path, [&](QIODevice& device) {
        CArchive ar(&device, CArchive::store, path);
        write(ar);
        // The flush has to happen here, while the device is still open and before the callback
        // returns, so that the whole archive is in the temporary file before it takes the target's
        // place.
        ar.Flush();
    });
}

bool ReadArchiveFile(const QString& path, const std::function<void(CArchive&)>& read)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    try {
        CArchive ar(&file, CArchive::load, path);
        read(ar);
        return true;
    } catch (const CException& e) {
        // A reader that has shown its own message throws without a text.
        const QString text = e.GetErrorMessage();
        if (!text.isEmpty())
            MessageBox(text, MsgOk);
        return false;
    }
}

} // namespace kv

// ---------------------------------------------------------------- common level

void CICParamsCommon::Serialize(CArchive& ar)
{
    SerializeCommon(ar);
}

// Both directions of the common level are in one method. The archive holds no field names, so the
// storing and loading chains must keep the same fields in the same order and width; a new field
// needs a higher COMMON_VERSION and a default for older files.
void CICParamsCommon::SerializeCommon(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count is limited to the sets that exist, as the loop below indexes m_arDrawParams
        // with it: a count of 9 with 6 sets gives 6, and a negative one gives 0.
        const int sets = std::clamp(m_nDrawSetCount, 0, GetDrawParamsCount());
        ar.Write(SIGNATURE, 5);
        // The casts to int32_t fix those fields at four bytes in the file. The set count goes out
        // twice: first as the number in use, then, as the last item, as the number of set records
        // that follow.
        ar << COMMON_VERSION << m_strAlgorithmFontName << int32_t(m_nAlgorithmFontSize) << m_crAlgorithmTextColour
           << m_crAlgorithmBackColour << m_crOperatorColour << m_crBlockColour << int32_t(m_bShowLineNumbers)
           << int32_t(m_bUseSystemColour) << m_crShowColour << m_crShowTextColour << int32_t(m_bBlinkLock)
           << m_dPrintYCorrection << int32_t(m_bSpeakMessages) << int32_t(m_nSpeechVoice) << int32_t(m_nSpeechSpeed)
           << int32_t(m_nSpeechPitch) << int32_t(m_bAutosaveEnabled) << int32_t(m_nAutosavePeriod)
           << int32_t(m_bPrintRegistrationMarks) << int32_t(m_bPrintFrame) << int32_t(m_bPrintPageNumber)
           << int32_t(m_nPrintTopMargin) << int32_t(m_nPrintBottomMargin) << int32_t(m_nPrintLeftMargin)
           << int32_t(m_nPrintRightMargin) << int32_t(sets) << int32_t(m_nReserved1) << int32_t(m_nReserved2)
           << m_dReserved3 << int32_t(m_nOutputUnits) << m_dMaxZoom << m_dZoomStep << int32_t(m_nInputUnits)
           << int32_t(sets);
        for (int i = 0; i < sets; ++i)
            m_arDrawParams[size_t(i)]->Serialize(ar);
        ar << int32_t(m_bNewAlgorithmWizard) << int32_t(m_bStartWizard) << m_crSelectionColour << m_crCommentColour
           << int32_t(m_nReserved4);
        // Storing has an effect outside the archive: the registry copy is renewed. LoadConfig
        // clears the flag while its snapshot is taken, otherwise opening the settings would also
        // write the registry.
        if (m_bWriteSideValues)
            WriteCommonSideValues();
        // The loader reads a bag from version 24 on, so one must stand here even with nothing in
        // it; without it the next level's version word would be read as part of a bag.
        CICBag empty;
        empty.Serialize(ar);
        return;
    }

    char signature[5] = {};
    ar.ReadExact(signature, sizeof signature);
    uint16_t version = 0;
    ar >> version;
    // No setting has been assigned yet, so a foreign file is refused before anything changes. Only
    // the stored signature is lowered: its case in the file does not matter, while SIGNATURE
    // itself must be lower case.
    if (version > COMMON_VERSION || version < COMMON_MIN_VERSION
        || QByteArray(signature, sizeof signature).toLower() != QByteArray(SIGNATURE))
        throw CICConfigFormatException(IDS_BAD_CONFIG_FORMAT, ar.GetFileName());

    ar >> m_strAlgorithmFontName >> m_nAlgorithmFontSize >> m_crAlgorithmTextColour >> m_crAlgorithmBackColour
        >> m_crOperatorColour >> m_crBlockColour >> m_bShowLineNumbers >> m_bUseSystemColour >> m_crShowColour
        >> m_crShowTextColour >> m_bBlinkLock >> m_dPrintYCorrection;
    // The field has its place in older files too and must be read to stay in step, but its value
    // counts only from version 23; before that 1.0 replaces it.
    if (version < 23)
        m_dPrintYCorrection = 1.0;
    ar >> m_bSpeakMessages >> m_nSpeechVoice >> m_nSpeechSpeed >> m_nSpeechPitch >> m_bAutosaveEnabled
        >> m_nAutosavePeriod >> m_bPrintRegistrationMarks >> m_bPrintFrame >> m_bPrintPageNumber >> m_nPrintTopMargin
        >> m_nPrintBottomMargin >> m_nPrintLeftMargin >> m_nPrintRightMargin;
    // No more sets can be in use than the program has.
    m_nDrawSetCount = std::clamp(int(ReadInt(ar)), 0, GetDrawParamsCount());
    ar >> m_nReserved1 >> m_nReserved2 >> m_dReserved3 >> m_nOutputUnits >> m_dMaxZoom >> m_dZoomStep
        >> m_nInputUnits;
    ReadDrawParams(ar, ReadInt(ar));

    // From here each block belongs to the version that brought it. A version 22 file, for example,
    // gives the wizard switches and both colours, but takes 1 for m_nReserved4 and an empty bag.
    if (version >= 21) {
        ar >> m_bNewAlgorithmWizard >> m_bStartWizard;
    } else {
        m_bNewAlgorithmWizard = 0;
        m_bStartWizard = 0;
    }
    if (version >= 22) {
        ar >> m_crSelectionColour >> m_crCommentColour;
    } else {
        m_crSelectionColour = 0xFF00FF;
        m_crCommentColour = m_crAlgorithmBackColour;
    }
    if (version >= 23)
        ar >> m_nReserved4;
    else
        m_nReserved4 = 1;
    if (version >= 24)
        m_bagCommon.Serialize(ar);
    else
        m_bagCommon = CICBag();
}

// Loads the sets in use and passes over the rest, so that the stream ends behind the last record
// whatever the counts are. With 8 stored and 6 in use, records 0 to 5 are kept and 6 and 7 are
// dropped; with 4 stored, sets 4 and 5 keep the values they had.
void CICParamsCommon::ReadDrawParams(CArchive& ar, int stored)
{
    kv::CheckStoredCount(ar, stored, kMinDrawParamsBytes);
    const int into = std::min(stored, m_nDrawSetCount);
    for (int i = 0; i < stored; ++i) {
        if (i < into) {
            m_arDrawParams[size_t(i)]->Serialize(ar);
        } else {
            // Kept only to read on past it.
            CICDrawParams extra;
            extra.Serialize(ar);
        }
    }
    for (int i = 0; i < into; ++i) {
        CICDrawParams& set = *m_arDrawParams[size_t(i)];
        // Name and id are set from the program's strings after the read, so whatever name a record
        // held gives way to the text for its position: set 2 gets SET_NAME_FIRST_ID + 2.
        set.m_nNameId = int(CICDrawParams::SET_NAME_FIRST_ID) + i;
        set.m_strName = kv::LoadStr(CICDrawParams::SET_NAME_FIRST_ID + unsigned(i));
    }
}

void CICParamsCommon::WriteCommonSideValues()
{
    const CRegistry machine(kv::RegHive::LocalMachine);
    const QString& key = m_strCommonKey;
    // The built-in password stays a default: it is not copied into the hive
    // until someone sets another one; a stored one is rewritten only when
    // it changed.
    QString stored;
    const bool hasStored = machine.ReadString(key, QStringLiteral("DBPassword"), stored);
    if (hasStored ? stored != m_strDBPassword : m_strDBPassword != DefaultDBPassword())
        machine.WriteString(key, QStringLiteral("DBPassword"), m_strDBPassword);
    machine.WriteString(key, QStringLiteral("DBUser"), m_strDBUser);

    const QString printer = QStringLiteral("PrinterParams");
    const auto decimal = [&](const char* entry, double value) {
        kv::WriteProfileString(printer, QString::fromLatin1(entry), kv::Sprintf(QStringLiteral("%lf"), value));
    };
    kv::WriteProfileInt(printer, QStringLiteral("PrinterCalibrate"), m_nPrinterCalibrate);
    decimal("PrinterCalibrateX1", m_dPrinterCalibrateX1);
    decimal("PrinterCalibrateX2", m_dPrinterCalibrateX2);
    decimal("PrinterCalibrateY1", m_dPrinterCalibrateY1);
    decimal("PrinterCalibrateY2", m_dPrinterCalibrateY2);
    decimal("PrinterCalibrateXBase", m_dPrinterCalibrateXBase);
    decimal("PrinterCalibrateYBase", m_dPrinterCalibrateYBase);
    machine.WriteString(key, QStringLiteral("InLang"), m_strInLang);
    machine.WriteString(key, QStringLiteral("OutLang"), m_strOutLang);
    kv::WriteProfileInt(QStringLiteral("Colors"), QStringLiteral("ColorForAttached"), int(m_crColorForAttached));
}

// ---------------------------------------------------------------- construction level

void CICParamsVuredaruzaz::Serialize(CArchive& ar)
{
    // The common level must come first in both directions, since this level's version word starts
    // where the common part ends. If that part throws, the second one is not touched.
    CICParamsCommon::Serialize(ar);
    SerializeVuredaruzaz(ar);
}

// This level has a version number of its own, apart from the common one. The loader goes by it
// block by block, setting a default or leaving the current value where a file is too old to hold
// the field.
void CICParamsVuredaruzaz::SerializeVuredaruzaz(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << VUREDARUZAZ_VERSION << m_strOutputFontName << int32_t(m_nOutputFontSize) << m_crMasterColour
           << int32_t(m_bCrossCursor) << int32_t(m_nReserved5) << int32_t(m_bAutoStartMaster)
           << int32_t(m_bSkipNameInMaster) << int32_t(m_bModelAutosave);
        // The number of marker sizes is not stored, so the length of m_arMarkerSizes is part of
        // the format: another length would shift everything after it.
        for (int size : m_arMarkerSizes)
            ar << int32_t(size);
        ar << int32_t(m_bInsertMode1) << int32_t(m_bIdentifyMode1) << int32_t(m_bInsertMode2)
           << int32_t(m_bIdentifyMode2) << int32_t(m_bVerticalSheetLabels) << m_dWindowSizeRatio
           << int32_t(m_bRecalcCommentDocument) << int32_t(m_bLineCorrectionFlag) << int32_t(m_bShowCurrentOperator)
           << m_strLinePrefix << m_strPointPrefix << int32_t(m_nDocumentWidth) << int32_t(m_nDocumentUnits)
           << m_strSheetPrefix << m_strSurfacePrefix;
        m_parcelParams.Serialize(ar);
        ar << int32_t(m_bRunAfterOpen) << int32_t(m_bAllowOldModelExport) << m_crModelImportColour
           << int32_t(m_nNewAlgorithmGrainDirection) << int32_t(m_nDocumentSpecUnits)
           << int32_t(m_bNewAlgorithmPiecesFaceDown) << int32_t(m_nDocumentNormUnits) << int32_t(m_nDocumentNormWidth)
           << int32_t(m_bTemplatesOnPanel) << m_strMissingModuleParamText << int32_t(m_bTableModuleParams)
           << m_crFixedHandleColour << m_crFreeHandleColour << m_crMasterLineColour
           << int32_t(m_bNewAlgorithmStrictInequalities) << int32_t(m_nLineAngleDirections)
           << int32_t(m_bSkipExtraTemplates) << int32_t(m_bSkipTangentAngles) << m_dwOptions1;
        m_defaultBehaviour.Serialize(ar);
        kv::StoreDwordList(ar, m_arOperatorList1);
        ar << int32_t(m_nRowHeightLimit) << m_crLimitColour;
        kv::StoreDwordList(ar, m_arOperatorColours);
        ar << int32_t(m_bNewAlgorithmFirstPointBase) << int32_t(FOLDER_COLOUR_COUNT);
        for (uint32_t colour : m_arFolderColours)
            ar << colour;
        kv::StoreDwordList(ar, m_arOperatorList2);
        ar << int32_t(m_nTabletWidth) << int32_t(m_nTabletHeight) << m_dTabletInputScale;
        kv::StoreDwordList(ar, m_arOperatorList3);
        kv::StoreDwordList(ar, m_arOperatorList4);
        ar << m_dwOptions2 << int32_t(m_nReserved67) << int32_t(m_bHideUnusedFormulas) << m_dTabletYCorrection;
        if (m_bWriteSideValues)
            WriteVuredaruzazRegistryValues();
        // The three values travel in the bag by position: 0 columns, 1 column width, 2 bracket
        // levels. The assignment replaces a list read earlier; a further value has to go at the
        // end to leave these positions alone.
        m_bagVuredaruzaz.m_arrLong = {m_nMainOperatorColumns, m_nMainOperatorColumnWidth, m_nBracketLevelsOnDraft};
        m_bagVuredaruzaz.Serialize(ar);
        return;
    }

    NameDrawParams();
    uint16_t version = 0;
    ar >> version;
    // Only newer files are refused here. The common level has been read by then, so the caller has
    // to put the old settings back, as LoadConfig does through kv::ReadOrRestore.
    if (version > VUREDARUZAZ_VERSION)
        throw CICConfigFormatException(IDS_CONFIG_TOO_NEW, ar.GetFileName());

    // The copies of registry values are read past: the registry holds them.
    ar >> m_strOutputFontName >> m_nOutputFontSize >> m_crMasterColour >> m_bCrossCursor >> m_nReserved5
        >> m_bAutoStartMaster >> m_bSkipNameInMaster >> m_bModelAutosave;
    for (int& size : m_arMarkerSizes)
        ar >> size;
    ar >> m_bInsertMode1 >> m_bIdentifyMode1 >> m_bInsertMode2 >> m_bIdentifyMode2 >> m_bVerticalSheetLabels
        >> m_dWindowSizeRatio;
    // Drops the stored m_bRecalcCommentDocument; the two reads after the prefixes drop the
    // document width and units. Each read must stay, or the next field would take the wrong bytes.
    ReadInt(ar);
    ar >> m_bLineCorrectionFlag >> m_bShowCurrentOperator >> m_strLinePrefix >> m_strPointPrefix;
    ReadInt(ar);
    ReadInt(ar);
    if (version >= 2) {
        ar >> m_strSheetPrefix >> m_strSurfacePrefix;
    } else {
        m_strSheetPrefix = kv::LoadStr(CICNameTemplet::IDS_SHEET_PREFIX);
        m_strSurfacePrefix = kv::LoadStr(CICNameTemplet::IDS_SURFACE_PREFIX);
    }
    // The plotter sets always offer the scale controls.
    for (int set : {4, 5})
        if (CICDrawParams* params = GetDrawParams(set))
            params->m_scale.m_bGroupShown = 1;

    if (version >= 3)
        m_parcelParams.Serialize(ar);
    // These lines follow the order in the file. A version 6 file, for example, gives the first
    // three values here, then takes 0 for the grain direction and 4 for m_nLineAngleDirections.
    m_bRunAfterOpen = version >= 4 ? ReadInt(ar) : 0;
    m_bAllowOldModelExport = version >= 5 ? ReadInt(ar) : 0;
    m_crModelImportColour = version >= 6 ? uint32_t(ReadInt(ar)) : 0x00FF00;
    m_nNewAlgorithmGrainDirection = version >= 7 ? ReadInt(ar) : 0;
    if (version >= 8)
        ReadInt(ar);
    m_bNewAlgorithmPiecesFaceDown = version >= 9 ? ReadInt(ar) : 0;
    if (version >= 10) {
        ReadInt(ar);
        ReadInt(ar);
    }
    m_bTemplatesOnPanel = version >= 11 ? ReadInt(ar) : 1;
    if (version >= 12) {
        ar >> m_strMissingModuleParamText >> m_bTableModuleParams;
    } else {
        m_strMissingModuleParamText.clear();
        m_bTableModuleParams = 0;
    }
    if (version >= 13) {
        ar >> m_crFixedHandleColour >> m_crFreeHandleColour >> m_crMasterLineColour;
    } else {
        m_crFixedHandleColour = 0x0000FF;
        m_crFreeHandleColour = 0x00FF00;
        m_crMasterLineColour = 0x00FFFF;
    }
    m_bNewAlgorithmStrictInequalities = version >= 14 ? ReadInt(ar) : 1;
    m_nLineAngleDirections = version >= 15 ? ReadInt(ar) : 4;
    if (version >= 16) {
        ar >> m_bSkipExtraTemplates >> m_bSkipTangentAngles;
    } else {
        m_bSkipExtraTemplates = 1;
        m_bSkipTangentAngles = 1;
    }
    m_dwOptions1 = version >= 17 ? uint32_t(ReadInt(ar)) : 0x80;
    if (version >= 18)
        m_defaultBehaviour.Serialize(ar);
    else
        m_defaultBehaviour.RecreateData(10);
    // There is no fallback for older files: m_arOperatorList1 keeps what it has, such as the basic
    // operators put in by the constructor. Lists 2, 3 and 4 are treated the same way below.
    if (version >= 19)
        m_arOperatorList1 = kv::LoadDwordList(ar);
    if (version >= 20) {
        ar >> m_nRowHeightLimit >> m_crLimitColour;
    } else {
        m_nRowHeightLimit = 100;
        m_crLimitColour = 0xFFFFFF;
    }
    if (version >= 21)
        m_arOperatorColours = kv::LoadDwordList(ar);
    // Runs for every version. A file written with fewer operators has a shorter colour list, which
    // is first filled up to the catalogue's row count and only then applied to it.
    GrowOperatorColours();
    ApplyOperatorColours();
    if (version >= 22) {
        ar >> m_bNewAlgorithmFirstPointBase;
        ReadInt(ar);   // always 32
        for (uint32_t& colour : m_arFolderColours)
            ar >> colour;
    } else {
        m_bNewAlgorithmFirstPointBase = 1;
        SeedFolderColours();
    }
    if (version >= 23)
        m_arOperatorList2 = kv::LoadDwordList(ar);
    if (version >= 24) {
        ar >> m_nTabletWidth >> m_nTabletHeight >> m_dTabletInputScale;
    } else {
        m_nTabletWidth = 100;
        m_nTabletHeight = 100;
        m_dTabletInputScale = 1.0;
    }
    if (version >= 25) {
        m_arOperatorList3 = kv::LoadDwordList(ar);
        m_arOperatorList4 = kv::LoadDwordList(ar);
    }
    if (version >= 26)
        ar >> m_dwOptions2 >> m_nReserved67 >> m_bHideUnusedFormulas;
    if (version >= 27)
        ar >> m_dTabletYCorrection;
    if (version >= 28) {
        m_bagVuredaruzaz.Serialize(ar);
        const std::vector<int32_t>& values = m_bagVuredaruzaz.m_arrLong;
        // The bag may hold fewer values than three, so each index is tested alone: with two values
        // the columns and their width are set and m_nBracketLevelsOnDraft stays.
        if (values.size() > 0)
            m_nMainOperatorColumns = values[0];
        if (values.size() > 1)
            m_nMainOperatorColumnWidth = values[1];
        if (values.size() > 2)
            m_nBracketLevelsOnDraft = values[2];
    }
}

// ---------------------------------------------------------------- the file

QString CICParamsCommon::GetConfigFilePath() const
{
    const QString name = GetConfigFileName();
    if (m_strCfgPath.isEmpty() || name.isEmpty())
        return QString();
    return kv::JoinPath(kv::LocalPath(m_strCfgPath), name);
}

// Loaded, Missing and Damaged all go on to the extra files and the fonts, since the program runs
// on with the settings it has; Refused returns at once, before them.
CICConfigResult CICParamsCommon::LoadConfig()
{
    CICConfigResult result = CICConfigResult::Missing;
    const QString path = GetConfigFilePath();
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        // The snapshot leaves out the values the registry holds.
        m_bWriteSideValues = false;
        try {
            // The flag is raised again inside the callback, after the snapshot and before the
            // read, so it is back to true even when the read throws.
            kv::ReadOrRestore(*this, [&] {
                m_bWriteSideValues = true;
                CArchive ar(&file, CArchive::load, path);
                Serialize(ar);
            });
            result = CICConfigResult::Loaded;
        } catch (const CICConfigFormatException& e) {
            // This handler has to stand before the one for CException, its base class, which would
            // otherwise report a refused file as a damaged one.
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk);
            return CICConfigResult::Refused;
        } catch (const CException& e) {
            // A file cut short or otherwise broken: the settings stay as they
            // were and the program goes on.
            QString text = e.GetErrorMessage();
            if (text.isEmpty())
                text = kv::FormatStr(IDS_BAD_CONFIG_FORMAT, path);
            kv::MessageBox(text, kv::MsgOk);
            result = CICConfigResult::Damaged;
        }
        file.close();
    }
    LoadExtraFiles();
    LoadDrawParamsFonts();
    // The sets' archive has no maximum straight step: the registry's.
    SetMaxStraightStep(m_dMaxStepStraightLength);
    return result;
}

bool CICParamsCommon::SaveConfig()
{
    const QString path = GetConfigFilePath();
    if (path.isEmpty()) {
        kv::MessageBoxId(IDS_CANNOT_SAVE_CONFIG, kv::MsgOk);
        return false;
    }
    // The copy is taken before the write, while the file on disk is still the old one. Its result
    // is ignored, so a backup that cannot be made does not stop the save.
    BackupFileDaily(path);
    if (!kv::WriteArchiveFile(path, [&](CArchive& ar) { Serialize(ar); })) {
        kv::MessageBoxId(IDS_CANNOT_SAVE_CONFIG, kv::MsgOk);
        return false;
    }
    SaveDictionary();
    SaveExtraFiles();
    return true;
}

bool CICParamsCommon::BackupFileDaily(const QString& path) const
{
    return BackupFileDaily(path, QDate::currentDate());
}

// False does not always mean trouble: it also comes back when today's copy exists already or when
// there is no file to copy yet.
bool CICParamsCommon::BackupFileDaily(const QString& path, const QDate& today) const
{
    if (m_strProblemPath.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QString folder = kv::JoinPath(kv::LocalPath(m_strProblemPath), QStringLiteral("Selfdiag"));
    // QDir::mkdir makes one level only, so the folder named by m_strProblemPath must be there
    // already.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;
    const QString target = kv::JoinPath(folder, GetPathFileName(path) + today.toString(QStringLiteral("yyyyMMdd"))
                                                    + GetPathExtension(path));
    // QFile::copy never replaces an existing file: the first copy of the day stays.
    return QFile::copy(path, target);
}
