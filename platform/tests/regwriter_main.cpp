// Writes numbered values into one hive file, so that a test can run several
// writers on the same hive at once.
// Usage: kv_regwriter <hive file> <name prefix> <count>

#include "platform/regstore.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_regwriter <hive file> <name prefix> <count>\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, file);
    const QString key = QStringLiteral("Software\\Kroveta\\Writers");
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        const kv::RegStatus status = (i % 2 == 0)
            ? kv::RegStore::WriteDword(kv::RegHive::CurrentUser, key, name, uint32_t(i))
            : kv::RegStore::WriteString(kv::RegHive::CurrentUser, key, name, name);
        if (status != kv::RegStatus::Ok) {
            std::fprintf(stderr, "kv_regwriter: value %d: %s\n", i, kv::RegStatusText(status));
            return 1;
        }
    }
    return 0;
}
