#pragma once
// Template text reports: up to six part files of a template folder copied
// into one UTF-16 output file with "$name$" placeholders filled in, plus
// fixed-width tables split into pages across the width. The finished file
// is shown in the text viewer or handed to the report script's host.

#include "platform/cobject.h"
#include "platform/textfiles.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The settings a report reads. FromAppParams takes DocumentWidth and
// TextEditor from the program's settings object and "ScriptHost" from the
// machine's common settings key; without a settings object the defaults
// stand (75, no viewer, no script host).
struct CICTextReportSettings
{
    int documentWidth = 75;
    QString textEditor;     // program started on a text output
    QString scriptHost;     // program started on a report script; empty: no scripts

    static CICTextReportSettings FromAppParams();
};

class CICTextReport : public CObject
{
public:
    CICTextReport();
    explicit CICTextReport(const CICTextReportSettings& settings);
    ~CICTextReport() override;
    CICTextReport(const CICTextReport&) = delete;
    CICTextReport& operator=(const CICTextReport&) = delete;

    // folder: a stored folder path ending with a backslash; type: the name
    // of the template set and of its output subfolder.
    void SetFiles(const QString& folder, const QString& type, const QString& outputName);
    // Creates the output and writes the byte-order mark. On failure shows
    // "File could not be opened <cause>" and throws CUserException.
    void OpenFile();
    // Puts the written report in place of its file; false, with the save
    // error shown and the old file kept, when a write failed.
    bool CloseFile();
    void WriteLine(const QString& text);
    // Closes the file and starts the viewer or the script host without
    // waiting, or without a viewer set opens the file with the desktop's
    // program for it; true when a program was started. A command text over
    // its length throws CICException 2238, the file closed and whole.
    bool Show();
    // What Show starts: the setting's program with its own options and the
    // files as arguments of their own; false when there is nothing to start
    // (no viewer or script host set).
    bool GetFollowUpCommand(QString& program, QStringList& arguments) const;

    void AddPlaceholder(const QString& name, const QString& value);
    void SetPlaceholder(const QString& name, const QString& value);

    void WriteHead(bool fit);
    void WriteHeadBand(bool fit);
    void WriteBand(bool fit);
    void WriteTailBand(bool fit);
    void WriteTail(bool fit);
    void WriteTailEnd(bool fit);
    // 1 when the part file was read, 0 when it could not be opened.
    int ProcessTemplate(const QString& path, bool fit);

    void SetColumnWidths(const QList<int>& widths);
    void SetColumnTitles(const QStringList& titles);
    void SetFixedColumns(int leading, int trailing);
    void SetPage(int page);
    void WriteTitleRow();
    // cells: rows sub-rows of one cell per column; long cells go on in
    // further sub-rows appended to the array.
    void WriteRow(QStringList& cells, int rows = 1);
    void WriteRule();
    void WriteCells(const QStringList& cells, const QList<QChar>& separators, int start, int count);

    void CountPages();
    void FitFirstPage();

    // State for callers and tests.
    int GetPageCount() const { return m_nPageCount; }
    int GetLineWidth() const { return m_nLineWidth; }
    int GetColumnsOnPage() const { return m_nColumnsOnPage; }
    int GetPageColumnOffset() const { return m_nPageColumnOffset; }
    bool IsFileOpen() const { return m_bFileOpen; }
    const QString& GetOutputPath() const { return m_strOutputPath; }
    const QString& GetOutputName() const { return m_strOutputName; }
    const QString& GetScriptPath() const { return m_strScriptPath; }
    void SetPageWidth(int width) { m_nPageWidth = width; }
    void SetLineWidth(int width) { m_nLineWidth = width; }

    QList<int> m_arColumnWidths;
    QList<QChar> m_arBodySeparators;
    QList<QChar> m_arTitleSeparators;
    QStringList m_arColumnTitles;

private:
    void WritePart(const QString& extension, bool fit);
    void WriteRaw(const QString& text);
    int FixedWidth() const;
    // The local path of <folder><name> when name is a plain name inside
    // the template folder; empty otherwise.
    QString LocalTemplateFile(const QString& name) const;
    QString LocalOutputPath() const;

    QStringList m_arPlaceholderNames;
    QStringList m_arPlaceholderValues;
    int m_nPageWidth = 75;
    int m_nLineWidth = 75;
    int m_nColumnsOnPage = 0;
    int m_nLeadingFixed = 0;
    int m_nTrailingFixed = 0;
    int m_nPageCount = 1;
    int m_nCurrentPage = 0;
    int m_nPageColumnOffset = 0;
    QChar m_chLeftBorder = u'|';
    QChar m_chRightBorder = u'|';
    QChar m_chTitleSeparator = u'|';
    QChar m_chBodySeparator = u' ';
    QChar m_chRule = u'-';
    // The output, written beside the report's file and put in its place
    // when the report is closed whole.
    std::unique_ptr<kv::CheckedSaveFile> m_file;
    bool m_bFileOpen = false;
    QString m_strViewerCommand;
    QString m_strScriptHost;
    QString m_strOutputPath;
    QString m_strFolder;
    QString m_strType;
    QString m_strOutputName;
    QString m_strGivenName;
    QString m_strScriptPath;
};
