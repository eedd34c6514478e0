#pragma once
// The imports that fill a new, empty construction document: an AAMA DXF
// file becomes an algorithm whose first row imports it, with the model's
// size-sign set from the file's rule table; an algorithm file of the DOS
// version becomes the document's formulas, lines, measurement documents
// and set. Both end by offering to save. The dialogs come through a host.

#include <QString>
#include <QStringList>

class CICParams;
class CVuredaruzazDoc;

class CICDocImportHost
{
public:
    virtual ~CICDocImportHost() = default;
    // The system's file dialogs; empty when cancelled.
    virtual QString AskOpenFile(const QString& title, const QString& folder, const QStringList& filters) = 0;
    virtual QString AskSaveFile(const QString& title, const QString& proposed) = 0;
    // The units dialog on the document's units; false when cancelled.
    virtual bool AskUnits(int* units) = 0;
};

namespace DocImports {
enum : unsigned { ID_IMPORT_DOS_ALGORITHM = 32844, ID_IMPORT_AAMA_DXF = 33048 };

// The import folder as stored paths are made relative to: the ImportPath
// setting, its separators "\" and with one at the end.
QString ImportRoot(const CICParams& params);
// path relative to root when it lies inside it (case ignored), with "\"
// separators; else path as given.
QString RelativeToImportRoot(const QString& path, const QString& root);

// 33048 on a new document; false when nothing was imported (cancelled, or
// the file could not be read).
bool ImportAamaDxf(CVuredaruzazDoc& doc, CICDocImportHost& host, const CICParams& params);
// 32844 on a new document; false when nothing was imported.
bool ImportDosAlgorithm(CVuredaruzazDoc& doc, CICDocImportHost& host, const CICParams& params);
}
