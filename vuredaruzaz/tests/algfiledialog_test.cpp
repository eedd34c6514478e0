// Where the algorithm file dialog starts and which file version a Save As
// filter writes.

#include "vuredaruzaz/algfiledialog.h"

#include "platform/strings.h"

#include <gtest/gtest.h>

namespace {

// The rows set the order of choice: the folder of the current file if it lies under /alg, ignoring
// case; else the last folder, if it is under /alg too or keepOthers is set; else /alg itself. A
// bare "b.cnstr" has no folder and leaves the choice to the last one.
TEST(AlgorithmFileDialog, StartFolder)
{
    struct Case
    {
        const char* file;
        const char* last;
        bool keepOthers;
        const char* folder;
    } cases[] = {
        {"/alg/skirts/a.cnstr", "/alg/other", false, "/alg/skirts"},
        {"", "/alg/other", false, "/alg/other"},
        {"", "/home/me", false, "/alg"},
        {"", "/home/me", true, "/home/me"},
        {"/tmp/b.cnstr", "", false, "/alg"},
        {"/ALG/x/b.cnstr", "", false, "/ALG/x"},
        {"b.cnstr", "/alg/last", false, "/alg/last"},
        {"", "", true, "/alg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::AlgorithmDialogFolder(QString::fromUtf8(c.file), QString::fromUtf8(c.last),
                                            QStringLiteral("/alg"), c.keepOthers),
                  QString::fromUtf8(c.folder))
            << c.file << " " << c.last;
}

TEST(AlgorithmFileDialog, FiltersAndTheirVersions)
{
    // Filters count from 1, so filter 3 is versions[2], 20; there is no filter for 21.
    const int versions[] = {23, 22, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11};
    for (int filter = 1; filter <= 12; ++filter)
        EXPECT_EQ(kv::FileVersionOfFilter(filter), versions[filter - 1]) << filter;
    EXPECT_EQ(kv::FileVersionOfFilter(13), 23);   // all files
    EXPECT_EQ(kv::FileVersionOfFilter(0), 23);
    const QStringList save = kv::AlgorithmFileFilters(true);
    ASSERT_EQ(save.size(), 13);
    EXPECT_EQ(save[0], QStringLiteral("Алгоритм (*.cnstr)"));
    // List positions count from 0: save[1] is filter 2, hence version 22.
    EXPECT_EQ(save[1], kv::FormatStr(17101, 22));
    EXPECT_EQ(save[11], kv::FormatStr(17101, 11));
    EXPECT_EQ(save[12], QStringLiteral("Все файлы (*.*)"));
    // Opening offers just the first and last entries, without the single versions.
    EXPECT_EQ(kv::AlgorithmFileFilters(false), QStringList({save[0], save[12]}));
}

} // namespace
