#pragma once
// Answers the next system file dialog that opens modally: it is turned to a
// folder, the files its shown filter lets through there are noted, and a
// file is chosen. For tests that press the button behind which the dialog
// opens.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <QTimer>

inline void AnswerNextFileDialog(const QString& folder, const QString& pick, QStringList* listed)
{
    QTimer::singleShot(0, [folder, pick, listed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->setDirectory(folder);
        // The patterns of the filter shown: "text (patterns)" or the patterns.
        QString filter = dialog->selectedNameFilter();
        if (filter.contains(QLatin1Char('(')))
            filter = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        *listed = QDir(folder).entryList(filter.split(QLatin1Char(' '), Qt::SkipEmptyParts), QDir::Files);
        dialog->selectFile(pick);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
