/*
 * Keeps a Qt program running when an event handler throws, and sets up its Russian Qt texts and
 * command icons. Application::notify wraps Qt's event delivery and passes what it catches to
 * ReportCurrentException, which sorts it by type: one of the program's own goes to the reporter
 * held in Reporter(), or to a message box when none is set, and others go straight to a box.
 * RunReported gives the same treatment to a single action outside event delivery.
 */
#include "platform/ui/application.h"

#include "platform/exceptions.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <new>

namespace kv {

namespace {

enum : unsigned {
    IDS_FOREIGN_EXCEPTION = 64400,   // "Внутренняя ошибка программы:\n%s\n..."
    IDS_OUT_OF_MEMORY = 61770,
};

ExceptionReporter& Reporter()
{
    // Built on first use, so setting a reporter does not depend on the order of static
    // initialisation.
    static ExceptionReporter reporter;
    return reporter;
}

void ReportForeign(const QString& what)
{
    MessageBox(FormatStr(IDS_FOREIGN_EXCEPTION, what), MsgOk | MsgIconError);
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    TuneAllocator();
    // Needs the application object, which the base constructor has made by now.
    InstallQtTranslations();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
    }
    // Reached only after an exception was reported: the event counts as not handled.
    return false;
}

ExceptionReporter SetExceptionReporter(ExceptionReporter reporter)
{
    // The old reporter is handed back, so a caller can put it in place again later.
    ExceptionReporter previous = std::move(Reporter());
    Reporter() = std::move(reporter);
    return previous;
}

void ReportCurrentException()
{
    // Reporting must not throw again: a failing reporter ends in a box.
    try {
        // Throws the current exception again so that the handlers below can tell its type. With no
        // exception being handled, this would end the program through std::terminate.
        throw;
    } catch (const CUserException&) {
        // the user has been told already
    } catch (const CException& e) {
        try {
            if (Reporter())
                Reporter()(e);
            else
                MessageBox(e.GetErrorMessage(), MsgOk | MsgIconError);
        } catch (...) {
            // The text of the original exception is shown; what the reporter itself threw is
            // dropped.
            ReportForeign(e.GetErrorMessage());
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before that one.
        MessageBox(LoadStr(IDS_OUT_OF_MEMORY), MsgOk | MsgIconError);
    } catch (const std::exception& e) {
        ReportForeign(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportForeign(QStringLiteral("?"));
    }
}

bool RunReported(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

bool InstallQtTranslations()
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // The application object owns the translator, which must outlive this call to stay in use; a
    // failed load deletes it at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_ru" pulls in qtbase_ru and the other modules' catalogues.
    if (!translator->load(QStringLiteral("qt_ru"), folder) && !translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool HasOwnIcon(const QString& name)
{
    return !name.isEmpty() && QFile::exists(QStringLiteral(":/icons/%1.svg").arg(name));
}

QIcon CommandIcon(const QString& name)
{
    if (name.isEmpty())
        return QIcon();
    if (HasOwnIcon(name))
        return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
    // Without a desktop (a bare X server, a virtual display) Qt knows no
    // theme with the standard actions; the suite installs Adwaita, whose
    // coloured icons of the standard actions it uses.
    static const bool themed = [] {
        // Runs once, at the first name without a drawing of its own; later calls rely on the theme
        // settings made here.
        const QString fallback = QStringLiteral("Adwaita");
        // Some platforms (offscreen) give no search paths: the system's.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths.append(dir);
        if (!paths.contains(QStringLiteral("/usr/share/icons")))
            paths.append(QStringLiteral("/usr/share/icons"));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(fallback);
        // Asked after the paths and the fallback are set, so that the answer takes them into
        // account.
        if (!QIcon::hasThemeIcon(QStringLiteral("document-open")))
            QIcon::setThemeName(fallback);
        return true;
    }();
    (void)themed;
    return QIcon::fromTheme(name);
}

} // namespace kv
