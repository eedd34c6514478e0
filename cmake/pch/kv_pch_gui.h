// Precompiled for the libraries that draw (KV_PCH).
#include "kv_pch_core.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
