#pragma once
// The settings of the suite's programs, first level: folder paths, database
// names, display and document options and the users table, all kept in the
// registry under Software\Kroveta\<version> (HKEY_LOCAL_MACHINE for the
// machine's values, HKEY_CURRENT_USER for each user's). The levels above
// (CICParamsCommon, CICParamsVuredaruzaz) add the settings archive and the
// construction program's own settings.
//
// Paths are kept as stored (they may carry backslashes and drive letters);
// kv::LocalPath makes them local where a file is opened.

#include "platform/cobject.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"

#include <QString>
#include <QStringList>

class CICParams : public CObject
{
    KV_DECLARE_SERIAL(CICParams)
public:
    CICParams();
    ~CICParams() override;
    CICParams(const CICParams&) = delete;
    CICParams& operator=(const CICParams&) = delete;

    // Hook called first by SaveToRegistry.
    virtual void OnBeforeSaveToRegistry();
    // The registry key of the running module (the launcher's here).
    virtual QString GetModuleKey() const;

    // Reads the machine's values (HKEY_LOCAL_MACHINE, Common key; the two
    // "Pelmaro" flags under the module key). A missing string leaves its
    // member as it is; a missing DWORD gives the value stated beside it in
    // params.cpp. Flags read here are on only for the DWORD 1.
    void LoadFromRegistry();
    // Writes the folders, database names and display and document options
    // back; failed writes are ignored.
    void SaveToRegistry();

    // On a machine whose registry lacks the suite's folder settings: gives
    // every missing or empty folder setting a folder under
    // $XDG_DATA_HOME/kroveta, creates the folders and copies the default
    // files into them (each defaults subfolder into its folder, never over
    // an existing file). Values already set are left alone. defaultsRoot is
    // the compiled-in ":/defaults" unless a test gives its own. False when a
    // folder could not be made or the registry refused a write.
    static bool EnsureFirstStartFolders(const QString& defaultsRoot = QString());
    // The subfolder of $XDG_DATA_HOME/kroveta (and of the defaults) that a
    // folder setting gets on first start; empty for other values.
    static QString FirstStartFolderName(const QString& valueName);
    // Copies the files under source that target lacks (subfolders too);
    // existing files, the user's own among them, stay as they are. False
    // when a folder or a copy could not be made.
    static bool CopyMissingFiles(const QString& source, const QString& target);

    // ProgramPath + "\fonts".
    QString GetFontsFolder() const;
    void GetTableNames(QStringList& names) const { names = m_arTableNames; }
    void GetSpecNames(QStringList& names) const { names = m_arSpecNames; }
    void GetNormNames(QStringList& names) const { names = m_arNormNames; }
    void SetTableNames(const QStringList& names) { m_arTableNames = names; }
    void SetSpecNames(const QStringList& names) { m_arSpecNames = names; }

    // The common key of a version text: "\Global" below 20, else "\Common".
    static QString CommonKeyFor(const QString& version);
    const QString& GetCommonKey() const { return m_strCommonKey; }
    const QString& GetVuredaruzazKey() const { return m_strVuredaruzazKey; }
    const QString& GetRaroreKey() const { return m_strRaroreKey; }
    const QString& GetAdminKey() const { return m_strAdminKey; }
    const QString& GetConnectKey() const { return m_strConnectKey; }
    const QString& GetLauncherKey() const { return m_strLauncherKey; }
    const QString& GetLadderonKey() const { return m_strLadderonKey; }
    const QString& GetTechnolKey() const { return m_strTechnolKey; }
    const QString& GetVersionText() const { return m_strVersion; }
    // Rebuilds the key paths for another version text (below 20 the common
    // settings live under "\Global").
    void SetVersionText(const QString& version);

    // Documents.
    int m_bSaveInfoToPelmaro = 0;
    int m_bReportInfoToPelmaro = 0;
    int m_nDocumentWidth = 75;
    int m_nDocumentUnits = 2;
    int m_nDocumentSpecUnits = 2;
    int m_nDocumentNormUnits = 2;
    int m_nDocumentNormWidth = 75;
    QStringList m_arTableNames;     // documents in <DocumentPath>\Table\ .
    QStringList m_arSpecNames;      // <DocumentPath>\Spec\ .
    QStringList m_arNormNames;      // <DocumentPath>\Norms\ .
    int m_bRecalcCommentDocument = 1;

    // Display and exchange options.
    int m_bDosMarkerFaceDown = 0;
    int m_bDosModelFaceDown = 0;
    int m_bBlockingInMarkerNotReadyModels = 0;
    int m_bOpenGL = 1;
    int m_bModelDescriptionShow = 0;
    int m_bDataBackupEnable = 0;
    int m_bIdleFlowLengthShow = 0;
    int m_bIdleFlowLinesPaint = 0;
    int m_bIdleOrderLengthShow = 1;
    int m_bIdleOrderLinesPaint = 0;
    int m_bCutterFileFolderChoise = 0;
    int m_bCutterDirectionChoise = 0;
    double m_dScaleCorrection = 1.0;
    double m_dYScaleFactor = 1.0;
    double m_dMaxStepStraightLength = 0.0;
    int m_bNSI = 0;
    int m_bUseDosBox = 0;
    int m_nDosBoxShiftScale = 4;
    int m_bReadWriteAlgFromAnotherPath = 0;
    int m_bReadWriteMrkFromAnotherPath = 0;
    int m_bSaveLastFolderFromAnotherPath = 0;

    // Folders, programs and databases.
    QString m_strCfgPath;           // settings archive and snapshots
    QString m_strPasswordPath;      // users file (kv::UsersFileFolder)
    QString m_strDosMarkerPath;
    QString m_strDosOrderPath;
    QString m_strAddInfoPath;
    QString m_strManualPath;
    QString m_strInstallType;
    QString m_strSeamsPath;
    QString m_strMarkerPath;
    QString m_strStringAfterSix;
    QString m_strSizeSignPath;
    QString m_strDosModelPath;
    QString m_strAlgorithmPath;
    QString m_strKroveta2Path;
    QString m_strPicturePath;
    QString m_strGraphEditor;
    QString m_strDocumentPath;
    QString m_strDocOutPath;
    QString m_strTextEditor;
    QString m_strDosAlgoritmPath;
    QString m_strProblemPath;       // self-diagnosis copies
    QString m_strTmpPath;
    QString m_strProgramPath;
    QString m_strImportPath;
    QString m_strExportPath;
    QString m_strPelmaroDBName;
    QString m_strSaleDBName;
    QString m_strTechDBName;
    QString m_strUserDBName;
    QString m_strDosSetPath;
    QString m_strModelTaskPath;
    // ProgramPath + "\Pic\", set by the program at start.
    QString m_strIllustrationPath;

    // Users.
    QStringList m_arReservedPasswords;   // parallel to the names
    QStringList m_arReservedNames;
    CICUserData m_users;
    int m_nUserRight = 0;
    // The logged-in user's row of the users table; -1 before a login and
    // for a reserved user, who has none.
    int m_nUserRow = -1;

    int m_bIsoMoveKnifeToKrest = 0;

    // ---- users file and login ----
    // <PasswordPath>\Viradari.cfg into the users table; a failure is told to the
    // user and leaves the table as it was (at start-up the fresh one).
    CICUsersFileStatus LoadUsersFile();
    // The login: name and password are both checked, a password alone never
    // identifies a user. Gives the user's name, empty when refused. A user
    // of the table becomes its current record and sets the user right to
    // its Devirevorav level; a reserved user (consulted instead of the table
    // when Kroveta2Path is set and reserved names exist) leaves the right.
    QString FindUserByNameAndPassword(const QString& name, const QString& password);
    // The launcher's user, whose password it has checked: his row (the
    // first with the name) becomes the logged-in one as at a login.
    void TakeLauncherUser(const QString& name);
    // The logged-in user's level (0 to 2) in a right column of the users
    // table; 0 without a row or with an empty cell.
    int GetUserRight(int column) const;
    // Set once LoadUsersFile has read the file: until then the fresh table's
    // built-in administrator password logs nobody in.
    bool m_bUsersFileLoaded = false;
    // ---- end of users file and login ----

protected:
    void BuildKeys();

    QString m_strVersion;
    QString m_strCommonKey;
    QString m_strVuredaruzazKey;
    QString m_strLadderonKey;
    QString m_strRaroreKey;
    QString m_strAdminKey;
    QString m_strConnectKey;
    QString m_strTechnolKey;
    QString m_strLauncherKey;
};
