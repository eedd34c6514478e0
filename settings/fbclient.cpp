/*
 * Loads the database client library on demand and hands out a table of its entry points. One
 * process-wide binding holds the candidate file names, the table and the loaded flag. Client()
 * fills it from the first library that has all required functions, and StatusText goes through
 * Client() too, so formatting an error may itself trigger a load.
 */
#include "settings/fbclient.h"

#include <dlfcn.h>

namespace kv::fb {

namespace {

struct Binding
{
    bool loaded = false;
    Api api {};
    QStringList names {QStringLiteral("libfbclient.so.2"), QStringLiteral("libfbclient.so"),
                       QStringLiteral("libfbembed.so.2.5"), QStringLiteral("libgds.so.0")};
};

Binding& TheBinding()
{
    static Binding binding;
    return binding;
}

template <class F>
bool Resolve(void* library, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

bool Bind(void* library, Api& api)
{
    // Joined with &= rather than &&, so each lookup runs even after one has failed.
    bool ok = Resolve(library, "isc_attach_database", api.attach_database);
    ok &= Resolve(library, "isc_detach_database", api.detach_database);
    ok &= Resolve(library, "isc_start_transaction", api.start_transaction);
    ok &= Resolve(library, "isc_commit_transaction", api.commit_transaction);
    ok &= Resolve(library, "isc_rollback_transaction", api.rollback_transaction);
    ok &= Resolve(library, "isc_dsql_allocate_statement", api.dsql_allocate_statement);
    ok &= Resolve(library, "isc_dsql_prepare", api.dsql_prepare);
    ok &= Resolve(library, "isc_dsql_describe", api.dsql_describe);
    ok &= Resolve(library, "isc_dsql_describe_bind", api.dsql_describe_bind);
    ok &= Resolve(library, "isc_dsql_execute", api.dsql_execute);
    ok &= Resolve(library, "isc_dsql_execute_immediate", api.dsql_execute_immediate);
    ok &= Resolve(library, "isc_dsql_fetch", api.dsql_fetch);
    ok &= Resolve(library, "isc_dsql_free_statement", api.dsql_free_statement);
    // Left out of ok: a library without these two still binds, and their pointers stay null, so
    // test them before calling.
    Resolve(library, "fb_interpret", api.interpret);
    Resolve(library, "isc_sqlcode", api.sqlcode);
    return ok;
}

} // namespace

const Api* Client()
{
    Binding& b = TheBinding();
    if (!b.loaded) {
        for (const QString& name : b.names) {
            // The library stays loaded for the life of the process: its
            // engine keeps threads and exit handlers of its own.
            void* library = dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (!library)
                continue;
            // Filled locally, so a library that lacks a required function never leaves half a
            // table in the shared binding.
            Api api {};
            if (Bind(library, api)) {
                b.api = api;
                b.loaded = true;
                break;
            }
            dlclose(library);
        }
    }
    return b.loaded ? &b.api : nullptr;
}

bool IsClientLoaded()
{
    return TheBinding().loaded;
}

QStringList ClientLibraryNames()
{
    return TheBinding().names;
}

void SetClientLibraryNames(const QStringList& names)
{
    Binding& b = TheBinding();
    // Client() returns the address of b.api, so a pointer obtained earlier sees its entries turn
    // null here. Fetch it again through Client() after changing the names.
    b.names = names;
    b.loaded = false;
    b.api = Api {};
}

QString StatusText(const Status* status)
{
    if (!Failed(status))
        return QString();
    const Api* api = Client();
    QStringList lines;
    if (api && api->interpret) {
        const Status* cursor = status;
        char buffer[1024];
        // Each call writes one message and moves cursor on to the next; a result of 0 ends the
        // loop.
        while (api->interpret(buffer, sizeof buffer, &cursor) > 0)
            lines << QString::fromUtf8(buffer);
    }
    if (lines.isEmpty()) {
        // Reached without a client, without interpret, or when it gave no message. The SQL code
        // shows as 0 when sqlcode is absent.
        const int code = api && api->sqlcode ? api->sqlcode(status) : 0;
        lines << QStringLiteral("database error %1 (SQL code %2)").arg(status[1]).arg(code);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kv::fb
