/*
 * Writes a run's maps under staged names, converts float displacement maps once their common range
 * is known, and finally renames or deletes what was written. SaveMaps handles the tile currently
 * set in the shared Info, and NormalizeDisplacementMaps later visits the tiles again, reading back
 * the files SaveMaps left. Both record their files through Note, and CommitRun or DiscardRun works
 * through that list. The final pass therefore has to come after the last SaveMaps and before
 * CommitRun, which takes the staged names away.
 */
#include "mapping/MapOutput.h"

#include "foundation/Diagnostics.h"
#include "foundation/Timer.h"
#include "mapping/Info.h"
#include "mapping/MapBuffer.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace MapExtraction {

namespace {

// The translation context is part of the lookup key: with another one, the texts translated under
// this context would no longer be found.
QString Tr(const char *text) { return QCoreApplication::translate("MapExtraction::Mapper", text); }

QString Suffix(int fileType)
{
    static const char *const kSuffixes[] = {".tif", ".bmp", ".png", ".jpg", ".tga"};
    // The file type is the index, so the order here must match the table in Info::GetMapFileName.
    // A type outside 0 to 4 adds no extension.
    return QLatin1String(fileType >= 0 && fileType < 5 ? kSuffixes[fileType] : "");
}

}  // namespace

bool MapOutput::SaveMaps(const MapBuffer *normal, const MapBuffer *displacement, unsigned newTexels)
{
    // Cleared before the early return below, so a skipped tile does not report the names or the
    // error of the tile before it.
    m_sError.clear();
    m_sSavedNormal.clear();
    m_sSavedDisplacement.clear();
    if (!newTexels && m_cInfo.m_aSkipEmptyMaps.GetValue())
        return true;
    Log("New texels on maps: %u\n", newTexels);
    const int fileType = m_cInfo.m_aFileType.GetValue();
    if (m_cInfo.m_aCreateNormalMap.GetValue() && normal) {
        const QString path = m_sDirectory + m_cInfo.GetMapFileName(m_cInfo.m_aNormalMapFilename.GetValue(), false);
        Log("\tsaving normal map to %s\n", qPrintable(path + QStringLiteral(".tif")));
        // Written under the staged name, so an earlier map of the same name survives until
        // CommitRun.
        if (!normal->Save(StagedBase(path), false, fileType)) {
            m_sError = Tr("Can not save normal map %1 (disk full or bad filename?)").arg(path);
            Log("%s\n", qPrintable(m_sError));
            return false;
        }
        m_sSavedNormal = path + Suffix(fileType);
        Note(StagedBase(path) + Suffix(fileType), m_sSavedNormal);
    }
    // With mapNormalAlpha as the working type no separate displacement file is written for the
    // tile.
    if (m_cInfo.m_aCreateDisplacementMap.GetValue() && displacement && m_eWorkingDisplacementType != mapNormalAlpha) {
        const QString path = m_sDirectory +
                             m_cInfo.GetMapFileName(m_cInfo.m_aDisplacementMapFilename.GetValue(), false) +
                             m_sDisplacePostFilename;
        Log("\tsaving displacement map to %s\n", qPrintable(path + QStringLiteral(".tif")));
        // A temporary map keeps its floats in one channel for the final pass.
        const bool temporary = !m_sDisplacePostFilename.isEmpty();
        // The working map is TIFF whatever file type is set, because MapBuffer::Load reads it back
        // and opens only .tif files. It needs no staged name, as its suffix already keeps it apart
        // from the final map.
        const bool saved = temporary ? displacement->Save(path, false, fileTIF)
                                     : displacement->Save(StagedBase(path), m_eDisplacementFinalType != mapBWFloat,
                                                          fileType);
        if (!saved) {
            m_sError = Tr("Can not save displacement map %1 (disk full or bad filename?)").arg(path);
            Log("%s\n", qPrintable(m_sError));
            return false;
        }
        if (temporary) {
            // An empty final name marks the file for removal at the commit, should the final pass
            // not have removed it already.
            Note(path + Suffix(fileTIF), QString());
            // The working map goes with the run; the table names the map the run ends with.
            const QString &mask = m_eDisplacementFinalType == mapNormalAlpha ? m_cInfo.m_aNormalMapFilename.GetValue()
                                                                              : m_cInfo.m_aDisplacementMapFilename.GetValue();
            m_sSavedDisplacement = m_sDirectory + m_cInfo.GetMapFileName(mask, true) + Suffix(fileType);
        } else {
            m_sSavedDisplacement = path + Suffix(fileType);
            Note(StagedBase(path) + Suffix(fileType), m_sSavedDisplacement);
        }
    }
    General::Timer::Reset();
    return true;
}

// Makes (u, v) the current tile as well as testing it. The identifier and the map file names are
// computed from that tile, so the loops below rely on this call before they ask for a name. With a
// range of 10, a start of 1001 and tiles counted from 0, tile (1, 2) gets 2 * 10 + 1 + 1001 =
// 1022.
bool MapOutput::IsProcessed(int u, int v)
{
    m_cInfo.m_iTileU = u;
    m_cInfo.m_iTileV = v;
    return m_cInfo.TileWanted(m_cInfo.GetMapIdentifier());
}

void MapOutput::Note(const QString &written, const QString &final)
{
    // The final pass can write a staged normal map a second time, now with displacement in its
    // alpha. A second entry would make CommitRun rename a file that has already moved, and so
    // report a failure.
    for (const RunFile &file : m_aRunFiles)
        if (file.written == written)
            return;
    m_aRunFiles.push_back({written, final});
}

bool MapOutput::CommitRun()
{
    m_sError.clear();
    std::vector<RunFile> files;
    // The list is taken over and left empty, so a later DiscardRun finds nothing to remove and the
    // next run starts with no old entries.
    files.swap(m_aRunFiles);
    for (const RunFile &file : files) {
        // After the first failed rename the remaining files are removed, not renamed. Maps that
        // already have their final names keep them.
        if (file.final.isEmpty() || !m_sError.isEmpty()) {
            QFile::remove(file.written);
            continue;
        }
        // rename() replaces the earlier map in one step: the name never stands empty.
        if (std::rename(QFile::encodeName(file.written).constData(), QFile::encodeName(file.final).constData()) != 0) {
            m_sError = Tr("Can not save map %1 (disk full or bad filename?)").arg(file.final);
            Log("%s\n", qPrintable(m_sError));
            QFile::remove(file.written);
        }
    }
    return m_sError.isEmpty();
}

void MapOutput::DiscardRun()
{
    for (const RunFile &file : m_aRunFiles)
        QFile::remove(file.written);
    m_aRunFiles.clear();
}

// Deletes by name, without looking at the run's own list. It belongs before the first SaveMaps,
// since later it would delete the maps of the current run too.
void MapOutput::RemoveStaleScratch()
{
    Info &info = m_cInfo;
    const QString masks[] = {info.m_aNormalMapFilename.GetValue(), info.m_aDisplacementMapFilename.GetValue()};
    const QString suffix = Suffix(info.m_aFileType.GetValue());
    for (int u = info.m_iUStart; u < info.m_iUEnd; ++u)
        for (int v = info.m_iVStart; v < info.m_iVEnd; ++v) {
            if (!IsProcessed(u, v))
                continue;
            // Uses WorkingSuffix() and not m_sDisplacePostFilename, which may be empty in this run
            // although the stopped one kept float maps.
            QStringList scratch{m_sDirectory + info.GetMapFileName(masks[1], false) + WorkingSuffix() +
                                QStringLiteral(".tif")};
            for (const QString &mask : masks)
                for (bool withRange : {false, true})
                    scratch << StagedBase(m_sDirectory + info.GetMapFileName(mask, withRange)) + suffix;
            // SaveTiff writes to a name ending in .part before it renames, so each candidate is
            // tried with that ending too.
            for (const QString &file : scratch)
                for (const QString &name : {file, file + QStringLiteral(".part")})
                    if (QFile::remove(name))
                        Log("Removed %s, left by a run that was stopped\n", qPrintable(name));
        }
}

void MapOutput::NormalizeDisplacementMaps()
{
    Info &info = m_cInfo;
    if (m_eDisplacementFinalType == m_eWorkingDisplacementType || !info.m_aCreateDisplacementMap.GetValue())
        return;
    Log("Normalizing displacement maps\n");
    // A negative setting becomes 0; converted directly to unsigned it would turn into a huge size.
    const unsigned width = unsigned(std::max(0, info.m_aMapWidth.GetValue()));
    const unsigned height = unsigned(std::max(0, info.m_aMapHeight.GetValue()));
    const QString displacementMask = info.m_aDisplacementMapFilename.GetValue();
    const QString normalMask = info.m_aNormalMapFilename.GetValue();
    // The start values are the wrong way round on purpose: if no sample is found, min stays above
    // max and the test after the loops notices it.
    float min = 1e8f, max = -1e9f;
    // A run of some tiles only takes the range every run of the same settings shares,
    // so the maps of a farm job's frames meet at their seams.
    if (info.m_aNormalizeToSearchDistance.GetValue() || info.BakesSomeTilesOnly()) {
        // The range is centred on zero, so a search distance of 2 gives [-1:1] without opening a
        // single map.
        min = -0.5f * info.m_aSearchDistance.GetValue();
        max = 0.5f * info.m_aSearchDistance.GetValue();
    } else {
        for (int u = info.m_iUStart; u < info.m_iUEnd; ++u)
            for (int v = info.m_iVStart; v < info.m_iVEnd; ++v) {
                if (!IsProcessed(u, v))
                    continue;
                MapBuffer source;
                source.Allocate(width, height, MapBuffer::typeFloat, 1);
                // A tile without a readable working map, such as an empty one that was skipped,
                // adds nothing to the range.
                if (!source.Load(m_sDirectory + info.GetMapFileName(displacementMask, false) + m_sDisplacePostFilename))
                    continue;
                for (unsigned y = 0; y < height; ++y)
                    for (unsigned x = 0; x < width; ++x) {
                        const float value = source.GetValue(x, y, 0);
                        // A sample that is not a number says nothing about the range.
                        if (std::isfinite(value)) {
                            min = std::min(min, value);
                            max = std::max(max, value);
                        }
                    }
            }
    }
    // No finite sample in any map: nothing to rescale, and no range to report.
    if (!(min <= max)) {
        // The working maps stay on disk here; their notes have no final name, so CommitRun removes
        // them.
        Log("No displacement values to normalize\n");
        return;
    }
    // Widens the shorter side so that zero lies exactly in the middle: [-3:2] becomes [-3:3], and
    // [-1:4] becomes [-4:4].
    if (info.m_aKeepZeroAsMiddleGrey.GetValue()) {
        if (max < std::fabs(min))
            max = -min;
        else
            min = -max;
    }
    // Must be set before the output names are built below, because GetMapFileName puts these
    // values in place of %g and %f.
    info.m_fDisplacementMin = min;
    info.m_fDisplacementMax = max;
    Log("Range of displacement maps: [%f:%f]\n", double(min), double(max));

    const bool normalAlpha = m_eDisplacementFinalType == mapNormalAlpha;
    int finalType = MapBuffer::TypeOfFormat(normalAlpha ? m_eNormalType : m_eDisplacementFinalType);
    if (!normalAlpha && !TV_CHECK(!(m_eDisplacementFinalType == mapFloat || m_eDisplacementFinalType == mapBWFloat)))
        finalType = MapBuffer::typeFloat;
    if (normalAlpha && !TV_CHECK(!(m_eNormalType == mapFloat)))
        finalType = MapBuffer::typeFloat;
    for (int u = info.m_iUStart; u < info.m_iUEnd; ++u)
        for (int v = info.m_iVStart; v < info.m_iVEnd; ++v) {
            if (!IsProcessed(u, v))
                continue;
            // Asked for without the range, as in SaveMaps; otherwise a mask with %g or %f would
            // give a name that was never written.
            const QString name = info.GetMapFileName(displacementMask, false);
            MapBuffer source, result;
            source.Allocate(width, height, MapBuffer::typeFloat, 1);
            result.Allocate(width, height, finalType, normalAlpha ? 4 : 1);
            if (normalAlpha) {
                const QString normalPath = m_sDirectory + info.GetMapFileName(normalMask, false);
                if (!result.Load(StagedBase(normalPath)))
                    throw General::Error(1, Tr("Cannot load normal map %1.tif").arg(normalPath));
            }
            if (!source.Load(m_sDirectory + name + m_sDisplacePostFilename))
                continue;
            // With normal maps the displacement goes into the fourth channel, and the three loaded
            // normal channels stay as they are.
            const unsigned channel = normalAlpha ? 3 : 0;
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x)
                    result.SetValue(x, y, channel, source.GetValue(x, y, 0), min, max);
            const QString output =
                m_sDirectory + info.GetMapFileName(normalAlpha ? normalMask : displacementMask, true);
            const bool expandGrey = m_eDisplacementFinalType != map16BitBW && m_eDisplacementFinalType != mapBWFloat;
            const int fileType = info.m_aFileType.GetValue();
            if (!result.Save(StagedBase(output), expandGrey, fileType))
                throw General::Error(1, Tr("Cannot save displacement map %1.tif").arg(m_sDirectory + name));
            // Noted after a successful save, so that CommitRun can rename it. If the name equals
            // that of the staged normal map, the first note stands.
            Note(StagedBase(output) + Suffix(fileType), output + Suffix(fileType));
            if (!QFile::remove(m_sDirectory + name + m_sDisplacePostFilename + QStringLiteral(".tif")))
                AssertFailed(__FILE__, __LINE__,
                             "QFile::remove( m_sDirectory+GetMapFileName( m_sDisplacementMask )+m_sDisplacePostFilename+\".tif\" )",
                             nullptr);
        }
    Log("Normalization finished\n");
}

}  // namespace MapExtraction
