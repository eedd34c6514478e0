/*
 * Gathers the paths of the files an algorithm depends on. The collector walks the algorithm and
 * the modules it calls, then loads the document's own algorithm once more for its import operands.
 * It drops paths that are not files on disk and then adds the table pattern and the size-sign set.
 */
#include "vuredaruzaz/problemfiles.h"

#include "platform/exceptions.h"
#include "platform/paths.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDir>
#include <QFileInfo>

namespace {

enum : int {
    kProblemImportModel = 1116,
    kProblemImportPicture = 1105,
    kProblemImportDxf = 1120,
    kProblemImportAama = 1176,
    kProblemImportStaprim = 1083,
};

bool ProblemFileExists(const QString& path)
{
    const QFileInfo info(kv::LocalPath(path));
    return info.exists() && info.isFile();
}

// Loads an algorithm file into a table of the document's catalogue; false
// when it cannot be read (a damaged or protected file is passed over).
bool ProblemLoadAlgorithm(CVuredaruzazDoc& doc, const QString& path, CICAlgorithm& into)
{
    into.CreateFields(doc.m_interpreter.GetCatalogue());
    into.m_pDocument = &doc;
    try {
        return into.LoadModuleFile(path, doc.GetModuleCache());
    } catch (const CException&) {
        return false;
    }
}

} // namespace

namespace kv {

QStringList CollectProblemFiles(CVuredaruzazDoc& doc, const QString& sizeSignFolder)
{
    // The list grows while it is walked: modules of modules.
    QStringList files{doc.GetPathName()};
    // The size is read anew on each pass, so modules appended below get their turn; an index stays
    // valid where append could invalidate iterators. If A calls B and C, and B calls C, the list
    // grows from A to A, B, C and stops, as C is already in it.
    for (qsizetype i = 0; i < files.size(); ++i) {
        CICAlgorithm algorithm;
        if (!ProblemLoadAlgorithm(doc, files[i], algorithm))
            continue;
        for (int n = 0; n < algorithm.CountModuleCalls(); ++n) {
            // Rows name modules as stored ("\name"): listed as they lie here.
            const QString module = kv::LocalPath(algorithm.GetModulePath(n));
            if (!module.isEmpty() && !files.contains(module))
                files.append(module);
        }
    }
    // Imports are taken from the document's own algorithm, not from its modules. Their files join
    // the list after the walk, which therefore does not try to load them as algorithms.
    CICAlgorithm own;
    if (ProblemLoadAlgorithm(doc, doc.GetPathName(), own)) {
        const int imports[] = {kProblemImportModel, kProblemImportPicture, kProblemImportDxf, kProblemImportAama,
                               kProblemImportStaprim};
        for (int id : imports)
            for (int n = 0; n < own.CountOperatorRows(id, 0); ++n) {
                QString file;
                own.GetOperatorFileOperand(id, n, file);
                if (file.isEmpty())
                    continue;
                file = kv::LocalPath(file);
                files.append(file);
                // The DXF imports come with their AAMA rule table.
                if (id == kProblemImportDxf || id == kProblemImportAama) {
                    // cut.dxf has 7 characters and its suffix 3, so 3 + 1 for the dot are dropped
                    // and cut.rul results; a name without a dot just gains .rul.
                    const QFileInfo info(file);
                    files.append(file.left(file.size() - info.suffix().size() - (info.suffix().isEmpty() ? 0 : 1))
                                 + QStringLiteral(".rul"));
                }
            }
    }
    QStringList result;
    for (const QString& file : files)
        if (!file.isEmpty() && ProblemFileExists(file))
            result.append(file);
    const QString folder = QDir::fromNativeSeparators(sizeSignFolder);
    // Added after the existence filter, which would drop it: a pattern is not a file on disk.
    result.append(QDir(folder).filePath(QStringLiteral("*.accord")));
    if (const CICModelLadderon* set = doc.m_formulas.GetLadderon(); set != nullptr && !set->m_strName.isEmpty()) {
        const QString grd = QDir(folder).filePath(set->m_strName + QStringLiteral(".grd"));
        if (ProblemFileExists(grd))
            result.append(grd);
    }
    return result;
}

void AppendQuotedPaths(QString& command, const QStringList& paths)
{
    for (const QString& path : paths)
        command += QStringLiteral(" \"") + path + QLatin1Char('"');
}

} // namespace kv
