/*
 * Sets up an 800 by 600 window titled from string 128.
 */
#include "ladderon/ui/ladderonframe.h"

#include "platform/strings.h"

CLadderonFrame::CLadderonFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(kv::LoadStr(128));
    resize(800, 600);
}
