#pragma once

#include <QMainWindow>

// Main window of the size-sign set editor.
class CLadderonFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CLadderonFrame(QWidget* parent = nullptr);
};
