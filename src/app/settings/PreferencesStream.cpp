// The preferences record of the settings file: fields in file order, each gated on the
// first (and for dropped fields the last) stream version that holds it.
#include "app/settings/PreferenceUnits.h"
#include "app/settings/Preferences.h"
#include "app/settings/SettingsText.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// Gives reading and writing one shared list of fields. The stream decides the direction, so a
// field placed once in a call is loaded and saved at the same position, and the version tests gate
// both directions alike.
class RecordIo {
public:
    explicit RecordIo(Stream &stream) : m_stream(stream), m_iVersion(stream.GetVersion()) {}

    // Fields added in a version and still stored use From; bytes that were later dropped use
    // Between, whose two ends both count as holding them.
    bool From(int first) const { return m_iVersion >= first; }
    bool Between(int first, int last) const { return m_iVersion >= first && m_iVersion <= last; }
    bool Storing() const { return m_stream.IsStoring(); }

    // The comma fold runs left to right, so the order of the arguments is the order in the file.
    // Swapping two of them changes the format even when their types match.
    template <class... T> void operator()(T &...values) { (Field(values), ...); }
    // A byte that is written as 0 and read over.
    void Skipped(int bytes)
    {
        // Both buffers hold four bytes, so a call must not ask for more than 4.
        const unsigned char zero[4] = {0, 0, 0, 0};
        unsigned char dropped[4];
        m_stream.Transfer(Storing() ? const_cast<unsigned char *>(zero) : dropped, uint64_t(bytes));
    }

    Stream &m_stream;

private:
    void Field(bool &value) { m_stream.Serialize(value); }
    void Field(int &value) { m_stream.Serialize(value); }
    void Field(float &value) { m_stream.Serialize(value); }
    void Field(QString &value) { SerializeText(m_stream, value); }
    // A colour goes back through the call operator as four floats, red first and alpha last; a
    // vector likewise as three.
    void Field(General::Color &value) { (*this)(value.r, value.g, value.b, value.a); }
    void Field(General::Vector &value) { (*this)(value.x, value.y, value.z); }

    int m_iVersion;
};

// Folders read from the file replace the current ones only when they are still usable and
// the folders were not chosen during this start.
void KeepFolder(QString &current, const QString &stored, bool justSet)
{
    // The flag is tested first, so no probe file is created in a stored folder that would be
    // ignored anyway. An empty stored text counts as unusable and leaves the current folder.
    if (!justSet && IsWritableFolder(stored))
        current = stored;
}

// The order here is the file's, not that of the declarations. BakeValue1, BakeValue3, BakeFlag4
// and some others are missing because Transfer handles them at later positions with version gates
// of their own.
void BakingGroup(RecordIo &io, PreferenceValues &p)
{
    io(p.BakeWidth, p.BakeHeight, p.BakeText1, p.BakeFlag1, p.BakeFlag2, p.BakeFlag3, p.BakeValue2, p.BakeScale,
       p.BakeValue4, p.BakeValue5, p.BakeValue6);
    if (io.From(115)) {
        io(p.BakeValue7);
    } else {
        // Before version 115 this value takes the form of a bool. Any nonzero number collapses to
        // 1: storing 3 for version 114 writes true, and reading that back gives 1.
        bool flag = p.BakeValue7 != 0;
        io(flag);
        p.BakeValue7 = flag ? 1 : 0;
    }
    io.Skipped(1);
    io(p.NormalMapMask, p.DisplacementMapMask, p.BakeFlag5);
    if (io.From(104))
        io(p.BakeFlag6);
    if (io.From(105))
        io(p.BakeText2, p.BakeText3);
    if (io.From(119))
        io(p.ImportSizeFactor);
}

// Transfers the record in the stream's direction between the file and `p`, `normals` and
// `offsets`; the folders of items kept by rule go through `folders`.
void Transfer(Stream &stream, PreferenceValues &p, std::vector<General::Vector> &normals,
              std::vector<General::Vector> &offsets, QString (&folders)[5])
{
    RecordIo io(stream);
    const bool storing = io.Storing();
    if (io.Between(221, 222))
        io.Skipped(1);
    if (io.From(223))
        io(p.Control);
    if (io.From(224))
        io(p.RollArea);
    io(p.SaveReminder);
    if (io.From(202))
        io(p.MaximumTextureSize);
    io(p.ViewPickOption, p.DollyWithFocus, p.SpareFlagA, p.SpareFlagB, p.ImportFocusEmptyScene, p.ImportFocusAlways,
       p.ViewCommandFlag, p.PressureLow, p.PressureHigh, p.GridLines, p.GridSpacing);

    // Mirror pairs: as many as the count says, each a normal and an offset.
    io(p.MirrorCount);
    // Zero (off) and -1 (tangent) have no pairs in the file, so the next field follows the count
    // directly.
    if (p.MirrorCount > 0) {
        const unsigned count = unsigned(p.MirrorCount);
        // A pair is two vectors of three floats, 24 bytes, so a count of 3 needs 72. Testing this
        // before the vectors grow keeps a damaged count from asking for a huge allocation, and the
        // 64-bit product cannot wrap.
        if (!storing && !stream.Expect(uint64_t(count) * 24))
            return;
        // When storing, this makes the pairs match the count just written: surplus pairs are left
        // out and absent ones are written as zero vectors. Otherwise the reader would lose its
        // place after them.
        normals.resize(count, General::Vector(0.0f, 0.0f, 0.0f));
        offsets.resize(count, General::Vector(0.0f, 0.0f, 0.0f));
        for (unsigned i = 0; i < count; ++i)
            io(normals[i], offsets[i]);
    }
    if (io.From(215))
        io(p.MirrorLocal);
    if (io.Between(88, 119))
        io.Skipped(1);
    io(p.SculptBothSides, p.Grid, p.GridAxis, p.ViewportBottom, p.ViewportFlat, p.ViewportTop, p.DollyAmount,
       p.LinearUnit, p.LastSceneFolder, p.LastExportFolder, p.SpareFlagC, p.StencilInvert, p.StencilVisibility,
       p.StencilMultiplier, p.StencilHideWhenSculpt, p.SpareFlagF, p.PositionJitter, p.RotateJitter, p.ScaleJitter,
       p.StrengthJitter, p.FlipRandomizeX, p.OrientToStroke, p.Selection, p.Frozen, p.ActiveLayer, p.ViewColor2,
       p.CommandOption, p.LayerDisplay, p.LayerMask, p.UseDraftRender, p.DraftPoints, p.FaceCountLimit,
       p.SpareFlagD, p.SpareValueA, p.SelectedFaceCount, p.VisibleFaceCount, p.StencilFlipHorizontal,
       p.StencilFlipVertical, p.SubdivideUVs, p.ViewColor1);
    io.Skipped(1);
    io(p.IconFiles);
    // The five folders travel outside the values so that ReadRecord can judge them before they
    // replace anything. Their order is stamps, stencils, logs, temporary files, settings, and both
    // callers rely on it.
    io(folders[0], folders[1]);
    if (io.From(153))
        io(p.TextureFolder);
    io(p.ReminderTime, p.ObjectListBg, p.BuildupRate, p.SelectionMode, p.SelectionOption,
       p.StencilRotateSensitivity, p.InactiveLevels, p.SpareFlagE, p.LockLocalBorder);
    io(folders[2], folders[3], folders[4], p.ShowFrozenVertices);
    // This gate and the next overlap: version 90 has one byte to pass over here, version 91 has
    // five.
    if (io.Between(89, 150))
        io.Skipped(1);
    if (io.Between(91, 150))
        io.Skipped(4);
    if (io.From(92))
        BakingGroup(io, p);
    if (io.From(93))
        io(p.BakeValue8, p.BakeValue9);
    if (io.From(95))
        io(p.BakeFlag4);
    if (io.Between(95, 116))
        io.Skipped(1);
    if (io.From(116))
        io(p.BakeFlag7, p.BakeFlag8);
    if (io.From(117))
        io(p.BakeValue3);
    if (io.Between(96, 100))
        io.Skipped(1);
    if (io.From(97))
        io(p.FlipRandomizeY);
    if (io.From(99))
        io(p.FreezeInactive);
    if (io.From(100))
        io(p.BakeValue1);
    // AuxInt5 comes before AuxInt4 in the file, unlike in the declaration.
    if (io.From(103))
        io(p.AuxText1, p.AuxValue, p.AuxInt1, p.AuxInt2, p.AuxInt3, p.AuxInt5, p.AuxInt4, p.AuxInt6, p.AuxText2,
           p.AuxText3, p.AuxText4);
    if (io.From(107))
        io(p.LocalFocus);
    if (io.From(109))
        io(p.ImagePlaneFolder);
    if (io.From(112))
        io(p.ExpertSouthFrame, p.ExpertEastFrame, p.ExpertMenuBar, p.ExpertStatusBar);
    if (io.Between(121, 151))
        io.Skipped(1);
    if (io.From(121))
        io(p.ShaderFiles);
    if (io.From(134))
        io(p.FalloffFill, p.FalloffHull, p.FalloffCurve);
    if (io.From(136))
        io(p.DragBoxSize);
    if (io.From(213))
        io(p.SmallFileSize);
    if (io.From(216))
        io(p.StencilOffset);
    if (io.From(217))
        io(p.SmoothPositions, p.SmoothUVs);
    if (io.From(225))
        io(p.CreateBackup);

}

// Values no dialog can set and the program cannot work with: a file holding them (a file
// of zeros after a valid header, say) is damaged, not a choice.
bool InRange(const PreferenceValues &p)
{
    // The comparisons below already turn away NaN, but DollyAmount has no upper bound, so infinity
    // would pass without this test; the stencil and jitter values have no other test at all.
    const auto finite = [](std::initializer_list<float> values) {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    };
    // A record of zeros fails here because DraftPoints must be at least 1 and DollyAmount above 0.
    return p.LinearUnit >= 0 && p.LinearUnit <= 3 && p.Control >= 0 && p.Control <= 1 && p.InactiveLevels >= 0 &&
           p.InactiveLevels <= 2 && p.DraftPoints >= 1 && p.DraftPoints <= 10 && p.DollyAmount > 0.0f &&
           p.RollArea >= 0.0f && p.RollArea <= 1.0f &&
           finite({p.DollyAmount, p.StencilVisibility, p.StencilMultiplier, p.StencilRotateSensitivity,
                   p.PositionJitter, p.RotateJitter, p.ScaleJitter, p.StrengthJitter});
}

}  // namespace

bool Preferences::Serialize(Stream &stream)
{
    if (stream.IsStoring()) {
        PreferencesRecord record;
        record.values = *this;
        // Stops at the shorter store, so that only complete pairs enter the record.
        for (unsigned i = 0; i < MirrorNormals.GetItemCount() && i < MirrorOffsets.GetItemCount(); ++i) {
            record.normals.push_back(MirrorNormals[i]);
            record.offsets.push_back(MirrorOffsets[i]);
        }
        QString folders[5] = {StampFiles, StencilFiles, LogFiles, TempFiles, SettingFiles};
        // Works on the copy because Transfer takes changeable references and can alter a value
        // even while storing, as with BakeValue7 for old versions.
        Transfer(stream, record.values, record.normals, record.offsets, folders);
        return !stream.HasError();
    }
    PreferencesRecord record;
    if (!ReadRecord(stream, record))
        return false;
    Apply(record);
    return true;
}

bool Preferences::ReadRecord(Stream &stream, PreferencesRecord &record) const
{
    if (stream.HasError())
        return false;
    PreferenceValues &p = record.values;
    // Starting from the current values means that a field the file's version does not hold keeps
    // its present setting instead of an arbitrary one.
    p = *this;
    QString folders[5];
    Transfer(stream, p, record.normals, record.offsets, folders);
    // Turns an implausible record into a stream error, so callers see damage and a cut file in the
    // same way. It comes before the folders are probed, so a rejected record touches no folder.
    if (!stream.HasError() && !InRange(p))
        stream.SetError();
    if (stream.HasError())
        return false;
    p.StampFiles = StampFiles;
    p.StencilFiles = StencilFiles;
    p.LogFiles = LogFiles;
    p.TempFiles = TempFiles;
    p.SettingFiles = SettingFiles;
    KeepFolder(p.StampFiles, folders[0], PathsJustSet);
    KeepFolder(p.StencilFiles, folders[1], PathsJustSet);
    KeepFolder(p.LogFiles, folders[2], PathsJustSet);
    KeepFolder(p.TempFiles, folders[3], PathsJustSet);
    KeepFolder(p.SettingFiles, folders[4], PathsJustSet);
    // Never stored: these keep this run's values.
    p.PressureDropLimit = PressureDropLimit;
    p.ToolOption = ToolOption;
    std::copy(std::begin(UnitScale), std::end(UnitScale), std::begin(p.UnitScale));
    p.UserName = UserName;
    p.DataFolder = DataFolder;
    p.PathsJustSet = PathsJustSet;
    p.BenchmarkSceneFlag1 = BenchmarkSceneFlag1;
    p.BenchmarkSceneFlag2 = BenchmarkSceneFlag2;
    return true;
}

// Expects as many offsets as normals, since the loop counts the normals and indexes both. Transfer
// resizes the two together.
void Preferences::Apply(const PreferencesRecord &record)
{
    // Replaces the plain fields only; the mirror stores belong to the derived class and are filled
    // below.
    static_cast<PreferenceValues &>(*this) = record.values;
    // The stores grow to hold each stored index; items past them stay.
    for (unsigned i = 0; i < record.normals.size(); ++i) {
        if (MirrorNormals.GetItemCount() <= i)
            MirrorNormals.SetItemCount(i + 1, true);
        if (MirrorOffsets.GetItemCount() <= i)
            MirrorOffsets.SetItemCount(i + 1, true);
        MirrorNormals[i] = record.normals[i];
        MirrorOffsets[i] = record.offsets[i];
    }
}

namespace {

// The tail of the settings file: a tag, the byte count of the fields that follow, then the
// fields. A later tail may hold more fields after these; a reader skips what it does not know.
constexpr char kTailTag[4] = {'T', 'v', 'P', '1'};
// DoubleClick takes 4 bytes, the three sensitivities 12 and the two colours 32: 48 in all. It must
// match what TransferTail moves, and since ReadTail refuses a smaller size, raising it would turn
// away tails already written with 48.
constexpr uint32_t kTailFields = 4 + 3 * 4 + 2 * 16;

void TransferTail(RecordIo &io, PreferenceValues &p)
{
    io(p.DoubleClick, p.DollySensitivity, p.TrackSensitivity, p.RotateSensitivity, p.InactiveLevel, p.Locked);
}

// Zero passes for the interval and the sensitivities because it means that no own value is set.
// Colour channels need only be finite; they are not held to 0 to 1.
bool TailInRange(const PreferenceValues &p)
{
    const auto sensitivity = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1000.0f; };
    const auto colour = [](const General::Color &c) {
        return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    };
    return (p.DoubleClick == 0 ||
            (p.DoubleClick >= PreferenceUnits::kDoubleClickMin && p.DoubleClick <= PreferenceUnits::kDoubleClickMax)) &&
           sensitivity(p.DollySensitivity) && sensitivity(p.TrackSensitivity) && sensitivity(p.RotateSensitivity) &&
           colour(p.InactiveLevel) && colour(p.Locked);
}

}  // namespace

void Preferences::WriteTail(Stream &stream) const
{
    char tag[4] = {kTailTag[0], kTailTag[1], kTailTag[2], kTailTag[3]};
    uint32_t size = kTailFields;
    stream.Transfer(tag, 4);
    stream.Serialize(size);
    // The method is const while the shared transfer needs changeable fields, hence the copy.
    PreferenceValues p = *this;
    RecordIo io(stream);
    TransferTail(io, p);
}

bool Preferences::ReadTail(Stream &stream, PreferencesRecord &record)
{
    char tag[4] = {};
    uint32_t size = 0;
    // The tests run in order and stop at the first failure, so the size is read only after a
    // matching tag and checked only once it arrived whole. A size above 48 is accepted if the
    // stream can supply it.
    if (stream.Read(tag, 4) != 4 || std::memcmp(tag, kTailTag, 4) != 0 || stream.Read(&size, 4) != 4 ||
        size < kTailFields || !stream.Expect(size)) {
        stream.SetError();
        return false;
    }
    // Reads into a copy, so a tail that fails further down leaves the record as it was.
    PreferenceValues p = record.values;
    RecordIo io(stream);
    TransferTail(io, p);
    if (stream.HasError() || !TailInRange(p)) {
        stream.SetError();
        return false;
    }
    // Passes over the unknown rest in steps of at most four bytes, the limit of Skipped. With a
    // size of 54 it drops 4 bytes at 48 and the last 2 at 52, leaving the stream at the end of the
    // tail.
    for (uint32_t skipped = kTailFields; skipped < size && !stream.HasError(); skipped += 4)
        io.Skipped(int(std::min<uint32_t>(4, size - skipped)));
    if (stream.HasError())
        return false;
    // Takes effect on the running program only when the record is handed to Apply afterwards.
    record.values = p;
    return true;
}
