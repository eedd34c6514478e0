/*
 * Keeps one size-sign set in memory and carries out the editor's commands on it. Edits travel from
 * the first view through CommitEdits into the current table; a command that moves to another table
 * commits first, changes the set and then refills the views through UpdateAllViews. KeepRowOver
 * wraps such work so that the user's row stays current. Making a new set, opening one and a
 * replacing save end in TakeSnapshot, whose bytes IsModified later compares with the present
 * state. Errors while opening and saving end as a false result, not as an exception for the
 * caller.
 */
#include "ladderon/ladderondoc.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "geometry/textfunctions.h"
#include "model/model.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/tablecolumns.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/translatetrio.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <new>

namespace {

// String ids for the two text columns of the grading preview and for the out-of-memory message.
enum : unsigned {
    IDS_NAME = 4771,
    IDS_DEFINITION = 3041,
    IDS_OUT_OF_MEMORY = 61770,
};

// The value text of a list, empty for a position outside it.
QString ValueOrEmpty(const QStringList& values, int i)
{
    return i >= 0 && i < values.size() ? values[i] : QString();
}

// Cyrillic to Latin: one entry per letter of code page 1251, lower case
// then capitals.
QList<TranslateTrio> TransliterationTable()
{
    static const char16_t* const kLower[33][2] = {
        {u"а", u"a"},  {u"б", u"b"},  {u"в", u"v"},  {u"г", u"g"},  {u"д", u"d"},  {u"е", u"e"},  {u"ё", u"jo"},
        {u"ж", u"j"},  {u"з", u"z"},  {u"и", u"i"},  {u"й", u"iy"}, {u"к", u"k"},  {u"л", u"l"},  {u"м", u"m"},
        {u"н", u"n"},  {u"о", u"o"},  {u"п", u"p"},  {u"р", u"r"},  {u"с", u"s"},  {u"т", u"t"},  {u"у", u"u"},
        {u"ф", u"f"},  {u"х", u"x"},  {u"ц", u"ce"}, {u"ч", u"ch"}, {u"ш", u"sh"}, {u"щ", u"sc"}, {u"ъ", u"qq"},
        {u"ы", u"uu"}, {u"ь", u"kk"}, {u"э", u"ie"}, {u"ю", u"ju"}, {u"я", u"ja"},
    };
    QList<TranslateTrio> table;
    for (const auto& entry : kLower)
        table.append(TranslateTrio(QChar(entry[0][0]), QString::fromUtf16(entry[1])));
    // The whole Latin text is raised, not just its first letter: "Щ" gives "SC", and "Юг" comes
    // out as "JUg".
    for (const auto& entry : kLower)
        table.append(TranslateTrio(QChar(entry[0][0]).toUpper(), QString::fromUtf16(entry[1]).toUpper()));
    return table;
}

} // namespace

// The host is not owned and may be null. The user name is then empty, and DoSave cannot ask for a
// file name.
CLadderonDoc::CLadderonDoc(CLadderonDocHost* host) : m_pHost(host)
{
    m_strTitle = kv::LoadStr(IDS_UNTITLED);
}

CLadderonDoc::~CLadderonDoc() = default;

QString CLadderonDoc::UserName() const
{
    return m_pHost != nullptr ? m_pHost->UserName() : QString();
}

// ---------------------------------------------------------------- state

void CLadderonDoc::SetPathName(const QString& path)
{
    m_strPathName = path;
    m_strTitle = path.isEmpty() ? kv::LoadStr(IDS_UNTITLED) : GetPathFileName(path);
}

void CLadderonDoc::SetModifiedFlag(bool modified)
{
    m_bModified = modified;
    // Setting the flag also marks the set as present, or IsModified would return false before
    // looking at it. Clearing the flag neither undoes that nor renews the snapshot, so a set whose
    // bytes differ still counts as modified.
    m_bHasSet = m_bHasSet || modified;
}

// Serializes the set to memory without the file signature. The view's edits are committed first,
// so a change still sitting in a control counts as a difference; this is why the method and
// IsModified are not const.
QByteArray CLadderonDoc::CurrentBytes()
{
    CommitEdits();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    m_set.Serialize(ar);
    // The archive may still hold buffered data; it must reach the byte array before that is
    // returned.
    ar.Flush();
    return bytes;
}

// Makes the present state the one IsModified compares with. It commits through the first view, so
// the views must already show this set; otherwise their old contents would be written into it.
void CLadderonDoc::TakeSnapshot()
{
    m_bHasSet = true;
    m_snapshot = CurrentBytes();
    m_bModified = false;
}

bool CLadderonDoc::IsModified()
{
    // Before the first new or opened set there is nothing to save.
    if (!m_bHasSet)
        return false;
    // The flag is tested first, which spares the commit and the serialization when the answer is
    // already known.
    return m_bModified || CurrentBytes() != m_snapshot;
}

// ---------------------------------------------------------------- views

void CLadderonDoc::AddView(CLadderonDocView* view)
{
    // Views are not owned, and one added twice is kept once. The order matters: the first view is
    // the one CommitEdits asks.
    if (view != nullptr && !m_views.contains(view))
        m_views.append(view);
}

void CLadderonDoc::RemoveView(CLadderonDocView* view)
{
    // A view must be removed before it is destroyed, as the list holds plain pointers.
    m_views.removeAll(view);
}

void CLadderonDoc::UpdateAllViews()
{
    // A view's refill leaves the last row current: the user's row stays.
    KeepRowOver([this] {
        for (CLadderonDocView* view : m_views)
            view->OnUpdate();
    });
}

// Reading the set and filling the grid leave the last row current, which
// the grid does not show: the row commands would act on a row nobody
// chose. The first row is current, and shown, as a grid starts.
void CLadderonDoc::ShowFirstRow()
{
    UpdateAllViews();
    CICSizeSign& signs = m_set.GetSizeSigns();
    if (signs.GetNumRecords() > 0) {
        signs.First();
        signs.ShowActiveRecord();
    }
}

// Loading a table into the rows and refilling the grid walk over every row
// and leave the last one current, while the grid still frames the row the
// user was on: a row command would take a row nobody chose. A table command
// keeps the user's row current, and shown.
void CLadderonDoc::KeepRowOver(const std::function<void()>& change)
{
    CICSizeSign& signs = m_set.GetSizeSigns();
    // The row is taken before the change, so nested calls work. With the user on row 5, a table
    // load may leave row 19 current; the inner call made by UpdateAllViews then keeps 19, and the
    // outer one goes back to 5.
    const int row = signs.GetCurRecord();
    change();
    const int count = signs.GetNumRecords();
    if (count == 0)
        return;
    // If the change left fewer rows than that, or no row was current before, row 0 is chosen.
    signs.GotoRecord(row >= 0 && row < count ? row : 0);
    signs.ShowActiveRecord();
}

void CLadderonDoc::CommitEdits()
{
    // Without a table there is nothing for the edits to go into.
    if (m_set.GetTableCount() == 0)
        return;
    if (!m_views.isEmpty())
        m_views.front()->CommitToTable();
    else
        m_set.StoreCurrentTable();
}

// ---------------------------------------------------------------- new, open, save

bool CLadderonDoc::OnNewDocument()
{
    m_set.Reset();
    m_set.SetUnicode(1);
    m_set.SetAuthor(QString());
    const unsigned names[3] = {IDS_SIZE, IDS_HEIGHT, IDS_FULLNESS};
    m_set.SetSizeName(kv::LoadStr(names[0]));
    m_set.SetHeightName(kv::LoadStr(names[1]));
    m_set.SetFullnessName(kv::LoadStr(names[2]));
    // Each parameter gets exactly one value, the "0" at index 0, and that same text is then named
    // as its base.
    m_set.SetSizeCount(1);
    m_set.SetHeightCount(1);
    m_set.SetFullnessCount(1);
    const QString zero = QStringLiteral("0");
    m_set.SetParam1Value(0, zero);
    m_set.SetParam2Value(0, zero);
    m_set.SetParam3Value(0, zero);
    m_set.SetParam1Base(zero);
    m_set.SetParam2Base(zero);
    m_set.SetParam3Base(zero);
    m_set.SelectTable(0);
    SetPathName(QString());
    // The views are refilled before the snapshot is taken, because the snapshot commits the first
    // view's controls into the set. The other way round, the choices of the previous set would end
    // up in the new one.
    ShowFirstRow();
    TakeSnapshot();
    return true;
}

bool CLadderonDoc::OnOpenDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The cause is chosen by whether the file exists: one that is there but does not open is
        // reported as access denied.
        const int cause = QFileInfo::exists(path) ? CFileException::accessDenied : CFileException::fileNotFound;
        kv::MessageBox(CFileException(cause, path).GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    try {
        CArchive ar(&file, CArchive::load, path);
        // The handlers below return before the path, the title and the snapshot are touched, so
        // these change only after a complete read.
        Serialize(ar);
    } catch (const CUserException&) {
        // Ends quietly, without a message, unlike the other exceptions.
        return false;
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return false;
    } catch (const std::bad_alloc&) {
        kv::MessageBox(kv::LoadStr(IDS_OUT_OF_MEMORY), kv::MsgOk | kv::MsgIconError);
        return false;
    }
    SetPathName(path);
    // As in OnNewDocument, the views must show the loaded set before TakeSnapshot commits from
    // them.
    ShowFirstRow();
    TakeSnapshot();
    if (m_pHost != nullptr)
        m_pHost->AddToRecentFileList(path);
    return true;
}

// The signature stands before the set's data, so reading must check it first; an exception from
// that check leaves before the set is read.
void CLadderonDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CommitEdits();
        CICLadderon::WriteFileSignature(ar, true);
    } else {
        CICLadderon::ReadFileSignature(ar);
    }
    m_set.SetUnicode(1);
    m_set.Serialize(ar);
}

QString CLadderonDoc::ProposedFileName() const
{
    // Cuts the title at the first listed character: "Set 1" becomes "Set.grd". A negative position
    // would keep the whole title, as QString::left treats a negative length that way.
    const int cut = FindOneOf(m_strTitle, u" #%;/\\");
    return m_strTitle.left(cut) + QStringLiteral(".grd");
}

// Settles the name, then the author, then writes. A false result covers Cancel, a missing host, a
// refusal by the author rule and a failed write.
bool CLadderonDoc::DoSave(const QString& path, bool replace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        // The dialog starts from the present path. Only a replacing save of a set without a path
        // proposes a name made from the title.
        newName = m_strPathName;
        if (replace && newName.isEmpty())
            newName = ProposedFileName();
        if (m_pHost == nullptr || !m_pHost->PromptSaveFileName(newName, replace ? IDS_SAVE : IDS_SAVE_AS))
            return false;
    }

    const QString author = m_set.GetAuthor();
    const QString user = UserName();
    // Example: user B has opened x.grd, made by A. Saving to y.grd writes B as the author, while
    // saving to x.grd is refused with a message naming A. The comparison of paths is textual, so
    // another spelling of the same path counts as a new name.
    if (newName != m_strPathName || author.isEmpty()) {
        m_set.SetAuthor(user);
    } else if (author != user) {
        kv::MessageBox(kv::FormatStr(IDS_FOREIGN_SET, author), kv::MsgOk | kv::MsgIconWarning);
        return false;
    }
    if (!OnSaveDocument(newName)) {
        // The file on disk is the old one: so is the author in memory.
        m_set.SetAuthor(author);
        return false;
    }
    // Saving a copy leaves the path, title and snapshot alone, so IsModified goes on comparing
    // with the state of the document's own file.
    if (replace) {
        SetPathName(newName);
        TakeSnapshot();
        if (m_pHost != nullptr)
            m_pHost->AddToRecentFileList(newName);
    }
    return true;
}

bool CLadderonDoc::OnSaveDocument(const QString& path)
{
    try {
        CommitEdits();
        m_set.SetUnicode(1);
        m_set.SaveToFile(path, true);
        // The first handler below is empty on purpose of control flow: a CUserException shows no
        // message and falls through to the false result.
        return true;
    } catch (const CUserException&) {
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
    return false;
}

// ---------------------------------------------------------------- tables

bool CLadderonDoc::CanNextTable() const
{
    // With no tables the right side is -1, so the answer is no for an index of 0 or -1.
    return m_set.GetCurrentTableIndex() < m_set.GetTableCount() - 1;
}

bool CLadderonDoc::CanPrevTable() const
{
    return m_set.GetCurrentTableIndex() > 0;
}

// The commit must come before SelectTable, which loads the other table into the rows and would
// overwrite the edits. The index is not checked here; callers pass one that is in range.
void CLadderonDoc::SelectCommitted(int index)
{
    KeepRowOver([&] {
        CommitEdits();
        m_set.SelectTable(index);
        UpdateAllViews();
    });
}

void CLadderonDoc::NextTable()
{
    if (CanNextTable())
        SelectCommitted(m_set.GetCurrentTableIndex() + 1);
}

void CLadderonDoc::LastTable()
{
    if (CanNextTable())
        SelectCommitted(m_set.GetTableCount() - 1);
}

void CLadderonDoc::PrevTable()
{
    if (CanPrevTable())
        SelectCommitted(m_set.GetCurrentTableIndex() - 1);
}

void CLadderonDoc::FirstTable()
{
    if (CanPrevTable())
        SelectCommitted(0);
}

void CLadderonDoc::ChooseTable(int index)
{
    if (index >= 0 && index < m_set.GetTableCount())
        SelectCommitted(index);
}

void CLadderonDoc::CheckManyTables() const
{
    if (m_set.GetTableCount() < 2)
        throw CICException(IDS_ONE_TABLE);
}

void CLadderonDoc::AddTable()
{
    KeepRowOver([&] {
        // The edits belong to the table that is current now, so they are stored before the new
        // table is added.
        CommitEdits();
        m_set.AppendTable();
        UpdateAllViews();
    });
}

void CLadderonDoc::InsertTable()
{
    KeepRowOver([&] {
        CommitEdits();
        m_set.InsertTable();
        UpdateAllViews();
    });
}

void CLadderonDoc::DeleteTable()
{
    if (!CanDeleteTable())
        return;
    // There is no commit here: the rows belong to the table that is about to go.
    KeepRowOver([&] {
        m_set.DeleteTable();
        UpdateAllViews();
    });
}

// Selects the current table again without a commit, so the rows are read back from its entries and
// edits not yet committed are dropped.
void CLadderonDoc::ReloadTable()
{
    KeepRowOver([&] {
        m_set.SelectTable(m_set.GetCurrentTableIndex());
        UpdateAllViews();
    });
}

void CLadderonDoc::MakeFromTable(int source)
{
    if (source < 0 || source >= m_set.GetTableCount())
        return;
    const CICGradTableInfo& s = *m_set.GetTable(source);
    const CICGradTableInfo& t = *m_set.GetTable(m_set.GetCurrentTableIndex());
    // How far the base moves from source to target, in index steps and not in the values of the
    // parameter. The cast to double comes before the subtraction.
    const double ds = double(t.GetBase(CICGradTableInfo::paramSize)) - s.GetBase(CICGradTableInfo::paramSize);
    const double dh = double(t.GetBase(CICGradTableInfo::paramHeight)) - s.GetBase(CICGradTableInfo::paramHeight);
    const double df = double(t.GetBase(CICGradTableInfo::paramFullness)) - s.GetBase(CICGradTableInfo::paramFullness);
    CICSizeSign& signs = m_set.GetSizeSigns();
    KeepRowOver([&] {
        for (int r = 0; r < signs.GetNumRecords(); ++r) {
            // Rows without a designation, and rows past the end of the source's entries, keep
            // their numbers.
            if (!signs.IsDesignated(r) || r >= s.GetEntryCount())
                continue;
            const CICValAndDelta3& e = s.GetEntry(r);
            // Moves the value along its own increments and leaves these unchanged. With a size
            // base going from index 2 to 4, a value of 10 and a size increment of 0.5, the result
            // is 10 + 2 * 0.5 = 11. Only the rows change; the table gets the numbers with the next
            // CommitEdits.
            const double value = (ds * e.m_dDelta1 + e.m_dValue) + dh * e.m_dDelta2 + df * e.m_dDelta3;
            signs.SetNumbers(r, value, e.m_dDelta1, e.m_dDelta2, e.m_dDelta3);
        }
    });
}

// ---------------------------------------------------------------- rows

bool CLadderonDoc::CanMoveRowDown() const
{
    const CICSizeSign& signs = m_set.GetSizeSigns();
    const int cur = signs.GetCurRecord();
    // The last row has nowhere to go, and a negative number means that no row is current.
    return cur >= 0 && cur < signs.GetNumRecords() - 1;
}

bool CLadderonDoc::CanMoveRowUp() const
{
    const CICSizeSign& signs = m_set.GetSizeSigns();
    const int cur = signs.GetCurRecord();
    return cur > 0 && cur < signs.GetNumRecords();
}

bool CLadderonDoc::CanCopyAll() const
{
    return m_set.GetSizeSigns().GetNumShowRecords() > 0;
}

void CLadderonDoc::InsertRow()
{
    m_set.InsertSizeSign(m_set.GetSizeSigns().GetCurRecord());
}

void CLadderonDoc::AppendRow()
{
    m_set.AppendSizeSign();
}

void CLadderonDoc::DeleteRow()
{
    const int cur = m_set.GetSizeSigns().GetCurRecord();
    if (cur >= 0)
        m_set.DeleteSizeSign(cur);
}

void CLadderonDoc::MoveRowDown()
{
    m_set.MoveSizeSignDown(m_set.GetSizeSigns().GetCurRecord());
}

void CLadderonDoc::MoveRowUp()
{
    m_set.MoveSizeSignUp(m_set.GetSizeSigns().GetCurRecord());
}

void CLadderonDoc::CopyAllToClipboard()
{
    m_set.GetSizeSigns().CopyAsTextToClipboard();
}

// ---------------------------------------------------------------- service

void CLadderonDoc::Transliterate()
{
    // The view's unsaved range choices and name would be lost to the update.
    CommitEdits();
    const QList<TranslateTrio> table = TransliterationTable();
    CICSizeSign& signs = m_set.GetSizeSigns();
    // Remembered so that rollback is switched on again only if it was on before.
    const bool recording = signs.IsRollbackEnabled() != 0;
    signs.LockControls();
    signs.DisableRollback();
    auto resume = [&] {
        signs.UnLockControls(1);
        if (recording)
            signs.EnableRollback(0);
    };
    try {
        signs.BulkReplaceSymbols(table, signs.GetField(CICSizeSign::fldName));
        signs.BulkReplaceSymbols(table, signs.GetField(CICSizeSign::fldDef));
    } catch (...) {
        resume();
        throw;
    }
    // The parameter and table names lie outside the rows, so they are translated one by one on
    // copies and set back.
    QString names[3] = {m_set.GetParam1Name(), m_set.GetParam2Name(), m_set.GetParam3Name()};
    for (QString& name : names)
        TranslateCharacters(table, name);
    m_set.SetSizeName(names[0]);
    m_set.SetHeightName(names[1]);
    m_set.SetFullnessName(names[2]);
    for (int t = 0; t < m_set.GetTableCount(); ++t) {
        QString name = m_set.GetTableName(t);
        TranslateCharacters(table, name);
        m_set.GetTable(t)->SetName(name);
    }
    resume();
    // The views still show the old names; without this refill their next commit could write them
    // back.
    UpdateAllViews();
}

// Value and increments grow by the same factor, so the slope between sizes keeps its proportion:
// 17.5 with an increment of 0.5 becomes 1750 with 50.
void CLadderonDoc::ScaleBy100()
{
    CICSizeSign& signs = m_set.GetSizeSigns();
    for (int r = 0; r < signs.GetNumRecords(); ++r) {
        signs.SetNumbers(r, signs.GetDouble(r, CICSizeSign::fldValue) * 100,
                         signs.GetDouble(r, CICSizeSign::fldDelta1) * 100,
                         signs.GetDouble(r, CICSizeSign::fldDelta2) * 100,
                         signs.GetDouble(r, CICSizeSign::fldDelta3) * 100);
    }
}

// An exact comparison, including case; without a host the user name is empty and the answer is no.
bool CLadderonDoc::CanAverage() const
{
    return UserName() == AveragingUser();
}

// Blends two tables row by row into a new one. Each entry is first moved to a common size and
// height and to its chosen fullness, then the two are mixed by a weight. The numbers go into the
// rows, the editing copy of the new table, while its ranges and name are set on the table itself.
bool CLadderonDoc::Average(const CLadderonAverage& choice)
{
    if (choice.table1 < 0 || choice.table2 < 0 || choice.table1 >= m_set.GetTableCount()
        || choice.table2 >= m_set.GetTableCount())
        return false;
    CommitEdits();
    const int c = m_set.GetCurrentTableIndex();
    m_set.InsertTable();
    // The new table takes position c, so a choice at or behind it moves up by one: with c = 2,
    // choice 2 becomes 3 and choice 1 stays. The tables are fetched only after the insertion, by
    // the shifted positions.
    const int t1 = choice.table1 >= c ? choice.table1 + 1 : choice.table1;
    const int t2 = choice.table2 >= c ? choice.table2 + 1 : choice.table2;
    const CICGradTableInfo& a = *m_set.GetTable(t1);
    const CICGradTableInfo& b = *m_set.GetTable(t2);
    const int f1 = choice.fullness1;
    const int f2 = choice.fullness2;
    double w = choice.factor;
    // A divisor that is not practically zero takes the place of the factor: 4 gives a weight of
    // 0.25, while 0 leaves the default factor of 0.5 in force.
    if (std::fabs(choice.divisor) > 0.0001)
        w = 1.0 / choice.divisor;

    using P = CICGradTableInfo;
    CICSizeSign& signs = m_set.GetSizeSigns();
    const CICField* def = signs.GetField(CICSizeSign::fldDef);
    for (int r = 0; r < signs.GetNumRecords(); ++r) {
        // A row needs a designation and an entry in both tables; otherwise it is left as it is.
        if (def->GetIsNull(signs.GetRecordPtr(r)) || r >= a.GetEntryCount() || r >= b.GetEntryCount())
            continue;
        const CICValAndDelta3& ea = a.GetEntry(r);
        const CICValAndDelta3& eb = b.GetEntry(r);
        // The first table only moves in fullness: value 50, increment 2, base index 1 and chosen
        // index 3 give 50 + 2 * 2 = 54.
        const double x1 = ea.m_dValue + ea.m_dDelta3 * (f1 - a.GetBase(P::paramFullness));
        // The second table is also moved to the size and height bases of the first, so that both
        // values describe the same size and height.
        const double x2 = eb.m_dValue + eb.m_dDelta1 * (a.GetBase(P::paramSize) - b.GetBase(P::paramSize))
                          + eb.m_dDelta2 * (a.GetBase(P::paramHeight) - b.GetBase(P::paramHeight))
                          + eb.m_dDelta3 * (f2 - b.GetBase(P::paramFullness));
        // A weight of 0 gives the first table and 1 the second; 10 and 14 with 0.25 give 11. The
        // increments are mixed with the same weight.
        signs.SetNumbers(r, x1 + (x2 - x1) * w, ea.m_dDelta1 + (eb.m_dDelta1 - ea.m_dDelta1) * w,
                         ea.m_dDelta2 + (eb.m_dDelta2 - ea.m_dDelta2) * w,
                         ea.m_dDelta3 + (eb.m_dDelta3 - ea.m_dDelta3) * w);
    }

    CICGradTableInfo& made = *m_set.GetTable(m_set.GetCurrentTableIndex());
    // Ranges and bases follow the first table, except that the fullness base is f1. They must be
    // set before the views are refilled, as a later commit writes the views' choices back into the
    // table.
    made.SetRange(P::paramSize, a.GetMin(P::paramSize), a.GetMax(P::paramSize), a.GetBase(P::paramSize));
    made.SetRange(P::paramHeight, a.GetMin(P::paramHeight), a.GetMax(P::paramHeight), a.GetBase(P::paramHeight));
    made.SetRange(P::paramFullness, a.GetMin(P::paramFullness), a.GetMax(P::paramFullness), f1);
    const QStringList& fullnesses = m_set.GetFullnesses();
    made.SetName(kv::FormatStr(IDS_AVERAGE_NAME, a.GetName(), ValueOrEmpty(fullnesses, f1), b.GetName(),
                               ValueOrEmpty(fullnesses, f2), w));
    UpdateAllViews();
    return true;
}

// Builds the columns, then one row per size sign, then fills the table column by column. Column 0
// is the row number, 1 and 2 are texts, and trio i has column 3 + i.
std::unique_ptr<CICDataSet> CLadderonDoc::BuildGradingPreview(const std::vector<CICTrio*>& trios, int flags)
{
    auto table = std::make_unique<CICDataSet>();
    kv::AddRowNumberColumn(*table, 3);
    kv::AddTableColumn(*table, new CICFieldVarChar(QStringLiteral("SizeSignName")), IDS_NAME, 340, true);
    kv::AddTableColumn(*table, new CICFieldVarChar(QStringLiteral("SizeSignDef")), IDS_DEFINITION, 70, true);
    for (const CICTrio* trio : trios) {
        // The caption id is 0 because the label is put together from the three values of the trio
        // just below.
        CICField* column = kv::AddTableColumn(*table, new CICFieldDouble(QStringLiteral("SizeSignCalcValue")), 0, 70, true);
        const CICModelTrioDef& def = trio->m_TrioDef;
        column->SetDisplayLabel(def.GetValue(0) + QLatin1Char(':') + def.GetValue(1) + QLatin1Char(':')
                                + def.GetValue(2));
    }
    table->CreateData(0);
    table->SetStateBrowse();

    CICSizeSign& signs = m_set.GetSizeSigns();
    const int rows = signs.GetNumRecords();
    for (int r = 0; r < rows; ++r) {
        table->Append();
        table->GetField(1)->SetAsString(signs.GetName(r));
        table->GetField(2)->SetAsString(signs.GetDef(r));
        table->Post();
    }
    // The set holds one calculated value per row, and the next trio's calculation replaces it, so
    // each column is copied out before the loop goes on.
    for (size_t i = 0; i < trios.size(); ++i) {
        const CICModelTrioDef& def = trios[i]->m_TrioDef;
        const int s = m_set.FindSize(def.GetValue(0));
        const int h = m_set.FindHeight(def.GetValue(1));
        const int f = m_set.FindFullness(def.GetValue(2));
        if (s >= 0 && h >= 0 && f >= 0)
            m_set.CalcValuesForTrio(s, h, f, flags);
        CICField* column = table->GetField(3 + int(i));
        for (int r = 0; r < rows; ++r) {
            table->GotoRecord(r);
            table->Edit();
            column->SetAsDouble(signs.GetCalcValue(r));
            table->Post();
        }
    }
    // Comes last, since filling the columns needs Edit and Post.
    table->SetReadOnly(1);
    return table;
}

// Looks for the ".jpg" first, so it wins when both pictures exist. Although const, the method may
// create a file on disk.
QString CLadderonDoc::PreparePicture(const QString& pictureFolder) const
{
    const QString folder = kv::LocalPath(pictureFolder);
    const QString name = GetPathFileName(m_strTitle);
    const QString jpg = kv::JoinPath(folder, name + QStringLiteral(".jpg"));
    const QString bmp = kv::JoinPath(folder, name + QStringLiteral(".bmp"));
    if (QFileInfo::exists(jpg))
        return jpg;
    if (QFileInfo::exists(bmp))
        return bmp;
    // Only a plain name inside the picture folder is ever made.
    QString inside;
    QFile file(jpg);
    // The order of the tests matters: opening for writing creates the file, so it is tried only
    // after the folder and the name have passed.
    if (!QFileInfo(folder).isDir() || !kv::IsPlainNameInside(folder, name + QStringLiteral(".jpg"), &inside)
        || !file.open(QIODevice::WriteOnly)) {
        kv::MessageBox(kv::FormatStr(IDS_FILE_NOT_FOUND, jpg), kv::MsgOk);
        return QString();
    }
    return jpg;
}

// The index must be valid, as the table is used without a check.
QString CLadderonDoc::TableListLine(const CICLadderon& set, int i)
{
    const CICGradTableInfo& t = *set.GetTable(i);
    QString line = kv::Sprintf(QStringLiteral("%02d. "), i + 1);
    if (!t.GetName().isEmpty())
        line += t.GetName() + QStringLiteral(".   ");
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    const QStringList* lists[3] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    // One index p runs through names, value lists and table ranges alike, so all three keep the
    // order size, height, fullness. The range holds positions in the value list, not values; a
    // position outside the list prints as nothing.
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            line += QLatin1Char(' ');
        line += names[p] + QLatin1Char(' ') + ValueOrEmpty(*lists[p], t.GetMin(p)) + QLatin1Char('-')
                + ValueOrEmpty(*lists[p], t.GetMax(p)) + QLatin1Char('.');
    }
    return line;
}
