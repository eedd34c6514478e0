/*
 * Links a formula to an explanation file through a name in square brackets inside the formula's
 * text. The command takes that name from the current record and opens the file when the name
 * passes the folder check and the file exists. Otherwise a file dialog supplies a name, which is
 * appended to the same text and posted to the table.
 */
#include "settings/formulaexplanation.h"

#include "settings/filedialog.h"

#include "platform/messages.h"
#include "platform/paths.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

#include <QFileInfo>

namespace {

constexpr int kFormulaColumn = 1;

} // namespace

QString GetExplanationReference(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // The first "]" decides, so "a] [b]" gives an empty text although a complete pair follows.
    if (open < 0 || close < 0 || open > close)
        return QString();
    // For "ab [c.pdf]" open is 3 and close is 9, so five characters from index 4 are taken:
    // "c.pdf".
    return text.mid(open + 1, close - open - 1);
}

QString AppendExplanationReference(const QString& text, const QString& fileName)
{
    return text + QStringLiteral(" [") + fileName + QLatin1Char(']');
}

eICExplanationResult ShowFormulaExplanation(CICDataSet& formulas, const QString& addInfoPath, CICFileDialog& dialog,
                                            const ExplanationOpener& open)
{
    BYTE* record = formulas.GetCurRecordPtr();
    // The count is tested before the column is fetched, so a table with fewer than two columns
    // ends as NoRecord.
    CICField* field = formulas.GetNumFields() > kFormulaColumn ? formulas.GetField(kFormulaColumn) : nullptr;
    if (record == nullptr || field == nullptr)
        return eICExplanationResult::NoRecord;

    const QString text = field->GetAsString(record);
    const QString folder = kv::LocalPath(addInfoPath);
    // The reference comes from the document: it may only name an entry of
    // the explanations folder, never a path elsewhere.
    QString path;
    // The name check has to come first, since it supplies the path that the existence test and the
    // opener use.
    if (kv::IsPlainNameInside(folder, GetExplanationReference(text), &path) && QFileInfo::exists(path))
        return open(path) ? eICExplanationResult::Opened : eICExplanationResult::OpenFailed;

    dialog.SetFilter(QString());
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != kv::AnsOk)
        return eICExplanationResult::Cancelled;
    const QString name = QFileInfo(dialog.GetPathName()).fileName();
    if (name.isEmpty())
        return eICExplanationResult::Cancelled;
    formulas.Edit();
    field->SetAsString(AppendExplanationReference(text, name));
    formulas.Post();
    return eICExplanationResult::Referenced;
}
