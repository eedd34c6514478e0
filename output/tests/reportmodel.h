#pragma once
// Template folders and small graded models for the cutting list and
// norms tests: parts written as UTF-16 files with a byte-order mark, pieces
// made of a rectangle outline or of single points.

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsegment.h"
#include "model/model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kvtest {

class TemplateFolder
{
public:
    // The output subfolder of the type is made unless told not to.
    explicit TemplateFolder(const QString& type, bool makeOutputFolder = true) : m_type(type)
    {
        if (makeOutputFolder)
            QDir(m_dir.path()).mkdir(type);
    }
    void Part(const QString& extension, const QString& text) const
    {
        QFile file(m_dir.filePath(m_type + extension));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("\xFF\xFE", 2);
        for (QChar c : text) {
            const char16_t unit = c.unicode();
            const char bytes[2] = {char(unit & 0xFF), char(unit >> 8)};
            file.write(bytes, 2);
        }
    }
    QString Folder() const { return m_dir.path() + u'\\'; }
    const QString& Type() const { return m_type; }
    // The written report after its byte-order mark.
    QString Output(const QString& name) const
    {
        QFile file(m_dir.filePath(m_type + u'/' + name + QStringLiteral(".txt")));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
            return QStringLiteral("<no BOM>");
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
        return text;
    }

private:
    QTemporaryDir m_dir;
    QString m_type;
};

template <class Kind>
void SetPieceKind(CICDetalObject& element)
{
    Kind kind;
    element.SetKind(&kind);
}

// A piece whose outline is the rectangle (x0, y0)-(x0 + w, y0 + h).
inline std::unique_ptr<CICDetalModel> RectanglePiece(const QString& name, const QString& group, int main, int mirrored,
                                                      double w, double h, double x0 = 0, double y0 = 0)
{
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(name);
    auto border = std::make_unique<CICDetalContourModel>();
    SetPieceKind<CICDetalKindBorder>(*border);
    const double xs[] = {x0, x0, x0 + w, x0 + w};
    const double ys[] = {y0, y0 + h, y0 + h, y0};
    for (int i = 0; i < 4; ++i)
        border->AddLine(std::make_unique<CICGeomSegment>(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]));
    piece->AddObject(std::move(border));
    piece->GetInfo().m_strClass = group;
    piece->GetInfo().m_nMainCount = main;
    piece->GetInfo().m_nMirroredCount = mirrored;
    return piece;
}

// A piece of a fixed point and one more point, both moved by (dx, dy).
inline std::unique_ptr<CICDetalModel> PointPiece(const QString& name, double pointX, double dx = 0, double dy = 0)
{
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(name);
    auto fixed = std::make_unique<CICDetalPointModel>();
    SetPieceKind<CICDetalKindFixedPoint>(*fixed);
    const CICGeomPoint origin(dx, dy);
    fixed->SetPoint(&origin);
    piece->AddObject(std::move(fixed));
    auto cross = std::make_unique<CICDetalPointModel>();
    SetPieceKind<CICDetalKindCross>(*cross);
    const CICGeomPoint point(pointX + dx, dy);
    cross->SetPoint(&point);
    piece->AddObject(std::move(cross));
    return piece;
}

// Sizes, one height "170" and one fullness "1", named Размер, Рост, Полнота.
inline void FillSet(CICLadderon& set, const QStringList& sizes)
{
    set.SetSizeName(QStringLiteral("Размер"));
    set.SetHeightName(QStringLiteral("Рост"));
    set.SetFullnessName(QStringLiteral("Полнота"));
    set.SetSizeCount(int(sizes.size()));
    for (int i = 0; i < int(sizes.size()); ++i)
        set.SetParam1Value(i, sizes[i]);
    set.SetHeightCount(1);
    set.SetParam2Value(0, QStringLiteral("170"));
    set.SetFullnessCount(1);
    set.SetParam3Value(0, QStringLiteral("1"));
}

inline CICModelTrio* AddTrio(CICModel& model, const QString& size, bool enabled = true)
{
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(size, QStringLiteral("170"), QStringLiteral("1")));
    trio->m_bEnabled = enabled ? 1 : 0;
    CICModelTrio* added = trio.get();
    model.AddTrio(std::move(trio));
    return added;
}

}   // namespace kvtest
