// The extraction run: validation, preparation of the meshes and the tile driver.
#include "mapping/Mapper.h"

#include "foundation/Diagnostics.h"
#include "foundation/Memory.h"
#include "foundation/ShellServices.h"
#include "mapping/MappingHost.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/LowerLevels.h"
#include "mesh/object/ShownSelection.h"
#include "mesh/core/MeshSwitches.h"
#include "mesh/core/FaceTree.h"
#include "scene/SelectionSet.h"
#include "scene/readers/Importer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace MapExtraction {

constinit General::TypeInfo Mapper::s_typeInfo{&Info::s_typeInfo, "Mapper", &General::CreateNodes<Mapper>};

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("MapExtraction::Mapper", text); }

double Megabytes(uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

Mapper::Mapper() : m_cOutput(*this) {}

Mapper::~Mapper() { ReleaseHighMeshes(); }

// Cancel acts only while a run is in progress, and Start is ignored during one, so a second press
// cannot enter Run again. Errors may arrive thrown by value or by pointer; the pointer form is
// owned here and deleted after its text is copied.
void Mapper::HandleEvent(General::EventGate *gate)
{
    if (gate == &m_aCancel) {
        if (m_bRunning)
            RequestStop();
        return;
    }
    if (gate != &m_aStart || m_bRunning)
        return;
    bool ok = false;
    QString error;
    try {
        ok = Start();
    } catch (const General::Error &e) {
        error = e.GetMessage();
    } catch (const General::Error *e) {
        error = e->GetMessage();
        delete e;
    } catch (const std::bad_alloc &) {
        error = Tr("Map extraction failed: %1").arg(MemoryFailure());
    }
    // Three endings are told apart from here on: success, a stop with no thrown message, and
    // failure. A thrown message goes before the stop flag, because validation can throw before Run
    // has reset m_bStopRequested from an earlier run.
    if (ok) {
        MappingHost::Get().ShowResult(Tr("Finished"), FinishedText(true), FinishedWithWarnings());
        return;
    }
    if (error.isEmpty() && m_bStopRequested) {
        Log("Map extraction was cancelled\n");
        MappingHost::Get().ShowResult(Tr("Cancelled"), Tr("Map extraction was cancelled"), false);
        return;
    }
    // The reason is what the person can act on, as in the baking window.
    if (error.isEmpty())
        error = m_sFailure.isEmpty() ? Tr("Map extraction failed") : Tr("Map extraction failed: %1").arg(m_sFailure);
    Log("%s\n", qPrintable(error));
    MappingHost::Get().ShowResult(Tr("Error"), error, true);
}

// Returns the stored notices plus, when more than 1% of the rays missed, a line worked out from
// the counters. With 1,000,000 rays and 985,000 hits, 15,000 missed exceeds 10,000 and the text
// says 2%, since 1.5 is rounded. With 5,000 missed nothing is added here, though NoteSurprises
// still logs it. Above half, MissedTexelsText is empty and the notice already stored by
// NoteSurprises covers the case, so it is not told twice.
QStringList Mapper::Warnings() const
{
    // A third of a map in holes is a broken bake though most texels met the surface.
    constexpr double kNoticedMissedShare = 0.01;
    QStringList warnings = m_aNotices;
    // The counters are unsigned; the min keeps the difference from wrapping should hits exceed
    // rays.
    const uint64_t missed = m_iRunRays - std::min(m_iRunHits, m_iRunRays);
    if (!MissedTexelsText().isEmpty() && double(missed) > kNoticedMissedShare * double(m_iRunRays))
        warnings << Tr("%1% of the texels (%2 of %3) found no high surface within the search distance (%4) and are "
                       "flat: lengthen the search distance or place the meshes together")
                        .arg(qRound(100.0 * double(missed) / double(m_iRunRays)))
                        .arg(missed)
                        .arg(m_iRunRays)
                        .arg(double(m_aSearchDistance.GetValue()));
    return warnings;
}

QString Mapper::FinishedText(bool withRange) const
{
    const QStringList warnings = Warnings();
    QString text = warnings.isEmpty() ? Tr("Map extraction finished without errors")
                                      : Tr("Map extraction finished, but the maps are not what a bake should give:");
    for (const QString &notice : warnings)
        text += QLatin1Char('\n') + notice;
    // A range of exactly 0:0 is left out, which is also the state when no displacement was
    // measured.
    if (withRange && (m_fDisplacementMin != 0.0f || m_fDisplacementMax != 0.0f))
        text += Tr("\nDisplacement values are in range: %1:%2")
                    .arg(double(m_fDisplacementMin), 0, 'f', 6)
                    .arg(double(m_fDisplacementMax), 0, 'f', 6);
    return text;
}

// Run calls this after a successful bake and before the files are committed. It puts the serious
// findings into m_aNotices, where Warnings picks them up for the result window, and logs milder
// ones without storing them.
void Mapper::NoteSurprises()
{
    // Hits closer to the low surface than this are rounding, not relief.
    const float flat = 1e-4f * (m_fRangeHi - m_fRangeLo);
    // With a search distance of 10 the range is -5 to 5 and the flat limit 0.001, so a largest hit
    // of 0.0005 counts as no relief. Without hits the test is skipped, because the missed rays are
    // then the reason for flat maps.
    if (m_iRunHits && !(m_fRunLargest > flat))
        m_aNotices << Tr("Every texel lies at zero: the high surface met is the low mesh itself or does not "
                         "differ from it, so the maps are flat");
    // More than half missed: 1000 rays with 400 hits give 600 * 2 = 1200 > 1000. Exactly half does
    // not qualify and is left to MissedTexelsText.
    if (m_iRunRays && (m_iRunRays - m_iRunHits) * 2 > m_iRunRays)
        m_aNotices << Tr("%1% of the texels found no high surface within the search distance (%2) and are flat: "
                         "lengthen the search distance or place the meshes together")
                          .arg(qRound(100.0 * double(m_iRunRays - m_iRunHits) / double(m_iRunRays)))
                          .arg(double(m_aSearchDistance.GetValue()));
    for (const QString &notice : m_aNotices)
        Log("%s\n", qPrintable(notice));
    if (const QString missed = MissedTexelsText(); !missed.isEmpty())
        Log("%s\n", qPrintable(missed));
}

// Gives an empty string both when nothing missed and when more than half did, the second case
// being reported by NoteSurprises. Callers use the emptiness as their test, so the limit here must
// stay the same as the one there.
QString Mapper::MissedTexelsText() const
{
    if (m_iRunHits >= m_iRunRays || (m_iRunRays - m_iRunHits) * 2 > m_iRunRays)
        return QString();
    return Tr("%1 of %2 texels found no high surface within the search distance (%3) and are flat")
        .arg(m_iRunRays - m_iRunHits)
        .arg(m_iRunRays)
        .arg(double(m_aSearchDistance.GetValue()));
}

// The text names the work in hand through m_sMaking, so the person learns which stage ran short;
// with nothing set it falls back to the bake as a whole.
QString Mapper::MemoryFailure() const
{
    return Tr("Not enough memory for %1").arg(m_sMaking.isEmpty() ? Tr("the bake") : m_sMaking);
}

// Centres the search on the low surface: a distance of 10 gives the range -5 to 5. ProcessPart
// builds the region tree with the same halves, so the two must be changed together.
void Mapper::SetupSearch()
{
    const float h = m_aSearchDistance.GetValue() * 0.5f;
    m_fRangeHi = h;
    m_fRangeLo = -h;
    static const float kCentres[3] = {0.0f, 1.0f, 0.5f};
    const int centre = m_aRayCenter.GetValue();
    // Out of range settings fall back to 0.5, the same value as the third choice.
    m_fRayCenter = centre >= 0 && centre < 3 ? kCentres[centre] : 0.5f;
}

// Outermost guard against running out of memory. Run handles it during Prepare; this one covers
// the checks before it and the work after it. General::Error passes through to HandleEvent, which
// shows its message.
bool Mapper::Start()
{
    // Cleared first, so that a failure at the very start does not name the last stage of an
    // earlier run.
    Making(QString());
    try {
        return Run();
    } catch (const std::bad_alloc &) {
        // Refused before the tiles' work or past it: named as any refusal of the run is.
        m_sFailure = MemoryFailure();
        Log("%s\nMap extraction failed\n", qPrintable(m_sFailure));
        return false;
    }
}

bool Mapper::Run()
{
    // True for the formats that are not stored as float. Prepare then bakes into a float working
    // format where needed and leaves the chosen one to the final pass.
    m_bNormalizeDisplacement = m_aDisplacementMapFormat.GetValue() != mapFloat &&
                               m_aDisplacementMapFormat.GetValue() != mapBWFloat;
    // The alpha channel is written into the normal map's TIFF by the final pass; refused up
    // front rather than after every tile is baked.
    if (m_aDisplacementMapFormat.GetValue() == mapNormalAlpha && m_aFileType.GetValue() != fileTIF) {
        static const char *const kTypes[] = {"TIF", "BMP", "PNG", "JPG", "TGA"};
        // The setting is checked before it indexes the name table; an unknown type reads as "this"
        // in the message.
        const int type = m_aFileType.GetValue();
        throw General::Error(1, Tr("Normal map alpha is not supported with %1 file format")
                                    .arg(QLatin1String(type >= 0 && type < 5 ? kTypes[type] : "this")));
    }
    if (m_aMapWidth.GetValue() < 1 || m_aMapHeight.GetValue() < 1)
        throw General::Error(1, Tr("The map size must be at least 1 x 1 texels"));
    if (m_aCreateDisplacementMap.GetValue() && m_aDisplacementMapFilename.GetValue().isEmpty())
        throw General::Error(1, Tr("No displacement file specified"));
    if (m_aCreateNormalMap.GetValue() && m_aNormalMapFilename.GetValue().isEmpty())
        throw General::Error(1, Tr("No normalmap filename specified"));
    // A run without anything to hit would write flat maps and call it a success.
    if (!HasHighSource())
        throw General::Error(1, Tr("No high resolution mesh specified"));
    // OwnLevelsFrom gives the first level above the low one. If the low mesh is level 2 of an
    // object with three levels, the result is 3, no level 3 exists, and the run is refused. A
    // positive result also implies that a high mesh is set, so the pointer may be used.
    if (const int own = OwnLevelsFrom(); own > 0 && own >= m_aHighMesh.GetValue()->LevelCount())
        throw General::Error(1, Tr("The high resolution mesh is the low mesh's own object, which has no level above "
                                   "level %1 to bake from: subdivide the object and sculpt the finer level, or "
                                   "choose another high resolution mesh")
                                    .arg(own - 1));
    // The run reads the levels whole: those on the hard drive come back for it.
    Making(Tr("the levels read back from the hard drive"));
    // Held as a local of Run so that it lives until the run ends; the trees, the tiles and the
    // final pass all work within its lifetime.
    const LevelsInMemory whole(BakedObjects());
    if (!whole.Whole())
        throw General::Error(1, whole.Failure());
    Making(Tr("the sculpt carried to the lower levels"));
    // Done after the levels are back in memory and before the low mesh is checked or a tree is
    // built, since those must see the vertices as the carried sculpt leaves them.
    BringLowerLevelsInStep();
    Log("Starting texture baking with the following parameters:\n");
    LogAttributes();
    Making(Tr("the check of the low mesh's texture coordinates"));
    CheckLowResMesh();
    // Ties m_bRunning to this scope, so it drops on a return and on a throw alike; left set, it
    // would make HandleEvent ignore later starts. The refusals above happen before it is raised.
    struct Running {
        explicit Running(Mapper &m) : mapper(m) { mapper.m_bRunning = true; }
        ~Running() { mapper.m_bRunning = false; }
        Mapper &mapper;
    } running(*this);
    // The results of the previous run are cleared here, after validation, so a refused start
    // leaves the old counters and range in place.
    m_bStopRequested = false;
    m_sFailure.clear();
    m_bHighOutOfReach = false;
    m_iHighFacesOutOfReach = 0;
    m_aNotices.clear();
    SetupSearch();
    // A failed run leaves the range of the last good one, not a half-made one.
    const float lastMin = m_fDisplacementMin, lastMax = m_fDisplacementMax;
    // The range starts at zero and is only widened by the tiles, so it contains 0: tiles measuring
    // 0.2 to 0.5 give a run range of 0 to 0.5.
    m_fDisplacementMin = m_fDisplacementMax = 0.0f;
    m_iRunHits = m_iRunRays = 0;
    m_fRunLargest = 0.0f;

    // The subdivision of the working low mesh smooths its texture coordinates as set.
    const bool smoothTCs = MeshSwitches::s_bSmoothTCs;
    // The switch is static and shared with other mesh code, so its former value is kept and put
    // back right after Prepare.
    MeshSwitches::s_bSmoothTCs = m_aSmoothUVs.GetValue();
    // Whatever ends the run early, the files it wrote go with it.
    struct Discard {
        // Runs on leaving Run by any path, a successful CommitRun included, so DiscardRun has to
        // leave committed files alone.
        ~Discard() { output.DiscardRun(); }
        MapOutput &output;
    } discard{m_cOutput};
    bool ok = false;
    // Errors are turned into m_sFailure here instead of travelling up, so that the switch, the old
    // range and the meshes are put back by the code below.
    try {
        ok = Prepare();
    } catch (const General::Error &error) {
        Log("%s\n", qPrintable(error.GetMessage()));
        m_sFailure = error.GetMessage();
    } catch (const std::bad_alloc &) {
        m_sFailure = MemoryFailure();
        Log("%s\n", qPrintable(m_sFailure));
    }
    MeshSwitches::s_bSmoothTCs = smoothTCs;
    // Maps where no ray met the high surface are flat maps, not a bake.
    if (ok && m_iRunRays && !m_iRunHits) {
        // Tells an imported file whose faces all lay outside the region's space from rays that
        // simply missed, because the remedies differ. A run that cast no rays at all, with empty
        // tiles for instance, does not come here and is not a failure.
        m_bHighOutOfReach = m_iHighFacesOutOfReach > 0;
        m_sFailure = m_bHighOutOfReach
                         ? Tr("No face of the high resolution mesh lies within the search distance (%1) of the low "
                              "mesh: all %2 of its faces lie farther away. Place the meshes together or lengthen "
                              "the search distance")
                               .arg(double(m_aSearchDistance.GetValue()))
                               .arg(m_iHighFacesOutOfReach)
                         : Tr("No ray hit the high resolution mesh: check the search distance and the meshes' "
                              "placement");
        Log("%s\n", qPrintable(m_sFailure));
        ok = false;
    }
    if (ok)
        NoteSurprises();
    // Only a run that succeeded replaces the maps of an earlier one.
    if (ok && !m_cOutput.CommitRun()) {
        m_sFailure = m_cOutput.GetError();
        ok = false;
    }
    if (!ok) {
        m_fDisplacementMin = lastMin;
        m_fDisplacementMax = lastMax;
    }
    // Reached by success and failure alike. The map buffers and the face index table are members
    // and would otherwise hold their memory until the next run.
    ReleaseHighMeshes();
    m_cNormalMap.Clear();
    m_cDisplacementMap.Clear();
    m_aFaceIndexTable.Clear();
    if (m_pProgress)
        m_pProgress->Finish();
    Log(ok ? "Map extraction finished without errors\n" : "Map extraction failed\n");
    return ok;
}

// Sets up the output formats, the meshes and the step count, runs the tiles over the whole UV
// range and then the final pass. A false result may come without m_sFailure, in which case the
// person sees the plain failure text; thrown errors are caught by Run.
bool Mapper::Prepare()
{
    const int chosen = m_aDisplacementMapFormat.GetValue();
    int working = chosen;
    // Picks the format the tiles are baked in. Normal alpha stays as it is when the normal map is
    // float and is worked as a separate float map otherwise; the remaining formats that need
    // normalizing are worked in float.
    if (m_bNormalizeDisplacement) {
        if (chosen == mapNormalAlpha)
            working = GetNormalMapFormat() == mapFloat ? mapNormalAlpha : mapFloat;
        else if (chosen != mapBWFloat)
            working = mapFloat;
    }
    m_eWorkingDisplacementType = working;
    m_cOutput.m_sDirectory = m_sMapFolder;
    m_cOutput.m_eWorkingDisplacementType = working;
    m_cOutput.m_eDisplacementFinalType = chosen;
    m_cOutput.m_eNormalType = GetNormalMapFormat();
    // The working files get a suffix only when their format differs from the chosen one, which
    // keeps them apart from the final files.
    m_cOutput.m_sDisplacePostFilename = m_bNormalizeDisplacement && working != chosen ? MapOutput::WorkingSuffix()
                                                                                      : QString();
    SubdivLevel *low = m_aLowMesh.GetValue();
    if (!low)
        return false;
    if (m_aSelectedOnly.GetValue() && !HasShownSelection(*low))
        throw General::Error(1, Tr("No faces selected on the low resolution mesh"));
    // Several tiles written under one plain name would overwrite each other, so a mask without a
    // placeholder gets %i: "wall" becomes "wall%i". The attribute itself is changed and keeps the
    // new text after the run.
    if (m_aProcessMultipleTiles.GetValue() && (m_iUEnd - m_iUStart) * (m_iVEnd - m_iVStart) > 1) {
        for (General::AttributeFilename *mask : {&m_aNormalMapFilename, &m_aDisplacementMapFilename}) {
            const QString text = mask->GetValue();
            if (!text.contains(QLatin1String("%i")) && !text.contains(QLatin1String("%x")) &&
                !text.contains(QLatin1String("%y")))
                mask->SetValue(text + QStringLiteral("%i"), true);
        }
    }
    Making(Tr("the trees of the high resolution mesh's faces"));
    // Collected once up front, so a missing or unusable high mesh is found before the first tile.
    // An empty list is accepted further down only when a file is named, since ProcessPart imports
    // that file for its own region.
    if (!CollectHighMeshes())
        throw General::Error(1, Tr("Can not generate balanced trees due to low memory"));
    // A high mesh or selection set without a face the run can use leaves nothing to hit.
    if (!m_aHighMeshes.HasItems() && m_aLoadMeshFromFile.GetValue().isEmpty())
        throw General::Error(1, Tr("No high resolution mesh specified"));
    // Without texture coordinates there is no place in a map to bake to.
    if (!low->m_iTCCount)
        return false;
    m_pLowMesh = m_pWorkingMesh = low;
    unsigned biggest = 0;
    // The extent is in UV units, so the largest face decides the steps for the whole mesh; a
    // single step count then serves every region.
    const float extent = low->FindBiggestTCFace(biggest);
    m_iSubdivisionSteps = SubdivisionSteps(extent);
    Log("Biggest face index: %d, size: %f, subdiv steps needed: %d\n", int(biggest),
        double(extent) * std::max(m_aMapWidth.GetValue(), m_aMapHeight.GetValue()), m_iSubdivisionSteps);
    m_iRegionsDone = m_iRegionsSplit = 0;
    m_iLastSavedTile = -1;
    m_iTileCount = CountTiles();
    m_iTilesBegun = 0;
    // Comes after the directory and formats are set on m_cOutput and before the first tile writes
    // anything.
    m_cOutput.RemoveStaleScratch();

    bool ok = false;
    try {
        // The whole range goes in as one region; ProcessRegion cuts it into unit tiles itself.
        ok = ProcessRegion(float(m_iUStart), float(m_iVStart), float(m_iUEnd), float(m_iVEnd), true);
    } catch (...) {
        // The meshes and trees are freed before the error goes on to Run, which turns it into the
        // failure text.
        ReleaseHighMeshes();
        ReleaseWorkingMesh();
        m_pRegionTree.reset();
        throw;
    }
    // The tiles' meshes, trees and frames go before the final pass, which leaves their memory free
    // for it.
    ReleaseHighMeshes();
    ReleaseWorkingMesh();
    m_pRegionTree.reset();
    m_aFrames.Clear();
    m_aFrameCorners.Clear();
    if (ok) {
        Making(Tr("the final pass over the displacement maps"));
        // Waits for the last tile, because the displacement range of the run is complete only
        // then.
        m_cOutput.NormalizeDisplacementMaps();
    }
    return ok;
}

// Counts for the progress display the tiles that ProcessRegion will bake. Numbering runs along U
// first: with a range of 4 and a start of 1, the third tile of the second row is 1 * 4 + 2 + 1 =
// 7. It must agree with the identifier ProcessRegion tests, or the progress is out of step.
unsigned Mapper::CountTiles() const
{
    const int range = m_aURange.GetValue(), start = m_aUStart.GetValue();
    unsigned count = 0;
    for (int v = m_iVStart; v < m_iVEnd; ++v)
        for (int u = m_iUStart; u < m_iUEnd; ++u)
            count += TileWanted((v - m_iVStart) * range + (u - m_iUStart) + start) ? 1u : 0u;
    return count;
}

// Gives how often the low mesh is halved so that its largest face shrinks towards the size asked
// for. An extent of 0.1 on a 2048 map with the factor 0.25 is 51.2; its log2 is about 5.68, cut to
// 5 steps. An unknown setting gives factor 0 and no steps, and 16 is the ceiling.
int Mapper::SubdivisionSteps(float extent) const
{
    static const float kFactors[4] = {0.0f, 0.125f, 0.25f, 0.5f};
    const int setting = m_aLowSubdivision.GetValue();
    const float factor = setting >= 0 && setting < 4 ? kFactors[setting] : 0.0f;
    const float texels = extent * factor * float(std::max(m_aMapWidth.GetValue(), m_aMapHeight.GetValue()));
    // A face without UV extent (or no factor) needs no steps; log2 of it would be -inf.
    if (!(texels >= 1.0f))
        return 0;
    return std::min(int(std::log2(texels)), 16);
}

// Estimates the bytes of a region after subdivision, for ProcessPart to compare with the free
// memory. One million faces and 3 steps give 96 * 64 = 6144 bytes per face, about 6.1 billion in
// all. The clamp to 24 steps keeps the shift inside 64 bits.
uint64_t Mapper::EstimateRegionMemory(unsigned faces, int steps)
{
    // Each step quadruples the faces. 64-bit and saturating: regions of a few million
    // faces pass 2^32 bytes after a few steps.
    const uint64_t perFace = uint64_t(96) << (2 * unsigned(std::clamp(steps, 0, 24)));
    // Checked by division before multiplying, so a product too large becomes the maximum and leads
    // to a split instead of wrapping to a small number.
    if (faces && perFace > UINT64_MAX / faces)
        return UINT64_MAX;
    return perFace * faces;
}

uint64_t Mapper::AvailableMemory() const { return General::GetAvailableMemory(); }

// Lists the high mesh's object, the low mesh's object and those of the selection set. The first
// entry is null when no high mesh is chosen, and an object can appear more than once, so users of
// the list must bear both.
std::vector<Object *> Mapper::BakedObjects() const
{
    std::vector<Object *> objects{m_aHighMesh.GetValue()};
    if (SubdivLevel *low = m_aLowMesh.GetValue())
        objects.push_back(low->m_pObject);
    if (const auto *set = static_cast<const SelectionSet *>(m_aSelectionSet.GetValue()))
        for (const auto &entry : set->m_aEntries)
            if (entry->level)
                objects.push_back(entry->level->m_pObject);
    return objects;
}

void Mapper::BringLowerLevelsInStep()
{
    // A level below the sculpted one is baked as a step down leaves it, not as it was.
    for (Object *object : BakedObjects())
        if (object && !CarrySculptDown(*object))
            throw General::Error(1, Tr("The sculpt of %1 could not be carried to its lower levels: out of memory")
                                        .arg(object->GetObjectName()));
}

// Returns the index after the low mesh's level when that level belongs to the high object, and -1
// otherwise. A low mesh at level 0 gives 1, so a positive result means baking from its own object.
int Mapper::OwnLevelsFrom() const
{
    const Object *high = m_aHighMesh.GetValue();
    const SubdivLevel *low = m_aLowMesh.GetValue();
    if (!high || !low)
        return -1;
    for (int level = 0; level < high->LevelCount(); ++level)
        if (high->GetLevel(level) == low)
            return level + 1;
    return -1;
}

// Fills m_aHighMeshes from the selection set when no object is chosen, else from the object's
// levels. A false result is taken by the callers as a shortage of memory: Prepare throws and
// ProcessPart splits the region. On failure the partly filled list is released first.
bool Mapper::CollectHighMeshes()
{
    m_aHighMeshes.Clear();
    Object *high = m_aHighMesh.GetValue();
    m_bFinestLevelFirst = false;
    if (!high) {
        if (CollectSelectionSet())
            return true;
        ReleaseHighMeshes();
        return false;
    }
    // Baked from its own object, the low level would meet itself at every texel, nearer
    // than any sculpted level: the surface is the levels above it, and where a finer level
    // is met it wins, being what the object shows there (a coarser level, unsculpted, would
    // else lie nearer wherever the sculpt raised or lowered the surface).
    const int own = OwnLevelsFrom();
    // With the low mesh at level 1 of four levels, own is 2 and levels 3 and 2 are taken. For a
    // different object own is -1, lowest becomes 0, and its coarser levels take part too.
    const int lowest = std::max(own, 0);
    m_bFinestLevelFirst = own > 0;
    // Runs from the finest level down, the order m_bFinestLevelFirst refers to; reversing it would
    // let a coarser level win.
    for (int level = high->LevelCount() - 1; level >= lowest; --level) {
        SubdivLevel *mesh = high->GetLevel(level);
        if (!mesh || !mesh->m_iFaceCount)
            continue;
        if (!mesh->GetBTree()) {
            ReleaseHighMeshes();
            return false;
        }
        if (m_aHighMeshes.Add(mesh) < 0) {
            ReleaseHighMeshes();
            return false;
        }
    }
    return true;
}

// Frees what the high side of a bake holds. It leaves the lists empty and the pointer null, so it
// can be called again without harm, as the destructor and the split path do.
void Mapper::ReleaseHighMeshes()
{
    // The trees go before the imported chain, because the list may point to meshes of that chain.
    // Trees marked in m_aOwnedTrees are left on their mesh; that list runs parallel to the meshes
    // but may be shorter, hence the size test.
    for (unsigned i = 0; i < m_aHighMeshes.GetItemCount(); ++i)
        if (i >= m_aOwnedTrees.size() || !m_aOwnedTrees[i])
            m_aHighMeshes[i]->DeleteBTree();
    m_aHighMeshes.Clear();
    m_aOwnedTrees.clear();
    m_aHighTrees.clear();
    m_aHighBoxes.clear();
    Importer::DeleteChain(m_pImported);
    m_pImported = nullptr;
}

// Returns 1 when the meshes are ready, 2 when the file's faces lie outside the region, 0 when
// memory seems short and the region should be split, and -1 when the run must fail. Whatever was
// loaded before a 0 stays in the members and is freed by SplitRegionAt.
int Mapper::ImportHighMesh()
{
    const QString file = m_aLoadMeshFromFile.GetValue();
    Log("\tImporting from %s\n", qPrintable(file));
    // The region tree is handed to the importer to limit what it keeps, so ProcessPart must have
    // built it before this call.
    std::unique_ptr<Importer> importer(Importer::Create(file, m_pRegionTree.get()));
    if (!importer) {
        Log("Import failed\n");
        m_sFailure = Tr("Import failed");
        return -1;
    }
    // The chain belongs to the mapper from here and is deleted by ReleaseHighMeshes, which the
    // caller runs first so that an older chain is not lost.
    m_pImported = importer->DoImport();
    if (!m_pImported) {
        // A file that cannot be read fails the run; splitting would read it again and again.
        // A surface that lies beyond every ray of the region is no fault of the file.
        // The region's rays then all miss; the run says so when no region had anything to hit.
        if (const uint64_t faces = importer->GetFacesOutsideSpace()) {
            Log("\t%s\n", qPrintable(importer->GetError()));
            // Holds the count of the latest such import and is not summed, since each part of a
            // split tile reads the same file again.
            m_iHighFacesOutOfReach = faces;
            return 2;
        }
        if (!importer->GetError().isEmpty()) {
            Log("Import failed\n");
            m_sFailure = Tr("Import failed: %1").arg(importer->GetError());
            return -1;
        }
        // No mesh, no error text and no faces outside: treated as a lack of memory, which a
        // smaller region may cure.
        return 0;
    }
    for (Object *object = m_pImported; object; object = object->m_pNextObject) {
        for (int level = object->LevelCount() - 1; level >= 0; --level) {
            SubdivLevel *mesh = object->GetLevel(level);
            if (!mesh || !mesh->m_iFaceCount)
                continue;
            mesh->CalculateAdjacency();
            mesh->CalculateNormals(false);
            if (!mesh->GetBTree()) {
                Log("BTree failed\n");
                return 0;
            }
            if (m_aHighMeshes.Add(mesh) < 0)
                return 0;
        }
    }
    m_bFinestLevelFirst = m_bFileLevelsFinestFirst;
    return 1;
}

// Computes the tangent frames for the bake and moves them into the mapper. The working mesh can be
// the low mesh itself, so its own frames, corner table and index mode are set aside first and
// returned afterwards, also when the calculation throws.
void Mapper::CalculateFrames()
{
    Mesh &mesh = *m_pWorkingMesh;
    const int mode = mesh.m_iIndexMode;
    General::Store<General::Base> frames;
    General::Store<unsigned int> corners;
    frames.Take(mesh.m_aTNB);
    corners.Take(mesh.m_aCornerIndexTable);
    auto restore = [&] {
        mesh.m_aTNB.Take(frames);
        mesh.m_aCornerIndexTable.Take(corners);
        mesh.m_iIndexMode = mode;
    };
    try {
        mesh.CalculateTangents(GetTangentConfig());
    } catch (...) {
        restore();
        throw;
    }
    // The results have to be taken before restore, which puts the old tables and mode back over
    // them.
    m_aFrames.Take(mesh.m_aTNB);
    m_aFrameCorners.Take(mesh.m_aCornerIndexTable);
    m_iFrameMode = mesh.m_iIndexMode;
    restore();
}


bool Mapper::SplitRegion(float uMin, float vMin, float uMax, float vMax)
{
    return SplitRegionAt(uMin, vMin, uMax, vMax, 0);
}

// Cuts a region that does not fit into memory into four and bakes them one after another.
// ProcessPart calls back here when a quarter is still too big, so the two recurse with depth as
// the limit; from a unit tile, depth 3 means pieces 1/8 wide. The first failing quarter ends the
// rest.
bool Mapper::SplitRegionAt(float uMin, float vMin, float uMax, float vMax, int depth)
{
    // The high meshes are dropped before the quarters start, to give them the memory; ProcessPart
    // collects or imports them again when it finds the list empty.
    ReleaseHighMeshes();
    if (depth >= kMaxSplitDepth) {
        Log("Cannot split region, it is too small, extraction failed (due to low memory)\n");
        m_sFailure = Tr("Cannot split region, it is too small, extraction failed (due to low memory)");
        return false;
    }
    ++m_iRegionsSplit;
    if (m_pProgress)
        m_pProgress->SetSplit();
    // The quarters fill the maps of the tile, which the tile's region finishes and saves.
    const float um = (uMin + uMax) * 0.5f, vm = (vMin + vMax) * 0.5f;
    return ProcessPart(uMin, vMin, um, vm, depth + 1) && ProcessPart(um, vMin, uMax, vm, depth + 1) &&
           ProcessPart(uMin, vm, um, vMax, depth + 1) && ProcessPart(um, vm, uMax, vMax, depth + 1);
}

// Cuts the range into unit tiles, rows before columns, then bakes one tile: allocate the maps, run
// its parts, bleed, fill and save. A range of 0 to 2 in U is cut at 1, while one ending exactly at
// 1 is not cut. Unwanted tiles count as done.
bool Mapper::ProcessRegion(float uMin, float vMin, float uMax, float vMax, bool newMaps)
{
    // Every region that goes on lies within one unit tile.
    if (vMax > std::floor(vMin) + 1.0f) {
        const float cut = std::floor(vMin) + 1.0f;
        return ProcessRegion(uMin, vMin, uMax, cut, true) && ProcessRegion(uMin, cut, uMax, vMax, true);
    }
    if (uMax > std::floor(uMin) + 1.0f) {
        const float cut = std::floor(uMin) + 1.0f;
        return ProcessRegion(uMin, vMin, cut, vMax, true) && ProcessRegion(cut, vMin, uMax, vMax, true);
    }
    m_iTileU = int(std::floor(uMin));
    m_iTileV = int(std::floor(vMin));
    const int identifier = GetMapIdentifier();
    if (!TileWanted(identifier))
        return true;
    if (m_bStopRequested) {
        m_sFailure = Tr("Map extraction was cancelled");
        return false;
    }
    if (m_pProgress && newMaps) {
        m_pProgress->NewRow(double(m_iTilesBegun), std::max(1u, m_iTileCount));
        m_pProgress->SetTileId(identifier);
        m_pProgress->SetRegion(uMin, vMin, uMax, vMax);
    }
    if (newMaps)
        ++m_iTilesBegun;
    // Compared after the tile, to know whether it was split on the way.
    const unsigned splitsBefore = m_iRegionsSplit;
    // The tile's rays, counted as the run counts them for its notice of texels that missed.
    const uint64_t raysBefore = m_iRunRays, hitsBefore = m_iRunHits;

    Log("Processing tile %d:%d (%f-%f, %f-%f)\n", m_iTileU, m_iTileV, double(uMin), double(uMax), double(vMin),
        double(vMax));
    QElapsedTimer timer;
    timer.start();
    const unsigned width = unsigned(std::max(1, m_aMapWidth.GetValue()));
    const unsigned height = unsigned(std::max(1, m_aMapHeight.GetValue()));
    const bool normalMap = m_aCreateNormalMap.GetValue();
    const bool displacementMap = m_aCreateDisplacementMap.GetValue();
    if (newMaps) {
        Log("\tPreparing maps\n");
        Making(Tr("the maps of tile %1 (%2 x %3 texels)").arg(identifier).arg(width).arg(height));
        m_cNormalMap.Clear();
        m_cDisplacementMap.Clear();
        // The normal buffer is also needed when displacement goes into its fourth channel, even if
        // no normal map was asked for.
        if (normalMap || m_eWorkingDisplacementType == mapNormalAlpha) {
            m_cNormalMap.Allocate(width, height, MapBuffer::TypeOfFormat(GetNormalMapFormat()),
                                  m_eWorkingDisplacementType == mapNormalAlpha ? 4 : 3);
            for (unsigned y = 0; y < height; ++y) {
                // Polling for a stop once in 256 rows keeps large maps cancellable without
                // handling events on every row.
                if (y % 256 == 0 && StopAsked())
                    return false;
                for (unsigned x = 0; x < width; ++x)
                    m_cNormalMap.SetNormal(x, y, General::Vector(0, 0, 1));
            }
        }
        if (displacementMap && m_eWorkingDisplacementType != mapNormalAlpha)
            m_cDisplacementMap.Allocate(width, height, MapBuffer::TypeOfFormat(m_eWorkingDisplacementType), 1);
        // The table and its loops use 32-bit indices, so the product is tested in 64 bits first:
        // 65536 x 65536 is one too many and is refused before the multiplication can wrap to 0.
        if (uint64_t(width) * height > 0xFFFFFFFFu || !m_aFaceIndexTable.SetItemCount(width * height, false))
            throw General::Error(1, Tr("Not enough memory for map"));
        m_aFaceIndexTable.Fill(kNoFace);
        m_iMapWidth = width;
        m_iMapHeight = height;
        // Statistics are per tile and ProcessPart adds to them, so they are reset here and not in
        // the parts.
        m_cRegionStatistics = Statistics{};
    }

    if (!ProcessPart(uMin, vMin, uMax, vMax, 0))
        return false;
    if (!newMaps)
        return true;

    // The tile's own region finishes the maps once all of its parts are in.
    // A subdivided working mesh lives for one part of the tile only, and the face index
    // table names its triangles: each part bleeds within its own bounds before it goes.
    if (!m_iSubdivisionSteps && !m_aSelectedOnly.GetValue() && m_aEdgeBleeding.GetValue() > 0) {
        // Without subdivision the face indices hold for the whole tile, so bleeding may cross the
        // borders between its parts; the infinite bounds lift the limit left by the last part.
        m_fRegionUMin = m_fRegionVMin = -INFINITY;
        m_fRegionUMax = m_fRegionVMax = INFINITY;
        Log("\tEdge bleeding\n");
        Making(Tr("the edge bleeding of tile %1").arg(identifier));
        for (int pass = 0; pass < m_aEdgeBleeding.GetValue(); ++pass) {
            if (StopAsked())
                return false;
            BleedEdges();
        }
    }
    // A tile without a measured value must not feed its unset limits into the run's range.
    if (m_cRegionStatistics.m_bRange) {
        m_fDisplacementMin = std::min(m_fDisplacementMin, m_cRegionStatistics.m_fMin);
        m_fDisplacementMax = std::max(m_fDisplacementMax, m_cRegionStatistics.m_fMax);
    }
    if (m_aFillWholeMaps.GetValue()) {
        Making(Tr("filling the maps of tile %1").arg(identifier));
        // Maps saved unfilled would pass for what was asked.
        General::Store<int> table("map extraction fill table");
        if (!table.SetItemCount(width * height, false))
            throw General::Error(1, Tr("Not enough memory to fill the maps (%1 bytes)").arg(uint64_t(width) * height * 4));
        // The low 30 bits are the face index, so an entry of 0x40000005 becomes face 5. The test
        // for kNoFace comes before the mask, since a masked empty entry would look like a face.
        for (unsigned i = 0; i < width * height; ++i)
            table[i] = m_aFaceIndexTable[i] == kNoFace ? -1 : int(m_aFaceIndexTable[i] & 0x3FFFFFFFu);
        FillMaps(m_cNormalMap.GetChannelCount() ? &m_cNormalMap : nullptr,
                 m_cDisplacementMap.GetChannelCount() ? &m_cDisplacementMap : nullptr, table);
    }
    // Last chance to stop before the tile's files are written.
    if (StopAsked())
        return false;
    Log("\tSaving maps\n");
    Making(Tr("saving the maps of tile %1").arg(identifier));
    // Filled texels count as content too, so a tile that holds nothing else is not taken for an
    // empty one. The sum is capped to 32 bits for the call below.
    const uint64_t written = m_cRegionStatistics.m_iWritten + m_cRegionStatistics.m_iFilled;
    if (!m_cOutput.SaveMaps(m_cNormalMap.GetChannelCount() ? &m_cNormalMap : nullptr,
                            m_cDisplacementMap.GetChannelCount() ? &m_cDisplacementMap : nullptr,
                            unsigned(std::min<uint64_t>(written, 0xFFFFFFFFu)))) {
        Log("Failed to save result maps, extraction failed (not enough disk space?)\n");
        m_sFailure = m_cOutput.GetError();
        return false;
    }
    // A skipped map is told to the person, with two causes kept apart: low faces were there but
    // met nothing, or the tile had no faces at all.
    if (!written && m_aSkipEmptyMaps.GetValue())
        m_aNotices << (m_cRegionStatistics.m_iPixels
                           ? Tr("No texel of tile %1 met the high surface: no map was written for it")
                           : Tr("Tile %1 has no faces of the low mesh: no map was written for it"))
                          .arg(identifier);
    m_iLastSavedTile = identifier;
    if (m_pProgress) {
        if (!m_cOutput.m_sSavedNormal.isEmpty())
            m_pProgress->SetNormalMapName(m_cOutput.m_sSavedNormal);
        if (!m_cOutput.m_sSavedDisplacement.isEmpty())
            m_pProgress->SetDisplacementMapName(m_cOutput.m_sSavedDisplacement);
        // The time of a split tile includes abandoned attempts and repeated loading, so only an
        // unsplit one is reported as a tile's time.
        if (m_iRegionsSplit == splitsBefore)
            m_pProgress->SetTime(unsigned(std::min<qint64>(timer.elapsed(), 0xFFFFFFFF)));
        // The counters run over the whole run, so the tile's share is the difference from its
        // start; a tile without rays is skipped to avoid dividing by zero.
        if (const uint64_t rays = m_iRunRays - raysBefore)
            m_pProgress->SetSurfaceRate(double(m_iRunHits - hitsBefore) / double(rays));
    }
    const Statistics &s = m_cRegionStatistics;
    // At least 1, so that the averages of an empty tile do not divide by zero.
    const uint64_t pixels = std::max<uint64_t>(s.m_iPixels, 1);
    Log("\tstats: %llu pixels, %llu cubes, %llu faces\n", (unsigned long long)s.m_iPixels,
        (unsigned long long)s.m_iSpheres, (unsigned long long)s.m_iFaces);
    Log("\tcubes per pixel: %llu\n", (unsigned long long)(s.m_iSpheres / pixels));
    Log("\tfaces per pixel: %llu\n", (unsigned long long)(s.m_iFaces / pixels));
    Log("\thacked pixels: %llu\n", (unsigned long long)s.m_iFilled);
    Log("\thit/fail: %llu/%llu\n", (unsigned long long)s.m_iHits, (unsigned long long)s.m_iMisses);
    Log("Tile processed in %f seconds.\n\n", double(timer.elapsed()) / 1000.0);
    const uint64_t bitmaps = m_cNormalMap.GetMemorySize() + m_cDisplacementMap.GetMemorySize() +
                             uint64_t(m_aFaceIndexTable.GetItemCount()) * 4;
    const uint64_t lowMesh = m_iLowMeshMemory;
    uint64_t highMesh = 0, trees = m_pRegionTree ? m_pRegionTree->GetHeapSize() : 0;
    // The high meshes of the last part are still loaded here, so after a split these figures
    // describe that part and not the sum of them.
    for (Mesh *mesh : m_aHighMeshes) {
        highMesh += mesh->GetMemorySize();
        if (auto *tree = dynamic_cast<BTree::Tree *>(mesh->m_pBTree))
            trees += tree->GetHeapSize();
    }
    const double total = std::max(1.0, double(bitmaps + lowMesh + highMesh + trees));
    Log("Memory usage for this tile:\n");
    Log("\tBitmaps: %.02fM (%.02f%%)\n", Megabytes(bitmaps), 100.0 * double(bitmaps) / total);
    Log("\tLow res mesh: %.02fM (%.02f%%)\n", Megabytes(lowMesh), 100.0 * double(lowMesh) / total);
    Log("\tHigh res mesh: %.02fM (%.02f%%)\n", Megabytes(highMesh), 100.0 * double(highMesh) / total);
    Log("\tBalanced trees: %.02fM (%.02f%%)\n", Megabytes(trees), 100.0 * double(trees) / total);
    return true;
}

// Bakes one rectangle of a tile into the tile's maps. It lists the low faces, builds their tree,
// subdivides if needed, makes the frames, loads the high meshes and runs the two threaded phases.
// Wherever memory runs short on the way it hands the same rectangle to SplitRegionAt and returns
// that result.
bool Mapper::ProcessPart(float uMin, float vMin, float uMax, float vMax, int depth)
{
    Log("\tLocating space\n");
    Making(Tr("the list of the region's faces"));
    // The previous part's tree and working mesh are freed before new ones are built, so the two
    // sets are not in memory together.
    m_pRegionTree.reset();
    ReleaseWorkingMesh();
    Mesh &low = *m_pLowMesh;
    General::Store<unsigned int> faces("mapper facelist");
    if (!CollectRegionFaces(low, faces, uMin, vMin, uMax, vMax, m_aSelectedOnly.GetValue())) {
        // A mesh without texture coordinates also gives false here, and must not be reported as a
        // lack of memory.
        if (low.m_iTCCount)
            m_sFailure = Tr("Not enough memory for the list of the region's faces");
        return false;
    }
    const unsigned regionFaces = faces.GetItemCount();
    if (regionFaces) {
        Making(Tr("the tree of the region's %1 faces").arg(regionFaces));
        m_pRegionTree = std::make_unique<BTree::Tree>();
        const float d = m_aSearchDistance.GetValue();
        if (!m_pRegionTree->Build(low, faces, d * 0.5f, -d * 0.5f))
            return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
    }

    bool ok = true;
    if (!regionFaces) {
        Log("Empty tile, skipping\n");
        if (m_pProgress && depth == 0)
            m_pProgress->SetSkipped();
    } else {
        // The subdivided working mesh covers the region's faces and the rings around them
        // that the smoothing of the region's border needs.
        const bool subdivide = m_iSubdivisionSteps > 0;
        // A second list, because GrowSupport widens it beyond the region; the region tree keeps
        // the narrow one.
        General::Store<unsigned int> working("mapper facelist2");
        if (subdivide && (!CollectRegionFaces(low, working, uMin, vMin, uMax, vMax, m_aSelectedOnly.GetValue()) ||
                          !GrowSupport(low, working)))
            return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
        const uint64_t need =
            EstimateRegionMemory(subdivide ? working.GetItemCount() : regionFaces, m_iSubdivisionSteps);
        // Half of the free memory is left for the rest of the bake: with 8 GB available, a need of
        // 4 GB splits. A region of one face goes on regardless, since cutting it would not reduce
        // the faces to subdivide.
        if (need >= AvailableMemory() / 2 && regionFaces > 1) {
            Log("Memory seems to be low, splitting region into smaller pieces\n");
            return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
        }
        m_iLowMeshMemory = low.GetMemorySize();
        Making(Tr("the low mesh's region subdivided for the maps"));
        if (subdivide && !BuildWorkingMesh(working, uMin, vMin, uMax, vMax)) {
            Log("Memory seems to be low, splitting region into smaller pieces\n");
            return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
        }
        Log("\tRecalculating tangent\n");
        Making(Tr("the tangent frames of the low mesh"));
        // Must follow BuildWorkingMesh, as the frames belong to the corners of the mesh that is
        // rasterised.
        CalculateFrames();
        Log("\tPreparing high resolution mesh\n");
        Making(Tr("the high resolution mesh and the trees of its faces"));
        if (!m_aLoadMeshFromFile.GetValue().isEmpty() && !m_aHighMesh.GetValue()) {
            // The import keeps only the faces this part's rays can reach: each part reads
            // the file for its own region.
            ReleaseHighMeshes();
            // A result of 2 passes both tests below and the part is baked with nothing to hit, so
            // its rays are counted as misses.
            const int result = ImportHighMesh();
            if (result < 0)
                return false;
            if (result == 0) {
                Log("Memory seems to be low, splitting region into smaller pieces\n");
                return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
            }
        } else if (!m_aHighMeshes.HasItems() && !CollectHighMeshes()) {
            return SplitRegionAt(uMin, vMin, uMax, vMax, depth);
        }

        PrepareMatrices();
        m_fRegionUMin = uMin;
        m_fRegionVMin = vMin;
        m_fRegionUMax = uMax;
        m_fRegionVMax = vMax;
        // Each thread counts in its own slot, which avoids locking; the slots start at zero
        // because they are added to the tile once per part.
        for (Statistics &s : m_aThreadStatistics)
            s = Statistics{};
        Log("\tExtracting maps\n");
        Making(Tr("casting the region's rays"));
        m_bCancelled = false;
        // Entries left by an earlier part name triangles of that part's working copy; a
        // texel on the shared border is rasterised again from this one.
        if (subdivide)
            ClearRegionEntries();
        // The first phase shares out the working mesh's faces, the second the rows of the map.
        // Evaluation follows rasterising and is not started if that fails.
        ok = RunShares(Thread::phaseRasterise, m_pWorkingMesh->m_iFaceCount) &&
             RunShares(Thread::phaseEvaluate, m_iMapHeight);
        // Collected for a failed part as well. Hits and misses together make up the rays, which
        // the checks in Run rely on.
        for (const Statistics &s : m_aThreadStatistics) {
            m_cRegionStatistics.Add(s);
            m_iRunHits += s.m_iHits;
            m_iRunRays += s.m_iHits + s.m_iMisses;
            m_fRunLargest = std::max(m_fRunLargest, s.m_fLargest);
        }
        // Bleeding happens here for a subdivided mesh because the next line but a few frees the
        // triangles that the face index table names.
        if (ok && subdivide && !m_aSelectedOnly.GetValue() && m_aEdgeBleeding.GetValue() > 0) {
            Log("\tEdge bleeding\n");
            Making(Tr("the edge bleeding of the region"));
            for (int pass = 0; pass < m_aEdgeBleeding.GetValue() && !StopAsked(); ++pass)
                BleedEdges();
            // The loop also ends early on a stop, so the flag decides whether the part is
            // complete.
            ok = !m_bStopRequested;
        }
        ReleaseWorkingMesh();
        if (!ok) {
            Log("Process tile failed\n");
            // A stop asked during the tile is the person's, and a reason given on the way
            // says more than the tile's.
            if (m_bStopRequested)
                m_sFailure = Tr("Map extraction was cancelled");
            else if (m_sFailure.isEmpty())
                m_sFailure = Tr("Process tile failed");
            return false;
        }
    }
    ++m_iRegionsDone;
    return true;
}

// Lets the window handle its events, so a press of Cancel can arrive in the middle of a long loop.
// The stop flag is set here from the shell's request or elsewhere through HandleEvent, and stays
// set until the next run. Callers must return or leave their loop when this gives true.
bool Mapper::StopAsked()
{
    General::Shell().ProcessEvents();
    if (General::Shell().TakeCancelRequest())
        m_bStopRequested = true;
    if (!m_bStopRequested)
        return false;
    m_sFailure = Tr("Map extraction was cancelled");
    return true;
}

// Merges one thread's or part's counters into a total. Counts are summed, while the largest value
// and the range are compared.
void Mapper::Statistics::Add(const Statistics &o)
{
    m_iPixels += o.m_iPixels;
    m_iSpheres += o.m_iSpheres;
    m_iFaces += o.m_iFaces;
    m_iFilled += o.m_iFilled;
    m_iHits += o.m_iHits;
    m_iMisses += o.m_iMisses;
    m_iWritten += o.m_iWritten;
    m_fLargest = std::max(m_fLargest, o.m_fLargest);
    // The first range met is copied instead of compared with the unset limits: an empty total plus
    // 0.2 to 0.5 gives 0.2 to 0.5, not 0 to 0.5. A source without a range leaves the total's
    // limits alone.
    if (o.m_bRange) {
        m_fMin = m_bRange ? std::min(m_fMin, o.m_fMin) : o.m_fMin;
        m_fMax = m_bRange ? std::max(m_fMax, o.m_fMax) : o.m_fMax;
        m_bRange = true;
    }
}

}  // namespace MapExtraction
