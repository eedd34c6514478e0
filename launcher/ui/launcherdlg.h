#pragma once

#include <QDialog>

// The launcher window: one button per module of the suite.
class CLauncherDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLauncherDlg(QWidget* parent = nullptr);
    // "САПР КРОВЕТА 325": the string-table title and the version text.
    static QString Caption();
};
