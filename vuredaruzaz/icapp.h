#pragma once
// What the suite's programs share of their application object: the help
// topic of a command, profile integers, copying files into a folder for
// the data backup and the support package, the piece names merged into
// the default operand values, and the password last accepted while the
// program runs. The construction program's application adds the rest.

#include <QString>
#include <QStringList>
#include <cstdint>

class CICDataSetDefaultOperandValues;
class CObject;

class CICApp
{
public:
    enum : int { FO_MOVE = 1, FO_COPY = 2 };
    enum : unsigned { FOF_NOCONFIRMATION = 0x10, FOF_NOCONFIRMMKDIR = 0x200 };
    enum : unsigned {
        IDS_COPY_FAILED = 4398,
        IDS_COPY_CANCELLED = 4399,
        IDS_FOLDER_NOT_MADE = 4406,
    };
    static constexpr int MAX_SOURCE_LIST = 1024;
    static constexpr unsigned HELP_COMMAND_BASE = 0x10000;
    static constexpr int PIECE_OPERATOR = 1026;   // "Деталь"

    virtual ~CICApp() = default;

    // A command's help context (0x10000 + id) becomes its topic; the
    // recent-file commands count as the first one; other contexts stay.
    static unsigned HelpTopic(unsigned context);

    // DWORD values of the program's profile section; the default when the
    // value cannot be read.
    static uint32_t ReadProfileDword(const QString& section, const QString& entry, uint32_t def);
    static bool WriteProfileDword(const QString& section, const QString& entry, uint32_t value);

    // Copies (or moves) the sources into the folder, made with its parents
    // when missing. A source "folder/*.ext" stands for its matching files;
    // missing sources are skipped. A source list beyond 1024 characters
    // (each path and its terminator) is refused before anything is copied.
    // Failures throw CICException 4406 or 4398.
    static void CopyFilesToFolder(int operation, const QStringList& sources, const QString& destination,
                                  unsigned flags);

    // Adds each non-empty name the possible-values table does not yet offer
    // for the piece operator's operand 1, at the end; the number added.
    virtual int MergeStringList(const QStringList& strings) { (void)strings; return 0; }
    // The support package's files of a document, quoted after the command.
    virtual void CollectProblemFiles(CObject* document, QString& command) { (void)document; (void)command; }
    virtual CObject* GetActiveDocument() const { return nullptr; }
};
