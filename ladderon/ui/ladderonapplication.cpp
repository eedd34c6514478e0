/*
 * Keeps the editor running when an event handler throws, and supplies Qt's Russian texts and the
 * command icons. Events enter through notify, which leaves a thrown exception to
 * ReportCurrentException to turn into a message box; RunReported gives a single call the same
 * cover. The exception travels as the language's current exception and not as a parameter, so
 * reporting works only inside a catch block.
 */
#include "ladderon/ui/ladderonapplication.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <exception>
#include <new>

namespace ladderon {

namespace {

constexpr unsigned IDS_INTERNAL_ERROR = 64400;
constexpr unsigned IDS_OUT_OF_MEMORY = 61770;

void ReportForeign(const QString& what)
{
    kv::MessageBox(kv::FormatStr(IDS_INTERNAL_ERROR, what), kv::MsgOk | kv::MsgIconError);
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The translator needs an application instance, which the base constructor has set up by now.
    InstallQtTranslations();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void ReportCurrentException()
{
    try {
        // Rethrows the active exception so that the handlers below can sort it by type; with none
        // active this would end the program. std::bad_alloc has to stand before its base
        // std::exception.
        throw;
    } catch (const CUserException&) {
        // the user has been told already
    } catch (const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    } catch (const std::bad_alloc&) {
        kv::MessageBox(kv::LoadStr(IDS_OUT_OF_MEMORY), kv::MsgOk | kv::MsgIconError);
    } catch (const std::exception& e) {
        ReportForeign(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportForeign(QStringLiteral("?"));
    }
}

bool RunReported(const std::function<void()>& action)
{
    try {
        // An empty action throws here as well and so gives false.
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
    // The application owns the translator, which must live as long as it is installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_ru" pulls in the catalogues of Qt's modules.
    if (!translator->load(QStringLiteral("qt_ru"), folder) && !translator->load(QStringLiteral("qtbase_ru"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QIcon CommandIcon(const QString& name)
{
    if (name.isEmpty())
        return QIcon();
    const QString own = QStringLiteral(":/icons/%1.svg").arg(name);
    if (QFile::exists(own))
        return QIcon(own);
    // Without a desktop Qt knows no theme with the standard actions.
    static const bool themed = [] {
        // The desktop's icon folders, also where no platform theme names them.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                               QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths.append(folder);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // Tango becomes the theme only if a common icon is still not found with the paths and
        // fallback above.
        if (!QIcon::hasThemeIcon(QStringLiteral("document-open")))
            QIcon::setThemeName(QStringLiteral("Tango"));
        return true;
    }();
    (void)themed;
    return QIcon::fromTheme(name);
}

} // namespace ladderon
