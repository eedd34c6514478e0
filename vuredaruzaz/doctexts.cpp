/*
 * Carries out the document commands for an algorithm's description and picture, the change of its
 * Cyrillic names to Latin, and the insertion of a standard formula set. Dialogs and main-window
 * commands go through the host, while yes/no questions are asked here directly. Opening and
 * deleting a picture share one ordered list of candidate paths, so both look in the same places.
 * Both translation routes draw on one letter table, which the document-wide one first converts
 * into the forms that the algorithm and formula tables take. Table edits depend on the current
 * row, which searches and insertions move, so the code keeps positions itself and goes back to
 * them.
 */
#include "vuredaruzaz/doctexts.h"

#include "geometry/pathfunctions.h"
#include "geometry/textfunctions.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/stdformulasfile.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"
#include "tabulon/translatetrio.h"
#include "tabulon/variant.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The order is the search order: with both a ".jpg" and a ".png" present, the ".jpg" is opened.
const char* const kPictureExtensions[] = {".jpg", ".bmp", ".jpeg", ".png"};

// Without application parameters a default-built static set stands in, so callers can hold
// references into the result without testing for null.
const CICParamsCommon& Params()
{
    static const CICParamsCommon none;
    const CICParamsCommon* params = GetAppParams();
    return params != nullptr ? *params : none;
}

// Only the last extension is dropped: "coat.v2.cnstr" gives "coat.v2". PictureCandidates derives
// its name the same way, which is why a picture stored under this name is found next time.
QString PictureName(const CVuredaruzazDoc& doc)
{
    return QFileInfo(GetPathFileName(doc.GetPathName())).completeBaseName();
}

// The algorithm's own folder, local; empty for an algorithm never saved.
QString AlgorithmFolder(const CVuredaruzazDoc& doc)
{
    return doc.GetPathName().isEmpty() ? QString() : GetPathFolder(kv::LocalPath(doc.GetPathName()));
}

// The row must exist. StandardFormulas compares the result with "s", the type of the size-sign
// rows.
QString TypeOf(const CICFormulas& formulas, int row)
{
    return formulas.GetField(CICFormulas::fldType)->GetAsString(formulas.GetRecordPtr(row));
}

// Undo recording of a table off for a while; on again however it ends.
class UndoOff
{
public:
    explicit UndoOff(CICDataSet& set) : m_set(set) { m_set.DisableRollback(); }
    ~UndoOff() { m_set.EnableRollback(0); }
    UndoOff(const UndoOff&) = delete;
    UndoOff& operator=(const UndoOff&) = delete;

private:
    CICDataSet& m_set;
};

} // namespace

namespace DocTexts {

void Description(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    // The dialog edits a copy, so Cancel leaves the document as it was.
    QString text = doc.m_strDescription;
    if (!host.EditText(kv::LoadStr(IDS_DESCRIPTION), &text))
        return;
    doc.SetDescription(text);
    doc.m_algorithm.SetModified();
}

// Gives eight paths for a saved algorithm, the four beside it first, and only the four of the
// pictures folder for one never saved. Picture counts back four from the end to reach the pictures
// folder in both cases, so that group must stay last and keep its size.
QStringList PictureCandidates(const QString& algorithmPath, const QString& pictureFolder)
{
    const QString name = QFileInfo(GetPathFileName(algorithmPath)).completeBaseName();
    QStringList candidates;
    if (!algorithmPath.isEmpty()) {
        const QString folder = GetPathFolder(kv::LocalPath(algorithmPath));
        for (const char* extension : kPictureExtensions)
            candidates << folder + name + QLatin1String(extension);
    }
    const QString pictures = kv::LocalPath(pictureFolder);
    for (const char* extension : kPictureExtensions)
        candidates << kv::JoinPath(pictures, name + QLatin1String(extension));
    return candidates;
}

// Opens the first candidate that exists. Otherwise Yes lets the user choose a picture, which is
// copied beside the algorithm, and No starts an empty ".bmp" there.
void Picture(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    const QString& editor = Params().m_strGraphEditor;
    const QStringList candidates = PictureCandidates(doc.GetPathName(), Params().m_strPicturePath);
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) {
            DocExports::StartEditor(editor, candidate);
            return;
        }
    const QString folder = AlgorithmFolder(doc);
    const QString name = PictureName(doc);
    if (kv::MessageBoxId(IDS_NO_PICTURE, kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsYes) {
        QString chosen;
        if (!host.ChoosePicture(kv::LocalPath(Params().m_strPicturePath), &chosen))
            return;
        if (folder.isEmpty()) {
            // Nowhere beside the algorithm: the chosen picture itself.
            DocExports::StartEditor(editor, chosen);
            return;
        }
        const QString copy = folder + name + u'.' + QFileInfo(chosen).suffix();
        // When the chosen file already is the target, removing the target would destroy the only
        // copy, so both steps are skipped.
        if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(copy).absoluteFilePath()) {
            // QFile::copy does not overwrite, so an existing target has to go first.
            QFile::remove(copy);
            QFile::copy(chosen, copy);
        }
        DocExports::StartEditor(editor, copy);
        return;
    }
    // An empty picture beside the algorithm (".bmp").
    const QString empty = folder.isEmpty() ? QString() : folder + name + QStringLiteral(".bmp");
    if (empty.isEmpty() || !TestCreateFile(empty)) {
        // Named by the pictures folder's first place (the fifth candidate).
        kv::MessageBox(kv::FormatStr(IDS_FILE_NOT_FOUND, candidates.value(candidates.size() - 4)),
                       kv::MsgOk | kv::MsgIconWarning);
        // The message has been shown by now; the exception breaks off the command, and callers
        // must expect it.
        throw CUserException();
    }
    DocExports::StartEditor(editor, empty);
}

// Unlike Picture, which stops at the first match, this removes every candidate that exists, those
// in the pictures folder included. The second button is the default, so a stray Enter deletes
// nothing.
void DeletePicture(CVuredaruzazDoc& doc)
{
    if (kv::MessageBox(kv::FormatStr(IDS_DELETE_PICTURE, PictureName(doc)),
                       kv::MsgYesNo | kv::MsgIconQuestion | kv::MsgDefButton2)
        != kv::AnsYes)
        return;
    for (const QString& candidate : PictureCandidates(doc.GetPathName(), Params().m_strPicturePath))
        if (QFileInfo(candidate).isFile())
            QFile::remove(candidate);
}

// Built once, on first use: 33 lower-case letters, then the same 33 in upper case. The two arrays
// run in parallel and must keep equal order and length. The mapping cannot be reversed: "ё" and
// "жо" both give "jo".
const QList<QPair<QChar, QString>>& TransliterationTable()
{
    static const QList<QPair<QChar, QString>> table = [] {
        const char16_t lower[] = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
        const char* const latin[] = {"a", "b",  "v",  "g",  "d",  "e",  "jo", "j",  "z",  "i",  "iy",
                                     "k", "l",  "m",  "n",  "o",  "p",  "r",  "s",  "t",  "u",  "f",
                                     "x", "ce", "ch", "sh", "sc", "qq", "uu", "kk", "ie", "ju", "ja"};
        QList<QPair<QChar, QString>> entries;
        for (int i = 0; i < 33; ++i)
            entries.append({QChar(lower[i]), QString::fromLatin1(latin[i])});
        // Both letters of a pair are raised, so "Ё" becomes "JO", not "Jo".
        for (int i = 0; i < 33; ++i)
            entries.append({QChar(lower[i]).toUpper(), QString::fromLatin1(latin[i]).toUpper()});
        return entries;
    }();
    return table;
}

// Must run before the letter table is applied. The table alone would turn ",о\" into ",o\", which
// is what ",т\" has to become here; this gives ",a\" for the first and keeps the two apart.
QString ReplaceOperandMarks(const QString& operand)
{
    QString text = operand;
    text.replace(QStringLiteral(",о\\"), QStringLiteral(",a\\"));
    text.replace(QStringLiteral(",О\\"), QStringLiteral(",A\\"));
    text.replace(QStringLiteral(",т\\"), QStringLiteral(",o\\"));
    text.replace(QStringLiteral(",Т\\"), QStringLiteral(",O\\"));
    return text;
}

// Characters not in the table, such as digits, spaces and Latin letters, pass unchanged: "Ёж 5"
// becomes "JOj 5".
QString Transliterate(const QString& text)
{
    QString result;
    for (QChar c : text) {
        bool replaced = false;
        for (const auto& [from, to] : TransliterationTable())
            if (c == from) {
                result += to;
                replaced = true;
                break;
            }
        if (!replaced)
            result += c;
    }
    return result;
}

void Translate(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    if (kv::MessageBoxId(IDS_TRANSLATE, kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes)
        return;
    host.SendCommand(ID_RETURN_TO_START);
    QList<TranslateTrio> trios;
    QList<TranslateEntry> entries;
    for (const auto& [from, to] : TransliterationTable()) {
        trios.append(TranslateTrio(from, to));
        TranslateEntry entry;
        // Each Cyrillic letter is a single byte in code page 1251, so the first byte is the whole
        // letter. For "щ" the entry holds 0xF9, 's', 'c' and length 2; a one-letter replacement
        // leaves the second place zero.
        entry.from = kv::ToCp1251(QString(from)).at(0);
        entry.to[0] = char(to.at(0).unicode());
        entry.to[1] = to.size() > 1 ? char(to.at(1).unicode()) : 0;
        entry.length = short(to.size());
        entries.append(entry);
    }

    CICAlgorithm& algorithm = doc.m_algorithm;
    doc.m_interpreter.BeginRun();
    try {
        // Declared inside the try block, so recording is on again before EndRun is called, on
        // success and on failure alike.
        UndoOff undo(algorithm);
        for (int row = 0; row < algorithm.GetNumRecords(); ++row) {
            const QString operand = algorithm.GetOperandAt(row);
            const QString marked = ReplaceOperandMarks(operand);
            // Rows without marks are not opened for editing; their letters are left to the bulk
            // replacement below.
            if (marked == operand)
                continue;
            algorithm.GotoRecord(row);
            algorithm.Edit();
            algorithm.SetOperand(marked);
            algorithm.Post();
        }
        algorithm.BulkReplaceSymbols(trios, algorithm.GetField(CICAlgorithm::colOperand));
        algorithm.UpdateControls();
    } catch (...) {
        doc.m_interpreter.EndRun();
        throw;
    }
    doc.m_interpreter.EndRun();
    algorithm.FullUpdateControls();

    CICFormulas& formulas = doc.m_formulas;
    {
        // The block ends before the full refresh, so by then the controls are unlocked and
        // recording is on again.
        UndoOff undo(formulas);
        formulas.LockControls();
        try {
            for (int field : {CICFormulas::fldDef, CICFormulas::fldName, CICFormulas::fldFormula})
                formulas.BulkReplaceSymbols(trios, formulas.GetField(field));
            formulas.TranslateTableVars(entries);
        } catch (...) {
            formulas.UnLockControls(0);
            throw;
        }
        formulas.UnLockControls(0);
    }
    formulas.FullUpdateControls();
    doc.SetModifiedFlag();
}

void StandardFormulas(CVuredaruzazDoc& doc, CICDocOutputHost& host)
{
    CICFormulas& table = doc.m_formulas;
    if (!table.ShowsFormulas())
        return;
    QString chosen;
    if (!host.ChooseStandardFormulas(&chosen))
        return;
    // Declared before the table that points to it, and so destroyed after it.
    CICModelLadderon set;
    set.Clear();
    CICFormulas standard;
    standard.SetOwnLadderon(&set);
    QString path;
    const QString name = QFileInfo(chosen).completeBaseName() + QStringLiteral(".stdfrm");
    if (!kv::IsPlainNameInside(kv::LocalPath(Params().m_strSizeSignPath), name, &path))
        path = kv::JoinPath(kv::LocalPath(Params().m_strSizeSignPath), name);
    if (!LoadStandardFormulas(standard, set, path))
        return;

    // The insertion point: never among the leading size-sign rows.
    if (table.GetNumRecords() > 0 && table.GetCurRecord() < 0)
        table.GotoRecord(0);
    int point = table.GetCurRecord();
    // From a size-sign row the point moves down to the first row of another type: with types "s",
    // "s", "f" and row 0 current it becomes 2. The bound keeps it on an existing row.
    if (point >= 0 && TypeOf(table, point) == QLatin1String("s"))
        while (point + 1 < table.GetNumRecords() && TypeOf(table, point) == QLatin1String("s"))
            table.GotoRecord(++point);
    const auto field = [&](CICFormulas& formulas, int row, int f) {
        return formulas.GetField(f)->GetAsString(formulas.GetRecordPtr(row));
    };
    for (int row = 0; row < standard.GetNumRecords(); ++row) {
        const QString designation = field(standard, row, CICFormulas::fldDef);
        // Rows without a designation cannot be matched, and the set's size-sign rows are not
        // copied.
        if (designation.isEmpty() || TypeOf(standard, row) == QLatin1String("s"))
            continue;
        CICVariant value;
        value.SetTextRef(designation);
        if (table.LocateByFieldValue(CICFormulas::fldDef, &value, 0)) {
            const int found = table.GetCurRecord();
            const QString question = kv::FormatStr(
                IDS_REPLACE_FORMULA, designation, field(table, found, CICFormulas::fldFormula),
                field(table, found, CICFormulas::fldName), designation, field(standard, row, CICFormulas::fldFormula),
                field(standard, row, CICFormulas::fldName));
            if (kv::MessageBox(question, kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes) {
                // The search moved the current row to the match, so a refusal has to go back to
                // the insertion point.
                if (point >= 0 && point < table.GetNumRecords())
                    table.GotoRecord(point);
                continue;
            }
            if (found == point) {
                // The insertion-point row itself: the copy goes in before it
                // and the old row goes, so that "Yes" leaves one row of the
                // designation, not two.
                table.InsertDataFrom(&standard, row, row);
                table.GotoRecord(point + 1);
                table.Delete();
                // With point 3 of 6 rows, the copy takes row 3, the old row moves to 4 and is
                // deleted, and the row that followed is at 4 again, the new point. The limit
                // applies when the replaced row was the last.
                point = qMin(point + 1, table.GetNumRecords() - 1);
                if (point >= 0)
                    table.GotoRecord(point);
                continue;
            }
            table.GotoRecord(found);
            table.Delete();
            // Deleting a row above the insertion point moves that point up by one: a match at 2
            // with point 5 leaves point 4.
            if (found < point)
                --point;
        }
        if (point >= 0 && point < table.GetNumRecords())
            table.GotoRecord(point);
        // The copy goes in before the insertion-point row, which becomes
        // current again one row further down.
        table.InsertDataFrom(&standard, row, row);
        point = table.GetCurRecord();
    }
    // The command runs before SendCommand returns, so the row is noted first and checked against
    // the count before it is made current again.
    const int current = table.GetCurRecord();
    host.SendCommand(ID_RECALCULATE);
    if (current >= 0 && current < table.GetNumRecords()) {
        table.GotoRecord(current);
        table.ShowActiveRecord();
    }
}

} // namespace DocTexts
