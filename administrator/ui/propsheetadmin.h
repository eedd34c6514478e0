#pragma once

#include <QDialog>

class QTabWidget;

// The administration program's settings sheet.
class CICPropSheetAdmin : public QDialog
{
    Q_OBJECT
public:
    explicit CICPropSheetAdmin(QWidget* parent = nullptr);
    QTabWidget* Pages() const { return m_pages; }

private:
    QTabWidget* m_pages;
};
