// Writes the dialogs' pictures into the folder given; run by the build.

#include "vuredaruzaz/pictures/dialogpictures.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: " << args.value(0) << " FOLDER\n";
        return 2;
    }
    QString error;
    if (!kv::WriteDialogPictures(args[1], &error)) {
        QTextStream(stderr) << "cannot write " << error << '\n';
        return 1;
    }
    return 0;
}
