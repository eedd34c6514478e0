#include "vuredaruzaz/docimports.h"

#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include "geometry/exception.h"
#include "output/aamarules.h"
#include "output/dosalgorithm.h"
#include "output/dxfreader.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/params.h"
#include "settings/registry.h"

#include <QFile>
#include <QFileInfo>

namespace DocImports {

namespace {

enum : unsigned {
    IDS_DXF_FILE_NAME = 16768,        // "Имя импортируемого dxf файла"
    IDS_CREATE_EMPTY_RULES = 19041,
    IDS_NO_EMPTY_RULES = 45311,       // "Пустой файл норм не создан."
    IDS_CANNOT_OPEN_FILE = 2022,
};

constexpr int kAamaImportOperator = 1176;
// Algorithm files of the DOS version are small; larger files are none.
constexpr qint64 kDosAlgorithmMaxBytes = qint64(64) << 20;

const QString kDocumentExtension = QStringLiteral(".cnstr");

// The offer to save, in the algorithms' folder; the save gives the document
// its new path and puts it on the recent list.
void OfferToSave(CVuredaruzazDoc& doc, CICDocImportHost& host, const CICParams& params, const QString& name)
{
    const QString folder = kv::LocalPath(params.m_strAlgorithmPath);
    const QString proposed = folder.isEmpty() ? name : kv::JoinPath(folder, name);
    const QString chosen = host.AskSaveFile(kv::LoadStr(kv::IDS_SAVE_AS_TITLE), proposed);
    if (chosen.isEmpty())
        return;
    const QString path = kv::WithAlgorithmExtension(chosen);
    doc.DoSave(path);
}

} // namespace

QString ImportRoot(const CICParams& params)
{
    QString root = kv::LocalPath(params.m_strImportPath);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString RelativeToImportRoot(const QString& path, const QString& root)
{
    if (root.isEmpty() || !path.startsWith(root, Qt::CaseInsensitive))
        return path;
    QString relative = path.mid(root.size());
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return relative;
}

bool ImportAamaDxf(CVuredaruzazDoc& doc, CICDocImportHost& host, const CICParams& params)
{
    const QString root = ImportRoot(params);
    const QString title = kv::LoadStr(IDS_DXF_FILE_NAME);
    const QString path =
        host.AskOpenFile(title, root, {title + QStringLiteral(" (*.dxf)"), QStringLiteral("* (*)")});
    if (path.isEmpty())
        return false;

    // The rule table beside the file; a minimal one when the user wants it.
    const QFileInfo info(path);
    const QString rules = CICDxfRuleTable::PathBeside(path);
    if (!QFileInfo::exists(rules)
        && kv::MessageBoxId(IDS_CREATE_EMPTY_RULES, kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsYes) {
        CICDxf dxf;
        int read = 0;
        try {
            read = dxf.Read(path);
        } catch (const CException& e) {
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
            return false;
        }
        // A table without a size grades nothing and leaves the set without
        // sizes: the user is told what the file lacks instead. A corrupt
        // file, already reported, still gets its table, without a sample
        // size, so that the set is not later taken for a deleted one.
        if (read && dxf.m_strSampleSize.isEmpty())
            kv::MessageBox(kv::FormatStr(IDS_DXF_NO_SAMPLE_SIZE, path) + QLatin1Char('\n') + kv::LoadStr(IDS_NO_EMPTY_RULES),
                           kv::MsgOk | kv::MsgIconWarning);
        else
            dxf.WriteEmptyRuleTable(rules);
    }

    const QString relative = RelativeToImportRoot(path, root);
    CICNameTemplet& names = doc.m_draft.GetNameTemplet();
    const QString sheet = names.NextSheetName();
    const QString points = names.NextLetterName();
    const QString lines = names.NextLetterName();
    const QString operand = QLatin1Char('"') + relative + QStringLiteral("\" 1 ") + sheet + QLatin1Char(' ') + points
                            + QLatin1Char(' ') + lines + QStringLiteral(" 10 - - 3");
    CICAlgorithm& algorithm = doc.m_algorithm;
    algorithm.First();
    if (algorithm.GetNumRecords() == 0)
        algorithm.Append();
    else
        algorithm.Insert();
    algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(kAamaImportOperator);
    algorithm.SetOperand(operand);
    algorithm.Post();

    // The model's set is the rule table; inside the import folder it is named
    // from there ("\" in front), as the set finds it.
    CICModelLadderon& set = doc.m_model.GetMainLadderon();
    const QString relativeRules = RelativeToImportRoot(rules, root);
    set.m_strName = relativeRules == rules ? rules : QLatin1Char('\\') + relativeRules;
    set.LoadFromFile(1);
    CICLadderon& grading = set.GetLadderon();
    set.SetIndex(CICModelLadderon::baseSize, grading.FindSize(grading.GetParam1Base()));
    set.m_nFlags |= 3u;
    set.SetIndex(CICModelLadderon::minSize, 0);
    set.SetIndex(CICModelLadderon::maxSize, grading.GetSizeCount() - 1);
    for (int i = CICModelLadderon::baseHeight; i < CICModelLadderon::numIndexes; ++i)
        set.SetIndex(i, 0);

    doc.AppendHistory(algorithm.GetFileName(), doc.m_strAuthor, QStringLiteral("dxf"));
    doc.SetModifiedFlag();
    OfferToSave(doc, host, params, info.completeBaseName() + kDocumentExtension);
    doc.UnregisterOpenFile();
    doc.RegisterOpenFile(doc.GetPathName());
    return true;
}

bool ImportDosAlgorithm(CVuredaruzazDoc& doc, CICDocImportHost& host, const CICParams& params)
{
    // The folder of the last import, else the DOS algorithms' folder.
    const CRegistry registry(kv::RegHive::CurrentUser);
    const QString valueName = QStringLiteral("LastImportFolder");
    QString folder;
    if (!registry.ReadString(params.GetModuleKey(), valueName, folder) || folder.isEmpty())
        folder = kv::LocalPath(params.m_strDosAlgoritmPath);
    const QString path = host.AskOpenFile(QString(), folder, {QStringLiteral("*.* (*)")});
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    registry.WriteString(params.GetModuleKey(), valueName, info.absolutePath() + QLatin1Char('/'));

    // Read whole: an unknown version or a damaged file is refused before
    // anything changes.
    QFile file(path);
    if (info.size() > kDosAlgorithmMaxBytes || !file.open(QIODevice::ReadOnly)) {
        kv::MessageBox(kv::FormatStr(IDS_CANNOT_OPEN_FILE, info.fileName()), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    kv::DosAlgorithmFile dos;
    if (!dos.Parse(file.readAll(), info.fileName()))
        return false;

    // Decimillimetres, unless the user chooses other units: the drawing and
    // the formulas too, and so the file it is saved in.
    int units = 0;
    doc.m_nUnitIndex = 0;
    doc.m_draft.SetDenomination(doc.m_nUnitIndex + 1);
    if (host.AskUnits(&units)) {
        doc.m_nUnitIndex = units;
        doc.ApplyUnits();
    }

    kv::DosAlgorithmTarget target;
    target.algorithm = &doc.m_algorithm;
    target.formulas = &doc.m_formulas;
    target.model = &doc.m_model;
    target.document = static_cast<CICAlgorithmDocument*>(&doc);
    target.designation = doc.GetDesignation();
    target.tableSeparator = doc.m_interpreter.Calculator().GetSeparator();
    target.documentNames = CICModel::DocumentNames();
    target.canEvaluate = [&doc](const QString& word) {
        try {
            doc.m_interpreter.Calculator().Calculate(word);
            return true;
        } catch (const CException&) {
            return false;
        }
    };
    kv::ApplyDosAlgorithm(dos, target);
    doc.SetDesignation(target.designation);
    doc.SetPiecesFaceDown(params.m_bDosModelFaceDown);
    // No recalculation of its own: the size-sign set above computed the
    // formulas it could, quietly; the rest wait for "Пересчитать формулы".
    doc.m_interpreter.UpdateCalculatorUnits();

    auto entry = std::make_unique<CICBlack>(&doc);
    entry->m_nTime = CICBlack::CurrentTime();
    entry->m_strText[0].clear();
    entry->m_strText[1] = doc.m_algorithm.GetFileName();
    entry->m_strText[2] = doc.m_strAuthor;
    entry->m_strExtra[0] = doc.m_strHeaderText;
    doc.m_arHistory.push_back(std::move(entry));
    doc.SetModifiedFlag();

    OfferToSave(doc, host, params, info.fileName() + kDocumentExtension);
    doc.UnregisterOpenFile();
    doc.RegisterOpenFile(doc.GetPathName());
    return true;
}

} // namespace DocImports
