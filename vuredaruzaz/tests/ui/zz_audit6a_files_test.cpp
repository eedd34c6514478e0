// temporary: writes algorithms for looking at in the running program
#include "shelltestkit.h"
#include "interpreter/algorithm.h"
#include <QFile>
#include <QTextStream>
namespace {
using namespace kvtest;
class AuditFiles : public NewDocumentShellTest {};
TEST_F(AuditFiles, Write)
{
    QFile list(QStringLiteral("/tmp/tp-audit6a/files/list.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QTextStream in(&list);
    QString name;
    std::vector<std::pair<int, QString>> rows;
    // Nothing is saved before the first header has given a name. The saved algorithm ends with an
    // added row of operator 0 and an empty operand, and the rows are then cleared for the next
    // file.
    auto flush = [&] {
        if (name.isEmpty()) return;
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        ASSERT_TRUE(m_doc->SaveAs(QStringLiteral("/tmp/tp-audit6a/files/") + name + QStringLiteral(".cnstr")));
        rows.clear();
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith(QLatin1Char('#'))) { flush(); name = line.mid(1).trimmed(); continue; }
        // Only the first bar splits the line, so "1000|a|b" gives operator 1000 with the operand
        // "a|b".
        rows.push_back({line.section(QLatin1Char('|'), 0, 0).toInt(), line.section(QLatin1Char('|'), 1)});
    }
    // The last section has no header after it to trigger its save.
    flush();
}
}
