#pragma once
// The settings of a program of the suite, second level: what is kept in the
// program's settings archive (window fonts and colours, speech, autosave,
// printing, zoom, units and the draw-parameter sets), the registry values
// of the database connection, printer calibration and languages, and the
// line fonts. The construction program's own level is
// CICParamsVuredaruzaz; each program has exactly one settings object,
// reached through GetAppParams().

#include "geometry/bag.h"
#include "settings/databaseib.h"
#include "settings/params.h"
#include "settings/standardlinestyles.h"
#include "geometry/drawparams.h"
#include "geometry/linefontlist.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CICFileDialog;

// How loading the settings archive went.
enum class CICConfigResult {
    Loaded,     // read
    Missing,    // no file: the settings keep their values
    Damaged,    // unreadable (cut short, broken): reported, settings as before
    Refused,    // wrong signature or version: reported; start-up must end
};

class CICParamsCommon : public CICParams
{
    KV_DECLARE_DYNCREATE(CICParamsCommon)
public:
    // Signature and versions of the settings archive.
    static constexpr char SIGNATURE[6] = "kvcfg";
    static constexpr uint16_t COMMON_VERSION = 24;
    static constexpr uint16_t COMMON_MIN_VERSION = 20;
    enum : unsigned {
        IDS_CANNOT_SAVE_CONFIG = 2015,
        IDS_BAD_CONFIG_FORMAT = 7505,
        IDS_CONFIG_TOO_NEW = 5236,
    };
    // Exit code of a program whose settings archive was refused.
    static constexpr int EXIT_BAD_CONFIG = 2;

    CICParamsCommon();
    ~CICParamsCommon() override;

    // Option bits of the construction program reached through every level;
    // here they read 0 and their setters do nothing.
    virtual int GetOneDimensionalTable() const { return 0; }           // bit 12
    virtual void SetOneDimensionalTable(int) {}
    virtual int GetAddDocumentTypeToName() const { return 0; }         // bit 13
    virtual void SetAddDocumentTypeToName(int) {}
    virtual int GetInsertEmptyRowIntoFolder() const { return 0; }      // bit 10
    virtual int GetBlockLineStyles() const { return 0; }               // bit 14

    // The settings archive <CfgPath>/<GetConfigFileName()>.
    // LoadConfig reads it (a missing file is no error), then the extra
    // files, then binds the fonts of the draw-parameter sets. A file that
    // cannot be read leaves the settings as they were; a wrong signature or
    // version is reported and gives Refused, on which the program ends with
    // EXIT_BAD_CONFIG.
    virtual CICConfigResult LoadConfig();
    // Copies the old file once a day (BackupFileDaily), writes the new one
    // through a temporary file renamed over it, then the dictionary and the
    // extra files. False, with message 2015, when it could not be written;
    // the old file then stays.
    virtual bool SaveConfig();
    virtual void SaveExtraFiles() {}
    virtual void LoadExtraFiles() {}
    virtual QString GetConfigFileName() const { return QString(); }
    // Start-up values of the registry and the profile (after
    // LoadFromRegistry, before LoadConfig).
    virtual void LoadModuleSettings();
    // The maximum straight step of drawing ("Максимальный шаг прямой"),
    // 0.1 mm: one value of the common settings ("MaxStepStraightLength"),
    // since the sets' archive holds none; every draw-parameter set takes it.
    void SetMaxStraightStep(double step);
    // Drops every change made in memory since the settings were last
    // stored: the registry settings, the values the archive writes to the
    // registry and the profile (those not stored at their defaults), then
    // the archive. A cancelled settings sheet ends with it; while no
    // settings file has been written yet, the archive's members go back to
    // `opened` (ConfigSnapshot taken when the sheet opened).
    CICConfigResult ReloadSettings(const QByteArray& opened = QByteArray());
    // The archive's members kept in memory, written without the registry
    // and profile values that storing the archive also writes.
    QByteArray ConfigSnapshot();

    // Both levels of the archive. Storing also writes the database, printer,
    // language and colour values to the registry and the profile.
    void Serialize(CArchive& ar) override;

    // The local path of the settings archive; empty without CfgPath.
    QString GetConfigFilePath() const;

    // Copies a file into <ProblemPath>/Selfdiag as <name><yyyyMMdd><ext>,
    // never over an existing copy; true when a copy was made.
    bool BackupFileDaily(const QString& path) const;
    bool BackupFileDaily(const QString& path, const QDate& today) const;

    // Units: factor from 0.1 mm, caption and decimals of a unit code.
    static void GetUnitsInfo(int units, double* factor, QString* caption, int* decimals);
    void GetOutputUnitsInfo(double* factor, QString* caption, int* decimals) const;
    void GetInputUnitsInfo(double* factor, QString* caption, int* decimals) const;
    // "%.*f %s" of a length in 0.1 mm in the unit.
    static QString FormatLength(int units, double value);

    // The next colour of the fixed cycle red, dark green, dark blue, teal,
    // purple, olive, dark red, green, blue, cyan, magenta, red; any other
    // colour (white too) becomes green.
    static void NextColour(uint32_t& colour);
    // ".cnstr" added unless the name ends with it; a name that begins with
    // one backslash (not two) gets AlgorithmPath in front.
    QString GetAlgorithmFilePath(const QString& name) const;
    // Runs a file dialog with the title and filter of the string ids, in the
    // folder remembered under valueName (HKEY_CURRENT_USER, module key) or
    // else in defaultFolder; after OK remembers the chosen folder. Returns
    // the dialog's result, 0 without a dialog.
    int DoFileDialog(CICFileDialog* dialog, const QString& defaultFolder, const QString& valueName,
                     unsigned titleId, unsigned filterId, const QString& mask = QString());

    // Draw-parameter sets: as many exist as the program made (none here,
    // ten in the construction program); DrawSetCount of them are in use.
    int GetDrawParamsCount() const { return int(m_arDrawParams.size()); }
    // The set the drawing pages show and the program draws with (the
    // settings sheet keeps it as "DrawParamsType").
    int m_nDrawParamsType = 0;
    CICDrawParams* GetDrawParams(int index) const;
    CICLineFontList& GetLineFonts() { return m_fontList; }
    // Binds the fonts of the inscription blocks of the sets in use.
    void LoadDrawParamsFonts();

    // Common level of the archive.
    QString m_strAlgorithmFontName;
    int m_nAlgorithmFontSize = 0;
    uint32_t m_crAlgorithmTextColour = 0x000000;   // the system's window text
    uint32_t m_crAlgorithmBackColour = 0xFFFFFF;   // the system's window
    uint32_t m_crOperatorColour = 0x0000FF;
    uint32_t m_crBlockColour = 0x000000;
    int m_bShowLineNumbers = 1;
    int m_bUseSystemColour = 1;
    uint32_t m_crShowColour = 0x00FF00;
    uint32_t m_crShowTextColour = 0x00FF00;
    int m_bBlinkLock = 0;
    double m_dPrintYCorrection = 0.0;
    int m_bSpeakMessages = 0;
    int m_nSpeechVoice = 1;
    int m_nSpeechSpeed = 100;
    int m_nSpeechPitch = 100;
    int m_bAutosaveEnabled = 1;
    int m_nAutosavePeriod = 120;     // seconds
    int m_bPrintRegistrationMarks = 0;
    int m_bPrintFrame = 0;
    int m_bPrintPageNumber = 0;
    int m_nPrintTopMargin = 0;
    int m_nPrintBottomMargin = 0;
    int m_nPrintLeftMargin = 0;
    int m_nPrintRightMargin = 0;
    int m_nDrawSetCount = 0;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    double m_dReserved3 = 100.0;
    int m_nOutputUnits = 2;
    double m_dMaxZoom = 10.0;
    double m_dZoomStep = 1.1;
    int m_nInputUnits = 2;
    int m_bNewAlgorithmWizard = 0;
    int m_bStartWizard = 0;
    uint32_t m_crSelectionColour = 0xFF0000;
    uint32_t m_crCommentColour = 0x000000;
    int m_nReserved4 = 1;
    CICBag m_bagCommon;                // stored empty

    // Registry and profile values.
    QString m_strDBUser = QStringLiteral("SYSDBA");
    // Secret: never logged, shown or exported (its value name says so).
    QString m_strDBPassword = DefaultDBPassword();
    QString m_strPelmaroDBName2;       // "PelmaroDBName" of the common key
    int m_bAskBeforePlotterOutput = 0;
    QString m_strInLang;
    QString m_strOutLang;
    uint32_t m_crColorForAttached = 0xFFFF00;
    double m_dCleavesNearLineInContourFactor = 0.5;
    int m_bUseBadNegativePleat = 0;
    int m_bNoAddGabaritsToHPGLFile = 0;
    int m_nPrinterCalibrate = 0;
    double m_dPrinterCalibrateX1 = 1.0;
    double m_dPrinterCalibrateX2 = 1.0;
    double m_dPrinterCalibrateY1 = 1.0;
    double m_dPrinterCalibrateY2 = 1.0;
    double m_dPrinterCalibrateXBase = 1000.0;
    double m_dPrinterCalibrateYBase = 1000.0;

    // The database password a fresh installation uses until the registry
    // holds one.
    static QString DefaultDBPassword();

    // The database connections: the dispatcher database, the clients
    // database and a third one that nothing configures. None is attached
    // until its first use.
    CICDatabaseIB m_dbPelmaro;
    CICDatabaseIB m_dbClients;
    CICDatabaseIB m_dbReserved;
    // Start-up: the clients connection (UserDBName), then the dispatcher
    // connection (PelmaroDBName) get their path, DBUser and DBPassword and
    // load the client library; a connection without a name stays as it is.
    void SetUpDatabaseConnections();
    // Exit: detaches every connection that is attached.
    void DisconnectDatabases();

protected:
    // Reads and writes the common level.
    void SerializeCommon(CArchive& ar);
    // Reads the stored draw-parameter sets: the first ones into the sets in
    // use, any further ones into scratch sets so that reading can go on.
    void ReadDrawParams(CArchive& ar, int stored);
    // Registry and profile values written while the archive is stored.
    void WriteCommonSideValues();
    void ReadCommonRegistryValues();
    void ReadDictionaryRegistryValues();
    // The values WriteCommonSideValues (and a program's own side writes)
    // store, read back.
    virtual void ReadSideValues();
    // The translation dictionary of the programs that have one.
    virtual void LoadDictionary() {}
    virtual void SaveDictionary() {}
    void NameDrawParams();

    // Declared before the sets: their inscription blocks take fonts from it.
    CICLineFontList m_fontList;
    std::vector<std::unique_ptr<CICDrawParams>> m_arDrawParams;
    // Only the construction program keeps a dictionary and the three
    // values read after it.
    bool m_bHasDictionary = false;
    // Off while the settings are copied into memory to be restored.
    bool m_bWriteSideValues = true;

    // ---- standard line styles and further settings files ----
public:
    enum : unsigned { IDS_ALL_CLASSES = 2035, IDS_CANNOT_WRITE_FILE = 2004 };

    // <SizeSignPath>/standart.stdlnst into the standard line styles.
    void LoadStandardLineStyles();
    // Writes them; CICException 2143 or 2004 on failure.
    void SaveStandardLineStyles();
    // The line-style dialog over the styles; saves them after OK.
    void EditStandardLineStyles();
    // <SizeSignPath>/ModelTypes.txt, one model type a line (line ends kept).
    void LoadModelTypes();

    CICStandardLineStyles m_standardLineStyles;
    QStringList m_arModelTypes;
    QString m_strAllClasses;   // "Все классы"
    // ---- end of standard line styles and further settings files ----
};

// The program's one settings object (null until a program or a test
// installs one). SetAppParams returns the previous one.
CICParamsCommon* GetAppParams();
CICParamsCommon* SetAppParams(CICParamsCommon* params);
