// Text export of the shown records and symbol replacement in a text field.

#include "tabulon/dataset.h"

#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "tabulon/field.h"
#include "tabulon/tabulon.h"
#include "tabulon/translatetrio.h"

// Turns the shown records into tab-separated text for the clipboard and replaces symbols in a text
// field. The export walks with First and Next, so it moves the current record and leaves it where
// the walk ends. Both BulkReplaceSymbols forms hand their rule as a function to
// ReplaceInEveryRecord, which goes through all records, shown or not, and then returns to the
// former row.
QString CICDataSet::GetShownRecordsAsText()
{
    if (GetNumShowRecords() == 0)
        return QString();
    std::vector<CICField*> columns;
    for (CICField* field : m_arFields)
        if (field->GetVisible() && field->GetFieldKind() == fkData)
            columns.push_back(field);
    const CICField* lastField = m_arFields.empty() ? nullptr : m_arFields.back();

    QString text;
    for (CICField* field : columns) {
        text += field->GetDisplayLabel();
        if (field != lastField)
            text += QLatin1Char('\t');
    }
    text += QLatin1Char('\n');

    First();
    while (true) {
        for (CICField* field : columns) {
            // A field with a master contributes the master's text in place of its own value.
            text += field->HaveMaster() ? field->GetMasterString(nullptr) : field->GetAsString(nullptr);
            if (field != lastField)
                text += QLatin1Char('\t');
        }
        // The line break is added only when another record follows, so the text does not end with
        // one.
        if (IsLast())
            break;
        text += QLatin1Char('\n');
        const int before = m_nCurRecord;
        Next();
        // Ends the export when Next does not move; the same record would otherwise be added
        // without end.
        if (m_nCurRecord == before)
            break;
    }
    return text;
}

void CICDataSet::CopyAsTextToClipboard()
{
    const QString text = GetShownRecordsAsText();
    if (!text.isEmpty())
        PutTextToClipboard(text);
}

// Returns 1 only if the writer reports success; an empty text or a writer that is not set gives 0.
// The text goes out as Windows-1251 bytes, so characters outside that code page cannot be carried
// over.
int CICDataSet::PutTextToClipboard(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const tabulon::ClipboardWriter& writer = tabulon::GetClipboardWriter();
    if (!writer)
        return 0;
    return writer(kv::ToCp1251(text)) ? 1 : 0;
}

void CICDataSet::ReplaceInEveryRecord(CICField* field, const std::function<QString(const QString&)>& replace)
{
    const int remembered = m_nCurRecord;
    for (int row = 0; row < GetNumRecords(); ++row) {
        GotoRecord(row);
        // Null values stay null and never reach the replace function.
        if (field->GetIsNull(nullptr))
            continue;
        const QString text = field->GetAsString(nullptr);
        const QString copy = replace(text);
        // Each changed record is one undoable edit; the others stay as they are.
        if (copy != text) {
            Edit();
            field->SetAsString(copy);
            Post();
        }
    }
    GotoRecord(remembered);
}

// Pairs the two strings by position: from "ab" and to "xy" turn "cab" into "cxy".
void CICDataSet::BulkReplaceSymbols(const QString& from, const QString& to, CICField* field)
{
    ReplaceInEveryRecord(field, [&](const QString& text) {
        QString copy = text;
        for (qsizetype j = 0; j < copy.size(); ++j) {
            for (qsizetype k = 0; k < from.size(); ++k) {
                if (from.at(k) != copy.at(j))
                    continue;
                // The lengths are not compared beforehand: a symbol of from without a partner in
                // to throws only when a text contains it. Records posted before that keep their
                // new text.
                if (k >= to.size())
                    throw CInvalidArgException();
                copy[j] = to.at(k);
            }
        }
        return copy;
    });
}

void CICDataSet::BulkReplaceSymbols(const QList<TranslateTrio>& table, CICField* field)
{
    ReplaceInEveryRecord(field, [&](const QString& text) {
        QString copy = text;
        ApplyTranslateTable(table, copy);
        return copy;
    });
}
