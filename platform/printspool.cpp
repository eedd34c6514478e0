/*
 * Sends a file to a printer queue through a CUPS library that is loaded at run time, so the
 * program also starts where that library is absent. Library looks the functions up once and keeps
 * the outcome, and SpoolRawFile reports a missing print function as an error.
 */
#include "platform/printspool.h"

#include <QFile>

#include <dlfcn.h>

namespace kv {

namespace {

// The print system's client library, bound at run time by name (it comes
// with Qt's print support on this system).
struct CupsOption
{
    char* name;
    char* value;
};
using PrintFile = int (*)(const char*, const char*, const char*, int, CupsOption*);
using LastErrorString = const char* (*)();

// Null members mean that the library or the function was not found.
struct Cups
{
    PrintFile printFile = nullptr;
    LastErrorString lastError = nullptr;
};

const Cups& Library()
{
    static const Cups cups = [] {
        Cups c;
        // The handle is never closed, since the function pointers are valid just while the library
        // stays loaded.
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            c.printFile = reinterpret_cast<PrintFile>(dlsym(library, "cupsPrintFile"));
            c.lastError = reinterpret_cast<LastErrorString>(dlsym(library, "cupsLastErrorString"));
        }
        return c;
    }();
    return cups;
}

} // namespace

bool SpoolRawFile(const QString& printer, const QString& path, const QString& title, QString* error)
{
    const Cups& cups = Library();
    if (cups.printFile == nullptr) {
        if (error != nullptr)
            *error = QStringLiteral("no print system (libcups.so.2)");
        return false;
    }
    // Named byte arrays keep the converted texts alive until the print call returns.
    const QByteArray name = printer.toUtf8();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray job = title.toUtf8();
    char raw[] = "raw";
    char on[] = "true";
    CupsOption option {raw, on};
    const int id = cups.printFile(name.constData(), file.constData(), job.constData(), 1, &option);
    // A job number of 0 means failure.
    if (id == 0) {
        if (error != nullptr)
            *error = QString::fromUtf8(cups.lastError != nullptr ? cups.lastError() : "");
        return false;
    }
    return true;
}

} // namespace kv
